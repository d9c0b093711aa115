/*
 * Reads and writes the price list table Liste_traveaux. `list` and `work` share one SELECT, and
 * `work` turns a row into a `Work`. `add` and `modify` follow the same order inside one
 * transaction: check the description again, bind the normalised description and the amounts,
 * record the touched row, optionally journal, then commit. Every refusal returns before `commit`.
 * `remove` always journals.
 */
#include "catalogue/Works.h"

#include "shell/History.h"

namespace zud::catalogue {

// Maps the account type to one of the three stored prices. For example, type 1 gives `prixSoc`,
// while type 3 or -1 gives nullopt.
std::optional<Money> priceForAccountType(const Work &work, int typeClient) {
    switch (typeClient) {
    case 0:
        return work.prixRev;
    case 1:
        return work.prixSoc;
    case 2:
        return work.prixFinal;
    default:
        return std::nullopt;
    }
}

namespace {
const char *kSelect = "SELECT id_trave, description, Prix_cRev, Prix_cSoc, Prix_cFinal, PrixFrais FROM Liste_traveaux";

// All four amounts are checked before anything is bound, and the empty cost is checked as 0. The
// amounts fill parameters `first` to `first`+3, so `first` = 2 fills 2 to 5.
void bindAmounts(storage::Statement &st, const Work &w, int first) {
    for (Money m : {w.prixRev, w.prixSoc, w.prixFinal, w.frais()})
        Money::checkAmount(m, Money::Sign::NotNegative, QStringLiteral("Le prix"));
    st.bindInt(first, w.prixRev.cents());
    st.bindInt(first + 1, w.prixSoc.cents());
    st.bindInt(first + 2, w.prixFinal.cents());
    // An empty cost is stored as NULL, so `work` reads it back as empty rather than 0.
    if (w.prixFrais)
        st.bindInt(first + 3, w.prixFrais->cents());
    else
        st.bindNull(first + 3);
}
} // namespace

storage::RowSet Works::list() const {
    storage::Statement st = session_.db().prepare(QLatin1String(kSelect) + QStringLiteral(" ORDER BY id_trave"));
    storage::RowSet rows;
    rows.load(st, workCol::columns);
    return rows;
}

std::optional<Work> Works::work(qint64 id) const {
    storage::Statement st = session_.db().prepare(QLatin1String(kSelect) + QStringLiteral(" WHERE id_trave=?"));
    st.bindInt(1, id);
    if (!st.step())
        return std::nullopt;
    Work w;
    w.id = id;
    w.description = st.text(1);
    // A NULL price reads as 0, but a NULL cost stays empty.
    w.prixRev = Money::fromCents(st.isNull(2) ? 0 : st.integer(2));
    w.prixSoc = Money::fromCents(st.isNull(3) ? 0 : st.integer(3));
    w.prixFinal = Money::fromCents(st.isNull(4) ? 0 : st.integer(4));
    if (!st.isNull(5))
        w.prixFrais = Money::fromCents(st.integer(5));
    return w;
}

Outcome Works::checkDescription(const QString &text, bool isNew, const QString &openingValue) const {
    const QString t = normalizeText(text, kWorkDescriptionWidth);
    if (t.isEmpty())
        return Outcome::Empty;
    storage::Statement st = session_.db().prepare(QStringLiteral("SELECT 1 FROM Liste_traveaux WHERE description=? LIMIT 1"));
    st.bindText(1, t);
    // A row with the same normalised text refuses a new work, and refuses an edited one only when
    // the normalised text differs from `openingValue`. For example, opening value "VIDANGE" typed
    // as " vidange " normalises back to "VIDANGE" and passes.
    if (st.step() && (isNew || t != openingValue))
        return Outcome::Duplicate;
    return Outcome::Ok;
}

Outcome Works::add(Work &work, bool journal) {
    storage::Connection &db = session_.db();
    storage::Transaction tx(db);
    // The check runs inside the transaction, so it sees the same state the INSERT writes into.
    Outcome check = checkDescription(work.description, true);
    if (check != Outcome::Ok)
        return check;
    storage::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO Liste_traveaux (description, Prix_cRev, Prix_cSoc, Prix_cFinal, PrixFrais) VALUES (?, ?, ?, ?, ?)"));
    st.bindText(1, normalizeText(work.description, kWorkDescriptionWidth));
    bindAmounts(st, work, 2);
    st.exec();
    // The key is read right after the INSERT, before any other statement can change it.
    const qint64 id = db.lastInsertId();
    tx.touched(kind::Works, id);
    if (journal)
        shell::AddHistory(db, session_.CurrentUser, shell::hist::Ajoute, shell::hist::TravailConnu, id);
    tx.commit();
    // The caller's `work` gets its key and stored description only after a successful commit.
    work.id = id;
    work.description = normalizeText(work.description, kWorkDescriptionWidth);
    return Outcome::Ok;
}

Outcome Works::modify(const Work &work, const QString &openingValue, bool journal) {
    storage::Connection &db = session_.db();
    storage::Transaction tx(db);
    // A row deleted since the editor opened gives Missing before any check or write.
    if (!this->work(work.id))
        return Outcome::Missing;
    Outcome check = checkDescription(work.description, false, openingValue);
    if (check != Outcome::Ok)
        return check;
    storage::Statement st = db.prepare(QStringLiteral(
        "UPDATE Liste_traveaux SET description=?, Prix_cRev=?, Prix_cSoc=?, Prix_cFinal=?, PrixFrais=? WHERE id_trave=?"));
    st.bindText(1, normalizeText(work.description, kWorkDescriptionWidth));
    bindAmounts(st, work, 2);
    st.bindInt(6, work.id);
    st.exec();
    tx.touched(kind::Works, work.id);
    if (journal)
        shell::AddHistory(db, session_.CurrentUser, shell::hist::Modifie, shell::hist::TravailConnu, work.id);
    tx.commit();
    return Outcome::Ok;
}

bool Works::remove(qint64 id) {
    storage::Connection &db = session_.db();
    storage::Transaction tx(db);
    storage::Statement st = db.prepare(QStringLiteral("DELETE FROM Liste_traveaux WHERE id_trave=?"));
    st.bindInt(1, id).exec();
    // No row deleted means the work was already gone, so nothing is touched or journalled.
    if (db.changes() == 0)
        return false;
    tx.touched(kind::Works, id);
    shell::AddHistory(db, session_.CurrentUser, shell::hist::Supprime, shell::hist::TravailConnu, id);
    tx.commit();
    return true;
}

} // namespace zud::catalogue
