/*
 * Keeps a table of the catalogue kinds and turns each kind into SQL reads and writes on its table.
 * For kinds with a parent, every query filters on the parent key and binds the parent's id. add
 * and rename work inside one transaction: they check the parent or the entry, normalize and check
 * the text, write, mark the changed row, journal when asked and commit.
 */
#include "catalogue/Catalogue.h"
#include "storage/TextWidth.h"

#include "shell/History.h"

#include <array>
#include <stdexcept>

namespace zud::catalogue {

namespace {

// One row per kind, indexed by kind number; built once on first use.
const std::array<KindInfo, kKindCount> &infos() {
    static const std::array<KindInfo, kKindCount> table = {{
        {QStringLiteral("familles"), QStringLiteral("id_famille"), QString(), QStringLiteral("famille"), 40, -1, kind::Familles},
        {QStringLiteral("Marques"), QStringLiteral("id_marque"), QStringLiteral("id_famille"), QStringLiteral("marque"), 20,
         shell::hist::Marque, kind::Marques},
        {QStringLiteral("Models"), QStringLiteral("id_model"), QStringLiteral("id_marque"), QStringLiteral("Model_ent"), 40,
         shell::hist::Modele, kind::Models},
        {QStringLiteral("References_list"), QStringLiteral("id_reference"), QStringLiteral("id_model"),
         QStringLiteral("Reference_ent"), 20, shell::hist::Reference, kind::References},
        {QStringLiteral("Liste_panes"), QStringLiteral("id_panes"), QString(), QStringLiteral("Pane_ent"), 60,
         shell::hist::PanneConnue, kind::Pannes},
    }};
    return table;
}

// The parent of such a kind is taken as kind - 1 in parentExists.
bool hasParent(int kind) { return kind == Marque || kind == Modele || kind == Reference; }

} // namespace

bool validKind(int kind) { return kind >= 0 && kind < kKindCount; }

// Throws for any number outside 0 to kKindCount - 1, so each caller below rejects unknown kinds
// before building SQL.
const KindInfo &kindInfo(int kind) {
    if (!validKind(kind))
        throw std::invalid_argument("unknown catalogue kind");
    return infos()[kind];
}

QString emptyTextMessage() { return QStringLiteral("Imposible! , Remplir les champs obligatoires !"); }
QString duplicateTextMessage() { return QStringLiteral("Imposible! , Existe déja dans la liste  !"); }
QString emptyListMessage() { return QStringLiteral("Liste est vide"); }

QString missingParentMessage(int kind) {
    switch (kind) {
    case Marque:
        return QStringLiteral("Oops ! , Vous devez ajouter une famille avant d'ajouter une Maraque ");
    case Modele:
        return QStringLiteral("Oops ! , Vous devez ajouter une marque avant d'ajouter un modèle  ");
    case Reference:
        return QStringLiteral("Oops ! , Vous devez ajouter un MODELE avant d'ajouter une référence  ");
    default:
        return QString();
    }
}

QString outcomeMessage(Outcome outcome, int kind) {
    switch (outcome) {
    case Outcome::Ok:
        return QString();
    case Outcome::Empty:
        return emptyTextMessage();
    case Outcome::Duplicate:
        return duplicateTextMessage();
    case Outcome::MissingParent:
        return missingParentMessage(kind);
    case Outcome::Missing:
        return emptyListMessage();
    case Outcome::Failed:
        return QString();
    }
    return QString();
}

// Uppercases and trims, e.g. " hp " gives "HP", then fits to the kind's width and trims again.
QString normalizeText(const QString &typed, int width) { return storage::fitWidth(typed.toUpper().trimmed(), width).trimmed(); }

storage::RowSet Catalogue::entries(int kind, qint64 parentId) const {
    const KindInfo &k = kindInfo(kind);
    // The names come from the kind table; only values are bound.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(k.key, k.textColumn, k.table);
    if (hasParent(kind))
        sql += QStringLiteral(" WHERE %1=?").arg(k.parentKey);
    sql += QStringLiteral(" ORDER BY %1").arg(k.key);
    storage::Statement st = session_.db().prepare(sql);
    if (hasParent(kind))
        st.bindInt(1, parentId);
    // The key, then the text: ListPanel reads them by these positions.
    const QByteArray keyName = k.key.toUtf8(), textName = k.textColumn.toUtf8();
    const storage::RowSet::Expected columns[] = {
        {std::string_view(keyName.constData(), size_t(keyName.size())), storage::RowSet::Kind::Int},
        {std::string_view(textName.constData(), size_t(textName.size())), storage::RowSet::Kind::Text}};
    storage::RowSet rows;
    rows.load(st, columns);
    return rows;
}

std::optional<Entry> Catalogue::entry(int kind, qint64 id) const {
    const KindInfo &k = kindInfo(kind);
    storage::Statement st = session_.db().prepare(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=?")
            .arg(hasParent(kind) ? k.parentKey : QStringLiteral("0"), k.textColumn, k.table, k.key));
    st.bindInt(1, id);
    if (!st.step())
        return std::nullopt;
    // A NULL parent also reads as 0.
    return Entry{id, st.isNull(0) ? 0 : st.integer(0), st.text(1)};
}

bool Catalogue::hasEntries(int kind, qint64 parentId) const {
    const KindInfo &k = kindInfo(kind);
    QString sql = QStringLiteral("SELECT 1 FROM %1").arg(k.table);
    if (hasParent(kind))
        sql += QStringLiteral(" WHERE %1=?").arg(k.parentKey);
    storage::Statement st = session_.db().prepare(sql + QStringLiteral(" LIMIT 1"));
    if (hasParent(kind))
        st.bindInt(1, parentId);
    // True as soon as one row matches.
    return st.step();
}

bool Catalogue::parentExists(int kind, qint64 parentId) const {
    if (!hasParent(kind))
        return true;
    // An id of 0 or below never counts as an existing parent.
    return parentId > 0 && entry(kind - 1, parentId).has_value();
}

bool Catalogue::siblingHasText(int kind, qint64 parentId, const QString &text) const {
    const KindInfo &k = kindInfo(kind);
    // Exact comparison of the stored text (binary collation).
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(k.table, k.textColumn);
    if (hasParent(kind))
        sql += QStringLiteral(" AND %1=?").arg(k.parentKey);
    storage::Statement st = session_.db().prepare(sql + QStringLiteral(" LIMIT 1"));
    st.bindText(1, text);
    if (hasParent(kind))
        st.bindInt(2, parentId);
    return st.step();
}

Outcome Catalogue::checkText(int kind, qint64 parentId, const QString &text, bool isNew, const QString &openingValue) const {
    const QString t = normalizeText(text, kindInfo(kind).width);
    if (t.isEmpty())
        return Outcome::Empty;
    // A match counts as a duplicate for a new entry; on rename it counts only when the text
    // changed. Renaming "HP" to "hp" normalizes to "HP", equal to the opening value, so the
    // entry's own row is not reported.
    if (siblingHasText(kind, parentId, t) && (isNew || t != openingValue))
        return Outcome::Duplicate;
    return Outcome::Ok;
}

Outcome Catalogue::add(int kind, qint64 parentId, const QString &text, bool journal, qint64 *newId) {
    const KindInfo &k = kindInfo(kind);
    storage::Connection &db = session_.db();
    // The checks run inside the same transaction as the insert.
    storage::Transaction tx(db);
    if (!parentExists(kind, parentId))
        return Outcome::MissingParent;
    Outcome check = checkText(kind, parentId, text, true);
    if (check != Outcome::Ok)
        return check;
    const QString t = normalizeText(text, k.width);
    qint64 id = 0;
    if (hasParent(kind)) {
        storage::Statement st = db.prepare(
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(k.table, k.parentKey, k.textColumn));
        st.bindInt(1, parentId).bindText(2, t).exec();
    } else {
        storage::Statement st = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(k.table, k.textColumn));
        st.bindText(1, t).exec();
    }
    id = db.lastInsertId();
    tx.touched(k.changes, id);
    // Kinds whose history object is negative are never journaled.
    if (journal && k.historyObject >= 0)
        shell::AddHistory(db, session_.CurrentUser, shell::hist::Ajoute, k.historyObject, id);
    tx.commit();
    // newId is optional; it is written only on success.
    if (newId)
        *newId = id;
    return Outcome::Ok;
}

Outcome Catalogue::rename(int kind, qint64 id, const QString &text, const QString &openingValue, bool journal) {
    const KindInfo &k = kindInfo(kind);
    storage::Connection &db = session_.db();
    storage::Transaction tx(db);
    // A missing id returns Missing, before any text check.
    std::optional<Entry> current = entry(kind, id);
    if (!current)
        return Outcome::Missing;
    // The duplicate test looks among the siblings under the entry's stored parent.
    Outcome check = checkText(kind, current->parentId, text, false, openingValue);
    if (check != Outcome::Ok)
        return check;
    storage::Statement st = db.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?").arg(k.table, k.textColumn, k.key));
    st.bindText(1, normalizeText(text, k.width)).bindInt(2, id).exec();
    tx.touched(k.changes, id);
    if (journal && k.historyObject >= 0)
        shell::AddHistory(db, session_.CurrentUser, shell::hist::Modifie, k.historyObject, id);
    tx.commit();
    return Outcome::Ok;
}

} // namespace zud::catalogue
