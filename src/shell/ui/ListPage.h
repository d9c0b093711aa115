#pragma once
// The skeleton of a list page of the main window (the reception, exit voucher and expense lists): the
// action bar ("Créer ...", "Modifier", the page's own commands, "Imprimer" with its menu and
// "Aperçu", the search-mode button with its menu and "Mot entier", the search box, "Vue
// intelligente"), the result banner, the list with its filter row and context menu, the page's
// keys, and the list's place in the refresh hub. A page adds its columns, its search, its
// commands and what it reads.
//
// Behaviour every list page shares:
// - the list is read when the page first comes on screen and opens on the newest row; later
//   showings reload it only when it is stale;
// - a page given no search mode has no search: no mode button, search box, "Vue intelligente"
//   or result banner (the list's filter row stays, F / Ctrl+F);
// - the search filters the loaded rows on every change of the box, of the mode and of "Mot
//   entier"; the banner then says how many rows are left, or that none is; the banner's cross
//   and RemoveFilters empty the box;
// - choosing a mode sets the button's caption and the box's prompt, digits only where the mode
//   says so, searches again and puts the cursor in the box;
// - in the search box, Up / Down move the list's current row and Enter, while the box holds
//   text, moves to the list; Enter or a double-click in the list runs "Modifier";
// - the print commands are greyed while the page cannot print (read again whenever the page
//   shows or a print menu opens).
#include "shell/Changes.h"
#include "shell/Refresh.h"
#include "shell/ui/Kit.h"
#include "shell/ui/RowSetModel.h"

#include <QWidget>
#include <functional>
#include <span>

class QAction;
class QActionGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace zud::storage {
class Connection;
}

namespace zud::ui {

struct AppContext;
class FilteredGrid;

// One search mode of a list page: its menu entry (object name, caption), the mode button's
// caption, the search box's prompt, and whether the box then takes digits only.
struct ListSearchModeInfo {
    int mode;
    const char *objectName;
    const char *menuCaption;
    const char *buttonCaption;
    const char *placeholder;
    bool digits;
};

// What a list page reads, as its subsystem's core declares it: the rows' id column; the whole
// list; the rows of `ids`, in list order; the ids of the rows `changed` touches among `listed`
// (its rows as loaded) and beyond; where row `id` goes in `rows` ordered as the list; the
// search of `text` in `mode` (null: every row).
struct ListSource {
    int idColumn;
    storage::RowSet (*load)(storage::Connection &db);
    storage::RowSet (*loadRows)(storage::Connection &db, const QList<qint64> &ids);
    QList<qint64> (*rowsToReread)(storage::Connection &db, const storage::RowSet &listed, const shell::Changes &changed);
    int (*insertPosition)(const storage::RowSet &rows, qint64 id);
    RowFilter (*search)(const storage::RowSet &rows, int mode, bool wholeWord, const QString &text);
};

// The object names and words of a list page's skeleton, as its subsystem names them.
struct ListPageNames {
    // An object name and the text shown (or the accessible name of a control without text).
    struct Named {
        QString name, text;
    };
    Named page;                     // the page and its accessible name
    shell::ListName list{""};       // the list in the refresh hub
    QString actionBar;              // the bar the main window shows over the page
    Named create, modify;           // the bar's first two commands
    Named createEntry, modifyEntry; // their context-menu entries (F1, F2)
    QString contextMenu;
    // "Imprimer" in the bar, its menu, the context menu's "Imprimer" and the "Aperçu" box;
    // a page without `printButton` has none of them.
    QString printButton, printMenu, printEntry, preview;
    QString modeButton, modeMenu, motEntier;
    Named searchBox;     // its accessible name
    QString smartButton; // "Vue intelligente"
    QString resultBar, resultText, resultClose;
    QString noResult, resultCount; // the banner's words: nothing found; rows found (the count follows)
    Named grid;                    // the list's view and its accessible name
};

// Registers the list of `page` with `hub` under `name`: the page gives reload(), currentId(),
// locate(id), selectFirst(), reloadChanged(changed) and isVisible(); `clearSearch` empties its
// search. Returns the handle to remove when the page goes.
template <class Page>
int addPageList(shell::RefreshHub &hub, shell::ListName name, Page *page, std::function<void()> clearSearch) {
    shell::RefreshHub::List list;
    list.name = name;
    list.reload = [page] { page->reload(); };
    list.currentId = [page] { return page->currentId(); };
    list.locate = [page](qint64 id) { return page->locate(id); };
    list.selectFirst = [page] { page->selectFirst(); };
    list.isShown = [page] { return page->isVisible(); };
    list.reloadChanged = [page](const shell::Changes &c) { return page->reloadChanged(c); };
    list.clearSearch = std::move(clearSearch);
    return hub.add(std::move(list));
}

class ListPage : public QWidget {
    Q_OBJECT
public:
    // `modes`: the search modes in menu order, the first current; none for a page without a
    // search (its source's `search` is then not used). Registers the list with the
    // refresh hub until the page goes.
    ListPage(AppContext &ctx, ListPageNames names, const ListSource &source, std::span<const ListSearchModeInfo> modes,
             QWidget *parent = nullptr);
    ~ListPage() override;

