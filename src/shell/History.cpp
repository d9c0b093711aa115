/*
 * Keeps the activity journal. AddHistory appends one row of action and object codes for a user,
 * dated now, in its own transaction and without throwing. The readers join each row to
 * Utilisateurs and return entries newest first, either whole or a page at a time. The word tables
 * turn the codes into the preview text. historyTarget maps an entry to the record a double click
 * opens.
 */
#include "shell/History.h"

#include "storage/DataServices.h"

namespace zud::shell {

QString actionWord(int a) {
    static const char *words[] = {"ajouté", "supprimé", "modifié", "créé", "validé", "dévalidé", "changé", "envoyé"};
    // The index is the hist action code; any code outside 0..7 gives an empty string.
    return a >= 0 && a < 8 ? QString::fromUtf8(words[a]) : QString();
}

QString objectWord(int o) {
    static const char *words[] = {"un client",
                                  "un bon de réception ",
                                  "un bon de sortie ",
                                  "un versement ",
                                  "une panne connu ",
                                  "une famille ",
                                  "une marque ",
                                  "une modèle  ",
                                  "une reference",
                                  "une famille",
                                  "Boutique informations",
                                  "un travail connu",
                                  "un travail sur une machine",
                                  "un SMS ",
                                  "l'état d'une machine"};
    // Indexed by the hist object codes 0..14. For example, hDescriptions(0, 0) gives " a ajouté un
    // client".
    return o >= 0 && o < 15 ? QString::fromUtf8(words[o]) : QString();
}

QString hDescriptions(int a, int o) { return QStringLiteral(" a ") + actionWord(a) + QStringLiteral(" ") + objectWord(o); }

void AddHistory(storage::Connection &db, qint64 user, int uAction, int hObject, qint64 hLien) noexcept {
    try {
        // Any exception from here to the commit is swallowed, and the transaction is not
        // committed.
        storage::Transaction tx(db);
        storage::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) VALUES (?,?,?,?,?,?)"));
        // Date and time come from one reading, so an entry written at midnight cannot mix two
        // days.
        const QDateTime now = QDateTime::currentDateTime();
        st.bindInt(1, user).bindInt(2, uAction).bindInt(3, hObject).bindInt(4, hLien);
        st.bindDate(5, now.date()).bindTime(6, now.time());
        st.exec();
        tx.commit();
    } catch (...) {
        // Journal failures are not reported.
    }
}

QString HistoryEntry::AjouteLE(const QDate &today) const {
    return storage::DatePROshow(Date_ent, today) + QStringLiteral(" à ") + storage::shortTime(TIME_ent);
}

namespace {
QList<HistoryEntry> readHistory(storage::Connection &db, const QString &tail) {
    QList<HistoryEntry> out;
    // The inner join leaves out entries whose user is no longer in Utilisateurs. Sorting by rowid
    // last keeps the order fixed among entries of the same second, which paging relies on.
    storage::Statement st = db.prepare(
        QStringLiteral("SELECT h.rowid, h.hUtilisateur, u.FullName, h.hAction, h.hObject, h.hLien, h.Date_ent, h.TIME_ent "
                       "FROM User_Historique h INNER JOIN Utilisateurs u ON h.hUtilisateur = u.Utilisateur_Code "
                       "ORDER BY h.Date_ent DESC, h.TIME_ent DESC, h.rowid DESC") +
        tail);
    while (st.step()) {
        HistoryEntry e;
        e.rowId = st.integer(0);
        e.hUtilisateur = st.integer(1);
        e.FullName = st.text(2);
        e.hAction = int(st.integer(3));
        e.hObject = int(st.integer(4));
        // A NULL link reads as -1, the same value as HistoryEntry's default.
        e.hLien = st.isNull(5) ? -1 : st.integer(5);
        e.Date_ent = st.date(6);
        e.TIME_ent = st.time(7);
        out << e;
    }
    return out;
}
} // namespace

QList<HistoryEntry> loadHistory(storage::Connection &db, int limit) {
    // A limit of 0 or below adds no LIMIT clause.
    return readHistory(db, limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
}

QList<HistoryEntry> loadHistoryPage(storage::Connection &db, int limit, int offset) {
    // Negative values are clamped to 0, and a limit of 0 returns an empty page.
    return readHistory(db, QStringLiteral(" LIMIT %1 OFFSET %2").arg(qMax(0, limit)).arg(qMax(0, offset)));
}

HistoryTarget historyTarget(storage::Connection &db, const HistoryEntry &e) {
    HistoryTarget t;
    // The id is hLien for every kind, including None.
    t.id = e.hLien;
    switch (e.hObject) {
    case hist::Client:
        t.kind = HistoryTarget::Client;
        break;
    case hist::BonReception:
        t.kind = HistoryTarget::Reception;
        break;
    case hist::BonSortie:
        t.kind = HistoryTarget::Exit;
        break;
    case hist::TravailMachine:
    case hist::EtatMachine:
        t.kind = HistoryTarget::Machine;
        break;
    case hist::Versement: {
        t.kind = HistoryTarget::Payment;
        // When the lookup yields no valid value, clientId is 0.
        const QVariant c = db.scalar(QStringLiteral("SELECT Id_Client FROM VersementListe WHERE Id_versement=?"), {e.hLien});
        t.clientId = c.isValid() ? c.toLongLong() : 0;
        break;
    }
    default:
        t.kind = HistoryTarget::None;
        break;
    }
    return t;
}

} // namespace zud::shell
