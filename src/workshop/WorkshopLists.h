#pragma once
// The workshop list (Q_Atelier) by view, the task list of the logged-in repairer
// (Q_MesTaches), the dashboard counters, and the in-memory searches of the workshop list.
#include "shell/Changes.h"
#include "storage/RowSet.h"
#include "storage/Sql.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace zud::workshop {

// Views of the workshop list: 0..4 and 7 one state each, 5 everything still in the
// workshop (default), 6 handed back, -1 all machines.
inline constexpr int kDefaultView = 5, kAllView = -1;
bool isValidView(int view);
// Condition line of a view ("where etat_ent=0", ...); empty for -1.
QString atelierViewCondition(int view);

// Result columns of the workshop loader, in order: the statement is checked against them
// at each load, and readers take their column numbers from them by name.
namespace ac {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList(
    {{"id_client", K::Int},        {"RaisonSocial", K::Shared}, {"Telephone", K::Shared},
     {"ville", K::Shared},         {"Adresse", K::Shared},      {"Region", K::Shared},
     {"id_bonR", K::Int},          {"Date_entre", K::Shared},   {"Time_ent", K::Shared},
     {"Id_machine", K::Int},       {"famille", K::Shared},      {"DesignationSQL", K::Shared},
     {"marque", K::Shared},        {"Model_ent", K::Shared},    {"Reference_ent", K::Shared},
     {"etat_ent", K::Int},         {"Periorite", K::Int},       {"serial_n", K::Text},
     {"reparateurTXT", K::Shared}, {"LastModifdata", K::Text},  {"LastTravauxModif", K::Text},
     {"remarques", K::Text},       {"Code_barre", K::Text},     {"mPannes", K::Shared},
     {"sortie", K::Int},           {"bonSortie", K::Int},       {"Date_sortie", K::Shared},
     {"LastEtat_ent", K::Int}});
inline constexpr int id_client = columns.at("id_client"), RaisonSocial = columns.at("RaisonSocial"),
                     Telephone = columns.at("Telephone"), ville = columns.at("ville"), Adresse = columns.at("Adresse"),
                     Region = columns.at("Region"), id_bonR = columns.at("id_bonR"), Date_entre = columns.at("Date_entre"),
                     Time_ent = columns.at("Time_ent"), Id_machine = columns.at("Id_machine"), famille = columns.at("famille"),
                     DesignationSQL = columns.at("DesignationSQL"), marque = columns.at("marque"),
                     Model_ent = columns.at("Model_ent"), Reference_ent = columns.at("Reference_ent"),
                     etat_ent = columns.at("etat_ent"), Periorite = columns.at("Periorite"), serial_n = columns.at("serial_n"),
                     reparateurTXT = columns.at("reparateurTXT"), LastModifdata = columns.at("LastModifdata"),
                     LastTravauxModif = columns.at("LastTravauxModif"), remarques = columns.at("remarques"),
                     Code_barre = columns.at("Code_barre"), mPannes = columns.at("mPannes"), sortie = columns.at("sortie"),
                     bonSortie = columns.at("bonSortie"), Date_sortie = columns.at("Date_sortie"),
                     LastEtat_ent = columns.at("LastEtat_ent");
inline constexpr int Count = columns.count;
} // namespace ac
// The statement of a view (selecting only what the list, its search and its menu use).
QString atelierSql(int view);
storage::RowSet loadAtelier(storage::Connection &db, int view);
// The row of one machine as `view` lists it (no row when the view does not list it).
storage::RowSet loadAtelierMachine(storage::Connection &db, int view, qint64 idMachine);
// The machines whose workshop rows `changed` touches, ascending, once each: the machines
// written, and those of the reception vouchers, clients and exit vouchers written, both as
// `listed` (rows as loaded) shows them and as stored now (lines may have come or gone), and
// the machines (as stored) of the catalogue entries and repairers written.
QList<qint64> atelierRowsToReread(storage::Connection &db, const storage::RowSet &listed, const shell::Changes &changed);
// Where a row (Date_entre, Id_machine) goes in a list ordered like the loader's.
int atelierInsertPosition(const storage::RowSet &rows, QByteArrayView dateEntre, qint64 idMachine);

