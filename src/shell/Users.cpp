/*
 * Reads and writes user accounts. The column list fixes the order that readUser relies on. addUser
 * and updateUser hash the password before opening their transaction, then write the user row and
 * the permission row and record the user on that transaction. choosePassword settles the
 * first-login password question, applyLogin copies a user into the Session, and normaliseColor and
 * themeColors turn stored theme colours into "#RRGGBB".
 */
#include "shell/Users.h"
#include "storage/Installation.h"
#include "storage/TextWidth.h"

#include "shell/Changes.h"
#include "shell/Passwords.h"
#include "storage/Counters.h"

namespace zud::shell {

namespace {
// The order here must match the indexes used by readUser.
const char *kUserColumns = "Utilisateur_Code, UtilisateurNom, FullName, Password, Autorisations, Fixer, "
                           "Stylish_ID, ProfitPercentage, ImageProfil";

UserRecord readUser(storage::Statement &st) {
    UserRecord u;
    u.Utilisateur_Code = st.integer(0);
    u.UtilisateurNom = st.text(1);
    u.FullName = st.text(2);
    u.Password = st.text(3);
    u.Autorisations = int(st.integer(4));
    u.Fixer = st.integer(5) != 0;
    u.Stylish_ID = int(st.integer(6));
    u.ProfitPercentage = int(st.integer(7));
    u.ImageProfil = st.blob(8);
    return u;
}

// For Keep, `current` is returned unchanged; addUser passes an empty string, so a new user with
// Keep has no password. For Set, hashPassword throws on an empty or too long password.
QString storedPassword(const QString &current, const PasswordChange &pw) {
    switch (pw.kind) {
    case PasswordChange::Set:
        return hashPassword(pw.newPassword);
    case PasswordChange::Clear:
        return QString();
    case PasswordChange::Keep:
        break;
    }
    return current;
}
} // namespace

QList<UserRecord> listUsers(storage::Connection &db) {
    QList<UserRecord> out;
    storage::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM Utilisateurs ORDER BY Utilisateur_Code").arg(QLatin1String(kUserColumns)));
    while (st.step())
        out << readUser(st);
    return out;
}

UserRecord loadUser(storage::Connection &db, qint64 code) {
    storage::Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM Utilisateurs WHERE Utilisateur_Code=?").arg(QLatin1String(kUserColumns)));
    st.bindInt(1, code);
    // When the code has no row, the default record is returned, whose Utilisateur_Code is 0.
    return st.step() ? readUser(st) : UserRecord{};
}

// addUser takes its number by advancing the counter itself, so this is only the number the next
// add gets if nothing else adds first.
qint64 nextUserCode(storage::Connection &db) { return storage::Counters(db).peekNext(storage::Counter::code_user); }

qint64 addUser(storage::Connection &db, const UserRecord &user, const Permissions &perms, const PasswordChange &pw) {
    const QString password = storedPassword(QString(), pw); // hash before the transaction: it takes a moment
    storage::Transaction tx(db);
    const qint64 code = storage::Counters(db).advance(storage::Counter::code_user);
    storage::Statement st = db.prepare(
        QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, Password, Adresse, Telephone, "
                       "Autorisations, Fixer, Stylish_ID, ProfitPercentage, ImageProfil) VALUES (?,?,?,?,'','',0,0,?,?,?)"));
    // The name and full name are cut to kNameWidth, and an empty picture is stored as NULL.
    st.bindInt(1, code).bindText(2, storage::fitWidth(user.UtilisateurNom, kNameWidth));
    st.bindText(3, storage::fitWidth(user.FullName, kNameWidth)).bindText(4, password);
    st.bindInt(5, user.Stylish_ID).bindInt(6, user.ProfitPercentage);
    if (user.ImageProfil.isEmpty())
        st.bindNull(7);
    else
        st.bindBlob(7, user.ImageProfil);
    st.exec();
    // The permission row is written in the same transaction as the user row.
    perms.save(db, code);
    // The user is recorded on the transaction; AppContext forwards what a committed transaction
    // recorded to the refresh hub.
    tx.touched(kind::Users, code);
    tx.commit();
    return code;
}

