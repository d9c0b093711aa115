/*
 * Reads a machine with its voucher, client and catalogue texts, decides whether a workshop state
 * change may be made, and writes it. checkStateChange only reads, through loadMachine, and builds
 * the texts shown to the user. applyStateChange does its own checks again inside its transaction.
 * In that same transaction it writes the machine row, a historique_etat row numbered from the
 * Id_historique counter, the journal entry and, when asked, one more SMS in Sms_Sent, then records
 * the machine on the transaction. recordSmsSent reuses the same SMS count through countSms.
 */
#include "workshop/MachineStates.h"

#include "shell/History.h"
#include "storage/Counters.h"

namespace zud::workshop {

using storage::Connection;
using storage::Statement;

namespace {
// Adds one to Sms_Sent, with coalesce so that a NULL count becomes 1 rather than staying NULL.
// Returns whether a row matched, so false means no machine has that id.
bool countSms(Connection &db, qint64 MachineID) {
    Statement up = db.prepare(
        QStringLiteral("UPDATE BonEntreDetails SET Sms_Sent = coalesce(Sms_Sent, 0) + 1 WHERE Id_machine = ?"));
    up.bindInt(1, MachineID).exec();
    return db.changes() > 0;
}
} // namespace

// Only state 3 (etat::NonRepare) gets its own wording; every other state uses stateText unchanged.
QString changeStateText(int e) { return e == etat::NonRepare ? QStringLiteral("NON REPARE") : stateText(e); }

// Two bands: the range from EnAttente to Endommage, and Annule on its own.
bool isWorkshopState(int e) { return (e >= etat::EnAttente && e <= etat::Endommage) || e == etat::Annule; }

// A machine that is not out is in the workshop whatever its state; once out, only etat::Sortie
// counts as handed back and any other state waits for validation.
Situation situationOf(bool sortie, int e) {
    if (!sortie)
        return Situation::InWorkshop;
    return e == etat::Sortie ? Situation::HandedBack : Situation::AwaitingValidation;
}

QString MachineInfo::designation() const { return marque + u' ' + modele + u' ' + reference; }

std::optional<MachineInfo> loadMachine(Connection &db, qint64 idMachine) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT brd.Id_machine, brd.id_bonR, br.id_client, brd.etat_ent, brd.LastEtat_ent, brd.sortie, brd.bonSortie, "
        "brd.Periorite, brd.Reparateur, brd.Sms_Sent, s.type_client, fam.famille, mrq.marque, modl.Model_ent, "
        "refr.Reference_ent, brd.serial_n, brd.remarques, brd.Code_barre, s.RaisonSocial, s.Telephone, s.Ville, "
        "br.Date_entre, brd.Date_sortie, brd.LastTravauxModif, brd.MontantTotal, brd.PrixFraisTotal, s.id_client "
        "FROM BonEntreDetails brd "
        "LEFT JOIN BonEntre br ON br.id_bonR = brd.id_bonR "
        "LEFT JOIN Clients s ON s.id_client = br.id_client "
        "LEFT JOIN familles fam ON fam.id_famille = brd.Id_famille "
        "LEFT JOIN Marques mrq ON mrq.id_marque = brd.id_marque "
        "LEFT JOIN Models modl ON modl.id_model = brd.id_model "
        "LEFT JOIN References_list refr ON refr.id_reference = brd.Id_reference "
        "WHERE brd.Id_machine = ? LIMIT 1"));
    st.bindInt(1, idMachine);
    if (!st.step())
        return std::nullopt;
    MachineInfo m;
    m.idMachine = st.integer(0);
    m.idBonR = st.integer(1);
    m.idClient = st.integer(2);
    m.etat = int(st.integer(3));
    m.lastEtat = int(st.integer(4));
    // Any nonzero sortie value counts as out.
    m.sortie = st.integer(5) != 0;
    m.bonSortie = st.integer(6);
    // A NULL Periorite maps to NonChoisie rather than to 0.
    m.periorite = st.isNull(7) ? machines::priorite::NonChoisie : int(st.integer(7));
    m.reparateur = st.integer(8);
    m.smsSent = int(st.integer(9));
    // Column 26 is the id from the Clients row itself, not the voucher's id_client (column 2). A
    // voucher pointing at a missing client therefore still gives -1, and so does a client with a
    // NULL type.
    m.typeClient = st.isNull(26) ? -1 : (st.isNull(10) ? -1 : int(st.integer(10)));
    m.famille = st.text(11);
    m.marque = st.text(12);
    m.modele = st.text(13);
    m.reference = st.text(14);
    m.serial = st.text(15);
    m.remarques = st.text(16);
    m.codeBarre = st.text(17);
    m.client = st.text(18);
    m.telephone = st.text(19);
    m.ville = st.text(20);
    m.dateEntre = st.date(21);
    m.dateSortie = st.date(22);
    m.lastTravauxModif = st.date(23);
    m.montantTotalCents = st.integer(24);
    m.prixFraisTotalCents = st.integer(25);
    return m;
}

