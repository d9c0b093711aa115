/*
 * Checks the client module against a fresh TempInstall for each test: name validation and
 * trimming, and creation and modification against the code_client counter and the User_Historique
 * journal. It also covers the limits on an initial balance, recomputing totals from vouchers and
 * payments, text search over loaded rows, and keeping photo paths inside their folder. The two
 * helpers shorten setup and read the journal back as one comparable string.
 */
#include "clients/Clients.h"
#include "storage/Counters.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::clients;
using storage::Connection;
using zud::test::TempInstall;

namespace {

// Starts a client for user 1 and sets only the name, type, town and phone; every other field keeps
// startNewClient's defaults. It returns the id that createClient reports.
qint64 addClient(Connection &db, const QString &name, int type = kClientFinale, const QString &ville = {},
                 const QString &telephone = {}) {
    Client c = startNewClient(db, 1);
    c.RaisonSocial = name;
    c.type_client = type;
    c.Ville = ville;
    c.Telephone = telephone;
    return createClient(db, c, 1);
}

// Reads every journal row in insertion order (rowid) as "action/object/link", joined by spaces.
// For example, creating client 42 alone reads "0/0/42".
QString journal(Connection &db) {
    QStringList out;
    auto st = db.prepare(QStringLiteral("SELECT hAction, hObject, hLien FROM User_Historique ORDER BY rowid"));
    while (st.step())
        out << QStringLiteral("%1/%2/%3").arg(st.integer(0)).arg(st.integer(1)).arg(st.integer(2));
    return out.join(u' ');
}

} // namespace

TEST(ClientNames, RequiredUniqueAndKeptWhenUnchanged) {
    TempInstall inst;
    Connection &db = inst.db();
    addClient(db, QStringLiteral("ALPHA"));
    addClient(db, QStringLiteral("BETA"));
    // Two accounts already sharing a name (older data): each may still be saved unchanged.
    addClient(db, QStringLiteral("DOUBLE"));
    // createClient accepts the second DOUBLE without checking its name, which sets up the "DOUBLE"
    // modify case below.
    addClient(db, QStringLiteral("DOUBLE"));

    struct Case {
        const char *name;
        bool modifying;
        const char *original;
        NameCheck expected;
    } cases[] = {
        {"", false, "", NameCheck::Empty},
        {"", true, "ALPHA", NameCheck::Empty},
        {"GAMMA", false, "", NameCheck::Ok},
        {"ALPHA", false, "", NameCheck::Duplicate},
        {"ALPHA", true, "ALPHA", NameCheck::Ok},       // unchanged name of the client being modified
        {"BETA", true, "ALPHA", NameCheck::Duplicate}, // renamed onto another client's name
        {"DOUBLE", true, "DOUBLE", NameCheck::Ok},
        {"ALPHA2", true, "ALPHA", NameCheck::Ok},
        {"alpha", false, "", NameCheck::Ok}, // exact comparison
    };
    // Streaming the name and flag identifies which row of the table failed.
    for (const Case &c : cases)
        EXPECT_EQ(checkClientName(db, QString::fromUtf8(c.name), c.modifying, QString::fromUtf8(c.original)), c.expected)
            << c.name << " modifying=" << c.modifying;

    // Blanks around a name do not make a new name.
    Client typed;
    typed.RaisonSocial = QStringLiteral("  ALPHA \t");
    typed.Ville = QStringLiteral(" ORAN ");
    typed.remarques = QStringLiteral(" NOTE ");
    // The assertions below show that trimming applies to the name and town but not to remarques.
    trimFields(typed);
    EXPECT_EQ(typed.RaisonSocial, QStringLiteral("ALPHA"));
    EXPECT_EQ(typed.Ville, QStringLiteral("ORAN"));
    EXPECT_EQ(typed.remarques, QStringLiteral(" NOTE ")); // the memo is kept as typed
    // After trimming, the name equals the stored ALPHA exactly, so it is a duplicate. Untrimmed,
    // it would be Ok, since the comparison is exact, as the "alpha" case shows.
    EXPECT_EQ(checkClientName(db, typed.RaisonSocial, false, {}), NameCheck::Duplicate);
    EXPECT_EQ(nameCheckText(NameCheck::Duplicate), QStringLiteral("Le client est existe déjà dans la liste !"));
    EXPECT_EQ(nameCheckText(NameCheck::Empty), QStringLiteral("Remplir les champs obligatoires !"));
}