    QWidget *actionBar() const { return actionBar_; }
    FilteredGrid *grid() const { return grid_; }
    QLineEdit *searchBox() const { return search_; }
    ResultBanner *resultBar() const { return resultBar_; }
    QLabel *resultText() const { return resultBar_->label(); }
    QToolButton *modeButton() const { return modeButton_; }
    QAction *motEntier() const { return motEntier_; }
    QPushButton *smartButton() const { return smart_; }
    QMenu *contextMenu() const { return contextMenu_; }
    QMenu *printMenu() const { return printMenu_; }
    QCheckBox *previewOption() const { return preview_; }

    // Reads the whole list again (keeps the search and the current row when still listed).
    void reload();
    bool isLoaded() const { return loaded_; }
    // Re-reads the rows `changed` touches; false when not loaded yet or too many.
    bool reloadChanged(const shell::Changes &changed);
    qint64 currentId() const;
    bool locate(qint64 id);
    // Puts the list on row `id`, reading the list again first when it does not show it (a row
    // written since it was read); a failed read is told over `errorParent`.
    void locateOrReload(qint64 id, QWidget *errorParent);
    // Puts the list on row `id`, reading the list first when the page has not read it yet.
    void loadAndLocate(qint64 id);
    // Row `id` becomes current the next time the page shows (after its rows are fresh).
    void locateWhenShown(qint64 id) { pendingLocate_ = id; }
    void selectFirst();
    // RemoveFilters and the banner's cross: empties the search box, every row shows.
    void clearSearch();

    // Set by the module: "Créer ..." and "Modifier" (also Enter and a double-click in the list).
    std::function<void()> onCreate, onModify;

protected:
    AppContext &context() const { return ctx_; }
    // Whether the print commands work now.
    virtual bool canPrint() const { return false; }
    // Runs at the end of each showing, once the rows are fresh.
    virtual void shown() {}

    // Places a command in the action bar after "Modifier" and the commands placed before.
    void addBarCommand(QWidget *command);
    // A print menu entry (also in the context menu's "Imprimer"), with its key on the page.
    QAction *addPrintEntry(const QString &text, const QString &objectName, const QKeySequence &key);
    // `action`'s key works wherever the focus is on the page: the list, its filter row, the
    // search box and the rest of the action bar (which the main window places apart).
    void addPageKey(QAction *action);
    void setSearchMode(int mode);
    int searchMode() const { return mode_; }
    QAction *searchModeAction(int mode) const;
    // Greys or enables the print commands (canPrint).
    void updatePrintCommands();

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void search();
    AppContext &ctx_;
    const ListPageNames names_;
    const ListSource source_;
    const std::span<const ListSearchModeInfo> modes_;
    int mode_;
    int handle_ = -1;
    bool loaded_ = false;
    qint64 pendingLocate_ = 0;
    void addSearch();
    QWidget *actionBar_;
    QHBoxLayout *bar_;
    int barCommands_ = 0; // where the next command goes in the bar
    FilteredGrid *grid_;
    QLineEdit *search_ = nullptr;
    QToolButton *modeButton_ = nullptr;
    QActionGroup *modeGroup_ = nullptr;
    QAction *motEntier_ = nullptr;
    QPushButton *smart_ = nullptr;
    ResultBanner *resultBar_ = nullptr;
    QMenu *contextMenu_;
    QToolButton *print_ = nullptr;
    QMenu *printMenu_ = nullptr;
    QMenu *printSub_ = nullptr;
    QCheckBox *preview_ = nullptr;
};

} // namespace zud::ui