// The checks run in a fixed order: state validity, machine existence on voucher Nbon, exit
// voucher, same state. Example: a machine in state 2 on voucher 15, with Nbon 15 and Etatent 3,
// gives Allowed and objectLine "stateText(2) => NON REPARE".
StateChangeCheck checkStateChange(Connection &db, qint64 Nbon, qint64 MachineID, int Etatent) {
    StateChangeCheck c;
    if (!isWorkshopState(Etatent)) {
        c.kind = StateChangeCheck::NotAState;
        return c;
    }
    auto m = loadMachine(db, MachineID);
    // A machine found on another voucher is reported as missing, just as an unknown one is.
    if (!m || m->idBonR != Nbon) {
        c.kind = StateChangeCheck::NoMachine;
        return c;
    }
    // Filled before the exit-voucher test, so OnExitVoucher, SameState and Allowed all carry the
    // current state.
    c.currentState = m->etat;
    if (m->sortie) {
        c.kind = StateChangeCheck::OnExitVoucher;
        return c;
    }
    const QString target = changeStateText(Etatent);
    if (m->etat == Etatent) {
        c.kind = StateChangeCheck::SameState;
        c.message = QStringLiteral("La machine est déja ") + target;
        return c;
    }
    c.kind = StateChangeCheck::Allowed;
    c.question = QStringLiteral("Etes vous sûr de changer l'etat de la Machine : [ ") + m->designation() +
                 QStringLiteral(" ] N° BON : ") + QString::number(Nbon);
    c.objectLine = changeStateText(m->etat) + QStringLiteral(" => ") + target;
    return c;
}

QString selectorQuestion(int currentState) {
    return QStringLiteral("Etes vous sûr de changer l'etat de (") + stateText(currentState) + QStringLiteral(") à : ");
}

qint64 applyStateChange(Connection &db, qint64 user, qint64 MachineID, int Etatent, const QDate &today, const QTime &now,
                        bool smsSent) {
    if (!isWorkshopState(Etatent))
        return 0;
    // The transaction starts before the read, so the check and the writes that follow it form one
    // unit.
    storage::Transaction tx(db);
    Statement cur = db.prepare(QStringLiteral("SELECT etat_ent, sortie FROM BonEntreDetails WHERE Id_machine=?"));
    cur.bindInt(1, MachineID);
    // Repeats the rules of checkStateChange on the row as it is now: no row, an exit flag or an
    // unchanged state returns 0 before anything is written.
    if (!cur.step() || cur.integer(1) != 0 || cur.integer(0) == Etatent)
        return 0;
    cur.reset();

    Statement up = db.prepare(QStringLiteral("UPDATE BonEntreDetails SET etat_ent=?, LastTravauxModif=? WHERE Id_machine=?"));
    up.bindInt(1, Etatent).bindDate(2, today).bindInt(3, MachineID);
    up.exec();

    // The counter advances inside this transaction, so the number it takes is part of the same
    // unit as the row that uses it.
    const qint64 idHist = storage::Counters(db).advance(storage::Counter::Id_historique);
    Statement ins = db.prepare(
        QStringLiteral("INSERT INTO historique_etat (Id_machine, Id_historique, date_entre, Time_ent, etat, ID_User, Id_bonR) "
                       "VALUES (?,?,?,?,?,?,NULL)"));
    ins.bindInt(1, MachineID).bindInt(2, idHist).bindDate(3, today).bindTime(4, now).bindInt(5, Etatent).bindInt(6, user);
    ins.exec();

    shell::AddHistory(db, user, shell::hist::Change, shell::hist::EtatMachine, MachineID);
    // The SMS count adds no journal entry here, and its result is not used.
    if (smsSent)
        countSms(db, MachineID);
    tx.touched(shell::kind::Machines, MachineID);
    tx.commit();
    return idHist;
}

bool recordSmsSent(Connection &db, qint64 user, qint64 MachineID) {
    // When countSms matches no row, the function returns false before the journal entry and before
    // commit.
    storage::Transaction tx(db);
    if (!countSms(db, MachineID))
        return false;
    shell::AddHistory(db, user, shell::hist::Envoye, shell::hist::Sms, MachineID);
    tx.touched(shell::kind::Machines, MachineID);
    tx.commit();
    return true;
}

} // namespace zud::workshop
