#pragma once
// The add and modify actions of the catalogue, of the known faults and of the price
// list. They belong to no page: the configuration pages, the reception line editor
// and the pickers call them alike. Each stored change is one transaction, which records
// the entry it wrote: the lists re-read what shows it.
#include "catalogue/Catalogue.h"
#include "shell/ui/AppContext.h"

#include <QString>

class QWidget;

namespace zud::catalogue::ui {

// The message of a refused text or change; nothing for Ok, nor for Failed (already told).
void showOutcome(Outcome outcome, int kind, QWidget *parent);

// Add action of list `kind` (0 family, 1 brand, 2 model, 3 reference, 4 fault) under
// `parentId` (the family of a brand, the brand of a model, the model of a reference;
// ignored for families and faults). Refuses with the missing-parent message when the
// parent does not exist, opens Tfrm_EditMachine on a new entry starting with `text` (what
// the caller typed, may be empty), and on OK stores the entry with its journal entry.
// Returns the new key, 0 when nothing was confirmed.
qint64 addEntry(zud::ui::AppContext &ctx, QWidget *parent, int kind, qint64 parentId, const QString &text = QString());

// Modify action of entry `id` of list `kind`: "Liste est vide" when it does not exist.
// Returns the key of the entry confirmed with OK (after "Sauvegarder | Ajouter" that is
// the new entry typed last), 0 when cancelled.
qint64 modifyEntry(zud::ui::AppContext &ctx, QWidget *parent, int kind, qint64 id);

// Adds a work to the price list through Tfrm_EditTravAndService, its description
// starting as `description`. `journal` writes the journal entry (the configuration
// page does; the works picker of a machine does not). Returns the new id_trave, or 0.
qint64 addWork(zud::ui::AppContext &ctx, QWidget *parent, const QString &description = QString(), bool journal = true);
// Modifies work `id`; returns the id confirmed with OK, or 0.
qint64 modifyWork(zud::ui::AppContext &ctx, QWidget *parent, qint64 id);
// Asks, then deletes work `id`; true when deleted.
bool deleteWork(zud::ui::AppContext &ctx, QWidget *parent, qint64 id);

} // namespace zud::catalogue::ui
