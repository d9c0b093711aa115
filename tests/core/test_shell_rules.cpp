// Rules of the shell without widgets: passwords, user accounts, the journal pages
// and their targets, themes, and the refresh hub.
#include "shell/History.h"
#include "shell/Maintenance.h"
#include "shell/MessageText.h"
#include "shell/Passwords.h"
#include "shell/Plural.h"
#include "shell/Refresh.h"
#include "shell/Users.h"
#include "storage/Counters.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::shell;
using zud::test::TempInstall;

// passwordMatches opens with an empty stored value whatever is typed, and never opens against
// stored clear text or a malformed argon2id string. hashPassword throws on an empty text or one
// longer than kMaxPasswordLength.
TEST(Passwords, HashesAreSaltedAndOnlyTheRightTextOpens) {
    const QString h1 = hashPassword("Secret é 1");
    const QString h2 = hashPassword("Secret é 1");
    EXPECT_NE(h1, h2); // salted
    // The hash uses the argon2id encoded form and does not carry the typed text.
    EXPECT_TRUE(h1.startsWith("$argon2id$"));
    EXPECT_FALSE(h1.contains("Secret"));
    struct Case {
        QString stored, typed;
        bool opens;
    } cases[] = {
        {h1, "Secret é 1", true},
        {h2, "Secret é 1", true},
        {h1, "secret é 1", false},
        {h1, "", false},
        {"", "", true}, // no password
        {"", "anything", true},
        {"Secret é 1", "Secret é 1", false}, // a stored clear text is never compared
        {"$argon2id$broken", "x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passwordMatches(c.stored, c.typed), c.opens) << c.stored.toStdString() << " / " << c.typed.toStdString();
    // An empty text is refused when hashing, even though an empty stored value is the valid
    // no-password case above.
    EXPECT_THROW(hashPassword(QString()), std::runtime_error);
    EXPECT_THROW(hashPassword(QString(kMaxPasswordLength + 1, u'a')), std::runtime_error);
}

TEST(Counts, TheNounAgreesWithTheNumber) {
    // The expected text for 1234 is built with the French group separator read at run time, since
    // that character comes from the locale data.
    const QChar group = QLocale(QLocale::French).groupSeparator().at(0);
    struct Case {
        qint64 n;
        const char *singular, *plural;
        QString shown;
    } cases[] = {
        {0, "machine", nullptr, "0 machine"},
        {1, "machine", nullptr, "1 machine"},
        {2, "machine", nullptr, "2 machines"},
        {3, "ligne", nullptr, "3 lignes"},
        {1, "travail", "travaux", "1 travail"},
        {12, "travail", "travaux", "12 travaux"},
        {1, "ligne récupérée", "lignes récupérées", "1 ligne récupérée"},
        {1234, "ligne", nullptr, QStringLiteral("1") + group + QStringLiteral("234 lignes")},
    };
    // A null plural makes counted add an s to the singular; 0 and 1 both take the singular, as the
    // first two cases show.
    for (const Case &c : cases)
        EXPECT_EQ(counted(c.n, QString::fromUtf8(c.singular), c.plural ? QString::fromUtf8(c.plural) : QString()), c.shown)
            << c.n << ' ' << c.singular;
}

TEST(Users, AddingTakesTheCounterInTheSameTransaction) {
    TempInstall inst;
    auto &db = inst.db();
    // current reads the counter without moving it, and nextUserCode only previews current + 1, so
    // two calls in a row give the same code.
    const qint64 before = storage::Counters(db).current(storage::Counter::code_user);
    EXPECT_EQ(nextUserCode(db), before + 1);
    EXPECT_EQ(nextUserCode(db), before + 1); // looking does not consume

    UserRecord u;
    u.FullName = "KARIM B";
    u.ProfitPercentage = 30;
    Permissions p;
    p.set(Perm::BonR_Ajouter, true);
    // fromForm with a typed text and no clear flag sets a new password.
    const qint64 code = addUser(db, u, p, PasswordChange::fromForm("pw", false));
    EXPECT_EQ(code, before + 1);
    EXPECT_EQ(storage::Counters(db).current(storage::Counter::code_user), code);
    const UserRecord back = loadUser(db, code);
    EXPECT_EQ(back.FullName, "KARIM B");
    EXPECT_EQ(back.ProfitPercentage, 30);
    // Autorisations and Fixer were left unset in the record and come back as 0 and false.
    EXPECT_EQ(back.Autorisations, 0);
    EXPECT_FALSE(back.Fixer);
    EXPECT_TRUE(passwordMatches(back.Password, "pw"));
    const Permissions bp = Permissions::load(db, code);
    EXPECT_TRUE(bp.can(Perm::BonR_Ajouter));
    EXPECT_FALSE(bp.can(Perm::BonS_Ajouter));
    EXPECT_EQ(listUsers(db).last().Utilisateur_Code, code);

    // A failing insert (the number is already taken) leaves the counter where it was.
    db.exec(QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, FullName) VALUES (%1, 'X')").arg(code + 1));
    EXPECT_THROW(addUser(db, u, p, PasswordChange{}), storage::DbError);
    EXPECT_EQ(storage::Counters(db).current(storage::Counter::code_user), code);
}

TEST(Users, ModifyingKeepsSetsOrClearsThePassword) {
    TempInstall inst;
    auto &db = inst.db();
    UserRecord u;
    u.FullName = "SARA";
    const qint64 code = addUser(db, u, Permissions{}, PasswordChange::fromForm("first", false));
    struct Step {
        QString typed;
        bool clear;
        QString opensWith; // empty: no password left
    } steps[] = {
        {"", false, "first"}, // nothing typed keeps it
        {"second", false, "second"},
        {"ignored", true, ""}, // the administrator's clear wins over a typed text
        {"", false, ""},
        {"third", false, "third"},
    };
    // Each step reloads the user, renames it and updates with that step's password form, so the
    // name is checked as saved whether the password is kept, replaced or cleared.
    for (const Step &s : steps) {
        UserRecord cur = loadUser(db, code);
        cur.FullName = "SARA M";
        updateUser(db, cur, Permissions{}, PasswordChange::fromForm(s.typed, s.clear));
        const UserRecord back = loadUser(db, code);
        EXPECT_EQ(back.FullName, "SARA M");
        if (s.opensWith.isEmpty()) {
            EXPECT_FALSE(hasPassword(back.Password)) << s.typed.toStdString();
        } else {
            EXPECT_TRUE(passwordMatches(back.Password, s.opensWith)) << s.typed.toStdString();
            EXPECT_FALSE(passwordMatches(back.Password, "wrong"));
        }
    }
    // Code 999 matches no user, so updateUser is expected to throw rather than change nothing.
    UserRecord ghost = loadUser(db, code);
    ghost.Utilisateur_Code = 999;
    EXPECT_THROW(updateUser(db, ghost, Permissions{}, PasswordChange{}), storage::DbError);
}

TEST(Users, LoginSetsTheRunValuesAndTheUsersRow) {
    TempInstall inst;
    Session s(inst.database());
    UserRecord u;
    u.FullName = "NADIA";
    u.Stylish_ID = 1;
    Permissions p;
    p.set(Perm::Statistiques, true);
    const qint64 code = addUser(s.db(), u, p, PasswordChange{});
    // applyLogin copies the code, name and theme into the session and loads that user's permission
    // row.
    applyLogin(s, loadUser(s.db(), code));
    EXPECT_EQ(s.CurrentUser, code);
    EXPECT_EQ(s.CurrentUserFullName, "NADIA");
    EXPECT_EQ(s.CurrentStylish, 1);
    EXPECT_TRUE(s.can(Perm::Statistiques));
    EXPECT_FALSE(s.can(Perm::Configurations));
    // A user without a permission row may do nothing.
    s.db().exec(QStringLiteral("DELETE FROM User_Autorisations WHERE Utilisateur_Code=%1").arg(code));
    // reloadPermissions makes the session see the deleted row; with no row, every permission from
    // 0 to kPermCount - 1 is refused.
    s.reloadPermissions();
    for (int i = 0; i < kPermCount; ++i)
        EXPECT_FALSE(s.can(Perm(i)));
}

TEST(Themes, ColoursAndTheDefaultPair) {
    struct Case {
        QString stored, expected;
    } cases[] = {
        {"#85be51", "#85BE51"},
        {"85BE51", "#85BE51"},
        {"##85BE51", "#85BE51"},
        {"$00517DBE", "#BE7D51"},
        {"85BE5", ""},
        {"#GGGGGG", ""},
        {"", ""},
    };
    // normaliseColor upper-cases, keeps a single #, and returns empty text for a wrong length or a
    // non-hex digit. The $ form has eight digits, and its last three bytes come out reversed: 51
    // 7D BE gives #BE7D51.
    for (const Case &c : cases)
        EXPECT_EQ(normaliseColor(c.stored), c.expected) << c.stored.toStdString();
    TempInstall inst;
    // Theme 1 exists in a new installation; 77 does not, so both of its colours fall back to the
    // default pair.
    EXPECT_EQ(themeColors(inst.db(), 1).primary, "#1F6FB2");
    const ThemeColors missing = themeColors(inst.db(), 77);
    EXPECT_EQ(missing.primary, "#2EB398");   // RGB(46, 179, 152)
    EXPECT_EQ(missing.secondary, "#25957D"); // RGB(37, 149, 125)
}

TEST(Journal, PagesAreNewestFirstAndTargetsFollowTheObject) {
    TempInstall inst;
    auto &db = inst.db();
    // 250 entries over three days, inserted out of order.
    storage::Statement st = db.prepare(
        "INSERT INTO User_Historique (hUtilisateur,hAction,hObject,hLien,Date_ent,TIME_ent) VALUES (1,?,?,?,?,?)");
    // Dates are relative to today so AjouteLE can be checked against its today wording.
    const QDate today = QDate::currentDate();
    // i % 3 spreads the entries over today and the two days before, and i * 7 seconds keeps times
    // apart, so the insertion order differs from the date-and-time order.
    for (int i = 0; i < 250; ++i) {
        st.reset();
        st.bindInt(1, hist::Ajoute).bindInt(2, hist::Client).bindInt(3, i);
        st.bindDate(4, today.addDays(-(i % 3))).bindTime(5, QTime(8, 0).addSecs(i * 7));
        st.exec();
    }
    QList<HistoryEntry> all;
    // Pages of 100 are read until a short page comes back: 100, 100, then 50 for 250 entries.
    for (int offset = 0;; offset += 100) {
        const QList<HistoryEntry> page = loadHistoryPage(db, 100, offset);
        all += page;
        if (page.size() < 100)
            break;
    }
    ASSERT_EQ(all.size(), 250);
    QSet<qint64> seen;
    for (int i = 0; i < all.size(); ++i) {
        seen.insert(all[i].rowId);
        if (i > 0) {
            const auto prev = std::make_pair(all[i - 1].Date_ent, all[i - 1].TIME_ent);
            // Pairs compare the date first and then the time, so this checks newest-first across
            // day boundaries.
            EXPECT_GE(prev, std::make_pair(all[i].Date_ent, all[i].TIME_ent));
        }
    }
    EXPECT_EQ(seen.size(), 250); // no entry twice, none skipped
    EXPECT_EQ(all.first().FullName, "ADMINISTRATEUR");
    EXPECT_EQ(all.first().AjouteLE(today), "Aujourd'hui à " + all.first().TIME_ent.toString("HH:mm:ss"));
    EXPECT_EQ(hDescriptions(hist::Cree, hist::BonReception), QString::fromUtf8(" a créé un bon de réception "));

    // Payment 40 belongs to client 12, so its target carries that client; payment 41 does not
    // exist and still gives a Payment target, with client 0.
    db.exec("INSERT INTO VersementListe (Id_versement, Id_Client, Montant) VALUES (40, 12, 500)");
    struct Case {
        int object;
        qint64 link;
        HistoryTarget::Kind kind;
        qint64 clientId;
    } cases[] = {
        {hist::Client, 5, HistoryTarget::Client, 0},
        {hist::BonReception, 6, HistoryTarget::Reception, 0},
        {hist::BonSortie, 7, HistoryTarget::Exit, 0},
        {hist::Versement, 40, HistoryTarget::Payment, 12},
        {hist::Versement, 41, HistoryTarget::Payment, 0}, // deleted payment
        {hist::TravailMachine, 8, HistoryTarget::Machine, 0},
        {hist::EtatMachine, 9, HistoryTarget::Machine, 0},
        {hist::Sms, 9, HistoryTarget::None, 0},
        {hist::Marque, 3, HistoryTarget::None, 0},
        {42, 3, HistoryTarget::None, 0},
    };
    for (const Case &c : cases) {
        HistoryEntry e;
        e.hObject = c.object;
        e.hLien = c.link;
        const HistoryTarget t = historyTarget(db, e);
        EXPECT_EQ(t.kind, c.kind) << c.object;
        EXPECT_EQ(t.clientId, c.clientId) << c.object;
        // The id is only checked when there is a target.
        if (t.kind != HistoryTarget::None) {
            EXPECT_EQ(t.id, c.link);
        }
    }
}

// A list for the hub: rows are ids, `current` the id shown, `shown` whether on screen.
struct FakeList {
    // stored is what the next reload will show; rows is what is shown now.
    QList<qint64> stored, rows;
    qint64 current = 0;
    bool shown = true;
    // Counting reloads lets the test tell a list that was only marked from one that was reloaded.
    int reloads = 0;
    RefreshHub::List entry(const char *name) {
        RefreshHub::List l;
        l.name = zud::shell::ListName(name);
        l.reload = [this] {
            rows = stored;
            ++reloads;
        };
        l.currentId = [this] { return current; };
        // locate succeeds only for an id among the loaded rows, so a vanished id forces the hub to
        // fall back to selectFirst.
        l.locate = [this](qint64 id) {
            if (!rows.contains(id))
                return false;
            current = id;
            return true;
        };
        l.selectFirst = [this] { current = rows.isEmpty() ? 0 : rows.first(); };
        l.isShown = [this] { return shown; };
        return l;
    }
};

// List a is on screen and b is not. On each RefreshDATABASE the shown list reloads and tries to
// keep its current id, while the hidden list is only marked stale until ensureFresh. Every hook
// runs once per refresh.
TEST(RefreshHub, ListsKeepTheirRowOrFallBackAndHiddenOnesWait) {
    RefreshHub hub;
    FakeList a, b;
    a.stored = a.rows = {1, 2, 3};
    a.current = 2;
    b.stored = b.rows = {10, 20};
    b.current = 20;
    b.shown = false;
    hub.add(a.entry("A"));
    // The handle returned by add is kept so b can be removed later.
    const int hb = hub.add(b.entry("B"));
    int hooks = 0;
    hub.addHook([&] { ++hooks; });

    a.stored = {0, 1, 2, 4};
    hub.RefreshDATABASE();
    EXPECT_EQ(a.rows, (QList<qint64>{0, 1, 2, 4}));
    EXPECT_EQ(a.current, 2); // kept its row
    EXPECT_EQ(b.reloads, 0); // not on screen: only marked
    EXPECT_TRUE(hub.isStale(zud::shell::ListName("B")));
    EXPECT_EQ(hooks, 1);

    a.stored = {5, 6};
    hub.RefreshDATABASE();
    // Row 2 is not in {5, 6}, so locate fails and selectFirst picks 5.
    EXPECT_EQ(a.current, 5); // row gone: first row

    b.stored = {10, 30};
    b.shown = true;
    hub.ensureFresh(zud::shell::ListName("B"));
    EXPECT_EQ(b.reloads, 1);
    // Row 20 is not in {10, 30}, so b falls back to its first row, 10.
    EXPECT_EQ(b.current, 10);
    EXPECT_FALSE(hub.isStale(zud::shell::ListName("B")));
    hub.ensureFresh(zud::shell::ListName("B")); // fresh: nothing to do
    EXPECT_EQ(b.reloads, 1);

    hub.remove(hb);
    hub.RefreshDATABASE();
    EXPECT_EQ(b.reloads, 1);
    // Three refreshes ran the hook three times, and the removed list b got no reload from the last
    // one.
    EXPECT_EQ(hooks, 3);
}

// openErrorText quotes the engine text in bold for every code. For codes it knows, a French
// explanation comes before the bold text; for code -1 the bold engine text stands at the start.
TEST(Maintenance, OpenErrorsAreExplainedInFrenchWithTheEngineText) {
    struct Case {
        int code;
        const char *engine;
        const char *explains;
    } cases[] = {
        {26, "file is encrypted or is not a database", "La clé de chiffrement"},
        {11, "database disk image is malformed", "endommagé"},
        {14, "unable to open database file", "ne peut pas être ouvert"},
        {-1, "Table introuvable dans data.db : depenses", nullptr},
    };
    for (const Case &c : cases) {
        const QString text = withoutLiteralMarks(openErrorText(storage::DbError(c.code, QString::fromUtf8(c.engine))));
        EXPECT_TRUE(text.contains(QStringLiteral("<b>") + QString::fromUtf8(c.engine) + "</b>")) << c.code;
        if (c.explains)
            EXPECT_TRUE(text.indexOf(QString::fromUtf8(c.explains)) >= 0 && !text.startsWith("<b>")) << text.toStdString();
        else
            EXPECT_TRUE(text.startsWith("<b>")) << text.toStdString();
    }
}
