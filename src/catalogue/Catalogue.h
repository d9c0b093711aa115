#pragma once
// The machine catalogue (families, brands, models, references) and the list of
// known faults: what each level stores, the text rules (trimmed, upper case,
// unique among the entries of the same parent) and the changes, each one
// transaction with its journal entry.
#include "shell/Session.h"
#include "storage/Changes.h"
#include "storage/RowSet.h"

#include <QString>
#include <optional>

namespace zud::catalogue {

// Kinds of entry, the `kind` of the catalogue actions (AppActions::addCatalogueEntry).
enum Kind : int { Famille = 0, Marque = 1, Modele = 2, Reference = 3, Panne = 4 };
inline constexpr int kKindCount = 5;

// What the catalogue's writes record on their transaction: the entry written, by table.
// The workshop list shows the four machine levels on its rows.
namespace kind {
inline constexpr storage::ChangeKind Familles{"familles"};         // id_famille
inline constexpr storage::ChangeKind Marques{"marques"};           // id_marque
inline constexpr storage::ChangeKind Models{"models"};             // id_model
inline constexpr storage::ChangeKind References{"references"};     // id_reference
inline constexpr storage::ChangeKind Pannes{"known faults"};       // id_panes
inline constexpr storage::ChangeKind Works{"price list of works"}; // id_trave
} // namespace kind

struct KindInfo {
    QString table;
    QString key;
    QString parentKey; // empty for families and faults: unique over the whole table
    QString textColumn;
    int width;                   // stored text width, in characters
    int historyObject;           // journal object code; -1 for families (not journalled)
    storage::ChangeKind changes; // what its writes record
};
bool validKind(int kind);
const KindInfo &kindInfo(int kind);

// Messages of the catalogue and of the price list.
QString emptyTextMessage();             // "Imposible! , Remplir les champs obligatoires !"
QString duplicateTextMessage();         // "Imposible! , Existe déja dans la liste  !"
QString emptyListMessage();             // "Liste est vide"
QString missingParentMessage(int kind); // brand, model and reference: the parent level is missing

// Stored form of a typed text: letters in upper case, blanks trimmed, at most `width` characters.
QString normalizeText(const QString &typed, int width);

enum class Outcome {
    Ok,
    Empty,         // nothing left after trimming
    Duplicate,     // a sibling already has this text
    MissingParent, // the parent entry does not exist
    Missing,       // the entry to change no longer exists
    Failed,        // the database refused the change; the caller has already said why
};

// The message shown for a refused text or change (empty for Ok and Failed).
QString outcomeMessage(Outcome outcome, int kind);

struct Entry {
    qint64 id = 0;
    qint64 parentId = 0; // 0 for families and faults
    QString text;
};

class Catalogue {
public:
    explicit Catalogue(shell::Session &session) : session_(session) {}

    // Entries of a level under `parentId` (ignored for families and faults), by key:
    // result columns 0 the key (Int), 1 the text (Text).
    storage::RowSet entries(int kind, qint64 parentId) const;
    std::optional<Entry> entry(int kind, qint64 id) const;
    bool hasEntries(int kind, qint64 parentId) const;
    // True when `parentId` names an existing entry of the level above `kind`
    // (always true for families and faults).
    bool parentExists(int kind, qint64 parentId) const;

    // The editor's check. `text` is the field as typed; `openingValue` is what the field
    // held when the editor opened an existing entry. A new entry is refused whenever a
    // sibling has its text; a modified one only when the text differs from its opening value.
    Outcome checkText(int kind, qint64 parentId, const QString &text, bool isNew, const QString &openingValue = QString()) const;

    // Stores a new entry (checks again inside the transaction). `journal` writes the
    // history entry of the level ("Sauvegarder | Ajouter" stores without one).
    Outcome add(int kind, qint64 parentId, const QString &text, bool journal, qint64 *newId = nullptr);
    // Renames entry `id`; `openingValue` is the text it had when the editor opened.
    Outcome rename(int kind, qint64 id, const QString &text, const QString &openingValue, bool journal);

private:
    bool siblingHasText(int kind, qint64 parentId, const QString &text) const;
    shell::Session &session_;
};

} // namespace zud::catalogue
