#pragma once
// User accounts (Utilisateurs + User_Autorisations): the login list, logging in,
// adding and modifying a user. No widgets here.
#include "shell/Session.h"
#include "storage/Palette.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zud::shell {

// Width of the stored user name and full name (addUser and updateUser cut them to it).
inline constexpr int kNameWidth = 60;

struct UserRecord {
    qint64 Utilisateur_Code = 0;
    QString UtilisateurNom;
    QString FullName;
    QString Password;      // stored hash, empty without password
    int Autorisations = 0; // non-zero: administrator account (never written by the program)
    bool Fixer = false;    // administrator status locked (never written by the program)
    int Stylish_ID = 0;
    int ProfitPercentage = 0;
    QByteArray ImageProfil; // picture file bytes, empty when none
    bool isAdministrator() const { return Autorisations != 0; }
};

// Every user, in Utilisateur_Code order.
QList<UserRecord> listUsers(storage::Connection &db);
// One user; Utilisateur_Code 0 when absent.
UserRecord loadUser(storage::Connection &db, qint64 code);

// What a save does with the stored password.
struct PasswordChange {
    enum Kind { Keep, Set, Clear } kind = Keep;
    QString newPassword; // for Set
    static PasswordChange fromForm(const QString &typed, bool clear) {
        if (clear)
            return {Clear, {}};
        if (typed.isEmpty())
            return {Keep, {}};
        return {Set, typed};
    }
};

// The number the next new user gets (the counter is not moved).
qint64 nextUserCode(storage::Connection &db);
// Inserts the user and its permission row, advancing code_user in the same
// transaction. Returns the new Utilisateur_Code. Autorisations and Fixer are 0.
// Both writes record the user on their transaction (kind::Users).
qint64 addUser(storage::Connection &db, const UserRecord &user, const Permissions &perms, const PasswordChange &pw);
// Writes the editable fields (FullName, picture, profit share, password as asked)
// and the permission row of an existing user, in one transaction.
void updateUser(storage::Connection &db, const UserRecord &user, const Permissions &perms, const PasswordChange &pw);

// DOLogin's run values: CurrentUser, its name, theme and permission row.
// A new installation asks its administrator to choose a password at the first login:
// true while `code` is that administrator and has not chosen yet.
bool mustChoosePassword(storage::Connection &db, qint64 code);
// The administrator's choice, in one transaction: `password` becomes the user's password
// (an empty one is the explicit choice of none) and the question is not asked again.
void choosePassword(storage::Connection &db, qint64 code, const QString &password);

void applyLogin(Session &session, const UserRecord &user);

// Colours of a theme as "#RRGGBB"; the default green pair when the row is missing.
struct ThemeColors {
    QString primary = Palette().themePrimary;
    QString secondary = Palette().themeSecondary;
};
ThemeColors themeColors(storage::Connection &db, qint64 stylishId);
// "#RRGGBB", "RRGGBB" (any case) or the stored "$00BBGGRR" notation to "#RRGGBB"; empty when invalid.
QString normaliseColor(const QString &stored);

} // namespace zud::shell
