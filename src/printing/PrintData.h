#pragma once
// What the printed documents show, read from the stored vouchers: the shop identity, a
// reception voucher with its machines, an exit voucher with its lines and its client's
// balance. Plain values; Templates.h turns them into the data sets the templates name.
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <optional>
#include <vector>

namespace zud::printing {

// The single row of `societe` (empty texts when the row is missing).
struct Shop {
    QString raisonsocial, InfoLine1, InfoLine2, InfoLine3, CondiLine1, CondiLine2, CondiLine3, CondiLine4;
};
Shop loadShop(storage::Connection &db);

struct DeclaredFault {
    qint64 id_pane = 0;
    QString Pane_ent;
};

// One machine of a reception voucher (`BonEntreDetails`).
struct ReceptionMachine {
    qint64 Id_machine = 0;
    QString famille;     // family text
    QString designation; // brand, model and reference joined by single spaces
    QString serial_n, mPannes, remarques, Code_barre;
    std::vector<DeclaredFault> faults; // panes_dclare, in the order entered
};

// A reception voucher (`BonEntre`) with its client and its machines in number order.
struct ReceptionPrint {
    qint64 id_bonR = 0;
    QDate Date_entre;
    QString Client, tel; // the client's RaisonSocial and Telephone
    std::vector<ReceptionMachine> machines;
    const ReceptionMachine *machine(qint64 idMachine) const;
};
// Empty when the voucher does not exist.
std::optional<ReceptionPrint> loadReceptionPrint(storage::Connection &db, qint64 idBonR);

// One line of an exit voucher (`BonSortieDetails`).
struct ExitLine {
    qint64 Id_Bondetail = 0, id_bonR = 0, Id_machine = 0, TYPE_Details = 0, article_Qte = 0;
    QString famille, marque, Model_ent, Reference_ent, AutresDesignation;
    QString Designation; // family, brand, model, reference for a machine; "* " + text for a free line
    Money Montant;
    Money MontantTotal() const { return Montant * article_Qte; }
};

// An exit voucher (`BonSortie`) with its lines and its client's account figures.
struct ExitPrint {
    qint64 id_bonS = 0, id_client = 0;
    QDate Date_sortie;
    QString Client, tel;
    Money MontantTotal, versement;
    bool Valider = false; // false: a draft, which has not reached the client's account yet
    std::vector<ExitLine> lines;
    bool clientFound = false;
    Money Versment, TotalVente, SoldeIinital; // the client's account (fClients)
    // What the client owes once this voucher is validated (delivery::balanceOnceValidated).
    Money soldeApresValidation;
    // What is still due on this voucher: always computed, whatever `resteapayer` holds.
    // Negative when the client paid more than the total.
    Money resteAPayer() const { return MontantTotal - versement; }
    Money Solde() const { return SoldeIinital + TotalVente - Versment; }
};
std::optional<ExitPrint> loadExitPrint(storage::Connection &db, qint64 idBonS);

} // namespace zud::printing
