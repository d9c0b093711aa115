/*
 * Builds a list page's skeleton in the constructor and wires its buttons, menu entries and keys to
 * the commands the module sets (onCreate, onModify) and to the ListSource function pointers that
 * read and filter the rows. The first showing reads the list through reload(), which hands the
 * rows to the FilteredGrid, tells the refresh hub the list is loaded and searches again. Later
 * changes come back through reloadChanged(), which replaces only the touched rows in place.
 * search() rebuilds the grid's filter from the box, the mode and "Mot entier" on each change, and
 * the banner reports the visible count. The page registers with the refresh hub in the constructor
 * and removes that entry in the destructor.
 */
#include "shell/ui/ListPage.h"

#include "shell/ui/AppContext.h"
#include "shell/ui/DialogWidgets.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace zud::ui {

namespace {
// Commands the module leaves unset are skipped; calling an empty std::function would throw
// std::bad_function_call.
void run(const std::function<void()> &command) {
    if (command)
        command();
}
} // namespace

ListPage::ListPage(AppContext &ctx, ListPageNames names, const ListSource &source, std::span<const ListSearchModeInfo> modes,
                   QWidget *parent)
    : QWidget(parent), ctx_(ctx), names_(std::move(names)), source_(source), modes_(modes),
      mode_(modes.empty() ? 0 : modes.front().mode) {
    setObjectName(names_.page.name);
    setAccessibleName(names_.page.text);

    // ---- action bar
    actionBar_ = new QWidget;
    actionBar_->setObjectName(names_.actionBar);
    actionBar_->setProperty("role", QStringLiteral("listBar"));
    bar_ = new QHBoxLayout(actionBar_);
    bar_->setContentsMargins(10, 6, 10, 6);
    auto *add = new QPushButton(names_.create.text, actionBar_);
    add->setObjectName(names_.create.name);
    add->setProperty("role", QStringLiteral("primary"));
    auto *modify = new QPushButton(names_.modify.text, actionBar_);
    modify->setObjectName(names_.modify.name);
    bar_->addWidget(add);
    bar_->addWidget(modify);
    // Records the index just after "Modifier" (2 here), so addBarCommand inserts the page's
    // commands before "Imprimer" and the stretch.
    barCommands_ = bar_->count();
    if (!names_.printButton.isEmpty()) {
        print_ = new QToolButton(actionBar_);
        print_->setObjectName(names_.printButton);
        print_->setText(QStringLiteral("Imprimer"));
        print_->setPopupMode(QToolButton::InstantPopup);
        printMenu_ = new QMenu(print_);
        printMenu_->setObjectName(names_.printMenu);
        print_->setMenu(printMenu_);
        preview_ = new QCheckBox(QStringLiteral("Aperçu"), actionBar_);
        preview_->setObjectName(names_.preview);
        preview_->setChecked(true);
        bar_->addWidget(print_);
        bar_->addWidget(preview_);
        connect(printMenu_, &QMenu::aboutToShow, this, &ListPage::updatePrintCommands);
    }
    bar_->addStretch();

    // This must run before the layout below: whether search_ is set decides whether the result
    // banner exists and which widget the focus proxy is, and smart_ is connected further down.
    if (!modes_.empty())
        addSearch();

    // ---- page
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(6);
    if (search_) {
        auto *closeResult = new QPushButton;
        closeResult->setObjectName(names_.resultClose);
        closeResult->setFlat(true);
        closeResult->setFixedWidth(30);
        resultBar_ = new ResultBanner(names_.resultBar, names_.resultText, closeResult, this);
        lay->addWidget(resultBar_);
        connect(closeResult, &QPushButton::clicked, this, [this] { clearSearch(); });
    }

    grid_ = new FilteredGrid(names_.grid.name, this);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(names_.grid.text);
    lay->addWidget(grid_, 1);
    // Choosing the page's tab puts the cursor in the search box (in the list on a page without one).
    setFocusProxy(search_ ? static_cast<QWidget *>(search_) : grid_->view());

    // ---- context menu
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(names_.contextMenu);
    QAction *cCreate = contextMenu_->addAction(names_.createEntry.text);
    cCreate->setObjectName(names_.createEntry.name);
    cCreate->setShortcut(Qt::Key_F1);
    QAction *cModify = contextMenu_->addAction(names_.modifyEntry.text);
    cModify->setObjectName(names_.modifyEntry.name);
    cModify->setShortcut(Qt::Key_F2);
    // F1 and F2 then work from anywhere on the page, not only while the context menu is open.
    addPageKey(cCreate);
    addPageKey(cModify);
    if (printMenu_) {
        contextMenu_->addSeparator();
        printSub_ = contextMenu_->addMenu(QStringLiteral("Imprimer"));
        printSub_->setObjectName(names_.printEntry);
        // The context menu's "Imprimer" holds the same actions as the bar's menu (addPrintEntry),
        // so either menu opening refreshes their enabled state.
        connect(contextMenu_, &QMenu::aboutToShow, this, &ListPage::updatePrintCommands);
    }
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view's key presses go through eventFilter for Enter; the menu point arrives in viewport
    // coordinates, hence the mapping through viewport().
    grid_->view()->installEventFilter(this);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { contextMenu_->popup(grid_->view()->viewport()->mapToGlobal(p)); });

    connect(add, &QPushButton::clicked, this, [this] { run(onCreate); });
    connect(cCreate, &QAction::triggered, this, [this] { run(onCreate); });
    connect(modify, &QPushButton::clicked, this, [this] { run(onModify); });
    connect(cModify, &QAction::triggered, this, [this] { run(onModify); });
    connect(grid_, &FilteredGrid::activated, this, [this] { run(onModify); });
    if (smart_) {
        connect(smart_, &QPushButton::toggled, grid_, &FilteredGrid::setFilterRowVisible);
        // When the grid toggles its filter row itself (F / Ctrl+F), the button follows; the
        // blocker keeps its toggled signal from calling setFilterRowVisible again.
        connect(grid_, &FilteredGrid::filterRowToggled, this, [this](bool on) {
            QSignalBlocker b(smart_);
            smart_->setChecked(on);
        });
    }

    // The hub's callbacks hold this page's raw pointer, so handle_ is kept for the destructor to
    // remove them.
    handle_ = addPageList(ctx_.refresh, names_.list, this, [this] { clearSearch(); });
}

