#include "support/TempInstall.h"

#include "storage/Installation.h"

#include <stdexcept>

namespace zud::test {

TempInstall::TempInstall(bool newInstallation) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    storage::createInstallation(dir_.path());
    db_ = std::make_unique<storage::Database>(dir_.path());
    db_->DbRUN(true);
    if (!newInstallation) {
        storage::Statement st = db_->main().prepare(QStringLiteral("DELETE FROM MyParams WHERE Title=?"));
        st.bindText(1, storage::passwordToChooseParam());
        st.exec();
    }
}

} // namespace zud::test
