#include "catalogue/ui/CatalogueActions.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Works.h"
#include "catalogue/ui/Tfrm_EditMachine.h"
#include "catalogue/ui/Tfrm_EditTravAndService.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <optional>

namespace zud::catalogue::ui {

void showOutcome(Outcome outcome, int kind, QWidget *parent) {
    const QString text = outcomeMessage(outcome, kind);
    if (!text.isEmpty())
        zud::ui::As_MSG(text, true, parent);
}

namespace {

// Runs one step of an action; an engine error is shown and turns into Failed.
template <class F> Outcome guarded(QWidget *parent, F &&step) {
    return zud::ui::guarded(parent, std::forward<F>(step)).value_or(Outcome::Failed);
}

// Reads the row an action works on; a missing row or an engine error is shown and
// gives nullopt.
template <class T, class F> std::optional<T> loadOrShow(QWidget *parent, int kind, F &&lookup) {
    std::optional<T> found;
    const Outcome o = guarded(parent, [&] {
        found = lookup();
        return found ? Outcome::Ok : Outcome::Missing;
    });
    if (o != Outcome::Ok) {
        showOutcome(o, kind, parent);
        return std::nullopt;
    }
    return found;
}

// Shows an editor; when it closes with OK, `store(confirmed)` stores the entry it holds
// (a refusal or an engine error is shown and nothing is confirmed). The lists show what
// was stored, also by "save and add", once the editor has closed. Returns the confirmed
// key or 0.
template <class F> qint64 showEditor(zud::ui::AppContext &ctx, QWidget *parent, EditorDialog &dlg, int kind, F &&store) {
    shell::RefreshHub::Hold hold(ctx.refresh);
    qint64 confirmed = 0;
    if (zud::ui::ShowFFform(&dlg, parent) == zud::ui::mrOk) {
        const Outcome o = guarded(parent, [&] { return store(confirmed); });
        if (o != Outcome::Ok) {
            confirmed = 0;
            showOutcome(o, kind, parent);
        }
    }
    return confirmed;
}

// Opens the entry editor on a new entry (id 0) starting with `text`, or on entry `id`
// whose stored text is `text`; returns the key confirmed with OK, or 0.
qint64 runEntryEditor(zud::ui::AppContext &ctx, QWidget *parent, int kind, qint64 parentId, qint64 id, const QString &text) {
    Catalogue cat(ctx.session);
    qint64 editing = id; // the entry the editor holds; 0 while it holds a new one

    Tfrm_EditMachine dlg(parent);
    dlg.prepare(kind, id == 0, text);
    dlg.setCheck([&](const QString &t, bool isNew, const QString &opening) {
        return guarded(&dlg, [&] { return cat.checkText(kind, parentId, t, isNew, opening); });
    });
    dlg.setSaveNow([&](const QString &t, bool isNew, const QString &opening) {
        const Outcome o = guarded(
            &dlg, [&] { return isNew ? cat.add(kind, parentId, t, false) : cat.rename(kind, editing, t, opening, false); });
        if (o == Outcome::Ok)
            editing = 0; // the editor goes on with a new entry
        return o;
    });
    return showEditor(ctx, parent, dlg, kind, [&](qint64 &confirmed) {
        if (dlg.isNew())
            return cat.add(kind, parentId, dlg.text(), true, &confirmed);
        confirmed = editing;
        return cat.rename(kind, editing, dlg.text(), dlg.openingValue(), true);
    });
}

} // namespace

qint64 addEntry(zud::ui::AppContext &ctx, QWidget *parent, int kind, qint64 parentId, const QString &text) {
    if (!validKind(kind))
        return 0;
    Catalogue cat(ctx.session);
    const Outcome parentCheck = guarded(parent,
                                        [&] { return cat.parentExists(kind, parentId) ? Outcome::Ok : Outcome::MissingParent; });
    if (parentCheck != Outcome::Ok) {
        showOutcome(parentCheck, kind, parent);
        return 0;
    }
    return runEntryEditor(ctx, parent, kind, kind == Famille || kind == Panne ? 0 : parentId, 0, text);
}

qint64 modifyEntry(zud::ui::AppContext &ctx, QWidget *parent, int kind, qint64 id) {
    if (!validKind(kind))
        return 0;
    Catalogue cat(ctx.session);
    const std::optional<Entry> e = loadOrShow<Entry>(parent, kind, [&] { return id > 0 ? cat.entry(kind, id) : std::nullopt; });
    if (!e)
        return 0;
    return runEntryEditor(ctx, parent, kind, e->parentId, id, e->text);
}

namespace {

qint64 runWorkEditor(zud::ui::AppContext &ctx, QWidget *parent, const Work &start, bool isNew, bool journal) {
    Works works(ctx.session);
    qint64 editing = isNew ? 0 : start.id;

    Tfrm_EditTravAndService dlg(parent);
    dlg.prepare(start, isNew);
    dlg.setCheck([&](const QString &t, bool n, const QString &opening) {
        return guarded(&dlg, [&] { return works.checkDescription(t, n, opening); });
    });
    dlg.setSaveNow([&](Work &w, bool n, const QString &opening) {
        w.id = editing;
        const Outcome o = guarded(&dlg, [&] { return n ? works.add(w, false) : works.modify(w, opening, false); });
        if (o == Outcome::Ok)
            editing = 0;
        return o;
    });
    return showEditor(ctx, parent, dlg, Famille, [&](qint64 &confirmed) {
        Work w = dlg.work();
        if (dlg.isNew()) {
            const Outcome added = works.add(w, journal);
            confirmed = w.id;
            return added;
        }
        w.id = editing;
        confirmed = editing;
        return works.modify(w, dlg.openingValue(), journal);
    });
}

} // namespace

qint64 addWork(zud::ui::AppContext &ctx, QWidget *parent, const QString &description, bool journal) {
    Work w;
    w.description = description.trimmed();
    return runWorkEditor(ctx, parent, w, true, journal);
}

qint64 modifyWork(zud::ui::AppContext &ctx, QWidget *parent, qint64 id) {
    Works works(ctx.session);
    const std::optional<Work> w = loadOrShow<Work>(parent, Famille, [&] { return id > 0 ? works.work(id) : std::nullopt; });
    if (!w)
        return 0;
    return runWorkEditor(ctx, parent, *w, false, true);
}

bool deleteWork(zud::ui::AppContext &ctx, QWidget *parent, qint64 id) {
    Works works(ctx.session);
    const std::optional<Work> w = loadOrShow<Work>(parent, Famille, [&] { return id > 0 ? works.work(id) : std::nullopt; });
    if (!w)
        return false;
    ctx.session.ConfirmResult = zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes-vous sûr que vous voulez supprimer ? "),
                                                                   w->description, parent);
    if (ctx.session.ConfirmResult != zud::ui::mrYes)
        return false;
    const Outcome removed = guarded(parent, [&] { return works.remove(id) ? Outcome::Ok : Outcome::Missing; });
    return removed == Outcome::Ok;
}

} // namespace zud::catalogue::ui