ListPage::~ListPage() { ctx_.refresh.remove(handle_); }

void ListPage::addSearch() {
    modeButton_ = new QToolButton(actionBar_);
    modeButton_->setObjectName(names_.modeButton);
    modeButton_->setText(QString::fromUtf8(modes_.front().buttonCaption));
    modeButton_->setToolTip(QStringLiteral("Mode de recherche"));
    modeButton_->setAccessibleName(QStringLiteral("Mode de recherche"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    auto *modeMenu = new QMenu(modeButton_);
    modeMenu->setObjectName(names_.modeMenu);
    modeGroup_ = new QActionGroup(this);
    for (const ListSearchModeInfo &m : modes_) {
        QAction *a = modeMenu->addAction(QString::fromUtf8(m.menuCaption));
        a->setObjectName(QString::fromLatin1(m.objectName));
        a->setCheckable(true);
        a->setChecked(m.mode == mode_);
        a->setData(m.mode);
        modeGroup_->addAction(a);
        // Each action captures its own mode; the exclusive group keeps a single entry checked.
        connect(a, &QAction::triggered, this, [this, mode = m.mode] { setSearchMode(mode); });
    }
    QMenu *options = modeMenu->addMenu(QStringLiteral("Options"));
    motEntier_ = options->addAction(QStringLiteral("Mot entier"));
    motEntier_->setObjectName(names_.motEntier);
    motEntier_->setCheckable(true);
    // Toggling "Mot entier" filters the rows again at once.
    connect(motEntier_, &QAction::toggled, this, [this] { search(); });
    modeButton_->setMenu(modeMenu);

    search_ = new QLineEdit(actionBar_);
    search_->setObjectName(names_.searchBox.name);
    search_->setAccessibleName(names_.searchBox.text);
    search_->setClearButtonEnabled(true);
    setSearchBoxMode(search_, QString::fromUtf8(modes_.front().placeholder), modes_.front().digits);
    search_->installEventFilter(this);
    smart_ = new QPushButton(QStringLiteral("Vue intelligente"), actionBar_);
    smart_->setObjectName(names_.smartButton);
    smart_->setCheckable(true);
    bar_->addWidget(modeButton_);
    bar_->addWidget(search_);
    bar_->addWidget(smart_);
    connect(search_, &QLineEdit::textChanged, this, [this] { search(); });
}

// The post-increment keeps successive commands in the order they are added.
void ListPage::addBarCommand(QWidget *command) { bar_->insertWidget(barCommands_++, command); }

QAction *ListPage::addPrintEntry(const QString &text, const QString &objectName, const QKeySequence &key) {
    QAction *a = printMenu_->addAction(text);
    a->setObjectName(objectName);
    a->setShortcut(key);
    // One QAction in both menus, so its shortcut and enabled state are shared.
    printSub_->addAction(a);
    addPageKey(a);
    return a;
}

void ListPage::addPageKey(QAction *action) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    actionBar_->addAction(action);
}

void ListPage::updatePrintCommands() {
    if (!print_)
        return;
    // The documents come from the printing module; without it the print commands are greyed.
    const bool can = canPrint();
    for (QAction *a : printMenu_->actions())
        a->setEnabled(can);
    print_->setEnabled(can);
    printSub_->menuAction()->setEnabled(can);
    preview_->setEnabled(can);
    print_->setToolTip(can ? QString() : QStringLiteral("L'impression n'est pas disponible"));
}

void ListPage::reload() {
    // search() is needed after setRows: the source's filter is built over the rows it is given, so
    // a filter built over the old rows does not apply to the new ones.
    grid_->setRows(source_.load(ctx_.db()), source_.idColumn);
    loaded_ = true;
    ctx_.refresh.loaded(names_.list);
    search();
}

bool ListPage::reloadChanged(const shell::Changes &changed) {
    if (!loaded_)
        return false;
    QList<qint64> ids = source_.rowsToReread(ctx_.db(), grid_->model()->rows(), changed);
    // Too many ids: false lets the caller fall back to a full reload.
    if (!shell::fewEnoughToReread(ids))
        return false;
    if (ids.isEmpty())
        return true;
    const storage::RowSet fresh = source_.loadRows(ctx_.db(), ids);
    const int idColumn = source_.idColumn;
    grid_->editRows([&](storage::RowSet &list) {
        // Every row with that id is removed; findInt runs again after each removal because the
        // indices shift. An id with no fresh row (a deleted row) simply disappears. Fresh rows go
        // where insertPosition puts them, so the order matches a full read.
        for (qint64 id : ids)
            for (int r = list.rowCount() ? list.findInt(idColumn, id) : -1; r >= 0; r = list.findInt(idColumn, id))
                list.removeRow(r);
        for (int r = 0; r < fresh.rowCount(); ++r)
            list.insertRow(source_.insertPosition(list, fresh.integer(r, idColumn)), fresh, r);
    });
    search();
    return true;
}

qint64 ListPage::currentId() const { return grid_->currentId(); }
bool ListPage::locate(qint64 id) { return grid_->locate(id); }
void ListPage::selectFirst() { grid_->selectFirst(); }

void ListPage::locateOrReload(qint64 id, QWidget *errorParent) {
    // A row the list already shows is located without reading; when the read fails, locate is not
    // tried again.
    if (!locate(id) && guardedRead(errorParent, [this] { reload(); }))
        locate(id);
}

void ListPage::loadAndLocate(qint64 id) {
    // A failed read leaves loaded_ false, and the next showing tries again.
    if (!loaded_)
        guardedRead(this, [this] { reload(); });
    locate(id);
}

void ListPage::clearSearch() {
    if (!search_)
        return;
    resultBar_->hide();
    // Clearing fires textChanged, so search() runs with empty text and drops the filter.
    search_->clear();
}

// Null on a page without a search, where modeGroup_ is never made.
QAction *ListPage::searchModeAction(int mode) const { return modeGroup_ ? actionWithData(modeGroup_, mode) : nullptr; }

void ListPage::setSearchMode(int mode) {
    if (!search_)
        return;
    mode_ = mode;
    // A mode missing from modes_ still becomes mode_, but the caption and prompt stay as they
    // were.
    for (const ListSearchModeInfo &info : modes_)
        if (info.mode == mode) {
            modeButton_->setText(QString::fromUtf8(info.buttonCaption));
            setSearchBoxMode(search_, QString::fromUtf8(info.placeholder), info.digits);
        }
    if (QAction *a = searchModeAction(mode))
        a->setChecked(true);
    search();
    search_->setFocus();
}

void ListPage::search() {
    if (!search_)
        return;
    const QString T = search_->text();
    // source_.search is reached only on pages with a box, as the constructor's comment says.
    grid_->setSearch(source_.search(grid_->model()->rows(), mode_, motEntier_->isChecked(), T));
    if (T.isEmpty()) {
        resultBar_->hide();
        return;
    }
    const int n = grid_->visibleCount();
    // For example, n = 3 shows resultCount followed by "3"; the second argument tells the banner
    // that something was found.
    resultBar_->showResult(n == 0 ? names_.noResult : names_.resultCount + QString::number(n), n > 0);
}

void ListPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    updatePrintCommands();
    // The list is read when it first comes on screen, not when the program starts.
    // It opens on the newest row (the highest id).
    if (!loaded_) {
        // The newest row is located only when this first read succeeds.
        if (guardedRead(this, [this] { reload(); }))
            grid_->locate(grid_->model()->highestId());
    } else {
        ctx_.refresh.ensureFresh(names_.list);
    }
    // A row written while the page was off screen (a voucher saved from the workshop...).
    if (const qint64 id = std::exchange(pendingLocate_, 0); id > 0 && loaded_)
        locateOrReload(id, this);
    shown();
}

bool ListPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    const auto *k = static_cast<const QKeyEvent *>(e);
    const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                       !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    // With an empty box, Enter is not taken here and goes on to the default handling.
    if (o == search_ && enter && !search_->text().isEmpty()) {
        grid_->view()->setFocus();
        return true;
    }
    // Up and Down in the box move the list's current row.
    if (moveListFromSearchBox(o, e, search_, grid_->view()))
        return true;
    // Enter in the list runs "Modifier", as a double-click does.
    if (o == grid_->view() && enter) {
        if (grid_->view()->currentIndex().isValid())
            run(onModify);
        // Enter is consumed even without a current row, so the view never handles it itself.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::ui
