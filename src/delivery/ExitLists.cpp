/*
 * Builds the queries and row filters for the exit voucher list and the machine picker. The voucher
 * list is read with one fixed select and order, either whole or by voucher id. exitRowsToReread
 * collects the vouchers changed directly plus those listed with a changed client or user. Each
 * search filter builds one TextMatcher from the typed text and returns an empty filter for empty
 * text. A search mode checks one column, while Tous checks many. loadPickerMachines composes a
 * parameterised query for one client's machines in a state view, keeping restorable machines even
 * when marked out and dropping excluded ones.
 */
#include "delivery/ExitLists.h"

#include "reception/ReceptionLookups.h"
#include "shell/Machines.h"
#include "workshop/WorkshopLists.h"

#include <QSet>
#include <charconv>

namespace zud::delivery {

using reception::TextMatcher;
using storage::RowSet;
using storage::Statement;

namespace {

// Whether the decimal text of an integer cell holds the typed text.
bool numberIn(const TextMatcher &m, const RowSet &r, int row, int c) {
    if (r.isNull(row, c))
        return false;
    // Any 64-bit integer fits in 24 characters of decimal text, sign included.
    char buf[24];
    const char *end = std::to_chars(buf, buf + sizeof buf, r.integer(row, c)).ptr;
    return m.in(QByteArrayView(buf, end - buf));
}

// Whether a stored date, as the lists show it (dd/MM/yyyy), holds the typed text.
bool dateIn(const TextMatcher &m, const RowSet &r, int row, int c) {
    const QByteArrayView iso = r.utf8(row, c);
    char buf[10];
    // Ten bytes hold dd/MM/yyyy. When the conversion writes nothing, the stored text is matched as
    // it is.
    const int n = workshop::isoToShortDate(iso, buf);
    return n > 0 ? m.in(QByteArrayView(buf, n)) : m.in(iso);
}

// Equality of an integer cell with T read as a number; T that is not a number matches nothing.
RowFilter numberEquals(int c, const QString &T) {
    bool ok = false;
    // Surrounding spaces are ignored, so " 120 " matches voucher 120. Text such as "12a" is not a
    // number and matches no row.
    const qint64 v = T.trimmed().toLongLong(&ok);
    if (!ok)
        return [](const RowSet &, int) { return false; };
    return [c, v](const RowSet &r, int row) { return !r.isNull(row, c) && r.integer(row, c) == v; };
}

RowFilter numberContains(int c, const TextMatcher &m) {
    return [c, m](const RowSet &r, int row) { return numberIn(m, r, row, c); };
}

RowFilter dateContains(int c, const TextMatcher &m) {
    return [c, m](const RowSet &r, int row) { return dateIn(m, r, row, c); };
}

// The list's columns and tables; a condition may follow before the order.
const char *const kListSelect =
    "SELECT b.id_bonS, b.id_client, b.Date_sortie, b.Time_ent, b.MontantTotal, b.versement, "
    "coalesce(b.MontantTotal, 0) - coalesce(b.versement, 0) AS resteapayer, b.PrixFraisTotal, b.Utilisateur_Code, "
    "b.Valider, c.RaisonSocial AS client, c.Telephone AS tel, c.Region AS Region, c.Adresse AS Adresse, "
    "c.Ville AS Ville, c.Societe AS Societe, u.FullName AS User_txt "
    "FROM BonSortie b LEFT JOIN Clients c ON c.id_client = b.id_client "
    "LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = b.Utilisateur_Code ";
// Rows ordered by voucher number; exitInsertPosition relies on this order when merging re-read
// rows.
const char *const kListOrder = "ORDER BY b.id_bonS, b.id_client";

// "?, ?, ?" for n values.
QString placeholders(qsizetype n) {
    QString s;
    // For example, n = 3 gives "?, ?, ?"; n = 0 gives an empty string.
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

} // namespace

// ------------------------------------------------------------------ exit voucher list

QString exitListSql() { return QLatin1String(kListSelect) + QLatin1String(kListOrder); }

RowSet loadExitList(storage::Connection &db) {
    Statement st = db.prepare(exitListSql());
    RowSet rows;
    rows.load(st, xl::columns);
    return rows;
}

RowSet loadExitVouchers(storage::Connection &db, const QList<qint64> &ids) {
    // Same columns and order as the full list, so re-read rows can be merged into it.
    Statement st = db.prepare(QLatin1String(kListSelect) + QStringLiteral("WHERE b.id_bonS = ? ") + QLatin1String(kListOrder));
    return storage::loadForIds(st, xl::columns, ids);
}

QList<qint64> exitRowsToReread(storage::Connection &, const RowSet &listed, const shell::Changes &changed) {
    QList<qint64> ids = changed.ids(shell::kind::Exits);
    // For example, when client 7 changed and listed vouchers 12 and 15 belong to client 7, ids 12
    // and 15 are added. sortUnique then drops any id that was already there.
    storage::appendListedIds(listed, xl::id_client, changed.ids(shell::kind::Clients), xl::id_bonS, ids);
    storage::appendListedIds(listed, xl::Utilisateur_Code, changed.ids(shell::kind::Users), xl::id_bonS, ids);
    storage::sortUnique(ids);
    return ids;
}

int exitInsertPosition(const RowSet &rows, qint64 idBonS) {
    // The list is ordered by voucher number: the first row with a larger number.
    return storage::insertPosition(rows, xl::id_bonS, idBonS);
}

RowFilter exitListFilter(const RowSet &, ExitSearchMode mode, bool motEntier, const QString &T) {
    if (T.isEmpty())
        return {};
    const TextMatcher m(T);
    switch (mode) {
    case ExitSearchMode::NBon:
        // Whole-word matching only changes the voucher-number mode; the date and Tous modes always
        // match on contained text.
        return motEntier ? numberEquals(xl::id_bonS, T) : numberContains(xl::id_bonS, m);
    case ExitSearchMode::DateBon:
        return dateContains(xl::Date_sortie, m);
    case ExitSearchMode::Tous:
        break;
    }
    return [m](const RowSet &r, int row) {
        if (numberIn(m, r, row, xl::id_bonS) || dateIn(m, r, row, xl::Date_sortie))
            return true;
        for (int c : {xl::Region, xl::Adresse, xl::Ville})
            if (m.in(r.utf8(row, c)))
                return true;
        // Phone numbers go through inPhone rather than plain containment.
        return m.inPhone(r.utf8(row, xl::tel)) || m.in(r.utf8(row, xl::client));
    };
}

// ------------------------------------------------------------------ machine picker

namespace {
QString pickerStateCondition(PickerView view) {
    namespace etat = machines::etat;
    switch (view) {
    case PickerView::EnAttente:
    case PickerView::EnCours:
    case PickerView::Repare:
    case PickerView::NonRepare:
    case PickerView::Endommage:
        // The enum value is used as the etat code, so these five views must keep the same numbers
        // as the states they name.
        return QStringLiteral("(brd.etat_ent = %1)").arg(int(view));
    case PickerView::All:
        return QStringLiteral("(brd.etat_ent <> %1)").arg(etat::Sortie);
    case PickerView::Workshop:
        break;
    }
    // Workshop hides machines that are out or cancelled; All hides only machines that are out.
    return QStringLiteral("(brd.etat_ent <> %1) AND (brd.etat_ent <> %2)").arg(etat::Sortie).arg(etat::Annule);
}
} // namespace

int loadPickerMachines(storage::Connection &db, qint64 idClient, PickerView view, const QList<qint64> &excluded,
                       const QList<qint64> &restorable, RowSet &rows) {
    QString sql = QStringLiteral(
        "SELECT s.id_client, s.Telephone, s.Ville AS ville, s.Adresse, s.Region, br.id_bonR, br.Date_entre, "
        "br.Time_ent, brd.Id_machine, brd.Id_famille, brd.serial_n, brd.etat_ent, brd.Periorite, brd.Reparateur, "
        "brd.Code_barre, brd.mPannes, brd.MontantTotal, brd.LastModifdata, brd.LastTravauxModif, fam.famille, "
        "usr.FullName AS ReparateurNom, "
        "coalesce(mrq.marque, '') || ' ' || coalesce(modl.Model_ent, '') || ' ' || coalesce(refr.Reference_ent, '') "
        "AS DesignationSQL "
        "FROM Clients s INNER JOIN BonEntre br ON s.id_client = br.id_client "
        "INNER JOIN BonEntreDetails brd ON br.id_bonR = brd.id_bonR "
        "LEFT JOIN Marques mrq ON brd.id_marque = mrq.id_marque "
        "LEFT JOIN Models modl ON brd.id_model = modl.id_model "
        "LEFT JOIN References_list refr ON brd.Id_reference = refr.id_reference "
        "LEFT JOIN familles fam ON brd.Id_famille = fam.id_famille "
        "LEFT JOIN Utilisateurs usr ON brd.Reparateur = usr.Utilisateur_Code "
        "WHERE (s.id_client = ?) AND ");
    sql += pickerStateCondition(view);
    // Parameters are added in the same order as their placeholders: the client, then the
    // restorable ids, then the excluded ids.
    QVariantList params{idClient};
    // The parentheses closed below group "not out, or restorable", so the state condition applies
    // to both.
    sql += QStringLiteral(" AND ((coalesce(brd.sortie, 0) = 0)");
    if (!restorable.isEmpty()) {
        sql += QStringLiteral(" OR (brd.Id_machine IN (%1))").arg(placeholders(restorable.size()));
        for (qint64 id : restorable)
            params << id;
    }
    sql += u')';
    if (!excluded.isEmpty()) {
        sql += QStringLiteral(" AND (brd.Id_machine NOT IN (%1))").arg(placeholders(excluded.size()));
        for (qint64 id : excluded)
            params << id;
    }
    // Machines never worked on come last whatever the engine's rule for empty values.
    sql += QStringLiteral(" ORDER BY coalesce(brd.LastTravauxModif, '') DESC, brd.Id_machine DESC");
    Statement st = db.prepare(sql);
    st.bindAll(params);
    rows.load(st, pk::columns);
    // Returns the number of rows loaded into rows.
    return rows.rowCount();
}

RowFilter pickerFilter(const RowSet &, PickerSearchMode mode, bool motEntier, const QString &T) {
    if (T.isEmpty())
        return {};
    const TextMatcher m(T);
    switch (mode) {
    case PickerSearchMode::CodeBarre:
        // For barcodes, whole-word matching compares the entire code; otherwise any contained text
        // matches.
        if (motEntier)
            return [m](const RowSet &r, int row) { return m.equals(r.utf8(row, pk::Code_barre)); };
        return [m](const RowSet &r, int row) { return m.in(r.utf8(row, pk::Code_barre)); };
    case PickerSearchMode::NBon:
        return motEntier ? numberEquals(pk::id_bonR, T) : numberContains(pk::id_bonR, m);
    case PickerSearchMode::DateBon:
        return dateContains(pk::Date_entre, m);
    case PickerSearchMode::Tous:
        break;
    }
    return [m](const RowSet &r, int row) {
        if (dateIn(m, r, row, pk::Date_entre))
            return true;
        for (int c : {pk::DesignationSQL, pk::Code_barre})
            if (m.in(r.utf8(row, c)))
                return true;
        if (numberIn(m, r, row, pk::id_bonR) || numberIn(m, r, row, pk::Id_machine))
            return true;
        for (int c : {pk::serial_n, pk::mPannes, pk::ville, pk::Adresse, pk::Region})
            if (m.in(r.utf8(row, c)))
                return true;
        return m.inPhone(r.utf8(row, pk::Telephone));
    };
}

} // namespace zud::delivery
