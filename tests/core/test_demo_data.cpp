/*
 * Builds demo data in a fresh temporary installation at a fixed moment, then checks it against the
 * rules the rest of the program keeps. demo::generate writes everything through the same
 * connection that the checks then query, so each query sees the generated rows. Each check is one
 * SQL query that returns a single number, and that number is compared with an expected value. Most
 * queries count the rows that break a rule and expect 0. Two of them return the result of a
 * comparison, which SQLite gives as 1 or 0, and expect 1.
 */
#include "demo/DemoData.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using zud::test::TempInstall;

namespace {
// Runs a query that yields one value and reads it as a 64-bit integer; every check query must
// therefore produce exactly one row with one column.
qint64 q(storage::Connection &db, const char *sql) { return db.scalar(QString::fromLatin1(sql)).toLongLong(); }
} // namespace

// The demo data must look like data the program itself wrote: the invariants below
// are what every screen relies on.
TEST(DemoData, FollowsTheProgramsRules) {
    // A new installation for each run, so counts and counters start from what generate writes and
    // nothing left by another test.
    TempInstall inst;
    auto &db = inst.db();
    // Made in the morning: nothing of the demo may come after this moment.
    demo::Summary s = demo::generate(db, 0.2, QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
    // These floors, at scale 0.2, keep the zero-count checks from passing just because the tables
    // are empty.
    EXPECT_GT(s.machines, 1000);
    EXPECT_GT(s.exitVouchers, 100);

    // One rule: the text streamed on failure, the query, and the number it must return.
    struct Check {
        const char *what;
        const char *sql;
        qint64 expected;
    };
    // The time checks join a date and a time as text and compare them as strings. This works only
    // because dates are stored as 'YYYY-MM-DD' and times as 'HH:MM:SS', so string order matches
    // time order: for example, '2026-12-15 18:00:00' sorts before '2026-12-16 09:30:00'. The
    // counters check reads the COMPTER row and yields 1 only if every counter equals the maximum
    // id in its table.
    const Check checks[] = {
        {"counters hold the last ids",
         "select (select max(id_client) from Clients) = code_client and (select max(id_bonR) from BonEntre) = Code_BonReception "
         "and (select max(Id_machine) from BonEntreDetails) = Code_Machine and (select max(Id_historique) from historique_etat) "
         "= Id_historique "
         "and (select max(id_bonS) from BonSortie) = Code_BonSortie and (select max(Id_Bondetail) from BonSortieDetails) = "
         "bonS_details "
         "and (select max(Utilisateur_Code) from Utilisateurs) = code_user from COMPTER",
         1},
        {"each machine has one reception history row carrying its voucher",
         "select count(*) from BonEntreDetails d where (select count(*) from historique_etat h where h.Id_machine=d.Id_machine "
         "and h.Id_bonR=d.id_bonR and h.etat=0) <> 1",
         0},
        {"machine totals are the sums of their works",
         "select count(*) from BonEntreDetails d where coalesce(MontantTotal,0) <> coalesce((select sum(Prix) from Trav_effect t "
         "where t.Id_machine=d.Id_machine),0) or coalesce(PrixFraisTotal,0) <> coalesce((select sum(PrixFrais) from Trav_effect "
         "t "
         "where t.Id_machine=d.Id_machine),0)",
         0},
        {"exit voucher totals are the sums of their lines",
         "select count(*) from BonSortie b where MontantTotal <> (select coalesce(sum(Montant*article_Qte),0) from "
         "BonSortieDetails l "
         "where l.id_bonS=b.id_bonS)",
         0},
        {"validated vouchers have exactly one payment, drafts none",
         "select count(*) from BonSortie b where (select count(*) from VersementListe p where p.id_BonS=b.id_bonS) <> Valider",
         0},
        {"machines of validated vouchers are handed back, the others are not",
         "select count(*) from BonEntreDetails d join BonSortie b on b.id_bonS=d.bonSortie where sortie<>1 "
         "or (b.Valider=1) <> (d.etat_ent=6)",
         0},
        {"client totals follow the balance rule",
         "select count(*) from Clients c where TotalVente <> coalesce((select sum(MontantTotal) from BonSortie b where "
         "b.id_client=c.id_client and Valider=1),0) or Versment <> coalesce((select sum(Montant) from VersementListe p "
         "where p.Id_Client=c.id_client),0)",
         0},
        {"exit voucher costs are the sums of their lines and the rest to pay is total minus payment",
         "select count(*) from BonSortie b where PrixFraisTotal <> (select coalesce(sum(PrixFraisTotal),0) from BonSortieDetails "
         "l "
         "where l.id_bonS=b.id_bonS) or resteapayer <> MontantTotal - versement",
         0},
        {"free lines name no machine",
         "select count(*) from BonSortieDetails where TYPE_Details=0 and (id_bonR<>-2 or Id_machine<>-1 or Id_famille<>-1 "
         "or id_marque<>-1 or Id_reference<>-1 or id_model<>-1 or PrixFraisTotal is not null or AutresDesignation is null)",
         0},
        {"machine lines name a machine of the voucher's client, on that voucher",
         "select count(*) from BonSortieDetails l join BonSortie b on b.id_bonS=l.id_bonS where l.TYPE_Details=1 and not exists "
         "(select 1 from BonEntreDetails d join BonEntre r on r.id_bonR=d.id_bonR where d.Id_machine=l.Id_machine "
         "and d.id_bonR=l.id_bonR and r.id_client=b.id_client and d.sortie=1 and d.bonSortie=l.id_bonS)",
         0},
        {"machines on a voucher have their line on it",
         "select count(*) from BonEntreDetails d where sortie=1 and not exists (select 1 from BonSortieDetails l "
         "where l.id_bonS=d.bonSortie and l.Id_machine=d.Id_machine and l.TYPE_Details=1)",
         0},
        {"a validated voucher's payment record is its payment, dated like it",
         "select count(*) from BonSortie b join VersementListe p on p.id_BonS=b.id_bonS where p.Montant<>b.versement "
         "or p.Id_Client<>b.id_client or p.date_ent<>b.Date_sortie or p.Time_ent<>b.Time_ent or p.pSupprimer<>0 "
         "or p.Details_ent<>'Versement du bon = ' || b.id_bonS",
         0},
        {"machines of validated vouchers left on its date and remember their state before",
         "select count(*) from BonEntreDetails d join BonSortie b on b.id_bonS=d.bonSortie where b.Valider=1 and "
         "(d.Date_sortie is null or d.Date_sortie<>b.Date_sortie or d.LastEtat_ent is null or d.LastEtat_ent in (5, 6))",
         0},
        {"barcodes follow the label rule",
         "select count(*) from BonEntreDetails where Code_barre not like '6%' or length(Code_barre) < 10", 0},
        {"no machine in the non-state 5", "select count(*) from BonEntreDetails where etat_ent=5", 0},
        {"expenses are ones the program accepts: details, more than 1,00, a user who exists",
         "select count(*) from depenses d where trim(coalesce(DepenseDetails,'')) = '' or Montant <= 100 "
         "or not exists (select 1 from Utilisateurs u where u.Utilisateur_Code=d.Id_User)",
         0},
        {"the shop still delivers and is paid in its last week, not only in drafts",
         "select count(*) > 0 from BonSortie b join VersementListe p on p.id_BonS=b.id_bonS where b.Valider=1 "
         "and b.Date_sortie between '2026-12-09' and '2026-12-15' and b.MontantTotal > 0",
         1},
        {"the journal is dated before the moment the data was made",
         "select count(*) from User_Historique where Date_ent || ' ' || TIME_ent >= '2026-12-16 09:30:00'", 0},
        {"so is every other row with a date and a time",
         "select (select count(*) from historique_etat where date_entre || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from Trav_effect where Date_ent || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from BonEntre where Date_entre || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from BonSortie where Date_sortie || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from VersementListe where date_ent || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from depenses where Date_ent || ' ' || Time_ent >= '2026-12-16 09:30:00') "
         "+ (select count(*) from Clients where Date_Creation || ' ' || Time_ent >= '2026-12-16 09:30:00')",
         0},
    };
    // EXPECT rather than ASSERT, so one run reports every broken rule, each labelled with its
    // text.
    for (const Check &c : checks)
        EXPECT_EQ(q(db, c.sql), c.expected) << c.what;
}
