/*
 * A panel that stacks a header line (title, row count and a button row), a filter line edit that
 * starts hidden, and a single-selection table over a RowSetModel held in memory. The id of the
 * current row lives in currentId_, and currentChanged fires only when that id really changes.
 * setRows, applyFilter and restoreCurrent raise quiet_ while the model is swapped or filtered, so
 * the selection model's interim notifications are dropped. restoreCurrent then picks the final row
 * and reports at most once. eventFilter turns keys and double clicks on the grid and the filter
 * into the panel's signals.
 */
#include "catalogue/ui/ListPanel.h"

#include "catalogue/ui/CatalogueStyle.h"
#include "shell/ui/ListView.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

// `name` becomes the suffix of every child's object name, so "Marques" gives Panel_Marques,
// Filter_Marques, Grid_Marques and so on.
ListPanel::ListPanel(const QString &title, const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel_") + name);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);

    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("Title_") + name);
    title_->setProperty("role", QStringLiteral("listTitle"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Count_") + name);
    count_->setProperty("role", QStringLiteral("listCount"));
    head->addWidget(title_);
    head->addWidget(count_);
    head->addStretch();
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(3);
    head->addLayout(buttons_);
    lay->addLayout(head);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("Filter_") + name);
    filter_->setPlaceholderText(QStringLiteral("Recherche"));
    filter_->setAccessibleName(QStringLiteral("Recherche ") + title);
    filter_->setClearButtonEnabled(true);
    makeUpperCase(filter_);
    // The filter stays hidden until setSearchVisible(true), and it is watched so that Enter and
    // Down can be caught in eventFilter.
    filter_->hide();
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &ListPanel::applyFilter);
    lay->addWidget(filter_);

    // The model is parented to the panel; filtering installs a predicate on it and never rereads
    // data.
    model_ = new zud::ui::RowSetModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("Grid_") + name);
    view_->setAccessibleName(title);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(26);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    zud::ui::setUpListColumns(view_); // sorts by a click on the title
    // Keys arrive at the view itself, but mouse clicks on a scroll area arrive at its viewport, so
    // both are watched.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // An invalid current index, such as after the current index is cleared, is passed as row -1
    // and so becomes id 0.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { onCurrentRow(cur.isValid() ? cur.row() : -1); });
    lay->addWidget(view_, 1);
    updateCount();
}

QToolButton *ListPanel::addButton(const QString &objectName, const QString &text, const QString &accessibleName,
                                  const QString &toolTip) {
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(text);
    b->setAccessibleName(accessibleName);
    // An empty tool tip falls back to the accessible name.
    b->setToolTip(toolTip.isEmpty() ? accessibleName : toolTip);
    // Tab focus only, so clicking a button leaves keyboard focus in the grid.
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoRaise(false);
    buttons_->addWidget(b);
    return b;
}

void ListPanel::addMenuCommand(const QString &text, const std::function<void()> &run) {
    // Because the view uses ActionsContextMenu, its actions appear as the context menu, in the
    // order they were added.
    auto *a = new QAction(text, view_);
    connect(a, &QAction::triggered, this, run);
    view_->addAction(a);
}

void ListPanel::setRows(storage::RowSet rows, int idColumn) {
    // The id is saved before the model reset, because the reset may move or clear the selection.
    // Example: on 42 and 42 is gone from the new rows, so row 0 is taken and its id is reported.
    const qint64 keep = currentId_;
    quiet_ = true;
    model_->setRows(std::move(rows), idColumn);
    quiet_ = false;
    restoreCurrent(keep);
    updateCount();
}

void ListPanel::restoreCurrent(qint64 id) {
    // An id of 0 skips the lookup and means "first row". With no visible rows, the current index
    // is cleared and currentId_ becomes 0. The signal fires only if the final id differs from
    // `before`.
    const qint64 before = currentId_;
    quiet_ = true;
    int row = id != 0 ? model_->visibleRowOfId(id) : -1;
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        view_->setCurrentIndex(model_->index(row, 0));
        view_->scrollTo(model_->index(row, 0));
    } else {
        view_->selectionModel()->clearCurrentIndex();
    }
    currentId_ = row >= 0 ? model_->idAt(row) : 0;
    quiet_ = false;
    if (currentId_ != before)
        emit currentChanged(currentId_);
}

bool ListPanel::locate(qint64 id) {
    // A missing or filtered-out id leaves the selection untouched and returns false.
    if (model_->visibleRowOfId(id) < 0)
        return false;
    restoreCurrent(id);
    return true;
}

void ListPanel::selectFirst() { restoreCurrent(0); }

void ListPanel::onCurrentRow(int row) {
    // Ignores changes caused inside setRows, applyFilter and restoreCurrent, and repeats of the
    // same id.
    if (quiet_)
        return;
    const qint64 id = row >= 0 ? model_->idAt(row) : 0;
    if (id == currentId_)
        return;
    currentId_ = id;
    emit currentChanged(id);
}

void ListPanel::applyFilter(const QString &text) {
    // Surrounding spaces are ignored; blank text removes the predicate, so all rows show again.
    const QString needle = text.trimmed();
    const qint64 keep = currentId_;
    quiet_ = true;
    if (needle.isEmpty()) {
        model_->setFilter(nullptr);
    } else {
        // Column 1 is searched when no filter columns were set. The lambda captures copies, so a
        // later setFilterColumns only affects the next filter. A row matches if any column
        // contains the text, ignoring case: "ab" matches "LAB".
        std::vector<int> cols = filterCols_.empty() ? std::vector<int>{1} : filterCols_;
        model_->setFilter([needle, cols](const storage::RowSet &rs, int r) {
            for (int c : cols)
                if (QString::fromUtf8(rs.utf8(r, c)).contains(needle, Qt::CaseInsensitive))
                    return true;
            return false;
        });
    }
    quiet_ = false;
    restoreCurrent(keep);
    updateCount();
}

void ListPanel::setSearchVisible(bool on) {
    filter_->setVisible(on);
    filter_->clear();
    applyFilter(QString()); // also when the row was already empty
}

// Uses isHidden rather than isVisible, so it reports the toggle state even while the panel itself
// is not on screen.
bool ListPanel::searchVisible() const { return !filter_->isHidden(); }

void ListPanel::updateCount() {
    const int shown = model_->rowCount();
    const int all = model_->rows().rowCount();
    // Example: 12 loaded rows with 3 passing the filter shows "3 / 12"; with no filter it shows
    // "12".
    count_->setText(shown == all ? QString::number(all) : QStringLiteral("%1 / %2").arg(shown).arg(all));
}

bool ListPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Ctrl and Alt combinations pass through untouched, so shortcuts still reach the view and
        // the window.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Enter, Left and Right are consumed, so the grid no longer handles them itself. Other
        // keys keep their normal grid behaviour.
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit enterPressed();
            return true;
        case Qt::Key_Left:
            emit stepLeft();
            return true;
        case Qt::Key_Right:
            emit stepRight();
            return true;
        default:
            return false;
        }
    }
    // Every double click on the viewport is consumed and reported, even one below the last row.
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return true;
    }
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            emit filterReturn();
            return true;
        }
        // Down leaves the filter for the grid, keeping the current row.
        if (k->key() == Qt::Key_Down) {
            view_->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zud::catalogue::ui