TEST(ClientRecord, CreateAndModifyKeepCounterJournalAndTotals) {
    TempInstall inst;
    Connection &db = inst.db();
    storage::Counters counters(db);
    // With the counter at 41, the next proposed id is 42. The default type of 1 is what
    // startNewClient turns into kSociete.
    db.exec(QStringLiteral("UPDATE COMPTER SET code_client = 41; UPDATE ZevConfig SET Clients_def_TypeCli = 1"));

    Client c = startNewClient(db, 1);
    EXPECT_EQ(c.id_client, 42);
    EXPECT_EQ(c.type_client, kSociete);
    EXPECT_EQ(c.ImgUrl, QStringLiteral("m.jpg"));
    EXPECT_EQ(c.Date_Creation, QDate::currentDate());
    EXPECT_EQ(counters.current(storage::Counter::code_client), 41); // starting a client consumes nothing

    c.RaisonSocial = QStringLiteral("L'ATELIER");
    c.SoldeIinital = Money::fromCents(150050);
    c.DatedeNaissance = QDate(1990, 4, 2);
    // Creating takes the proposed id 42, moves the counter from 41 to 42, and journals action 0
    // for object 42.
    EXPECT_EQ(createClient(db, c, 1), 42);
    EXPECT_EQ(counters.current(storage::Counter::code_client), 42);
    EXPECT_EQ(journal(db), QStringLiteral("0/0/42"));

    // Totals are maintained elsewhere: a modification never overwrites them.
    db.exec(QStringLiteral("UPDATE Clients SET TotalVente = 700, Versment = 300, Utilisateur = 9 WHERE id_client = 42"));
    std::optional<Client> stored = loadClient(db, 42);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->RaisonSocial, QStringLiteral("L'ATELIER"));
    EXPECT_EQ(stored->DatedeNaissance, QDate(1990, 4, 2));
    EXPECT_EQ(stored->SoldeIinital.cents(), 150050);
    Client edited = *stored;
    // TotalVente is zeroed and Utilisateur was set to 9 so the reload can show two things: stored
    // totals survive, and the user becomes the modifying one (1). Date_Creation is kept, and the
    // journal gains action 2 for 42.
    edited.TotalVente = Money();
    edited.Ville = QStringLiteral("BLIDA");
    edited.Sexe = 1;
    edited.ImgUrl = QStringLiteral("f.jpg");
    modifyClient(db, edited, 1);
    stored = loadClient(db, 42);
    EXPECT_EQ(stored->Ville, QStringLiteral("BLIDA"));
    EXPECT_EQ(stored->Sexe, 1);
    EXPECT_EQ(stored->Utilisateur, 1);
    EXPECT_EQ(stored->TotalVente.cents(), 700);
    EXPECT_EQ(stored->Versment.cents(), 300);
    EXPECT_EQ(stored->Date_Creation, QDate::currentDate());
    EXPECT_EQ(journal(db), QStringLiteral("0/0/42 2/0/42"));
}