// Result columns of the task list loader, in order.
namespace tc {
using K = storage::RowSet::Kind;
inline constexpr auto columns = storage::columnList({{"id_client", K::Int},
                                                     {"RaisonSocial", K::Text},
                                                     {"id_bonR", K::Int},
                                                     {"Date_entre", K::Text},
                                                     {"etat_ent", K::Int},
                                                     {"Periorite", K::Int},
                                                     {"Id_machine", K::Int},
                                                     {"Id_famille", K::Int},
                                                     {"id_marque", K::Int},
                                                     {"Id_reference", K::Int},
                                                     {"id_model", K::Int},
                                                     {"Reparateur", K::Int},
                                                     {"sortie", K::Int},
                                                     {"Designation", K::Text}});
inline constexpr int id_client = columns.at("id_client"), RaisonSocial = columns.at("RaisonSocial"),
                     id_bonR = columns.at("id_bonR"), Date_entre = columns.at("Date_entre"), etat_ent = columns.at("etat_ent"),
                     Periorite = columns.at("Periorite"), Id_machine = columns.at("Id_machine"),
                     Id_famille = columns.at("Id_famille"), id_marque = columns.at("id_marque"),
                     Id_reference = columns.at("Id_reference"), id_model = columns.at("id_model"),
                     Reparateur = columns.at("Reparateur"), sortie = columns.at("sortie"),
                     Designation = columns.at("Designation");
inline constexpr int Count = columns.count;
} // namespace tc
// The task list statement: machines waiting or being repaired of repairer `?`.
QString mesTachesSql();
storage::RowSet loadMesTaches(storage::Connection &db, qint64 user);

struct TaskCounters {
    qint64 mesTaches = 0, repare = 0, nonRepare = 0, endommage = 0;
};
// "MES TACHES", "REPARE", "NON-REPARE", "ENDOMMAGE" of `user` (handed-back machines count
// under the state they were handed back in).
TaskCounters loadTaskCounters(storage::Connection &db, qint64 user);
// "REPARE", "NON-REPARE", "ENDOMMAGE" of repairer `?` in one pass over the repairer's machines.
QString taskCountersSql();
// Dashboard tab badge: "" for no task, "1".."99", "+99" from 100 on.
QString badgeText(qint64 tasks);

// Search modes of the workshop list.
enum class SearchMode { Tous, Client, Designation, CodeBarre, NBon, CodeMachine, DateDuBon };
QString searchModeCaption(SearchMode m);
bool searchModeDigitsOnly(SearchMode m);
// The row filter for a search text; null when the text is empty (no filter). The text
// is matched literally, letters without regard to case or accents (storage::foldText); a
// phone number typed in "TOUS" also matches by its digits. Digits-only modes match nothing
// for a text with other characters.
std::function<bool(const storage::RowSet &, int)> atelierSearch(SearchMode mode, const QString &text, bool motEntier);

// What the "TOUS" search looks into, for every row of a loaded list, folded (storage::foldText:
// capitals, no accents), so a keystroke is a substring search over a few buffers instead of a
// test of each field of each row. The fields a row shares with others (its client's name,
// town and phone, its designation, its date...) are folded once per distinct text; the row's
// own fields (its numbers, bar code and serial number) side by side in one buffer. Made for
// one RowSet, which must keep the rows the copy holds as they are while the copy is used; rows
// appended to it since (a list read while on screen) are added by extend(). A new load, or
// rows removed or inserted, need a new copy.
class AtelierSearchText {
public:
    // An empty copy: extend() adds the rows.
    AtelierSearchText() = default;
    // `stop`, when given and set meanwhile, ends the making early: the copy is then
    // incomplete and must be dropped.
    explicit AtelierSearchText(const storage::RowSet &rows, const std::atomic<bool> *stop = nullptr);
    // Adds the rows of `rows` past those the copy holds (each row costs the same as in a copy
    // made at once, so a list read in slices can be followed slice by slice).
    void extend(const storage::RowSet &rows, const std::atomic<bool> *stop = nullptr);
    int rowCount() const { return int(own_.offsets.size()) - 1; }
    // Rows (ascending) whose fields contain `folded` (the typed text, foldText'ed). A text
    // that extends the one asked before is looked for in the rows that matched it only (and
    // in the rows added since).
    std::vector<int> rowsContaining(QByteArrayView folded) const;

private:
    // Texts folded one after the other (each followed by a separator), and where each begins.
    struct Folded {
        QByteArray text;
        std::vector<qint64> offsets = {0}; // texts + 1 entries
        // Which texts contain `folded`: one flag per text.
        std::vector<quint8> containing(QByteArrayView folded, bool inParts) const;
    };
    const storage::RowSet *rows_ = nullptr;
    std::vector<std::pair<int, Folded>> shared_; // a shared column of the rows, its distinct texts
    Folded own_;                                 // each row's own fields
    mutable QByteArray lastText_;
    mutable std::vector<int> lastRows_;
    mutable int lastCount_ = 0; // the rows the copy held when lastRows_ was found
};
// The same filter as atelierSearch; "TOUS" answers from `index` (made on the rows the filter
// will be asked about) for the rows it holds, field by field for the rows appended since.
std::function<bool(const storage::RowSet &, int)> atelierSearch(SearchMode mode, const QString &text, bool motEntier,
                                                                const AtelierSearchText *index);

// ASCII case-insensitive helpers on UTF-8 (the rule of LIKE).
bool containsNoCase(QByteArrayView hay, QByteArrayView needle);
bool equalsNoCase(QByteArrayView a, QByteArrayView b);
// "yyyy-MM-dd" -> "dd/MM/yyyy" into out (10 bytes); returns the length written (0 when not a date).
int isoToShortDate(QByteArrayView iso, char *out);

} // namespace zud::workshop
