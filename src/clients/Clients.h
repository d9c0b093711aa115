#pragma once
// Client accounts (Clients): the record, its creation and modification, the name
// rules, the picture file rule and the balance totals. No widgets here.
#include "shell/Changes.h"
#include "storage/Money.h"
#include "storage/RowSet.h"
#include "storage/TextFold.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <optional>

namespace zud::clients {

// Account types (type_client).
inline constexpr int kRevendeur = 0, kSociete = 1, kClientFinale = 2, kFournisseur = 3;
QString typeText(int type_client); // "REVENDEUR", ... ; empty outside the table
QString sexeText(int Sexe);        // "HOMME" / "FEMME"; empty outside

// Field widths of the stored texts: the editor's limits, and what createClient and
// modifyClient cut each text to (storage::fitWidth). remarques and ImgUrl are not cut.
namespace width {
inline constexpr int RaisonSocial = 60, Nom = 29, Prenom = 29, Telephone = 20, Ville = 35, Region = 30, Adresse = 255,
                     Carte_IdentNo = 20, LieuDeNaissance = 35, Profession = 35, PassportNo = 20, PDelivrePar = 60, RC_RC = 60,
                     RC_N_ART = 30, RC_IDENT = 30;
}

struct Client {
    qint64 id_client = 0;
    QString RaisonSocial, Nom, Prenom, Region, Adresse, Ville, Societe;
    QString Telephone, Telephone2, Telephone3, Telephone4;
    QString Carte_IdentNo;
    QDate DatedeNaissance;
    QString LieuDeNaissance, Profession, PassportNo;
    QDate PDateDeDelivrance, PDateDeValidite;
    QString PDelivrePar;
    QDate Date_Creation;
    qint64 Utilisateur = 0;
    QString RC_RC, RC_N_ART, RC_IDENT;
    int type_client = kClientFinale;
    QString remarques;
    int Sexe = 0;
    Money Versment, TotalVente, SoldeIinital;
    QString ImgUrl;

    QString nometprenom() const { return Nom + QLatin1Char(' ') + Prenom; }
    // What the client owes (negative when in credit).
    Money Solde() const { return SoldeIinital + TotalVente - Versment; }
};

// Removes leading and trailing blanks from every single-line text the editor fills.
void trimFields(Client &c);

// A new, unsaved client: the id it will get (code_client + 1, counter unchanged),
// today's date, the user, the default account type of ZevConfig, a man with the
// default picture.
Client startNewClient(storage::Connection &db, qint64 currentUser);

std::optional<Client> loadClient(storage::Connection &db, qint64 id);

enum class NameCheck { Ok, Empty, Duplicate };
// The account name rules: required; unique over all clients (exact comparison), except
// that a client being modified may keep the name it had when the editor opened.
NameCheck checkClientName(storage::Connection &db, const QString &trimmedName, bool modifying, const QString &OriginalClientName);
QString nameCheckText(NameCheck r); // the editor's error text; empty for Ok

// The writes below record the client they wrote on their transaction (shell::kind).
// An initial balance past Money::kMax (either way) throws zud::AmountError, nothing written.

// Posts a new client in one transaction: advances code_client, inserts the row, writes
// the journal entry (created, client). Returns the id stored (c.id_client is updated).
qint64 createClient(storage::Connection &db, Client &c, qint64 currentUser);

// Posts the editor's fields of an existing client in one transaction, stamps the user
// and writes the journal entry (modified, client). The totals are left alone.
void modifyClient(storage::Connection &db, const Client &c, qint64 currentUser);

// The client balance rule: TotalVente = sum of MontantTotal of the client's validated
// exit vouchers, Versment = sum of all its payments. balanceTotals computes them without
// writing anything; applyBalanceRule stores them on the client's row (one transaction; totals
// that moved are recorded as ClientTotals) and returns the client with its new totals, nullopt
// when it does not exist. The sums are checked (zud::AmountError past what an amount holds) but
// not held to Money::kMax: a client's totals gather years of vouchers and payments.
struct BalanceTotals {
    Money TotalVente, Versment;
};
BalanceTotals balanceTotals(storage::Connection &db, qint64 id);
std::optional<Client> applyBalanceRule(storage::Connection &db, qint64 id);

// Picture files: AppPath + "contents/cust.data/" + ImgUrl.
QString photoFolder(const QString &appPath);
// The file of `ImgUrl`, or empty when ImgUrl is not a plain file name of that folder.
QString photoFile(const QString &appPath, const QString &ImgUrl);
QString defaultPictureName(int Sexe); // "m.jpg" / "f.jpg"
bool isDefaultPictureName(const QString &ImgUrl);

// ---- The client list --------------------------------------------------------------

// Result columns of loadClientRows, in order (checked at each load; readers use these numbers).
namespace col {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_client", K::Int},        {"Date_Creation", K::Text},
                                                     {"type_client", K::Int},      {"RaisonSocial", K::Text},
                                                     {"SoldeIinital", K::Int},     {"TotalVente", K::Int},
                                                     {"Versment", K::Int},         {"Nom", K::Text},
                                                     {"Prenom", K::Text},          {"Ville", K::Text},
                                                     {"Region", K::Text},          {"Adresse", K::Text},
                                                     {"Telephone", K::Text},       {"Telephone2", K::Text},
                                                     {"Telephone3", K::Text},      {"Telephone4", K::Text},
                                                     {"Societe", K::Text},         {"Carte_IdentNo", K::Text},
                                                     {"RC_RC", K::Text},           {"RC_N_ART", K::Text},
                                                     {"RC_IDENT", K::Text},        {"DatedeNaissance", K::Text},
                                                     {"LieuDeNaissance", K::Text}, {"Profession", K::Text},
                                                     {"PassportNo", K::Text},      {"PDateDeDelivrance", K::Text},
                                                     {"PDateDeValidite", K::Text}, {"PDelivrePar", K::Text},
                                                     {"remarques", K::Text},       {"Sexe", K::Int}});