TEST(ClientRecord, CreateFailureLeavesCounterUnchanged) {
    TempInstall inst;
    Connection &db = inst.db();
    addClient(db, QStringLiteral("A"));                            // id 1
    // With the counter at 0, startNewClient proposes id 1, which is already taken, so the insert
    // throws DbError. The checks after it show the counter, the client rows and the journal all
    // unchanged: the counter bump and journal entry are not kept without the insert.
    db.exec(QStringLiteral("UPDATE COMPTER SET code_client = 0")); // counter behind the data
    Client c = startNewClient(db, 1);
    c.RaisonSocial = QStringLiteral("B");
    EXPECT_THROW(createClient(db, c, 1), storage::DbError);
    EXPECT_EQ(storage::Counters(db).current(storage::Counter::code_client), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM User_Historique")).toInt(), 1);
}

TEST(ClientRecord, AnInitialBalancePastTheLimitIsRefusedEitherWay) {
    TempInstall inst;
    Connection &db = inst.db();
    const qint64 id = addClient(db, QStringLiteral("A"));
    // One cent past Money::kMax, in either sign, must be refused by both create and modify. The
    // checks after the loop show nothing was written: the counter stays at the first id and the
    // stored balance stays 0.
    const Money over = Money::kMax + Money::fromCents(1);
    for (Money solde : {over, -over}) {
        Client c = startNewClient(db, 1);
        c.RaisonSocial = QStringLiteral("B");
        c.SoldeIinital = solde;
        EXPECT_THROW(createClient(db, c, 1), AmountError);
        Client a = *loadClient(db, id);
        a.SoldeIinital = solde;
        EXPECT_THROW(modifyClient(db, a, 1), AmountError);
    }
    EXPECT_EQ(storage::Counters(db).current(storage::Counter::code_client), id);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Clients")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SoldeIinital FROM Clients")).toLongLong(), 0);
    Client a = *loadClient(db, id);
    a.SoldeIinital = -Money::kMax; // the shop may owe the client
    modifyClient(db, a, 1);
    EXPECT_EQ(loadClient(db, id)->SoldeIinital, -Money::kMax);
}

TEST(ClientBalance, CountsValidatedVouchersAndEveryPayment) {
    TempInstall inst;
    Connection &db = inst.db();
    const qint64 a = addClient(db, QStringLiteral("A"));
    const qint64 b = addClient(db, QStringLiteral("B"));
    // The value is in cents, as Solde() shows below.
    db.exec(QStringLiteral("UPDATE Clients SET SoldeIinital = 1000 WHERE id_client = %1").arg(a));
    db.exec(QStringLiteral(
                "INSERT INTO BonSortie (id_bonS, id_client, MontantTotal, versement, Valider) VALUES "
                "(1, %1, 7100, 5000, 1), (2, %1, 99999, 0, 0), (3, %1, 250, 0, NULL), (4, %2, 5000, 0, 1);"
                "INSERT INTO VersementListe (Id_Client, id_BonS, Montant) VALUES (%1, 1, 5000), (%1, NULL, 1234), (%2, 4, 1);")
                .arg(a)
                .arg(b));
    // Trace for client a: vouchers 1 (Valider 1, 7100), 2 (Valider 0) and 3 (NULL) give TotalVente
    // 7100. The VersementListe rows 5000 and 1234 give 6234, and the voucher's own versement
    // column is not added again. Client b's rows are left out. Solde is 1000 + 7100 - 6234 = 1866,
    // and the totals are also written back to the stored row.
    std::optional<Client> c = applyBalanceRule(db, a);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->TotalVente.cents(), 7100); // drafts (0 or empty) count nothing
    EXPECT_EQ(c->Versment.cents(), 6234);   // voucher payments and payments on account
    EXPECT_EQ(c->Solde().cents(), 1000 + 7100 - 6234);
    std::optional<Client> stored = loadClient(db, a);
    EXPECT_EQ(stored->TotalVente.cents(), 7100);
    EXPECT_EQ(stored->Versment.cents(), 6234);

    // Devalidating the voucher and recomputing starts again from the data.
    db.exec(QStringLiteral("UPDATE BonSortie SET Valider = 0 WHERE id_bonS = 1; DELETE FROM VersementListe WHERE id_BonS = 1"));
    // Recomputed from the data alone: no validated voucher now and only the 1234 payment on
    // account remain, so 0 and 1234.
    c = applyBalanceRule(db, a);
    EXPECT_EQ(c->TotalVente.cents(), 0);
    EXPECT_EQ(c->Versment.cents(), 1234);
    EXPECT_EQ(loadClient(db, b)->TotalVente.cents(), 0); // only the client asked for is touched
    // An id with no client yields an empty optional.
    EXPECT_FALSE(applyBalanceRule(db, 999));
}

