#pragma once
// Emptying the database: every business row goes (vouchers, machines and their histories,
// works, payments, clients, expenses, the activity journal), the configuration stays (users
// and permissions, the catalogue and the fault and work lists, parameters, shop identity,
// themes, stock tables, deleted clients, the backup settings), and the numbering starts again
// at 1 for clients, vouchers, machines, state history rows and exit lines.
#include "storage/Sql.h"

#include <QStringList>

namespace zud::backup {

// The logged-in user's password, checked as the login does; a user without a password passes
// with an empty entry only.
bool emptyingPasswordAccepted(storage::Connection &db, qint64 user, const QString &typed);

// The tables emptied, and the COMPTER counters set back to 0 (the user counter is not touched).
QStringList emptiedTables();
QStringList resetCounters();

// Empties the database in one transaction, holding the installation lock (the program already
// does; otherwise it is taken, and refused with DbError while another program holds it). The
// scratch copies of vouchers being edited go too. Throws DbError; nothing changes then.
void emptyDatabase(storage::Connection &db);

inline QString passwordTitle() { return QStringLiteral("Mot de passe "); }
inline QString passwordPrompt() { return QStringLiteral("Entrer votre mot de passe :"); }
inline QString wrongPasswordText() { return QStringLiteral("Mot de passe incorrect"); }
inline QString emptyingQuestion() {
    return QStringLiteral("ATTENTION !! Êtes-vous sûr de vouloir vider la base de données ???? ");
}

} // namespace zud::backup
