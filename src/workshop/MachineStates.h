#pragma once
// Repair states of a machine and the workshop state change (ChangeMachine_Etat):
// the rule that says whether a change is possible, and the change itself, which
// writes the machine row, one state-history row and one journal entry together.
#include "shell/Changes.h"
#include "shell/Machines.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace zud::workshop {

// The workshop speaks the shop's machine vocabulary (shell/Machines.h): etat::, stateText,
// priorityText.
namespace etat = machines::etat;
using machines::priorityText;
using machines::stateText;

// Text used by the state change messages: as stateText but "NON REPARE" for 3.
QString changeStateText(int etat);
// The six states the workshop may set: 0, 1, 2, 3, 4 and 7.
bool isWorkshopState(int etat);

// Where a machine is, from `sortie` and `etat_ent`.
enum class Situation { InWorkshop, AwaitingValidation, HandedBack };
Situation situationOf(bool sortie, int etat);

// The machine as the workshop shows it (one row of BonEntreDetails with its voucher,
// client and catalogue texts).
struct MachineInfo {
    qint64 idMachine = 0;
    qint64 idBonR = 0;
    qint64 idClient = 0;
    int etat = 0;
    int lastEtat = 0;
    bool sortie = false;
    qint64 bonSortie = 0;
    int periorite = machines::priorite::NonChoisie; // NonChoisie while the line has no priority
    qint64 reparateur = 0;
    int smsSent = 0;
    int typeClient = -1; // -1: client not found
    QString famille, marque, modele, reference, serial, remarques, codeBarre;
    QString client, telephone, ville;
    QDate dateEntre, dateSortie, lastTravauxModif;
    qint64 montantTotalCents = 0, prixFraisTotalCents = 0;

    // Brand, model and reference joined by single blanks.
    QString designation() const;
    Situation situation() const { return situationOf(sortie, etat); }
};

std::optional<MachineInfo> loadMachine(storage::Connection &db, qint64 idMachine);

// What ChangeMachine_Etat would do for (Nbon, MachineID, Etatent).
struct StateChangeCheck {
    enum Kind { Allowed, NoMachine, OnExitVoucher, SameState, NotAState } kind = NoMachine;
    QString message;    // SameState: "La machine est déja " + text
    QString question;   // Allowed: the confirmation question
    QString objectLine; // Allowed: current text + " => " + target text
    int currentState = 0;
};
StateChangeCheck checkStateChange(storage::Connection &db, qint64 Nbon, qint64 MachineID, int Etatent);

// Confirmation texts of the machine window's state selector.
QString selectorQuestion(int currentState);

// Writes the change in one transaction: etat_ent, LastTravauxModif = today, a
// historique_etat row numbered from the Id_historique counter, and the journal entry
// (changé, l'état d'une machine). Returns the new Id_historique, or 0 when nothing was
// written (no such machine, machine on an exit voucher, same state, not a workshop state).
// A change written records the machine on its transaction. `smsSent`: an SMS about the change
// went out before it, counted in Sms_Sent in the same transaction (without a journal entry).
qint64 applyStateChange(storage::Connection &db, qint64 user, qint64 MachineID, int Etatent,
                        const QDate &today = QDate::currentDate(), const QTime &now = QTime::currentTime(), bool smsSent = false);

// An SMS sent from the machine window: one more in Sms_Sent and the journal entry (envoyé,
// un SMS), in one transaction. False when the machine no longer exists.
bool recordSmsSent(storage::Connection &db, qint64 user, qint64 MachineID);

} // namespace zud::workshop