TEST(ClientSearchTest, FiltersLoadedRowsByTypeAndText) {
    TempInstall inst;
    Connection &db = inst.db();
    addClient(db, QStringLiteral("L'ATELIER D'ORAN"), kSociete, QStringLiteral("ORAN"), QStringLiteral("0550"));
    addClient(db, QStringLiteral("PIECES SA"), kFournisseur, QStringLiteral("ORAN"), QStringLiteral("0661"));
    addClient(db, QStringLiteral("ÉLECTRO SÉTIF"), kRevendeur, QStringLiteral("Sétif"), QStringLiteral("0550"));
    addClient(db, QStringLiteral("KARIM"), kClientFinale, QStringLiteral("ALGER"), QStringLiteral("0770"));
    // Both searches filter the same loaded rows. Selection also matches the phone column, which
    // List does not search, as the last check shows.
    storage::RowSet rows = loadClientRows(db);
    ASSERT_EQ(rows.rowCount(), 4);
    ClientSearch list(rows, ClientSearch::Fields::List);
    ClientSearch selection(rows, ClientSearch::Fields::Selection);

    // Folds the typed text once, then lists the names of the accepted rows in row order, joined by
    // commas, so that each case compares one string.
    auto names = [&](const ClientSearch &s, int view, const QString &typed) {
        QStringList out;
        const QByteArray t = ClientSearch::fold(typed);
        for (int r = 0; r < rows.rowCount(); ++r)
            if (s.accepts(r, view, t))
                out << rows.text(r, col::RaisonSocial);
        return out.join(u',');
    };
    struct Case {
        int view;
        const char *typed;
        const char *expected;
    } cases[] = {
        {kViewAll, "", "L'ATELIER D'ORAN,PIECES SA,ÉLECTRO SÉTIF,KARIM"},
        {kViewNoSuppliers, "", "L'ATELIER D'ORAN,ÉLECTRO SÉTIF,KARIM"},
        {kViewAll, "ORAN", "L'ATELIER D'ORAN,PIECES SA"},
        {kViewNoSuppliers, "ORAN", "L'ATELIER D'ORAN"}, // the supplier matches by town, still hidden
        {kViewNoSuppliers, "PIECES", ""},
        {kViewAll, "'", "L'ATELIER D'ORAN"},
        {kViewAll, "L'ATELIER D'", "L'ATELIER D'ORAN"},
        {kViewAll, "sétif", "ÉLECTRO SÉTIF"}, // letter case ignored, accents included
        {kViewAll, "0550", ""},               // the page does not search phones
        {kViewAll, "ORANPIECES", ""},
        {kViewAll, "%", ""}, // typed text is literal
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(list, c.view, QString::fromUtf8(c.typed)), QString::fromUtf8(c.expected))
            << c.typed << " view " << c.view;
    // The two clients whose phone is 0550 match only under Selection.
    EXPECT_EQ(names(selection, kViewAll, QStringLiteral("0550")), QStringLiteral("L'ATELIER D'ORAN,ÉLECTRO SÉTIF"));
}

TEST(ClientPhoto, FileStaysInThePhotoFolder) {
    // The install folder is accepted with or without a trailing slash, and the name is appended
    // under contents/cust.data/.
    EXPECT_EQ(photoFile(QStringLiteral("/opt/zud/"), QStringLiteral("17")), QStringLiteral("/opt/zud/contents/cust.data/17"));
    EXPECT_EQ(photoFile(QStringLiteral("/opt/zud"), QStringLiteral("m.jpg")),
              QStringLiteral("/opt/zud/contents/cust.data/m.jpg"));
    // Each of these names would be empty or would point outside the photo folder, and photoFile
    // returns an empty path for all of them.
    for (const char *bad : {"", "..", "../data.db", "a/b", "..\\data.db", "/etc/passwd"})
        EXPECT_TRUE(photoFile(QStringLiteral("/opt/zud/"), QString::fromUtf8(bad)).isEmpty()) << bad;
    // Sexe 0 gives m.jpg and 1 gives f.jpg. This matches the m.jpg that startNewClient sets and
    // the f.jpg paired with Sexe 1 in the modify test.
    EXPECT_EQ(defaultPictureName(0), QStringLiteral("m.jpg"));
    EXPECT_EQ(defaultPictureName(1), QStringLiteral("f.jpg"));
}
