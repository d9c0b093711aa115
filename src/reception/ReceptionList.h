#pragma once
// The reception voucher list (Q_BonEntre) and the client's earlier machines
// (Q_machines), loaded once into row sets; their searches filter those rows in memory.
#include "shell/Changes.h"
#include "storage/RowSet.h"

#include <functional>

namespace zud::reception {

using RowFilter = std::function<bool(const storage::RowSet &, int row)>;

// Result columns of the voucher list, in order (checked at each load; readers use these numbers).
namespace rl {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_bonR", K::Int},
                                                     {"id_client", K::Int},
                                                     {"versement", K::Int},
                                                     {"Date_entre", K::Text},
                                                     {"Utilisateur_Code", K::Int},
                                                     {"Time_ent", K::Text},
                                                     {"Valider", K::Int},
                                                     {"client", K::Text},
                                                     {"tel", K::Text},
                                                     {"Region", K::Text},
                                                     {"Adresse", K::Text},
                                                     {"Ville", K::Text},
                                                     {"Societe", K::Text},
                                                     {"User_txt", K::Text}});
inline constexpr int id_bonR = columns.at("id_bonR"), id_client = columns.at("id_client"), versement = columns.at("versement"),
                     Date_entre = columns.at("Date_entre"), Utilisateur_Code = columns.at("Utilisateur_Code"),
                     Time_ent = columns.at("Time_ent"), Valider = columns.at("Valider"), client = columns.at("client"),
                     tel = columns.at("tel"), Region = columns.at("Region"), Adresse = columns.at("Adresse"),
                     Ville = columns.at("Ville"), Societe = columns.at("Societe"), User_txt = columns.at("User_txt");
inline constexpr int Count = columns.count;
} // namespace rl

// Every voucher with its client (client, tel, Region, Adresse, Ville, Societe) and the
// name of the user who made it (User_txt), ascending voucher number.
storage::RowSet loadReceptionList(storage::Connection &db);
QString receptionListSql(); // the statement loadReceptionList runs
// The list rows of the given vouchers (those that exist), in list order.
storage::RowSet loadReceptionVouchers(storage::Connection &db, const QList<qint64> &ids);
// The vouchers whose list rows `changed` touches, ascending, once each: the vouchers written,
// those of `listed` (rows as loaded) whose client or user was written, and those with a
// machine on an exit voucher written.
QList<qint64> receptionRowsToReread(storage::Connection &db, const storage::RowSet &listed, const shell::Changes &changed);
// Where voucher `idBonR` goes in rows ordered like the list.
int receptionInsertPosition(const storage::RowSet &rows, qint64 idBonR);

enum class ListSearchMode { Tous = 0, NBon = 1, DateBon = 2 };

// The list search. Empty text gives no filter (null). Numbers match through their
// decimal text, dates through the displayed short date (dd/MM/yyyy).
//  Tous:    T in id_bonR, Date_entre, client, Adresse, Ville, Region or tel ("Mot entier" ignored);
//  NBon:    T in id_bonR; with motEntier id_bonR equals T;
//  DateBon: T in Date_entre.
RowFilter receptionListFilter(const storage::RowSet &rows, ListSearchMode mode, bool motEntier, const QString &T);

// Result columns of Get_Clientmachines, in order.
namespace cm {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList(
    {{"id_client", K::Int},      {"RaisonSocial", K::Text},    {"Telephone", K::Text},     {"ville", K::Text},
     {"Adresse", K::Text},       {"Region", K::Text},          {"id_bonR", K::Int},        {"Date_entre", K::Text},
     {"Time_ent", K::Text},      {"Utilisateur_Code", K::Int}, {"Id_machine", K::Int},     {"Id_famille", K::Int},
     {"id_marque", K::Int},      {"id_model", K::Int},         {"Id_reference", K::Int},   {"serial_n", K::Text},
     {"etat_ent", K::Int},       {"Periorite", K::Int},        {"sortie", K::Int},         {"remarques", K::Text},
     {"Code_barre", K::Text},    {"mPannes", K::Text},         {"LastModifdata", K::Text}, {"LastTravauxModif", K::Text},
     {"marque", K::Text},        {"Model_ent", K::Text},       {"Reference_ent", K::Text}, {"famille", K::Text},
     {"DesignationSQL", K::Text}});
inline constexpr int id_client = columns.at("id_client"), RaisonSocial = columns.at("RaisonSocial"),
                     Telephone = columns.at("Telephone"), ville = columns.at("ville"), Adresse = columns.at("Adresse"),
                     Region = columns.at("Region"), id_bonR = columns.at("id_bonR"), Date_entre = columns.at("Date_entre"),
                     Time_ent = columns.at("Time_ent"), Utilisateur_Code = columns.at("Utilisateur_Code"),
                     Id_machine = columns.at("Id_machine"), Id_famille = columns.at("Id_famille"),
                     id_marque = columns.at("id_marque"), id_model = columns.at("id_model"),
                     Id_reference = columns.at("Id_reference"), serial_n = columns.at("serial_n"),
                     etat_ent = columns.at("etat_ent"), Periorite = columns.at("Periorite"), sortie = columns.at("sortie"),
                     remarques = columns.at("remarques"), Code_barre = columns.at("Code_barre"), mPannes = columns.at("mPannes"),
                     LastModifdata = columns.at("LastModifdata"), LastTravauxModif = columns.at("LastTravauxModif"),
                     marque = columns.at("marque"), Model_ent = columns.at("Model_ent"),
                     Reference_ent = columns.at("Reference_ent"), famille = columns.at("famille"),
                     DesignationSQL = columns.at("DesignationSQL");
inline constexpr int Count = columns.count;
} // namespace cm

// The client's handed-back (6) or cancelled (7) machines, with the client columns, every
// column of BonEntre and BonEntreDetails, the catalogue texts and DesignationSQL.
// Returns the number of rows, or -1 (rows left unchanged) for a client below 1.
int Get_Clientmachines(storage::Connection &db, qint64 idClient, storage::RowSet &rows);
// The columns of those rows, in order.
namespace qm {
enum : int {
    id_client,
    RaisonSocial,
    Telephone,
    ville,
    Adresse,
    Region,
    id_bonR,
    Date_entre,
    Time_ent,
    Utilisateur_Code,
    Id_machine,
    Id_famille,
    id_marque,
    id_model,
    Id_reference,
    serial_n,
    etat_ent,
    Periorite,
    sortie,
    remarques,
    Code_barre,
    mPannes,
    LastModifdata,
    LastTravauxModif,
    marque,
    Model_ent,
    Reference_ent,
    famille,
    DesignationSQL,
    Count
};
}

enum class MachineSearchMode { Tous = 0, CodeBarre = 1, NMachine = 2, NBon = 3, DateBon = 4 };

// The earlier-machines search; empty text gives no filter (null).
RowFilter clientMachinesFilter(const storage::RowSet &rows, MachineSearchMode mode, bool motEntier, const QString &T);

// Text of a stored ISO date as the lists show it (dd/MM/yyyy); other text unchanged.
QString displayDate(QByteArrayView iso);

} // namespace zud::reception
