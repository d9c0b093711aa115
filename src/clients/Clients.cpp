/*
 * Reads, checks, inserts and updates client records in the Clients table, recomputes their sales
 * and payment totals, and builds photo paths and the list and search data for the client screens.
 * Inserts and updates bind values by position: kEditorColumns gives the column names and
 * editorValues gives the values in the same order, so the two lists must change together. Each
 * write runs in a transaction that marks the client as changed for refresh and adds a history
 * entry before committing. ClientSearch folds the searched fields of all rows into one byte
 * buffer, cut into slices per row by an offset array, and matches typed text by substring against
 * a row's slice.
 */
#include "clients/Clients.h"
#include "storage/TextWidth.h"

#include "shell/History.h"
#include "storage/Counters.h"
#include "storage/DataServices.h"

#include <QByteArrayMatcher>
#include <algorithm>
#include <QDir>
#include <QFileInfo>

namespace zud::clients {

using storage::Statement;

// An unknown type code gives an empty string.
QString typeText(int t) {
    switch (t) {
    case kRevendeur:
        return QStringLiteral("REVENDEUR");
    case kSociete:
        return QStringLiteral("SOCIETE");
    case kClientFinale:
        return QStringLiteral("CLIENT FINALE");
    case kFournisseur:
        return QStringLiteral("FOURNISSEUR");
    }
    return {};
}

// Any value other than 0 or 1 gives an empty string.
QString sexeText(int s) {
    if (s == 0)
        return QStringLiteral("HOMME");
    if (s == 1)
        return QStringLiteral("FEMME");
    return {};
}

// Removes leading and trailing whitespace from the listed text fields. Societe, remarques and
// ImgUrl are not in the list and stay as they are.
void trimFields(Client &c) {
    for (QString *s : {&c.RaisonSocial, &c.Nom, &c.Prenom, &c.Telephone, &c.Ville, &c.Region, &c.Adresse, &c.Carte_IdentNo,
                       &c.LieuDeNaissance, &c.Profession, &c.Telephone2, &c.Telephone3, &c.Telephone4, &c.PassportNo,
                       &c.PDelivrePar, &c.RC_RC, &c.RC_N_ART, &c.RC_IDENT})
        *s = s->trimmed();
}

// peekNext reads the next client code without consuming it, so the id set here is only for
// display. createClient draws its own id from the counter when it inserts.
Client startNewClient(storage::Connection &db, qint64 currentUser) {
    Client c;
    c.id_client = storage::Counters(db).peekNext(storage::Counter::code_client);
    c.Date_Creation = QDate::currentDate();
    c.Utilisateur = currentUser;
    // A missing row or a NULL value counts as no default, and the type falls back to
    // kClientFinale.
    QVariant def = db.scalar(QStringLiteral("SELECT Clients_def_TypeCli FROM ZevConfig LIMIT 1"));
    const int t = def.isValid() && !def.isNull() ? def.toInt() : kClientFinale;
    // The editor offers the first three types only.
    c.type_client = (t >= kRevendeur && t <= kClientFinale) ? t : kClientFinale;
    c.Sexe = 0;
    c.ImgUrl = defaultPictureName(0);
    return c;
}

namespace {

// The column order here is the read order that loadClient follows with its running index.
const char *kSelectAll =
    "SELECT id_client, RaisonSocial, Nom, Prenom, Region, Adresse, Ville, Societe, Telephone, Telephone2, "
    "Telephone3, Telephone4, Carte_IdentNo, DatedeNaissance, LieuDeNaissance, Profession, PassportNo, "
    "PDateDeDelivrance, PDateDeValidite, PDelivrePar, Versment, Date_Creation, Utilisateur, RC_RC, RC_N_ART, "
    "RC_IDENT, type_client, remarques, Sexe, TotalVente, SoldeIinital, ImgUrl FROM Clients WHERE id_client = ?";

// A null QString is stored as SQL NULL, while an empty but non-null string is stored as empty
// text. An invalid date is stored as NULL, and a valid one as ISO text.
QVariant textOrNull(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(storage::isoDate(d)) : QVariant(); }

// Values of the editor's fields, in the order of kEditorColumns.
// The editor's values in kEditorColumns order, each text cut to its column's width.
QVariantList editorValues(const Client &c) {
    // The initial balance is checked with any sign allowed, before any value is built.
    Money::checkAmount(c.SoldeIinital, Money::Sign::Any, QStringLiteral("Le solde initial"));
    auto fit = [](const QString &text, int w) { return textOrNull(storage::fitWidth(text, w)); };
    return {fit(c.RaisonSocial, width::RaisonSocial),
            fit(c.Nom, width::Nom),
            fit(c.Prenom, width::Prenom),
            fit(c.Region, width::Region),
            fit(c.Adresse, width::Adresse),
            fit(c.Ville, width::Ville),
            fit(c.Telephone, width::Telephone),
            fit(c.Telephone2, width::Telephone),
            fit(c.Telephone3, width::Telephone),
            fit(c.Telephone4, width::Telephone),
            fit(c.Carte_IdentNo, width::Carte_IdentNo),
            dateOrNull(c.DatedeNaissance),
            fit(c.LieuDeNaissance, width::LieuDeNaissance),
            fit(c.Profession, width::Profession),
            fit(c.PassportNo, width::PassportNo),
            dateOrNull(c.PDateDeDelivrance),
            dateOrNull(c.PDateDeValidite),
            fit(c.PDelivrePar, width::PDelivrePar),
            fit(c.RC_RC, width::RC_RC),
            fit(c.RC_N_ART, width::RC_N_ART),
            fit(c.RC_IDENT, width::RC_IDENT),
            c.type_client,
            textOrNull(c.remarques),
            c.Sexe,
            c.SoldeIinital.cents(),
            textOrNull(c.ImgUrl)};
}
// Holds 26 names, one for each value that editorValues returns, in the same order.
const QStringList kEditorColumns = {QStringLiteral("RaisonSocial"),    QStringLiteral("Nom"),
                                    QStringLiteral("Prenom"),          QStringLiteral("Region"),
                                    QStringLiteral("Adresse"),         QStringLiteral("Ville"),
                                    QStringLiteral("Telephone"),       QStringLiteral("Telephone2"),
                                    QStringLiteral("Telephone3"),      QStringLiteral("Telephone4"),
                                    QStringLiteral("Carte_IdentNo"),   QStringLiteral("DatedeNaissance"),
                                    QStringLiteral("LieuDeNaissance"), QStringLiteral("Profession"),
                                    QStringLiteral("PassportNo"),      QStringLiteral("PDateDeDelivrance"),
                                    QStringLiteral("PDateDeValidite"), QStringLiteral("PDelivrePar"),
                                    QStringLiteral("RC_RC"),           QStringLiteral("RC_N_ART"),
                                    QStringLiteral("RC_IDENT"),        QStringLiteral("type_client"),
                                    QStringLiteral("remarques"),       QStringLiteral("Sexe"),
                                    QStringLiteral("SoldeIinital"),    QStringLiteral("ImgUrl")};

} // namespace

// Returns nullopt when no row has this id. Fields are read with a running index, so adding a
// column means changing kSelectAll and this sequence together.
std::optional<Client> loadClient(storage::Connection &db, qint64 id) {
    Statement st = db.prepare(QLatin1String(kSelectAll));
    st.bindInt(1, id);
    if (!st.step())
        return std::nullopt;
    Client c;
    int i = 0;
    c.id_client = st.integer(i++);
    for (QString *s : {&c.RaisonSocial, &c.Nom, &c.Prenom, &c.Region, &c.Adresse, &c.Ville, &c.Societe, &c.Telephone,
                       &c.Telephone2, &c.Telephone3, &c.Telephone4, &c.Carte_IdentNo})
        *s = st.text(i++);
    c.DatedeNaissance = st.date(i++);
    c.LieuDeNaissance = st.text(i++);
    c.Profession = st.text(i++);
    c.PassportNo = st.text(i++);
    c.PDateDeDelivrance = st.date(i++);
    c.PDateDeValidite = st.date(i++);
    c.PDelivrePar = st.text(i++);
    c.Versment = Money::fromCents(st.integer(i++));
    c.Date_Creation = st.date(i++);
    c.Utilisateur = st.integer(i++);
    c.RC_RC = st.text(i++);
    c.RC_N_ART = st.text(i++);
    c.RC_IDENT = st.text(i++);
    c.type_client = int(st.integer(i++));
    c.remarques = st.text(i++);
    c.Sexe = int(st.integer(i++));
    c.TotalVente = Money::fromCents(st.integer(i++));
    c.SoldeIinital = Money::fromCents(st.integer(i++));
    c.ImgUrl = st.text(i++);
    return c;
}

// The name is cut to the stored width before comparing, so two names that differ only beyond that
// width count as duplicates. When modifying, a match is allowed only if it equals the client's
// original name, which lets a client keep its own name.
NameCheck checkClientName(storage::Connection &db, const QString &typedName, bool modifying, const QString &OriginalClientName) {
    const QString trimmedName = storage::fitWidth(typedName, width::RaisonSocial); // as it would be stored
    if (trimmedName.isEmpty())
        return NameCheck::Empty;
    // SQLite compares text byte for byte: the check is exact and case-sensitive.
    const bool found = db.scalar(QStringLiteral("SELECT 1 FROM Clients WHERE RaisonSocial = ? LIMIT 1"), {trimmedName}).isValid();
    if (found && (!modifying || trimmedName != OriginalClientName))
        return NameCheck::Duplicate;
    return NameCheck::Ok;
}

QString nameCheckText(NameCheck r) {
    switch (r) {
    case NameCheck::Ok:
        return {};
    case NameCheck::Empty:
        return QStringLiteral("Remplir les champs obligatoires !");
    case NameCheck::Duplicate:
        return QStringLiteral("Le client est existe déjà dans la liste !");
    }
    return {};
}

// Consuming the counter inside the transaction ties the new id to the insert. The statement lists
// the 26 editor columns plus 5 more, so 31 columns and 31 markers, with values appended in the
// same order as the names.
qint64 createClient(storage::Connection &db, Client &c, qint64 currentUser) {
    storage::Transaction tx(db);
    const qint64 id = storage::Counters(db).advance(storage::Counter::code_client);
    QStringList cols = kEditorColumns;
    cols << QStringLiteral("id_client") << QStringLiteral("Date_Creation") << QStringLiteral("Utilisateur")
         << QStringLiteral("TotalVente") << QStringLiteral("Versment");
    QVariantList values = editorValues(c);
    // A client with no valid creation date is created with today's date.
    const QDate created = c.Date_Creation.isValid() ? c.Date_Creation : QDate::currentDate();
    values << id << storage::isoDate(created) << currentUser << c.TotalVente.cents() << c.Versment.cents();
    QString marks = QStringLiteral("?");
    for (int i = 1; i < cols.size(); ++i)
        marks += QStringLiteral(",?");
    Statement st = db.prepare(QStringLiteral("INSERT INTO Clients (%1) VALUES (%2)").arg(cols.join(u','), marks));
    st.bindAll(values);
    st.exec();
    // The struct's id, date and user are written only after commit has returned.
    tx.touched(shell::kind::Clients, id);
    shell::AddHistory(db, currentUser, shell::hist::Ajoute, shell::hist::Client, id);
    tx.commit();
    c.id_client = id;
    c.Date_Creation = created;
    c.Utilisateur = currentUser;
    return id;
}

// Writes the editor columns and the user, with the last value binding the WHERE id. Date_Creation,
// TotalVente and Versment are left unchanged here.
void modifyClient(storage::Connection &db, const Client &c, qint64 currentUser) {
    storage::Transaction tx(db);
    QStringList sets;
    for (const QString &col : kEditorColumns)
        sets << col + QStringLiteral(" = ?");
    sets << QStringLiteral("Utilisateur = ?");
    QVariantList values = editorValues(c);
    values << currentUser << c.id_client;
    Statement st = db.prepare(QStringLiteral("UPDATE Clients SET %1 WHERE id_client = ?").arg(sets.join(u',')));
    st.bindAll(values);
    st.exec();
    tx.touched(shell::kind::Clients, c.id_client);
    shell::AddHistory(db, currentUser, shell::hist::Modifie, shell::hist::Client, c.id_client);
    tx.commit();
}

// Sums MontantTotal over the client's validated exit notes (Valider=1) and Montant over all of the
// client's payments.
BalanceTotals balanceTotals(storage::Connection &db, qint64 id) {
    return {storage::Sum_COL(db, QStringLiteral("BonSortie"), QStringLiteral("MontantTotal"),
                             QStringLiteral("Where (Id_Client=?) and (Valider=1)"), {id}),
            storage::Sum_COL(db, QStringLiteral("VersementListe"), QStringLiteral("Montant"),
                             QStringLiteral("Where (Id_Client=?)"), {id})};
}

// Always writes the recomputed totals, but marks ClientTotals as changed only when either total
// differs from the stored one. Listeners are therefore not refreshed for an unchanged client.
std::optional<Client> applyBalanceRule(storage::Connection &db, qint64 id) {
    storage::Transaction tx(db);
    std::optional<Client> c = loadClient(db, id);
    if (!c)
        return std::nullopt;
    const Money storedTotal = c->TotalVente, storedPaid = c->Versment;
    const BalanceTotals totals = balanceTotals(db, id);
    c->TotalVente = totals.TotalVente;
    c->Versment = totals.Versment;
    Statement st = db.prepare(QStringLiteral("UPDATE Clients SET TotalVente = ?, Versment = ? WHERE id_client = ?"));
    st.bindInt(1, c->TotalVente.cents()).bindInt(2, c->Versment.cents()).bindInt(3, id);
    st.exec();
    if (c->TotalVente != storedTotal || c->Versment != storedPaid)
        tx.touched(shell::kind::ClientTotals, id);
    tx.commit();
    return c;
}

// A missing trailing slash is added first, so "/opt/app" and "/opt/app/" both give
// "/opt/app/contents/cust.data/".
QString photoFolder(const QString &appPath) {
    QString p = appPath;
    if (!p.endsWith(u'/'))
        p += u'/';
    return p + QStringLiteral("contents/cust.data/");
}

// For example, "a.jpg" gives the folder path followed by a.jpg, while "../a.jpg" contains a slash
// and gives an empty string.
QString photoFile(const QString &appPath, const QString &ImgUrl) {
    // Only a plain name inside the photo folder: a stored name can never point elsewhere.
    if (ImgUrl.isEmpty() || ImgUrl == QLatin1String(".") || ImgUrl == QLatin1String("..") || ImgUrl.contains(u'/') ||
        ImgUrl.contains(u'\\') || ImgUrl.contains(QChar(0)))
        return {};
    return photoFolder(appPath) + ImgUrl;
}

// 1 gives f.jpg, and any other value gives m.jpg.
QString defaultPictureName(int Sexe) { return Sexe == 1 ? QStringLiteral("f.jpg") : QStringLiteral("m.jpg"); }

bool isDefaultPictureName(const QString &ImgUrl) { return ImgUrl == QLatin1String("m.jpg") || ImgUrl == QLatin1String("f.jpg"); }

// The col:: indexes used on the loaded rows refer to positions in this select, so its column order
// must not change on its own.
QString clientListSql() {
    return QStringLiteral(
        "SELECT id_client, Date_Creation, type_client, RaisonSocial, SoldeIinital, TotalVente, Versment, Nom, "
        "Prenom, Ville, Region, Adresse, Telephone, Telephone2, Telephone3, Telephone4, Societe, Carte_IdentNo, "
        "RC_RC, RC_N_ART, RC_IDENT, DatedeNaissance, LieuDeNaissance, Profession, PassportNo, PDateDeDelivrance, "
        "PDateDeValidite, PDelivrePar, remarques, Sexe FROM Clients ORDER BY id_client");
}

storage::RowSet loadClientRows(storage::Connection &db) {
    Statement st = db.prepare(clientListSql());
    storage::RowSet rs;
    rs.load(st, col::columns);
    return rs;
}

// Turns the list query into a single-id lookup by replacing text, which depends on the exact "
// FROM Clients ORDER BY" fragment above. The statement takes one id parameter and is handed to
// loadForIds with the id list.
storage::RowSet loadClientRows(storage::Connection &db, const QList<qint64> &ids) {
    QString sql = clientListSql();
    sql.replace(QStringLiteral(" FROM Clients ORDER BY"), QStringLiteral(" FROM Clients WHERE id_client=? ORDER BY"));
    Statement st = db.prepare(sql);
    return storage::loadForIds(st, col::columns, ids);
}

// Collects clients changed directly or through their totals, plus the clients of changed reception
// and exit notes. sortUnique then keeps each id once, so client 7 touched both ways is reread one
// time.
QList<qint64> clientRowsToReread(storage::Connection &db, const shell::Changes &changed) {
    QList<qint64> ids = changed.ids(shell::kind::Clients) + changed.ids(shell::kind::ClientTotals);
    storage::appendIntegers(db, QStringLiteral("SELECT id_client FROM BonEntre WHERE id_bonR=?"),
                            changed.ids(shell::kind::Receptions), ids);
    storage::appendIntegers(db, QStringLiteral("SELECT id_client FROM BonSortie WHERE id_bonS=?"),
                            changed.ids(shell::kind::Exits), ids);
    storage::sortUnique(ids);
    return ids;
}

// Gives the place of id among rows ordered by id_client, matching the query's ORDER BY.
int clientInsertPosition(const storage::RowSet &rows, qint64 id) { return storage::insertPosition(rows, col::id_client, id); }

// ---- Search -----------------------------------------------------------------------

QByteArray ClientSearch::fold(const QString &typed) { return storage::foldText(typed).toUtf8(); }

// Each row's fields are folded and each one is followed by \x01. offsets_ holds n+1 entries, so
// row r occupies bytes offsets_[r] up to offsets_[r+1]; a first row of 20 bytes gives offsets 0,
// 20 and so on. Selection mode also adds the phone, plus the phone's digits alone.
ClientSearch::ClientSearch(const storage::RowSet &rows, Fields fields) {
    std::vector<int> cols = {col::Nom, col::Ville, col::Region, col::Prenom, col::RaisonSocial};
    if (fields == Fields::Selection)
        cols.push_back(col::Telephone);
    const int n = rows.rowCount();
    offsets_.reserve(n + 1);
    types_.reserve(n);
    offsets_.push_back(0);
    for (int r = 0; r < n; ++r) {
        for (int c : cols) {
            storage::appendFolded(keys_, rows.utf8(r, c));
            keys_.append('\x01'); // never typed: a match cannot span two fields
        }
        if (fields == Fields::Selection) {
            keys_.append(storage::digitsOf(rows.utf8(r, col::Telephone)));
            keys_.append('\x01');
        }
        offsets_.push_back(qint32(keys_.size()));
        types_.push_back(qint32(rows.integer(r, col::type_client)));
    }
}

// An empty needle matches every row. The search is a substring search limited to the row's own
// slice.
bool ClientSearch::matchesText(int row, const QByteArray &folded) const {
    if (folded.isEmpty())
        return true;
    const QByteArrayView hay(keys_.constData() + offsets_[row], offsets_[row + 1] - offsets_[row]);
    return hay.indexOf(folded) >= 0;
}

// If the folded text does not match, the digits-only form is tried, unless it is empty or
// identical to the text form.
bool ClientSearch::matchesText(int row, const storage::SearchNeedle &typed) const {
    if (matchesText(row, typed.folded))
        return true;
    if (typed.phone.isEmpty() || typed.phone == typed.folded)
        return false;
    return matchesText(row, typed.phone);
}

// Only kViewNoSuppliers filters by type, hiding supplier rows. Every other view value leaves all
// types in.
bool ClientSearch::accepts(int row, int typeView, const QByteArray &folded) const {
    if (typeView == kViewNoSuppliers && types_[row] == kFournisseur)
        return false;
    return matchesText(row, folded);
}

bool ClientSearch::accepts(int row, int typeView, const storage::SearchNeedle &typed) const {
    if (typeView == kViewNoSuppliers && types_[row] == kFournisseur)
        return false;
    return matchesText(row, typed);
}

} // namespace zud::clients
