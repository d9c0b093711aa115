/*
 * Reads the pick lists of the machine line editor as (id, text) pairs and implements TextMatcher,
 * the case- and accent-insensitive "contains" used by the reception list filters. Every list query
 * selects the id first and the text second, which readEntries relies on. A TextMatcher folds its
 * needle once on construction, so each later in, inPhone or equals call only scans the cell's
 * UTF-8 bytes.
 */
#include "reception/ReceptionLookups.h"

#include "storage/TextFold.h"

#include <QSet>

namespace zud::reception {

using storage::Statement;

namespace {
// Reads column 0 as the id and column 1 as the text of every row, in the statement's order.
std::vector<PickEntry> readEntries(Statement &st) {
    std::vector<PickEntry> out;
    while (st.step())
        out.push_back({st.integer(0), st.text(1)});
    return out;
}

} // namespace

std::vector<PickEntry> catalogueEntries(storage::Connection &db, CatalogueLevel level, qint64 parentId) {
    QString sql;
    switch (level) {
    case CatalogueLevel::Famille:
        // Ordering by text and then by id keeps entries with equal text in a fixed order.
        sql = QStringLiteral("SELECT id_famille, famille FROM familles ORDER BY famille, id_famille");
        break;
    case CatalogueLevel::Marque:
        sql = QStringLiteral("SELECT id_marque, marque FROM Marques WHERE id_famille=? ORDER BY marque, id_marque");
        break;
    case CatalogueLevel::Modele:
        sql = QStringLiteral("SELECT id_model, Model_ent FROM Models WHERE id_marque=? ORDER BY Model_ent, id_model");
        break;
    case CatalogueLevel::Reference:
        sql = QStringLiteral(
            "SELECT id_reference, Reference_ent FROM References_list WHERE id_model=? ORDER BY Reference_ent, id_reference");
        break;
    }
    Statement st = db.prepare(sql);
    // Only the family query has no placeholder, so parentId is bound for every other level.
    if (level != CatalogueLevel::Famille)
        st.bindInt(1, parentId);
    return readEntries(st);
}

std::vector<PickEntry> knownFaults(storage::Connection &db) {
    Statement st = db.prepare(QStringLiteral("SELECT id_panes, Pane_ent FROM Liste_panes ORDER BY Pane_ent, id_panes"));
    return readEntries(st);
}

std::vector<PickEntry> repairers(storage::Connection &db) {
    Statement st = db.prepare(
        QStringLiteral("SELECT Utilisateur_Code, FullName FROM Utilisateurs ORDER BY FullName, Utilisateur_Code"));
    return readEntries(st);
}

QStringList readyRemarks(storage::Connection &db) {
    QStringList out;
    QSet<QString> seen;
    // Ordered by rowid so that remarks keep their table order.
    Statement st = db.prepare(QStringLiteral("SELECT Remarque_ent FROM Remarques ORDER BY rowid"));
    while (st.step()) {
        const QString r = st.text(0);
        // Empty remarks are skipped. For a repeated remark, the first occurrence keeps its place
        // and later ones are dropped.
        if (r.isEmpty() || seen.contains(r))
            continue;
        seen.insert(r);
        out << r;
    }
    return out;
}

TextMatcher::TextMatcher(const QString &needle) {
    // SearchNeedle yields both the folded needle and the digits of a typed phone number; these are
    // stored once for every later comparison.
    const storage::SearchNeedle typed(needle);
    needle_ = typed.folded;
    phone_ = typed.phone;
}

bool TextMatcher::in(QByteArrayView hay) const { return storage::foldedContains(hay, needle_); }

// Converts s to UTF-8 on each call; the QByteArrayView overload avoids that for cells already held
// as UTF-8.
bool TextMatcher::in(const QString &s) const { return in(QByteArrayView(s.toUtf8())); }

bool TextMatcher::inPhone(QByteArrayView hay) const {
    // The digit match is tried only when the needle had phone digits, so plain text never goes
    // through phoneContains.
    return in(hay) || (!phone_.isEmpty() && storage::phoneContains(hay, phone_));
}

bool TextMatcher::equals(QByteArrayView hay) const { return storage::foldedEquals(hay, needle_); }

} // namespace zud::reception
