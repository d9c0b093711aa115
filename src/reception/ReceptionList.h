#pragma once
// The reception voucher list (Q_BonEntre) and the client's earlier machines
// (Q_machines), loaded once into row sets; their searches filter those rows in memory.
#include "storage/RowSet.h"

#include <functional>

namespace zud::reception {

using RowFilter = std::function<bool(const storage::RowSet &, int row)>;

// Every voucher with its client (client, tel, Region, Adresse, Ville, Societe) and the
// name of the user who made it (User_txt), ascending voucher number.
storage::RowSet loadReceptionList(storage::Connection &db);
QString receptionListSql(); // the statement loadReceptionList runs
// The list rows of the given vouchers (those that exist), in list order.
storage::RowSet loadReceptionVouchers(storage::Connection &db, const QList<qint64> &ids);
// Where voucher `idBonR` goes in rows ordered like the list.
int receptionInsertPosition(const storage::RowSet &rows, qint64 idBonR);

enum class ListSearchMode { Tous = 0, NBon = 1, DateBon = 2 };

// The list search. Empty text gives no filter (null). Numbers match through their
// decimal text, dates through the displayed short date (dd/MM/yyyy).
//  Tous:    T in id_bonR, Date_entre, client, Adresse, Ville, Region or tel ("Mot entier" ignored);
//  NBon:    T in id_bonR; with motEntier id_bonR equals T;
//  DateBon: T in Date_entre.
RowFilter receptionListFilter(const storage::RowSet &rows, ListSearchMode mode, bool motEntier, const QString &T);

// The client's handed-back (6) or cancelled (7) machines, with the client columns, every
// column of BonEntre and BonEntreDetails, the catalogue texts and DesignationSQL.
// Returns the number of rows, or -1 (rows left unchanged) for a client below 1.
int Get_Clientmachines(storage::Connection &db, qint64 idClient, storage::RowSet &rows);
// The columns of those rows, in order.
namespace qm {
enum : int {
    id_client, RaisonSocial, Telephone, ville, Adresse, Region, id_bonR, Date_entre, Time_ent, Utilisateur_Code,
    Id_machine, Id_famille, id_marque, id_model, Id_reference, serial_n, etat_ent, Periorite, sortie, remarques,
    Code_barre, mPannes, LastModifdata, LastTravauxModif, marque, Model_ent, Reference_ent, famille, DesignationSQL,
    Count
};
}

enum class MachineSearchMode { Tous = 0, CodeBarre = 1, NMachine = 2, NBon = 3, DateBon = 4 };

// The earlier-machines search; empty text gives no filter (null).
RowFilter clientMachinesFilter(const storage::RowSet &rows, MachineSearchMode mode, bool motEntier, const QString &T);

// Text of a stored ISO date as the lists show it (dd/MM/yyyy); other text unchanged.
QString displayDate(QByteArrayView iso);

} // namespace zud::reception
