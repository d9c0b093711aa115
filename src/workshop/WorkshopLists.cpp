/*
 * Builds and loads the workshop machine list and the "my tasks" list, works out which listed
 * machines to read again after a set of changes, and searches the list. Search runs in one of two
 * ways. atelierSearch without an index returns a per-row predicate that reads the RowSet fields
 * directly. For "TOUS", an AtelierSearchText copy holds folded text: shared columns once per
 * distinct value, and each row's own fields, all scanned with memmem. extend must be called as
 * rows are appended. rowsContaining remembers the last text and its rows to narrow the next
 * search, and the indexed atelierSearch falls back to the per-row predicate for rows past the
 * copy.
 */
#include "workshop/WorkshopLists.h"

#include "catalogue/Catalogue.h"
#include "storage/TextFold.h"

#include "storage/DataServices.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <string.h>

namespace zud::workshop {

using storage::Connection;
using storage::RowSet;
using storage::Statement;

// Views run from -1 to 7; atelierSql and loadAtelierMachine replace any other value with
// kDefaultView.
bool isValidView(int view) { return view >= -1 && view <= 7; }

// View -1 gives no condition (every machine), 5 gives every state except 6 and 7, and any other
// view gives that one state: view 2 yields "where brd.etat_ent=2".
QString atelierViewCondition(int view) {
    switch (view) {
    // Everything but 6 and 7, written as two ranges so the state index serves it.
    case 5:
        return QStringLiteral("where (brd.etat_ent<6 or brd.etat_ent>7)");
    case -1:
        return {};
    default:
        return QStringLiteral("where brd.etat_ent=%1").arg(view);
    }
}

namespace {
// The columns of the list, then the tables. `byState`: the machines are found through the
// state index first (a view of some states lists a small part of the machines); the order
// of every voucher by date is the quicker way for all machines (no sort of every row).
QString atelierSelect(bool byState) {
    QString sql = QStringLiteral(
        "SELECT s.id_client, s.RaisonSocial, s.Telephone, s.Ville AS ville, s.Adresse, s.Region, br.id_bonR, "
        "br.Date_entre, br.Time_ent, brd.Id_machine, fam.famille, "
        "ifnull(mrq.marque,'') || ' ' || ifnull(modl.Model_ent,'') || ' ' || ifnull(refr.Reference_ent,'') "
        "AS DesignationSQL, mrq.marque, modl.Model_ent, refr.Reference_ent, brd.etat_ent, brd.Periorite, "
        "brd.serial_n, usr.FullName AS reparateurTXT, brd.LastModifdata, brd.LastTravauxModif, brd.remarques, "
        "brd.Code_barre, brd.mPannes, brd.sortie, brd.bonSortie, brd.Date_sortie, brd.LastEtat_ent\n");
    // CROSS JOIN keeps the tables in the order written (an inner join all the same).
    sql += byState ? QStringLiteral(" FROM BonEntreDetails brd CROSS JOIN BonEntre br  on br.id_bonR= brd.id_bonR\n"
                                    "CROSS JOIN Clients s  on s.id_client = br.id_client\n")
                   : QStringLiteral(" FROM Clients s INNER JOIN BonEntre br  on s.id_client = br.id_client\n"
                                    "INNER JOIN BonEntreDetails brd  on br.id_bonR= brd.id_bonR\n");
    sql += QStringLiteral("LEFT JOIN Marques mrq  on brd.id_marque= mrq.id_marque\n"
                          "LEFT JOIN Models modl  on brd.id_model= modl.id_model\n"
                          "LEFT JOIN References_list refr  on brd.id_reference= refr.id_reference\n"
                          "LEFT JOIN familles fam  on brd.Id_famille= fam.id_famille\n"
                          "LEFT JOIN Utilisateurs usr  on brd.Reparateur= usr.Utilisateur_Code\n");
    return sql;
}

} // namespace

QString atelierSql(int view) {
    if (!isValidView(view))
        view = kDefaultView;
    // Every view except kAllView joins through the state index. The descending date-then-id order
    // is the one atelierInsertPosition relies on.
    return atelierSelect(view != kAllView) + atelierViewCondition(view) +
           QStringLiteral("\nOrder by br.Date_entre desc, brd.Id_machine desc");
}

RowSet loadAtelier(Connection &db, int view) {
    Statement st = db.prepare(atelierSql(view));
    RowSet rows;
    rows.load(st, ac::columns);
    return rows;
}

RowSet loadAtelierMachine(Connection &db, int view, qint64 idMachine) {
    if (!isValidView(view))
        view = kDefaultView;
    const QString cond = atelierViewCondition(view);
    // The view's condition is extended with the machine id. Example: view 2 gives "where
    // brd.etat_ent=2 and brd.Id_machine=?", and a view with no condition gives "where
    // brd.Id_machine=?".
    Statement st = db.prepare(atelierSelect(true) + (cond.isEmpty() ? QStringLiteral("where ") : cond + QStringLiteral(" and ")) +
                              QStringLiteral("brd.Id_machine=?"));
    st.bindInt(1, idMachine);
    RowSet rows;
    rows.load(st, ac::columns);
    return rows;
}

QList<qint64> atelierRowsToReread(Connection &db, const RowSet &listed, const shell::Changes &changed) {
    QList<qint64> ids = changed.ids(shell::kind::Machines);
    const QList<qint64> receptions = changed.ids(shell::kind::Receptions), clients = changed.ids(shell::kind::Clients),
                        exits = changed.ids(shell::kind::Exits);
    // Skipped entirely when no voucher, client or exit voucher changed.
    if (!receptions.isEmpty() || !clients.isEmpty() || !exits.isEmpty()) {
        const QSet<qint64> bonSet(receptions.begin(), receptions.end());
        const QSet<qint64> clientSet(clients.begin(), clients.end());
        const QSet<qint64> exitSet(exits.begin(), exits.end());
        // This catches listed rows whose voucher, client or exit voucher changed. The queries
        // after it also find machines on those that the list does not hold yet.
        for (int r = 0; r < listed.rowCount(); ++r)
            if (bonSet.contains(listed.integer(r, ac::id_bonR)) || clientSet.contains(listed.integer(r, ac::id_client)) ||
                (!listed.isNull(r, ac::bonSortie) && exitSet.contains(listed.integer(r, ac::bonSortie))))
                ids << listed.integer(r, ac::Id_machine);
        storage::appendIntegers(db, QStringLiteral("SELECT Id_machine FROM BonEntreDetails WHERE id_bonR=?"), receptions, ids);
        storage::appendIntegers(db,
                                QStringLiteral("SELECT d.Id_machine FROM BonEntre b JOIN BonEntreDetails d "
                                               "ON d.id_bonR=b.id_bonR WHERE b.id_client=?"),
                                clients, ids);
        storage::appendIntegers(db, QStringLiteral("SELECT Id_machine FROM BonEntreDetails WHERE bonSortie=?"), exits, ids);
    }
    // The catalogue's texts and the repairer's name on the machines that show them (a new
    // entry is on none).
    const std::pair<const char *, storage::ChangeKind> shownNames[] = {{"Id_famille", catalogue::kind::Familles},
                                                                       {"id_marque", catalogue::kind::Marques},
                                                                       {"id_model", catalogue::kind::Models},
                                                                       {"id_reference", catalogue::kind::References},
                                                                       {"Reparateur", shell::kind::Users}};
    // The column names come from the fixed table above, so only these five are put into the SQL.
    for (const auto &[column, kind] : shownNames)
        storage::appendIntegers(db,
                                QStringLiteral("SELECT Id_machine FROM BonEntreDetails WHERE %1=?").arg(QLatin1String(column)),
                                changed.ids(kind), ids);
    // A machine can be found through several of these routes; sortUnique leaves each id once.
    storage::sortUnique(ids);
    return ids;
}

// Rows are sorted by Date_entre descending, then Id_machine descending. This returns the first row
// that sorts after the new one, or the row count. Example: with rows dated D2 then D1 (D2 later),
// a new machine dated D1 whose id is above row 1's id goes at position 1.
int atelierInsertPosition(const RowSet &rows, QByteArrayView dateEntre, qint64 idMachine) {
    const int n = rows.rowCount();
    for (int r = 0; r < n; ++r) {
        const QByteArrayView d = rows.utf8(r, ac::Date_entre);
        // A byte comparison of ISO date text orders the same way as the dates do.
        const int c = d.compare(dateEntre);
        if (c < 0 || (c == 0 && rows.integer(r, ac::Id_machine) < idMachine))
            return r;
    }
    return n;
}

// Machines in state 0 or 1 assigned to the bound repairer, in the same order as the workshop list.
QString mesTachesSql() {
    return QStringLiteral(
        "SELECT s.id_client, s.RaisonSocial, br.id_bonR, br.Date_entre, brd.etat_ent, brd.Periorite, brd.Id_machine, "
        "brd.Id_famille, brd.id_marque, brd.Id_reference, brd.id_model, brd.Reparateur, brd.sortie, "
        "ifnull(mrq.marque,'') || ' ' || ifnull(modl.Model_ent,'') || ' ' || ifnull(refr.Reference_ent,'') "
        "AS Designation\n"
        "FROM Clients s INNER JOIN BonEntre br  on s.id_client = br.id_client\n"
        "INNER JOIN BonEntreDetails brd  on br.id_bonR= brd.id_bonR\n"
        "LEFT JOIN Marques mrq  on brd.id_marque= mrq.id_marque\n"
        "LEFT JOIN Models modl  on brd.id_model= modl.id_model\n"
        "LEFT JOIN References_list refr  on brd.Id_reference= refr.id_reference\n"
        "where ((etat_ent=0) or (etat_ent=1)) and (Reparateur=?)\n"
        "Order by br.Date_entre desc, brd.Id_machine desc");
}

RowSet loadMesTaches(Connection &db, qint64 user) {
    Statement st = db.prepare(mesTachesSql());
    st.bindInt(1, user);
    RowSet rows;
    rows.load(st, tc::columns);
    return rows;
}

// Each sum counts the rows where its test is true; ifnull turns the NULL sum of no rows into 0.
// For example, a machine in state 6 with LastEtat_ent 3 adds one to the second column.
QString taskCountersSql() {
    // A state counts the machines in it and those handed back from it (6 with LastEtat_ent).
    return QStringLiteral("SELECT ifnull(sum(etat_ent=2 or (etat_ent=6 and LastEtat_ent=2)),0), "
                          "ifnull(sum(etat_ent=3 or (etat_ent=6 and LastEtat_ent=3)),0), "
                          "ifnull(sum(etat_ent=4 or (etat_ent=6 and LastEtat_ent=4)),0) "
                          "FROM BonEntreDetails WHERE Reparateur=? and etat_ent in (2,3,4,6)");
}

TaskCounters loadTaskCounters(Connection &db, qint64 user) {
    TaskCounters c;
    QString tasks = mesTachesSql();
    // Removes the order clause so the query can serve as a subquery for counting. The text
    // replaced must match the end of mesTachesSql exactly.
    tasks.replace(QStringLiteral("\nOrder by br.Date_entre desc, brd.Id_machine desc"), QString());
    // {user} binds the Reparateur=? placeholder inside the subquery.
    c.mesTaches = storage::Count_Table(db, QStringLiteral("(") + tasks + QStringLiteral(")"), QStringLiteral("etat_ent"), {user});
    Statement st = db.prepare(taskCountersSql());
    st.bindInt(1, user);
    // When no row comes back, the three counters keep their defaults.
    if (st.step()) {
        c.repare = st.integer(0);
        c.nonRepare = st.integer(1);
        c.endommage = st.integer(2);
    }
    return c;
}

// Example: 0 or fewer gives no text, 42 gives "42", and 100 or more gives "+99".
QString badgeText(qint64 tasks) {
    if (tasks <= 0)
        return {};
    if (tasks >= 100)
        return QStringLiteral("+99");
    return QString::number(tasks);
}

QString searchModeCaption(SearchMode m) {
    switch (m) {
    case SearchMode::Tous:
        return QStringLiteral("TOUS");
    case SearchMode::Client:
        return QStringLiteral("CLIENT");
    case SearchMode::Designation:
        return QStringLiteral("DESIGNATION");
    case SearchMode::CodeBarre:
        return QStringLiteral("CODE BARRE");
    case SearchMode::NBon:
        return QStringLiteral("N° BON");
    case SearchMode::CodeMachine:
        return QStringLiteral("CODE MACHINE");
    case SearchMode::DateDuBon:
        return QStringLiteral("DATE DU BON");
    }
    return {};
}

// In these three modes, atelierSearch turns any text with a non-digit into a predicate that
// matches nothing.
bool searchModeDigitsOnly(SearchMode m) {
    return m == SearchMode::CodeBarre || m == SearchMode::NBon || m == SearchMode::CodeMachine;
}

namespace {

// Only ASCII a–z become capitals; bytes of 128 and above are left as they are.
inline unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Decimal text of n into buf (at least 21 bytes); returns the length.
int decimal(qint64 n, char *buf) {
    char tmp[24];
    int len = 0;
    const bool neg = n < 0;
    // Negating n + 1 and then adding 1 back avoids overflow on the lowest qint64. The result is at
    // most 19 digits plus a sign, so it fits the 21-byte buffer.
    quint64 u = neg ? quint64(-(n + 1)) + 1 : quint64(n);
    do {
        tmp[len++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    int o = 0;
    if (neg)
        buf[o++] = '-';
    while (len)
        buf[o++] = tmp[--len];
    return o;
}

bool intContains(const RowSet &rs, int row, int col, QByteArrayView needle) {
    // A NULL number never matches.
    if (rs.isNull(row, col))
        return false;
    char buf[24];
    const int n = decimal(rs.integer(row, col), buf);
    return containsNoCase(QByteArrayView(buf, n), needle);
}

bool dateContains(const RowSet &rs, int row, int col, QByteArrayView needle) {
    // Matched against the stored ISO text first, then against its DD/MM/YYYY form. The 10-byte
    // buffer holds exactly what isoToShortDate writes.
    QByteArrayView iso = rs.utf8(row, col);
    if (containsNoCase(iso, needle))
        return true;
    char buf[10];
    const int n = isoToShortDate(iso, buf);
    return n > 0 && containsNoCase(QByteArrayView(buf, n), needle);
}

// What "TOUS" looks into (the folded copy holds the same): the date in both forms, the texts,
// the two numbers, and the phone number's digits alone.
bool tousContains(const RowSet &rs, int r, QByteArrayView needle) {
    static constexpr std::array<int, 9> textCols = {ac::RaisonSocial, ac::DesignationSQL, ac::Code_barre,
                                                    ac::serial_n,     ac::mPannes,        ac::ville,
                                                    ac::Adresse,      ac::Region,         ac::Telephone};
    if (dateContains(rs, r, ac::Date_entre, needle))
        return true;
    // Checks short-circuit at the first hit. Date, client, designation and bar code come before
    // the two numbers, and the rest of the texts after them; the order changes only how soon a hit
    // is found, not the result.
    for (int i = 0; i < 3; ++i)
        if (storage::foldedContains(rs.utf8(r, textCols[i]), needle))
            return true;
    if (intContains(rs, r, ac::id_bonR, needle) || intContains(rs, r, ac::Id_machine, needle))
        return true;
    for (size_t i = 3; i < textCols.size(); ++i)
        if (storage::foldedContains(rs.utf8(r, textCols[i]), needle))
            return true;
    // Telephone is also in textCols. This last test compares the number's digits, so a number
    // typed without spaces can still match.
    return storage::phoneContains(rs.utf8(r, ac::Telephone), needle);
}

bool allDigits(const QString &t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    // An empty text returns false; only ASCII 0–9 count as digits.
    return !t.isEmpty();
}

} // namespace

// An empty needle matches everything; a needle longer than the haystack matches nothing. Case
// folding is ASCII only.
bool containsNoCase(QByteArrayView hay, QByteArrayView needle) {
    const qsizetype n = needle.size(), h = hay.size();
    if (n == 0)
        return true;
    if (n > h)
        return false;
    const unsigned char *hp = reinterpret_cast<const unsigned char *>(hay.data());
    const unsigned char *np = reinterpret_cast<const unsigned char *>(needle.data());
    const unsigned char first = fold(np[0]);
    // Bytes that match neither case of the needle's first letter are skipped without folding.
    // Example: needle "ab" in "xAb" starts at i = 1 on 'A', and then fold('b') equals fold('b'),
    // so it matches.
    const unsigned char firstLower = (first >= 'A' && first <= 'Z') ? first + 32 : first;
    // last is the final start position at which the needle still fits.
    const qsizetype last = h - n;
    for (qsizetype i = 0; i <= last; ++i) {
        const unsigned char c = hp[i];
        if (c != first && c != firstLower)
            continue;
        qsizetype k = 1;
        while (k < n && fold(hp[i + k]) == fold(np[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b) {
    // Different lengths never compare equal, whatever the case.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(uchar(a[i])) != fold(uchar(b[i])))
            return false;
    return true;
}

int isoToShortDate(QByteArrayView iso, char *out) {
    // Returns 0 (nothing written) unless the text is at least 10 bytes long with dashes at 4 and
    // 7. Otherwise YYYY-MM-DD becomes DD/MM/YYYY in exactly 10 bytes, with no terminator.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-')
        return 0;
    out[0] = iso[8];
    out[1] = iso[9];
    out[2] = '/';
    out[3] = iso[5];
    out[4] = iso[6];
    out[5] = '/';
    std::memcpy(out + 6, iso.data(), 4);
    return 10;
}

std::function<bool(const RowSet &, int)> atelierSearch(SearchMode mode, const QString &text, bool motEntier) {
    // An empty text gives no predicate at all.
    if (text.isEmpty())
        return nullptr;
    if (searchModeDigitsOnly(mode) && !allDigits(text))
        return [](const RowSet &, int) { return false; };
    // typed.folded is the folded needle used by every mode. typed.phone is the same text as
    // digits, for phone numbers.
    const storage::SearchNeedle typed(text);
    const QByteArray needle = typed.folded;

    switch (mode) {
    case SearchMode::Tous:
        return [needle, phone = typed.phone](const RowSet &rs, int r) {
            // The digits form is searched only when it differs from the needle, to avoid a second
            // identical pass.
            return tousContains(rs, r, needle) || (!phone.isEmpty() && phone != needle && tousContains(rs, r, phone));
        };
    case SearchMode::Client:
    case SearchMode::Designation: {
        const int col = mode == SearchMode::Client ? ac::RaisonSocial : ac::DesignationSQL;
        if (motEntier)
            return [needle, col](const RowSet &rs, int r) { return storage::foldedEquals(rs.utf8(r, col), needle); };
        return [needle, col](const RowSet &rs, int r) { return storage::foldedContains(rs.utf8(r, col), needle); };
    }
    case SearchMode::CodeBarre:
        if (motEntier)
            return [needle](const RowSet &rs, int r) { return rs.utf8(r, ac::Code_barre) == needle; };
        return [needle](const RowSet &rs, int r) { return containsNoCase(rs.utf8(r, ac::Code_barre), needle); };
    case SearchMode::NBon:
    case SearchMode::CodeMachine: {
        const int col = mode == SearchMode::NBon ? ac::id_bonR : ac::Id_machine;
        if (motEntier) {
            bool ok = false;
            // Text too long for a qint64 fails to convert and gives a predicate that matches
            // nothing.
            const qint64 value = text.toLongLong(&ok);
            if (!ok)
                return [](const RowSet &, int) { return false; };
            return [value, col](const RowSet &rs, int r) { return !rs.isNull(r, col) && rs.integer(r, col) == value; };
        }
        return [needle, col](const RowSet &rs, int r) { return intContains(rs, r, col, needle); };
    }
    case SearchMode::DateDuBon:
        return [needle](const RowSet &rs, int r) { return dateContains(rs, r, ac::Date_entre, needle); };
    }
    return nullptr;
}

namespace {
// Between two fields of a row: typed text never holds it, so no match spans two fields.
constexpr char kFieldSep = '\x1f';
// The fields of "TOUS" a row shares with others (each folded once per distinct text); the
// phone also as its digits alone, the date also as it is shown.
constexpr std::array<int, 8> kTousSharedCols = {ac::Date_entre, ac::RaisonSocial, ac::DesignationSQL, ac::mPannes,
                                                ac::ville,      ac::Adresse,      ac::Region,         ac::Telephone};
constexpr std::array<int, 2> kTousOwnTextCols = {ac::Code_barre, ac::serial_n};
// Checked at compile time: every column folded once per distinct text must be a Shared column in
// ac::columns, since sharedCount, sharedText and sharedEntry apply only to those.
constexpr bool sharedColumns() {
    for (int c : kTousSharedCols)
        if (ac::columns.list[size_t(c)].kind != RowSet::Kind::Shared)
            return false;
    return true;
}
static_assert(sharedColumns(), "the search copy folds these columns once per distinct text");

// Appends v folded (storage::foldText), then the separator.
void putFolded(QByteArray &out, QByteArrayView v) {
    storage::appendFolded(out, v);
    out.append(kFieldSep);
}
} // namespace

AtelierSearchText::AtelierSearchText(const RowSet &rows, const std::atomic<bool> *stop) { extend(rows, stop); }

// Folds only the rows added since the last call. rows_ is replaced each time, so the copy always
// reads from the RowSet it was last given.
void AtelierSearchText::extend(const RowSet &rows, const std::atomic<bool> *stop) {
    rows_ = &rows;
    const int from = rowCount();
    const int n = rows.rowCount();
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    // Nothing is done when no row was added or the stop flag is already set.
    if (n <= from || stopped())
        return;
    char buf[24];
    // The shared column slots are made once, in kTousSharedCols order, and kept for later calls.
    if (shared_.empty())
        for (int c : kTousSharedCols)
            shared_.emplace_back(c, Folded());
    // The distinct texts the new rows brought (a shared column only ever adds texts).
    for (auto &[c, f] : shared_) {
        const int count = rows.sharedCount(c);
        if (from == 0)
            f.offsets.reserve(size_t(count) + 1);
        // Resumes after the distinct texts already folded, so each distinct value is folded only
        // once, however many rows share it.
        for (int e = int(f.offsets.size()) - 1; e < count; ++e) {
            const QByteArrayView v = rows.sharedText(c, e);
            putFolded(f.text, v);
            // For entry e, the text is the folded value and its separator, then for the date its
            // short form and for the phone its digits. offsets[e + 1] marks where entry e ends.
            if (c == ac::Date_entre) {
                if (const int d = isoToShortDate(v, buf); d > 0)
                    putFolded(f.text, QByteArrayView(buf, d));
            } else if (c == ac::Telephone) {
                // A number is found however it was spaced.
                putFolded(f.text, storage::digitsOf(v));
            }
            f.offsets.push_back(f.text.size());
        }
    }
    // A row's own fields: its two numbers, its bar code and serial number. Made at once, the
    // size first: one allocation (folded accents take no more room, except rare letters that
    // grow it); made in slices, the buffer grows as it needs.
    if (from == 0) {
        qint64 total = 0;
        for (int r = 0; r < n; ++r) {
            // Each of the two numbers takes at most 20 characters plus its separator.
            total += 2 * 21;
            for (int c : kTousOwnTextCols)
                total += rows.utf8(r, c).size() + 1;
        }
        own_.text.reserve(total);
    }
    // Sized for every row up front; a stop shrinks it back below.
    own_.offsets.resize(size_t(n) + 1);
    for (int r = from; r < n; ++r) {
        // The stop flag is read every 4096 rows. On a stop, offsets are cut to r + 1 so the copy
        // ends at row r, and a later extend resumes there.
        if ((r & 4095) == 0 && stopped()) {
            own_.offsets.resize(size_t(r) + 1);
            break;
        }
        // A NULL number adds nothing, not even a separator.
        for (int c : {int(ac::id_bonR), int(ac::Id_machine)})
            if (!rows.isNull(r, c))
                putFolded(own_.text, QByteArrayView(buf, decimal(rows.integer(r, c), buf)));
        for (int c : kTousOwnTextCols)
            putFolded(own_.text, rows.utf8(r, c));
        own_.offsets[size_t(r) + 1] = own_.text.size();
    }
}

std::vector<quint8> AtelierSearchText::Folded::containing(QByteArrayView folded, bool inParts) const {
    // Every text in the range gets a 0 or 1 flag in hits.
    const int count = int(offsets.size()) - 1;
    std::vector<quint8> hits(size_t(std::max(count, 0)), 0);
    const char *base = text.constData();
    const size_t n = size_t(folded.size());
    // Texts [first, last): one pass over their part of the buffer.
    auto scan = [&](int first, int last) {
        const qint64 end = offsets[size_t(last)];
        qint64 pos = offsets[size_t(first)];
        while (pos < end) {
            // memmem finds the next match anywhere in the rest of the range.
            const void *hit = memmem(base + pos, size_t(end - pos), folded.data(), n);
            if (!hit)
                break;
            const qint64 at = static_cast<const char *>(hit) - base;
            // The text holding the match; the search goes on after it.
            const auto it = std::upper_bound(offsets.begin() + first, offsets.begin() + last + 1, at);
            // k is the text whose span [offsets[k], offsets[k+1]) holds the match. Jumping to the
            // next text's start marks each text at most once.
            const int k = int(it - offsets.begin()) - 1;
            hits[size_t(k)] = 1;
            pos = offsets[size_t(k) + 1];
        }
    };
    // A large buffer is scanned in parts side by side (each part marks its own texts).
    const int parts = inParts && count >= 4096 ? 4 : 1;
    std::vector<std::future<void>> others;
    // Part p covers texts count·p/4 up to count·(p+1)/4; for 10000 texts that is 0, 2500, 5000,
    // 7500 and 10000. Each part writes only its own hits bytes.
    for (int p = 1; p < parts; ++p)
        others.push_back(
            std::async(std::launch::async, scan, int(qint64(count) * p / parts), int(qint64(count) * (p + 1) / parts)));
    // The calling thread scans the first part while the others run.
    scan(0, count / parts);
    // Waits for every other part before hits is returned.
    for (auto &f : others)
        f.get();
    return hits;
}

// Returns the rows whose own fields or shared texts hold the folded text, in row order, and
// remembers the text and rows for the next call.
std::vector<int> AtelierSearchText::rowsContaining(QByteArrayView folded) const {
    std::vector<int> out;
    // An empty text, or one holding the separator, returns no rows; the indexed atelierSearch
    // turns the separator case to field-by-field search.
    if (folded.isEmpty() || folded.contains(kFieldSep))
        return out;
    // The distinct shared texts holding it, for the columns where any does.
    std::vector<std::pair<int, std::vector<quint8>>> sharedHits;
    for (const auto &[column, texts] : shared_) {
        // Shared texts are scanned whole, not in parts, and only columns with at least one hit are
        // kept, so viaShared tests few columns per row.
        std::vector<quint8> hits = texts.containing(folded, false);
        if (std::find(hits.begin(), hits.end(), quint8(1)) != hits.end())
            sharedHits.emplace_back(column, std::move(hits));
    }
    const auto viaShared = [&](int row) {
        for (const auto &[column, hits] : sharedHits)
            if (hits[size_t(rows_->sharedEntry(row, column))])
                return true;
        return false;
    };
    const char *base = own_.text.constData();
    if (!lastText_.isEmpty() && folded.startsWith(lastText_)) {
        // Typing on: only a row holding the shorter text can hold the longer one (or a row
        // added since).
        const auto holds = [&](int row) {
            const qint64 from = own_.offsets[size_t(row)], to = own_.offsets[size_t(row) + 1];
            return viaShared(row) || memmem(base + from, size_t(to - from), folded.data(), size_t(folded.size()));
        };
        // Assumes the rows at those indexes are unchanged since the last call; rows from
        // lastCount_ on are tested as new.
        for (int row : lastRows_)
            if (holds(row))
                out.push_back(row);
        for (int row = lastCount_; row < rowCount(); ++row)
            if (holds(row))
                out.push_back(row);
    } else {
        // Here the own fields are scanned in parts, which can run side by side.
        const std::vector<quint8> own = own_.containing(folded, true);
        for (int row = 0; row < rowCount(); ++row)
            if (own[size_t(row)] || viaShared(row))
                out.push_back(row);
    }
    // Every call replaces the remembered text, rows and row count.
    lastText_ = folded.toByteArray();
    lastRows_ = out;
    lastCount_ = rowCount();
    return out;
}

std::function<bool(const RowSet &, int)> atelierSearch(SearchMode mode, const QString &text, bool motEntier,
                                                       const AtelierSearchText *index) {
    // Any mode other than TOUS, a missing copy or an empty text goes to the per-row predicate.
    if (mode != SearchMode::Tous || !index || text.isEmpty())
        return atelierSearch(mode, text, motEntier);
    const storage::SearchNeedle typed(text);
    if (typed.folded.contains(kFieldSep))
        return atelierSearch(mode, text, motEntier);
    // One flag per row in the copy, held in a shared_ptr so that copies of the returned predicate
    // share it.
    auto hits = std::make_shared<std::vector<quint8>>(size_t(index->rowCount()), quint8(0));
    for (int r : index->rowsContaining(typed.folded))
        (*hits)[size_t(r)] = 1;
    // A phone number typed with spaces is also looked for by its digits.
    if (!typed.phone.isEmpty() && typed.phone != typed.folded)
        for (int r : index->rowsContaining(typed.phone))
            (*hits)[size_t(r)] = 1;
    // Rows appended after the copy was last extended: field by field, with the same result.
    return [hits, rest = atelierSearch(mode, text, motEntier)](const RowSet &rs, int r) {
        // A negative row never matches.
        if (r < 0)
            return false;
        // Rows inside the copy answer from the flags; rows appended after it use the
        // field-by-field predicate, which gives the same result.
        return size_t(r) < hits->size() ? (*hits)[size_t(r)] != 0 : rest(rs, r);
    };
}

} // namespace zud::workshop
