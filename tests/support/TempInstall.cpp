#include "support/TempInstall.h"

#include "storage/Installation.h"

#include <stdexcept>

namespace zud::test {

TempInstall::TempInstall() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    storage::createInstallation(dir_.path());
    db_ = std::make_unique<storage::Database>(dir_.path());
    db_->DbRUN(true);
}

} // namespace zud::test
