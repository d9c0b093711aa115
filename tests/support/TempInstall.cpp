/*
 * Builds a fresh installation in a temporary folder and opens its database, and can bring an open
 * data.db back to layout 1 by dropping later tables and restamping it.
 */
#include "support/TempInstall.h"

#include "storage/Installation.h"
#include "storage/Schema.h"

#include <stdexcept>

namespace zud::test {

TempInstall::TempInstall(bool newInstallation) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    storage::createInstallation(dir_.path());
    db_ = std::make_unique<storage::Database>(dir_.path());
    db_->DbRUN(true);
    // Removing the MyParams row titled passwordToChooseParam is what takes the installation past
    // the first-login password choice.
    if (!newInstallation) {
        storage::Statement st = db_->main().prepare(QStringLiteral("DELETE FROM MyParams WHERE Title=?"));
        st.bindText(1, storage::passwordToChooseParam());
        st.exec();
    }
}

void toLayout1(storage::Connection &db, int stamp) {
    using storage::Schema;
    const QStringList older = Schema::mainTables(1);
    for (const QString &table : Schema::mainTables())
        if (!older.contains(table))
            db.exec(QStringLiteral("DROP TABLE ") + table);
    Schema::setVersion(db, stamp);
}

} // namespace zud::test
