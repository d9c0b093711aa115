/*
 * Builds the reception voucher list and a client's earlier machines from SQL into RowSets, and
 * turns a search mode plus typed text into a RowFilter lambda that the caller runs over those rows
 * in memory. Each filter looks its columns up by name once, when it is built, and captures them
 * together with one TextMatcher made from the text. Cells are compared through the text the lists
 * display: integers through NumText, ISO dates through DateText. receptionRowsToReread and
 * receptionInsertPosition let a caller reload only the vouchers a change touched and put each one
 * back in ascending voucher order.
 */
#include "reception/ReceptionList.h"

#include "reception/ReceptionLookups.h"

#include <QSet>
#include <algorithm>
#include <charconv>

namespace zud::reception {

using storage::RowSet;
using storage::Statement;
using Kind = RowSet::Kind;

namespace {

// Decimal text of an integer cell, in a small buffer.
struct NumText {
    // 24 bytes hold any qint64 in decimal (at most 20 characters with the minus sign), so to_chars
    // always fits and ptr - buf is the written length.
    char buf[24];
    int len = 0;
    explicit NumText(qint64 v) { len = int(std::to_chars(buf, buf + sizeof buf, v).ptr - buf); }
    QByteArrayView view() const { return QByteArrayView(buf, len); }
};

// "yyyy-MM-dd" shown as "dd/MM/yyyy"; anything else is left as stored.
struct DateText {
    // v points either into buf or into the caller's iso bytes, so it is valid only while this
    // object and those bytes both live.
    char buf[10];
    QByteArrayView v;
    explicit DateText(QByteArrayView iso) {
        // Only the length and the two dash positions are checked, not the digits. Longer text such
        // as a date followed by a time keeps just its first ten characters. For example,
        // characters 8-9 (day), 5-6 (month) and 0-3 (year) are rearranged as day/month/year.
        if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-') {
            const char *s = iso.data();
            buf[0] = s[8], buf[1] = s[9], buf[2] = '/', buf[3] = s[5], buf[4] = s[6], buf[5] = '/';
            buf[6] = s[0], buf[7] = s[1], buf[8] = s[2], buf[9] = s[3];
            v = QByteArrayView(buf, 10);
        } else {
            v = iso;
        }
    }
};

// Looked up once when a filter is built, never per row.
int col(const RowSet &rows, const char *name) { return rows.columnIndex(QString::fromLatin1(name)); }

// Equality of an integer cell with T read as a number; T that is not a number matches nothing.
RowFilter numberEquals(int c, const QString &T) {
    // Surrounding spaces are dropped, so " 42 " is read as 42; "4a" fails to parse and gives a
    // filter that rejects every row.
    bool ok = false;
    const qint64 v = T.trimmed().toLongLong(&ok);
    if (!ok)
        return [](const RowSet &, int) { return false; };
    // Null cells never match, even when v is 0.
    return [c, v](const RowSet &r, int row) { return !r.isNull(row, c) && r.integer(row, c) == v; };
}

RowFilter numberContains(int c, const TextMatcher &m) {
    // Substring of the decimal text: with T "23", voucher 1234 matches but 1324 does not. Null
    // cells are skipped.
    return [c, m](const RowSet &r, int row) { return !r.isNull(row, c) && m.in(NumText(r.integer(row, c)).view()); };
}

RowFilter dateContains(int c, const TextMatcher &m) {
    // Matches against the dd/MM/yyyy form, so typed text such as "/03/" finds dates in March of
    // any year.
    return [c, m](const RowSet &r, int row) { return m.in(DateText(r.utf8(row, c)).v); };
}

} // namespace

QString displayDate(QByteArrayView iso) {
    // d.v may point into d.buf, so it is copied into the QString before d goes out of scope.
    DateText d(iso);
    return QString::fromUtf8(d.v);
}

