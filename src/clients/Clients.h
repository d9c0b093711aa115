#pragma once
// Client accounts (Clients): the record, its creation and modification, the name
// rules, the picture file rule and the balance totals. No widgets here.
#include "storage/Money.h"
#include "storage/RowSet.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <optional>

namespace zud::clients {

// Account types (type_client).
inline constexpr int kRevendeur = 0, kSociete = 1, kClientFinale = 2, kFournisseur = 3;
QString typeText(int type_client); // "REVENDEUR", ... ; empty outside the table
QString sexeText(int Sexe);        // "HOMME" / "FEMME"; empty outside

// Field widths of the stored texts.
namespace width {
inline constexpr int RaisonSocial = 60, Nom = 29, Prenom = 29, Telephone = 20, Ville = 35, Region = 30,
                     Adresse = 255, Carte_IdentNo = 20, LieuDeNaissance = 35, Profession = 35, PassportNo = 20,
                     PDelivrePar = 60, RC_RC = 60, RC_N_ART = 30, RC_IDENT = 30;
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
NameCheck checkClientName(storage::Connection &db, const QString &trimmedName, bool modifying,
                          const QString &OriginalClientName);
QString nameCheckText(NameCheck r); // the editor's error text; empty for Ok

// Posts a new client in one transaction: advances code_client, inserts the row, writes
// the journal entry (created, client). Returns the id stored (c.id_client is updated).
qint64 createClient(storage::Connection &db, Client &c, qint64 currentUser);

// Posts the editor's fields of an existing client in one transaction, stamps the user
// and writes the journal entry (modified, client). The totals are left alone.
void modifyClient(storage::Connection &db, const Client &c, qint64 currentUser);

// The client balance rule: TotalVente = sum of MontantTotal of the client's validated
// exit vouchers, Versment = sum of all its payments; both stored on the client's row
// (one transaction). Returns the client with its new totals, nullopt when it does not exist.
std::optional<Client> applyBalanceRule(storage::Connection &db, qint64 id);

// Picture files: AppPath + "contents/cust.data/" + ImgUrl.
QString photoFolder(const QString &appPath);
// The file of `ImgUrl`, or empty when ImgUrl is not a plain file name of that folder.
QString photoFile(const QString &appPath, const QString &ImgUrl);
QString defaultPictureName(int Sexe); // "m.jpg" / "f.jpg"
bool isDefaultPictureName(const QString &ImgUrl);

// ---- The client list --------------------------------------------------------------

// Result columns of loadClientRows, in order.
namespace col {
enum : int {
    id_client, Date_Creation, type_client, RaisonSocial, SoldeIinital, TotalVente, Versment, Nom, Prenom, Ville,
    Region, Adresse, Telephone, Telephone2, Telephone3, Telephone4, Societe, Carte_IdentNo, RC_RC, RC_N_ART,
    RC_IDENT, DatedeNaissance, LieuDeNaissance, Profession, PassportNo, PDateDeDelivrance, PDateDeValidite,
    PDelivrePar, remarques, Sexe, Count
};
}

// Every client, in account number order.
storage::RowSet loadClientRows(storage::Connection &db);
QString clientListSql(); // the statement loadClientRows runs
// The list rows of the given clients (those that exist), ascending id_client.
storage::RowSet loadClientRows(storage::Connection &db, const QList<qint64> &ids);
// Where client `id` goes in rows ordered like the list.
int clientInsertPosition(const storage::RowSet &rows, qint64 id);
// Same columns, one client (for tests and lookups).
inline Money rowSolde(const storage::RowSet &rs, int r) {
    return Money::fromCents(rs.integer(r, col::SoldeIinital) + rs.integer(r, col::TotalVente) -
                            rs.integer(r, col::Versment));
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
    bool accepts(int row, int typeView, const QByteArray &foldedText) const;
    bool matchesText(int row, const QByteArray &foldedText) const;
    static QByteArray fold(const QString &typed); // upper case UTF-8
    int rowCount() const { return int(types_.size()); }

private:
    QByteArray keys_;              // every row's fields, folded, separated by '\n'
    std::vector<qint32> offsets_;  // rows + 1
    std::vector<qint32> types_;
};

// Page type views.
inline constexpr int kViewAll = 0, kViewNoSuppliers = 1;

} // namespace zud::clients
