// Stored texts keep to their column's width whatever wrote them, and are cut between whole
// characters: an emoji or an accented letter at the limit is never cut in half.
#include "clients/Clients.h"
#include "payments/Payments.h"
#include "reception/ReceptionVoucher.h"
#include "shell/Users.h"
#include "storage/TextWidth.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using storage::fitWidth;

TEST(TextWidth, CutsBetweenWholeCharacters) {
    const QString smile = QStringLiteral("\U0001F600");          // one character, two UTF-16 units
    const QString eAcute = QStringLiteral("e\u0301");            // e and its combining accent
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7"); // two code points, one character
    struct Case {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {"ATELIER", 10, "ATELIER"},
        {"ATELIER", 3, "ATE"},
        {"AB" + smile, 3, "AB"},
        {"AB" + smile, 4, "AB" + smile},
        {"CAF" + eAcute, 4, "CAF"},
        {"FR" + flag, 5, "FR"},
        {"FR" + flag + "X", 6, "FR" + flag},
        {"", 5, ""},
    };
    for (const Case &c : cases) {
        const QString got = fitWidth(c.text, c.width);
        EXPECT_EQ(got, c.expected) << c.text.toStdString() << " / " << c.width;
        EXPECT_LE(got.size(), c.width);
        EXPECT_TRUE(got.isValidUtf16());
    }
}

// The width holds in the core writes, not only in the editors.
TEST(TextWidth, CoreWritesKeepToTheColumnWidths) {
    test::TempInstall inst;
    auto &db = inst.db();
    const QString huge = QString(10000, u'N') + QStringLiteral("\U0001F600");

    clients::Client c = clients::startNewClient(db, 1);
    c.RaisonSocial = QString(59, u'R') + QStringLiteral("\U0001F600"); // the emoji would straddle the limit
    c.Nom = huge;
    c.Adresse = huge;
    const qint64 id = clients::createClient(db, c, 1);
    auto stored = clients::loadClient(db, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->RaisonSocial, QString(59, u'R'));
    EXPECT_EQ(stored->Nom, QString(clients::width::Nom, u'N'));
    EXPECT_EQ(stored->Adresse.size(), clients::width::Adresse);
    stored->Ville = huge;
    clients::modifyClient(db, *stored, 1);
    EXPECT_EQ(clients::loadClient(db, id)->Ville.size(), clients::width::Ville);

    reception::ReceptionVoucher v(db, 1);
    v.startNew(QDate(2026, 3, 2), QTime(9, 0));
    reception::MachineLine line = v.newLine({});
    line.serial_n = huge;
    line.remarques = huge;
    v.addLine(line, {}, QDate(2026, 3, 2), QTime(9, 0));
    EXPECT_EQ(db.scalar("SELECT length(serial_n) FROM BonEntreDetailsTemp").toInt(), reception::width::serial_n);
    EXPECT_EQ(db.scalar("SELECT length(remarques) FROM BonEntreDetailsTemp").toInt(), reception::width::remarques);

    payments::Entry pay;
    pay.Montant = Money::fromCents(1500);
    pay.Details_ent = QString(59, u'D') + QStringLiteral("\U0001F600");
    const payments::Added added = payments::addPayment(db, id, pay, QDate(2026, 3, 2), QTime(9, 0), 1);
    ASSERT_EQ(added.outcome, payments::Outcome::Ok);
    EXPECT_EQ(db.scalar("SELECT Details_ent FROM VersementListe").toString(), QString(59, u'D'));

    shell::UserRecord u;
    u.FullName = huge;
    const qint64 user = shell::addUser(db, u, {}, {});
    EXPECT_EQ(shell::loadUser(db, user).FullName.size(), shell::kNameWidth);
}