namespace {
// Ends with a space so that either a WHERE clause or kListOrder can be appended directly.
const char *const kListSelect =
    "SELECT b.id_bonR, b.id_client, b.versement, b.Date_entre, b.Utilisateur_Code, b.Time_ent, b.Valider, "
    "c.RaisonSocial AS client, c.Telephone AS tel, c.Region AS Region, c.Adresse AS Adresse, c.Ville AS Ville, "
    "c.Societe AS Societe, u.FullName AS User_txt "
    "FROM BonEntre b LEFT JOIN Clients c ON c.id_client = b.id_client "
    "LEFT JOIN Utilisateurs u ON u.Utilisateur_Code = b.Utilisateur_Code ";
const char *const kListOrder = "ORDER BY b.id_bonR, b.id_client";

} // namespace

QString receptionListSql() { return QLatin1String(kListSelect) + QLatin1String(kListOrder); }

RowSet loadReceptionList(storage::Connection &db) {
    // The statement is the same text receptionListSql returns, so both stay in step.
    Statement st = db.prepare(receptionListSql());
    RowSet rows;
    rows.load(st, rl::columns);
    return rows;
}

RowSet loadReceptionVouchers(storage::Connection &db, const QList<qint64> &ids) {
    // The WHERE clause sits between the shared select and the ORDER BY, so reloaded rows have
    // exactly the list's columns and order.
    Statement st = db.prepare(QLatin1String(kListSelect) + QStringLiteral("WHERE b.id_bonR = ? ") + QLatin1String(kListOrder));
    return storage::loadForIds(st, rl::columns, ids);
}

QList<qint64> receptionRowsToReread(storage::Connection &db, const RowSet &listed, const shell::Changes &changed) {
    // Collects ids from four sources, in this order: vouchers written directly, listed vouchers
    // whose client changed, listed vouchers whose user changed, and vouchers holding a machine on
    // a changed exit voucher. The client and user checks look only at the rows as loaded in
    // `listed`.
    QList<qint64> ids = changed.ids(shell::kind::Receptions);
    storage::appendListedIds(listed, rl::id_client, changed.ids(shell::kind::Clients), rl::id_bonR, ids);
    storage::appendListedIds(listed, rl::Utilisateur_Code, changed.ids(shell::kind::Users), rl::id_bonR, ids);
    storage::appendIntegers(db, QStringLiteral("SELECT DISTINCT id_bonR FROM BonEntreDetails WHERE bonSortie=?"),
                            changed.ids(shell::kind::Exits), ids);
    // The sources can name the same voucher more than once (a voucher written and its client too),
    // so the list is sorted and duplicates removed last.
    storage::sortUnique(ids);
    return ids;
}

int receptionInsertPosition(const RowSet &rows, qint64 idBonR) {
    // The list is ordered by voucher number: the first row with a larger number.
    return storage::insertPosition(rows, rl::id_bonR, idBonR);
}

RowFilter receptionListFilter(const RowSet &rows, ListSearchMode mode, bool motEntier, const QString &T) {
    // An empty std::function means "no filter"; callers must test it before calling.
    if (T.isEmpty())
        return {};
    const TextMatcher m(T);
    const int cId = col(rows, "id_bonR"), cDate = col(rows, "Date_entre");
    switch (mode) {
    case ListSearchMode::NBon:
        // The exact match parses T as a number; the containing match uses the folded text in m.
        return motEntier ? numberEquals(cId, T) : numberContains(cId, m);
    case ListSearchMode::DateBon:
        return dateContains(cDate, m);
    case ListSearchMode::Tous:
        break;
    }
    // In Tous mode motEntier plays no part: every column is searched with a containing match.
    const int texts[] = {col(rows, "client"), col(rows, "Adresse"), col(rows, "Ville"), col(rows, "Region")};
    const int cTel = col(rows, "tel");
    return [=](const RowSet &r, int row) {
        // Voucher number and displayed date are tried first, then the client texts, and the phone
        // last, since inPhone also tries a digits-only match.
        if (m.in(NumText(r.integer(row, cId)).view()) || m.in(DateText(r.utf8(row, cDate)).v))
            return true;
        for (int c : texts)
            if (m.in(r.utf8(row, c)))
                return true;
        return m.inPhone(r.utf8(row, cTel));
    };
}

