#pragma once
// The exit voucher list (Q_BonSortie) and the machine picker of the voucher window (a
// client's machines still in the workshop and on no voucher), loaded into row sets; their
// searches filter the loaded rows in memory.
#include "shell/Changes.h"
#include "storage/RowSet.h"

#include <QList>
#include <functional>

namespace zud::delivery {

using RowFilter = std::function<bool(const storage::RowSet &, int row)>;

// Result columns of the exit voucher list, in order (checked at each load).
// resteapayer is computed (MontantTotal - versement), whatever the stored column holds.
namespace xl {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_bonS", K::Int},
                                                     {"id_client", K::Int},
                                                     {"Date_sortie", K::Text},
                                                     {"Time_ent", K::Text},
                                                     {"MontantTotal", K::Int},
                                                     {"versement", K::Int},
                                                     {"resteapayer", K::Int},
                                                     {"PrixFraisTotal", K::Int},
                                                     {"Utilisateur_Code", K::Int},
                                                     {"Valider", K::Int},
                                                     {"client", K::Text},
                                                     {"tel", K::Text},
                                                     {"Region", K::Text},
                                                     {"Adresse", K::Text},
                                                     {"Ville", K::Text},
                                                     {"Societe", K::Text},
                                                     {"User_txt", K::Text}});
inline constexpr int id_bonS = columns.at("id_bonS"), id_client = columns.at("id_client"),
                     Date_sortie = columns.at("Date_sortie"), Time_ent = columns.at("Time_ent"),
                     MontantTotal = columns.at("MontantTotal"), versement = columns.at("versement"),
                     resteapayer = columns.at("resteapayer"), PrixFraisTotal = columns.at("PrixFraisTotal"),
                     Utilisateur_Code = columns.at("Utilisateur_Code"), Valider = columns.at("Valider"),
                     client = columns.at("client"), tel = columns.at("tel"), Region = columns.at("Region"),
                     Adresse = columns.at("Adresse"), Ville = columns.at("Ville"), Societe = columns.at("Societe"),
                     User_txt = columns.at("User_txt");
inline constexpr int Count = columns.count;
} // namespace xl

// Every exit voucher with its client (empty columns when the client is gone) and the name
// of the user who made it, ascending voucher number.
storage::RowSet loadExitList(storage::Connection &db);
QString exitListSql(); // the statement loadExitList runs
// The list rows of the given vouchers (those that exist), in list order.
storage::RowSet loadExitVouchers(storage::Connection &db, const QList<qint64> &ids);
// The vouchers whose list rows `changed` touches, ascending, once each: the vouchers
// written and those of `listed` (rows as loaded) whose client or user was written.
QList<qint64> exitRowsToReread(storage::Connection &db, const storage::RowSet &listed, const shell::Changes &changed);
// Where voucher `idBonS` goes in rows ordered like the list.
int exitInsertPosition(const storage::RowSet &rows, qint64 idBonS);

enum class ExitSearchMode { Tous = 0, NBon = 1, DateBon = 2 };

// The list search; empty text gives no filter (null). Case and accents ignored; numbers
// match through their decimal text, dates through the displayed short date (dd/MM/yyyy),
// phones by their digits.
//  Tous:    T in id_bonS, Date_sortie, Region, Adresse, Ville, tel or client ("Mot entier" ignored);
//  NBon:    T in id_bonS; with motEntier id_bonS equals T;
//  DateBon: T in Date_sortie.
RowFilter exitListFilter(const storage::RowSet &rows, ExitSearchMode mode, bool motEntier, const QString &T);

// Result columns of the machine picker, in order.
namespace pk {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList(
    {{"id_client", K::Int},         {"Telephone", K::Text},   {"ville", K::Text},
     {"Adresse", K::Text},          {"Region", K::Text},      {"id_bonR", K::Int},
     {"Date_entre", K::Text},       {"Time_ent", K::Text},    {"Id_machine", K::Int},
     {"Id_famille", K::Int},        {"serial_n", K::Text},    {"etat_ent", K::Int},
     {"Periorite", K::Int},         {"Reparateur", K::Int},   {"Code_barre", K::Text},
     {"mPannes", K::Text},          {"MontantTotal", K::Int}, {"LastModifdata", K::Text},
     {"LastTravauxModif", K::Text}, {"famille", K::Text},     {"ReparateurNom", K::Text},
     {"DesignationSQL", K::Text}});
inline constexpr int id_client = columns.at("id_client"), Telephone = columns.at("Telephone"), ville = columns.at("ville"),
                     Adresse = columns.at("Adresse"), Region = columns.at("Region"), id_bonR = columns.at("id_bonR"),
                     Date_entre = columns.at("Date_entre"), Time_ent = columns.at("Time_ent"),
                     Id_machine = columns.at("Id_machine"), Id_famille = columns.at("Id_famille"),
                     serial_n = columns.at("serial_n"), etat_ent = columns.at("etat_ent"), Periorite = columns.at("Periorite"),
                     Reparateur = columns.at("Reparateur"), Code_barre = columns.at("Code_barre"),
                     mPannes = columns.at("mPannes"), MontantTotal = columns.at("MontantTotal"),
                     LastModifdata = columns.at("LastModifdata"), LastTravauxModif = columns.at("LastTravauxModif"),
                     famille = columns.at("famille"), ReparateurNom = columns.at("ReparateurNom"),
                     DesignationSQL = columns.at("DesignationSQL");
inline constexpr int Count = columns.count;
} // namespace pk

// The picker's view selector: one workshop state, or every state but 6 (All). The
// initial view (Workshop) leaves out states 6 and 7.
enum class PickerView { EnAttente = 0, EnCours = 1, Repare = 2, NonRepare = 3, Endommage = 4, All = 5, Workshop = 6 };

// The client's machines on no voucher (sortie false, or taken off this voucher during the
// current editing run: `restorable`) in the view's states, leaving out `excluded` (the
// machines already on the voucher); newest work first (LastTravauxModif), every view with
// the same columns and order. Returns the number of rows.
int loadPickerMachines(storage::Connection &db, qint64 idClient, PickerView view, const QList<qint64> &excluded,
                       const QList<qint64> &restorable, storage::RowSet &rows);

enum class PickerSearchMode { Tous = 0, CodeBarre = 1, NBon = 2, DateBon = 3 };

// The picker search; empty text gives no filter (null). Case and accents ignored.
//  Tous:      T in Date_entre, DesignationSQL, Code_barre, id_bonR, Id_machine, serial_n,
//             mPannes, ville, Adresse, Region or Telephone (phones by digits);
//  CodeBarre: T in Code_barre; with motEntier Code_barre equals T;
//  NBon:      T in id_bonR; with motEntier id_bonR equals T;
//  DateBon:   T in Date_entre.
RowFilter pickerFilter(const storage::RowSet &rows, PickerSearchMode mode, bool motEntier, const QString &T);

} // namespace zud::delivery