inline constexpr int id_client = columns.at("id_client"), Date_Creation = columns.at("Date_Creation"),
                     type_client = columns.at("type_client"), RaisonSocial = columns.at("RaisonSocial"),
                     SoldeIinital = columns.at("SoldeIinital"), TotalVente = columns.at("TotalVente"),
                     Versment = columns.at("Versment"), Nom = columns.at("Nom"), Prenom = columns.at("Prenom"),
                     Ville = columns.at("Ville"), Region = columns.at("Region"), Adresse = columns.at("Adresse"),
                     Telephone = columns.at("Telephone"), Telephone2 = columns.at("Telephone2"),
                     Telephone3 = columns.at("Telephone3"), Telephone4 = columns.at("Telephone4"),
                     Societe = columns.at("Societe"), Carte_IdentNo = columns.at("Carte_IdentNo"), RC_RC = columns.at("RC_RC"),
                     RC_N_ART = columns.at("RC_N_ART"), RC_IDENT = columns.at("RC_IDENT"),
                     DatedeNaissance = columns.at("DatedeNaissance"), LieuDeNaissance = columns.at("LieuDeNaissance"),
                     Profession = columns.at("Profession"), PassportNo = columns.at("PassportNo"),
                     PDateDeDelivrance = columns.at("PDateDeDelivrance"), PDateDeValidite = columns.at("PDateDeValidite"),
                     PDelivrePar = columns.at("PDelivrePar"), remarques = columns.at("remarques"), Sexe = columns.at("Sexe");
inline constexpr int Count = columns.count;
} // namespace col

// Every client, in account number order.
storage::RowSet loadClientRows(storage::Connection &db);
QString clientListSql(); // the statement loadClientRows runs
// The list rows of the given clients (those that exist), ascending id_client.
storage::RowSet loadClientRows(storage::Connection &db, const QList<qint64> &ids);
// The clients whose list rows `changed` touches, ascending, once each: the clients written
// (their fields or their totals) and the clients of the reception and exit vouchers written
// (their figures may move).
QList<qint64> clientRowsToReread(storage::Connection &db, const shell::Changes &changed);
// Where client `id` goes in rows ordered like the list.
int clientInsertPosition(const storage::RowSet &rows, qint64 id);
// Same columns, one client (for tests and lookups).
inline Money rowSolde(const storage::RowSet &rs, int r) {
    return Money::fromCents(rs.integer(r, col::SoldeIinital)) + Money::fromCents(rs.integer(r, col::TotalVente)) -
           Money::fromCents(rs.integer(r, col::Versment));
}

// In-memory search over loaded client rows. The typed text matches when it occurs,
// ignoring letter case, anywhere in one of the searched fields (as LIKE '%T%' would);
// the text is never part of any SQL.
class ClientSearch {
public:
    enum class Fields {
        List,     // Nom, Ville, Region, Prenom, RaisonSocial (the client page)
        Selection // the same and Telephone (the selection dialog)
    };
    // Builds the folded search keys once per load.
    ClientSearch(const storage::RowSet &rows, Fields fields);
    // Type view of the page: 0 all clients, 1 all but suppliers.
    // Letters match without regard to case or accents; in the selection dialog a typed phone
    // number also matches by its digits ("05 50" finds "0550").
    bool accepts(int row, int typeView, const storage::SearchNeedle &typed) const;
    bool matchesText(int row, const storage::SearchNeedle &typed) const;
    // The same for a text folded by fold() (no phone digits).
    bool accepts(int row, int typeView, const QByteArray &foldedText) const;
    bool matchesText(int row, const QByteArray &foldedText) const;
    static QByteArray fold(const QString &typed); // storage::foldText, as UTF-8
    int rowCount() const { return int(types_.size()); }

private:
    QByteArray keys_;             // every row's fields, folded (the phone also as its digits), separated by '\x01'
    std::vector<qint32> offsets_; // rows + 1
    std::vector<qint32> types_;
};

// Page type views.
inline constexpr int kViewAll = 0, kViewNoSuppliers = 1;

} // namespace zud::clients
