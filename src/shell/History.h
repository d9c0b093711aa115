#pragma once
// The activity journal (User_Historique): who did what, when.
#include "storage/Sql.h"

#include <QDate>
#include <QTime>

namespace zud::shell {

namespace hist {
// Actions
inline constexpr int Ajoute = 0, Supprime = 1, Modifie = 2, Cree = 3, Valide = 4, Devalide = 5, Change = 6, Envoye = 7;
// Objects
inline constexpr int Client = 0, BonReception = 1, BonSortie = 2, Versement = 3, PanneConnue = 4, Famille = 5, Marque = 6,
                     Modele = 7, Reference = 8, Famille2 = 9, Boutique = 10, TravailConnu = 11, TravailMachine = 12, Sms = 13,
                     EtatMachine = 14;
} // namespace hist

QString actionWord(int hAction); // "ajouté", ... ; empty outside the table
QString objectWord(int hObject); // "un client", ... (trailing blanks kept); empty outside
// " a " + action + " " + object (the journal list's preview line).
QString hDescriptions(int hAction, int hObject);

// Appends one entry dated now, for `user`. Never throws: a failure to journal an
// action must not stop the action (it runs in its own savepoint).
void AddHistory(storage::Connection &db, qint64 user, int uAction, int hObject, qint64 hLien) noexcept;

struct HistoryEntry {
    qint64 rowId = 0; // the journal row (stable id for lists)
    qint64 hUtilisateur = 0;
    QString FullName;
    int hAction = 0;
    int hObject = 0;
    qint64 hLien = -1;
    QDate Date_ent;
    QTime TIME_ent;
    // Relative date, " à ", time: "Aujourd'hui à 14:05:09".
    QString AjouteLE(const QDate &today = QDate::currentDate()) const;
};

// Newest first (Date_ent, TIME_ent descending); `limit` <= 0 reads everything.
QList<HistoryEntry> loadHistory(storage::Connection &db, int limit = 0);
// One page of the journal, newest first: `limit` entries after skipping `offset`.
// The dashboard reads the journal this way, a page at a time.
QList<HistoryEntry> loadHistoryPage(storage::Connection &db, int limit, int offset);

// What a double-click on an entry leads to.
struct HistoryTarget {
    enum Kind { None, Client, Reception, Exit, Payment, Machine } kind = None;
    qint64 id = 0;       // id_client, id_bonR, id_bonS, Id_versement or Id_machine
    qint64 clientId = 0; // for a payment: its client, 0 when the payment no longer exists
};
HistoryTarget historyTarget(storage::Connection &db, const HistoryEntry &e);

} // namespace zud::shell