int Get_Clientmachines(storage::Connection &db, qint64 idClient, RowSet &rows) {
    // Rows are left as they were when the client id is 0 or negative, so -1 distinguishes "no
    // client" from a client with 0 rows.
    if (idClient < 1)
        return -1;
    Statement st = db.prepare(QStringLiteral(
        "SELECT s.id_client, s.RaisonSocial, s.Telephone, s.Ville AS ville, s.Adresse, s.Region, "
        "b.id_bonR, b.Date_entre, b.Time_ent, b.Utilisateur_Code, "
        "d.Id_machine, d.Id_famille, d.id_marque, d.id_model, d.Id_reference, d.serial_n, d.etat_ent, d.Periorite, "
        "d.sortie, d.remarques, d.Code_barre, d.mPannes, d.LastModifdata, d.LastTravauxModif, "
        "m.marque, mo.Model_ent, r.Reference_ent, f.famille, "
        "coalesce(m.marque, '') || ' ' || coalesce(mo.Model_ent, '') || ' ' || coalesce(r.Reference_ent, '') "
        "AS DesignationSQL "
        "FROM Clients s INNER JOIN BonEntre b ON b.id_client = s.id_client "
        "INNER JOIN BonEntreDetails d ON d.id_bonR = b.id_bonR "
        "LEFT JOIN Marques m ON m.id_marque = d.id_marque "
        "LEFT JOIN Models mo ON mo.id_model = d.id_model "
        "LEFT JOIN References_list r ON r.id_reference = d.Id_reference "
        "LEFT JOIN familles f ON f.id_famille = d.Id_famille "
        "WHERE (s.id_client = ?) AND ((d.etat_ent = 6) OR (d.etat_ent = 7)) "
        "ORDER BY b.Date_entre DESC, d.Id_machine DESC"));
    // The single placeholder is the client id; rows come back newest voucher first and, within a
    // voucher, highest machine number first.
    st.bindInt(1, idClient);
    rows.load(st, cm::columns);
    // Counts the rows just loaded: 0 when the client has no machine in state 6 or 7.
    return rows.rowCount();
}

RowFilter clientMachinesFilter(const RowSet &rows, MachineSearchMode mode, bool motEntier, const QString &T) {
    if (T.isEmpty())
        return {};
    const TextMatcher m(T);
    const int cDate = col(rows, "Date_entre"), cBar = col(rows, "Code_barre"), cMachine = col(rows, "Id_machine"),
              cBon = col(rows, "id_bonR");
    switch (mode) {
    case MachineSearchMode::CodeBarre:
        // With motEntier the whole barcode must equal T under the same case and accent folding;
        // otherwise T may appear anywhere inside it.
        if (motEntier)
            return [cBar, m](const RowSet &r, int row) { return m.equals(r.utf8(row, cBar)); };
        return [cBar, m](const RowSet &r, int row) { return m.in(r.utf8(row, cBar)); };
    case MachineSearchMode::NMachine:
        return motEntier ? numberEquals(cMachine, T) : numberContains(cMachine, m);
    case MachineSearchMode::NBon:
        return motEntier ? numberEquals(cBon, T) : numberContains(cBon, m);
    case MachineSearchMode::DateBon:
        return dateContains(cDate, m);
    case MachineSearchMode::Tous:
        break;
    }
    // Built at run time because the loop needs one column lookup per name; the lambda below
    // captures a copy of the vector.
    std::vector<int> texts;
    for (const char *n : {"DesignationSQL", "Code_barre", "serial_n", "mPannes", "ville", "Adresse", "Region"})
        texts.push_back(col(rows, n));
    const int cTel = col(rows, "Telephone");
    return [=](const RowSet &r, int row) {
        // Date, voucher number and machine number are tried before the text columns, then the
        // phone last, in the same order as the voucher-list search.
        if (m.in(DateText(r.utf8(row, cDate)).v) || m.in(NumText(r.integer(row, cBon)).view()) ||
            m.in(NumText(r.integer(row, cMachine)).view()))
            return true;
        for (int c : texts)
            if (m.in(r.utf8(row, c)))
                return true;
        return m.inPhone(r.utf8(row, cTel));
    };
}

} // namespace zud::reception
