#include "shell/History.h"

#include "storage/DataServices.h"

namespace zud::shell {

QString actionWord(int a) {
    static const char *words[] = {"ajouté", "supprimé", "modifié", "créé", "validé", "dévalidé", "changé", "envoyé"};
    return a >= 0 && a < 8 ? QString::fromUtf8(words[a]) : QString();
}

QString objectWord(int o) {
    static const char *words[] = {"un client", "un bon de réception ", "un bon de sortie ", "un versement ",
                                  "une panne connu ", "une famille ", "une marque ", "une modèle  ", "une reference",
                                  "une famille", "Boutique informations", "un travail connu",
                                  "un travail sur une machine", "un SMS ", "l'état d'une machine"};
    return o >= 0 && o < 15 ? QString::fromUtf8(words[o]) : QString();
}

QString hDescriptions(int a, int o) {
    return QStringLiteral(" a ") + actionWord(a) + QStringLiteral(" ") + objectWord(o);
}

void AddHistory(storage::Connection &db, qint64 user, int uAction, int hObject, qint64 hLien) noexcept {
    try {
        storage::Transaction tx(db);
        storage::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) VALUES (?,?,?,?,?,?)"));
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

QList<HistoryEntry> loadHistory(storage::Connection &db, int limit) {
    QList<HistoryEntry> out;
    QString sql = QStringLiteral(
        "SELECT h.hUtilisateur, u.FullName, h.hAction, h.hObject, h.hLien, h.Date_ent, h.TIME_ent "
        "FROM User_Historique h INNER JOIN Utilisateurs u ON h.hUtilisateur = u.Utilisateur_Code "
        "ORDER BY h.Date_ent DESC, h.TIME_ent DESC");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    storage::Statement st = db.prepare(sql);
    while (st.step()) {
        HistoryEntry e;
        e.hUtilisateur = st.integer(0);
        e.FullName = st.text(1);
        e.hAction = int(st.integer(2));
        e.hObject = int(st.integer(3));
        e.hLien = st.isNull(4) ? -1 : st.integer(4);
        e.Date_ent = st.date(5);
        e.TIME_ent = st.time(6);
        out << e;
    }
    return out;
}

} // namespace zud::shell