void updateUser(storage::Connection &db, const UserRecord &user, const Permissions &perms, const PasswordChange &pw) {
    // The user name is never updated. The Password column is added only when it changes, which
    // shifts the placeholder of the code: with Keep the code is at 4; otherwise the password is at
    // 4 and the code at 5. With Clear, `password` stays empty.
    const QString password = pw.kind == PasswordChange::Set ? hashPassword(pw.newPassword) : QString();
    storage::Transaction tx(db);
    QString sql = QStringLiteral("UPDATE Utilisateurs SET FullName=?, ProfitPercentage=?, ImageProfil=?");
    if (pw.kind != PasswordChange::Keep)
        sql += QStringLiteral(", Password=?");
    sql += QStringLiteral(" WHERE Utilisateur_Code=?");
    storage::Statement st = db.prepare(sql);
    st.bindText(1, storage::fitWidth(user.FullName, kNameWidth)).bindInt(2, user.ProfitPercentage);
    if (user.ImageProfil.isEmpty())
        st.bindNull(3);
    else
        st.bindBlob(3, user.ImageProfil);
    int next = 4;
    if (pw.kind != PasswordChange::Keep)
        st.bindText(next++, password);
    st.bindInt(next, user.Utilisateur_Code);
    st.exec();
    // A change count other than 1 means the user row is gone; the throw comes before the commit.
    if (db.changes() != 1)
        throw storage::DbError(-1, QStringLiteral("L'utilisateur n° %1 n'existe plus").arg(user.Utilisateur_Code));
    perms.save(db, user.Utilisateur_Code);
    tx.touched(kind::Users, user.Utilisateur_Code);
    tx.commit();
}

bool mustChoosePassword(storage::Connection &db, qint64 code) {
    const QVariant v = db.scalar(QStringLiteral("SELECT pVal FROM MyParams WHERE Title=?"), {storage::passwordToChooseParam()});
    // The parameter holds the user code as text: a pVal of "1" matches code 1, and a missing row
    // gives an invalid QVariant and false.
    return v.isValid() && v.toString().toLongLong() == code;
}

void choosePassword(storage::Connection &db, qint64 code, const QString &password) {
    const QString stored = password.isEmpty() ? QString() : hashPassword(password); // before: it takes a moment
    storage::Transaction tx(db);
    storage::Statement st = db.prepare(QStringLiteral("UPDATE Utilisateurs SET Password=? WHERE Utilisateur_Code=?"));
    // An empty password is stored as an empty text, which hasPassword reads as no password.
    st.bindText(1, stored.isEmpty() ? QStringLiteral("") : stored).bindInt(2, code);
    st.exec();
    if (db.changes() != 1)
        throw storage::DbError(-1, QStringLiteral("L'utilisateur n° %1 n'existe plus").arg(code));
    // Deleting the parameter row makes mustChoosePassword false from then on, in the same
    // transaction as the password itself.
    storage::Statement done = db.prepare(QStringLiteral("DELETE FROM MyParams WHERE Title=?"));
    done.bindText(1, storage::passwordToChooseParam());
    done.exec();
    tx.commit();
}

void applyLogin(Session &session, const UserRecord &user) {
    session.CurrentUser = user.Utilisateur_Code;
    session.CurrentUserFullName = user.FullName;
    session.CurrentStylish = user.Stylish_ID;
    // This must come after CurrentUser is set, because reloadPermissions reads the row of the
    // session's CurrentUser.
    session.reloadPermissions();
}

QString normaliseColor(const QString &stored) {
    QString s = stored.trimmed();
    if (s.startsWith(u'$') && s.size() == 9) {
        // $00BBGGRR
        bool ok = false;
        // For example, "$00FF8000" gives v = 0x00FF8000, so r = 0x00, g = 0x80, b = 0xFF, and the
        // result is "#0080FF".
        const uint v = s.mid(1).toUInt(&ok, 16);
        if (!ok)
            return {};
        const uint r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
        return QStringLiteral("#%1%2%3")
            .arg(r, 2, 16, QChar(u'0'))
            .arg(g, 2, 16, QChar(u'0'))
            .arg(b, 2, 16, QChar(u'0'))
            .toUpper();
    }
    // Every '#' is removed. What remains must be exactly six characters of hex: "#00ff80" gives
    // "#00FF80", while "12345" gives an empty result. The parsed value itself is not used, only
    // its validity.
    s.remove(u'#');
    if (s.size() != 6)
        return {};
    bool ok = false;
    s.toUInt(&ok, 16);
    return ok ? QStringLiteral("#") + s.toUpper() : QString();
}

ThemeColors themeColors(storage::Connection &db, qint64 stylishId) {
    ThemeColors c;
    storage::Statement st = db.prepare(QStringLiteral("SELECT ThColor1, ThColor2 FROM Stylish WHERE Stylish_ID=?"));
    st.bindInt(1, stylishId);
    if (st.step()) {
        const QString p = normaliseColor(st.text(0)), s = normaliseColor(st.text(1));
        // Both colours must be valid; if either is not, the whole default pair is kept, as it is
        // when the theme row is missing.
        if (!p.isEmpty() && !s.isEmpty()) {
            c.primary = p;
            c.secondary = s;
        }
    }
    return c;
}

} // namespace zud::shell
