#pragma once
// Run values of the program (who is logged in, what the workshop shows) and the
// permission row in force. Shared by every subsystem; no widgets here.
#include "storage/Database.h"

#include <QString>
#include <array>

namespace zud::shell {

// Flags of User_Autorisations, in stored column order.
enum class Perm {
    Client_Ajouter,
    Client_Supprimer,
    Client_Modifier,
    Vers_Ajouter,
    Vers_Modifier,
    Vers_Suppr,
    ATL_ChangerReparateur,
    ATL_AjouterUnTrav,
    ATL_SupprTravaill,
    ATL_ChangerEtat,
    BonR_Ajouter,
    BonR_Modifier,
    BonR_Supprimer,
    BonR_Imprimer,
    BonS_Ajouter,
    BonS_Modifier,
    BonS_Supprimer,
    BonS_Imprimer,
    BonS_validerNonV,
    Statistiques,
    Configurations,
    Admin,
    ATL_ModifierTrav,
};
inline constexpr int kPermCount = 23;
QString permColumn(Perm p);

struct Permissions {
    std::array<bool, kPermCount> flags{}; // all false: a user without a row may do nothing
    bool can(Perm p) const { return flags[static_cast<int>(p)]; }
    void set(Perm p, bool v) { flags[static_cast<int>(p)] = v; }
    // The row of `user`, or all false when it has none.
    static Permissions load(storage::Connection &db, qint64 user);
    // Writes (insert or replace) the row of `user`.
    void save(storage::Connection &db, qint64 user) const;
};

inline QString refusalText() { return QStringLiteral("Accés refusé, Vous n'avez pas l'autorisation"); }
inline QString emptyListText() { return QStringLiteral("La liste est vide"); }

class Session {
public:
    explicit Session(storage::Database &database) : database_(database) {}
    storage::Database &database() { return database_; }
    storage::Connection &db() { return database_.main(); }

    qint64 CurrentUser = 0;
    QString CurrentUserFullName;
    int CurrentStylish = 0;
    int AtelierView = 5;
    int ConfirmResult = 2;
    Permissions perms;

    QString AppPath() const { return database_.appPath(); }
    bool can(Perm p) const { return perms.can(p); }
    // Rereads the logged-in user's permission row (login, RefreshDATABASE).
    void reloadPermissions() { perms = Permissions::load(db(), CurrentUser); }

private:
    storage::Database &database_;
};

} // namespace zud::shell
