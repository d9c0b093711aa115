#pragma once
// The shop's statistics: the day-by-day cash journal, the figures page, the machines per
// repair state, per client and per repairer, and the repairers' profit. Everything is read
// from the stored tables at each computation; nothing is written. Dates come in as
// parameters (the page passes the day it is), are bound as ISO text and compared with the
// stored ISO dates. Amounts are integer cents summed by the engine and combined with the
// checked Money arithmetic. No widgets here.
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace zud::statistics {

// A span of days, both ends included.
struct DateRange {
    QDate from;
    QDate to;
    bool operator==(const DateRange &) const = default;
};

// The period choices of the journal and of the profit list.
enum class Period { Today, Yesterday, All, ByDate };
// The days a choice keeps, `today` being the day it is: no range for "TOUS"; `from` and
// `to` (the "PAR DATE :" fields) are taken in either order.
std::optional<DateRange> periodRange(Period p, const QDate &today, const QDate &from = {}, const QDate &to = {});

// --- "JOURNAL DE CAISSE" -------------------------------------------------------------

// One day with at least one payment, one exit voucher (validated or not) or one expense.
struct JournalRow {
    QDate date_ent;
    Money AllMontant;    // validated exit vouchers' MontantTotal
    Money Allversements; // payments
    Money AllDepenses;   // expenses
    Money Allfrais;      // validated exit vouchers' PrixFraisTotal (counted only with costs)
    Money RecetteFinal;  // payments - (expenses + costs), or payments - expenses without costs
};
struct Journal {
    bool withCosts = true;
    std::vector<JournalRow> rows; // the most recent day first
    Money totalRecette;           // footer "Total recette"
    Money totalMontant;           // footer "TOTAL MONTANT"
};
// The journal of the days in `range` (every day without one).
Journal Statistic_etat_De_caisse(storage::Connection &db, const std::optional<DateRange> &range, bool withCosts);

// --- "LES CHIFFRES" ------------------------------------------------------------------

struct Figures {
    qint64 clients = 0; // clients that are not suppliers
    qint64 receptionVouchers = 0;
    qint64 exitVouchers = 0;
    qint64 machines = 0;    // machine lines still in the shop (state other than 6)
    qint64 machinesOut = 0; // machine lines handed back (state 6)
    Money reparation;       // repaired machine lines of validated exit vouchers
    Money autres;           // other lines of validated exit vouchers, amount x quantity
    Money soldesInitiaux;   // every client's opening balance, suppliers included
    Money totalMontant;     // opening balances + validated exit vouchers' totals
    Money frais;            // validated exit vouchers' costs
    Money versements;       // every payment
    Money depenses;         // every expense
    qint64 exitValid = 0;
    qint64 exitNotValid = 0;
    qint64 exitToday = 0, exitYesterday = 0, exitWeek = 0;          // exit vouchers by date
    qint64 clientsToday = 0, clientsYesterday = 0, clientsWeek = 0; // clients by creation date

    // "TOTAL RECETTE" with or without the costs.
    Money recette(bool withCosts) const;
    Money profitReparation() const;        // reparation - (expenses + costs)
    Money profitTotal() const;             // total amount - (expenses + costs)
    Money profitNet(bool withCosts) const; // receipts - total amount
    // profitNet / totalMontant x 100, rounded to a whole number half away from zero; none
    // when the total amount is 0.
    std::optional<qint64> profitNetPercent(bool withCosts) const;
};
// Every figure over the whole database; "AUJOURD'HUI", "HIER" and "CETTE SEMAINE" (the seven
// days before `today` and `today`) count from `today`.
Figures Statistic_chiffres(storage::Connection &db, const QDate &today);
// "12%", "-3%"; empty without a percentage.
QString percentText(const std::optional<qint64> &percent);

// --- "ÉTAT DES MACHINES" -------------------------------------------------------------

struct StateCount {
    QString Etat;
    qint64 Count = 0;
};
// The five states in their order: "EN ATTENTE", "EN COURS", "REPARE", "NON-REPARE",
// "ENDOMMAGE". A machine handed back counts in the state it left in (LastEtat_ent); one in
// the shop in its present state only. With a range, only machines received in it count.
std::vector<StateCount> Statistic_Load_EtatMachine(storage::Connection &db, const std::optional<DateRange> &range);

// --- "ÉTAT DES CLIENTS" and "REPARATEURS \ MACHINES" ---------------------------------

struct NamedCount {
    qint64 id = 0;     // the client, or the repairer's user code (0 for none)
    bool known = true; // false: machines without a repairer
    QString name;      // RaisonSocial, or the repairer's FullName
    qint64 Count = 0;
};
// Every client with reception vouchers and the number of machine lines on them, the most
// machines first.
std::vector<NamedCount> clientMachineCounts(storage::Connection &db);
// Every repairer value of the machine lines (all states, machines out too) and its number of
// lines, the most machines first.
std::vector<NamedCount> repairerMachineCounts(storage::Connection &db);

// --- "RENTABILITÉ DES REPARATEURS" ---------------------------------------------------

struct ProfitRow {
    QDate Date_sortie;
    qint64 ProfitPercentage = 0;
    Money fProfitTotal;      // amounts less costs of the repaired machines delivered that day
    Money fProfitReparateur; // the repairer's share of it
};
struct ProfitGroup {
    qint64 Reparateur = 0;
    QString FullName;
    std::vector<ProfitRow> rows; // the most recent day first
    Money total;                 // "TOTAL  :" of the group
};
struct Profitability {
    std::vector<ProfitGroup> groups; // by name
    Money total;                     // the footer
    bool empty() const { return groups.empty(); }
};
// The repaired machines of validated exit vouchers dated in `range` (every day without one),
// whose repairer is a user, grouped by repairer, day and percentage. A repairer's share is
// rounded to the cent half away from zero once per row.
Profitability Statistic_RentabiliteReparateurs(storage::Connection &db, const std::optional<DateRange> &range);

// The share `percent` % of `amount`, rounded to the cent half away from zero.
Money shareOf(Money amount, qint64 percent);

} // namespace zud::statistics
