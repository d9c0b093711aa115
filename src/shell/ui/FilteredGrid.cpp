/*
 * Builds a widget that stacks a hidden per-column filter row, a list view over a row-set model and
 * a row-count footer. Every change of rows, search predicate or filter text goes through
 * applyFilter. It narrows the model with the search combined with the filter row's criteria, keeps
 * the current row by id where it stays visible, then refreshes the footer and emits filtered. Key
 * presses on the view are intercepted so F or Ctrl+F toggles the filter row, and a double-click
 * emits activated with the row's id.
 */
#include "shell/ui/FilteredGrid.h"
#include "shell/Plural.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zud::ui {

FilteredGrid::FilteredGrid(const QString &viewObjectName, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    model_ = new RowSetModel(this);
    view_ = new ListView(this);
    view_->setObjectName(viewObjectName);
    view_->setModel(model_);
    view_->installEventFilter(this);
    filterRow_ = new ColumnFilterRow(view_, viewObjectName + QStringLiteral("_FilterRow"),
                                     {QString(), QStringLiteral("Filtrer…"), QStringLiteral("Filtre "), false, true}, this);
    filterRow_->hide();
    // Each edit in the filter row re-runs the whole filter, so the footer and current row follow
    // the typing.
    connect(filterRow_, &ColumnFilterRow::changed, this, [this] { applyFilter(); });
    footer_ = new QLabel(this);
    footer_->setObjectName(viewObjectName + QStringLiteral("_Footer"));
    footer_->setProperty("role", QStringLiteral("gridFooter"));
    lay->addWidget(filterRow_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit activated(model_->idAt(i.row()));
    });
}

// The filter row gets a copy before the model takes the vector by move; swapping these two lines
// would hand the filter row a moved-from vector.
void FilteredGrid::setColumns(std::vector<RowSetModel::Column> cols) {
    filterRow_->setColumns(cols);
    model_->setColumns(std::move(cols));
}

void FilteredGrid::setRows(storage::RowSet rows, int idColumn) {
    model_->setRows(std::move(rows), idColumn);
    applyFilter();
}

void FilteredGrid::editRows(const std::function<void(storage::RowSet &)> &edit) {
    model_->editRows(edit);
    applyFilter();
}

void FilteredGrid::setSearch(RowFilter accept) {
    search_ = std::move(accept);
    applyFilter();
}

void FilteredGrid::setFilterRowVisible(bool on) {
    filterRowOn_ = on;
    filterRow_->setVisible(on);
    if (!on) {
        // Signals are blocked so clearAll does not fire changed and filter once per cleared
        // column; applyFilter then runs once for the whole clear.
        const QSignalBlocker quiet(filterRow_);
        filterRow_->clearAll();
        applyFilter();
    }
    emit filterRowToggled(on);
}

void FilteredGrid::applyFilter() {
    // Example: row 42 is current and a search hides every row, so locate fails, selectFirst finds
    // nothing and keptId_ becomes 42. When the search is cleared, no row is current, keep is 42
    // and locate makes it current again. If some other row had stayed visible, it would become
    // current and keptId_ would be reset to 0.
    const qint64 keep = currentId() ? currentId() : keptId_;
    model_->setFilter(filterRow_->narrow(search_));
    if (!(keep && locate(keep)))
        selectFirst();
    // A search that hides every row leaves none current: the row is remembered and made
    // current again when the search is cleared.
    keptId_ = currentId() ? 0 : keep;
    footer_->setText(shell::counted(model_->rowCount(), QStringLiteral("ligne")));
    emit filtered(model_->rowCount());
}

// 0 stands for "no current row", so row ids are expected to be non-zero.
qint64 FilteredGrid::currentId() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

bool FilteredGrid::locate(qint64 id) {
    // A negative row means the id is absent or filtered out, and the current row is left
    // unchanged.
    const int r = model_->visibleRowOfId(id);
    if (r < 0)
        return false;
    view_->setCurrentIndex(model_->index(r, 0));
    view_->scrollTo(model_->index(r, 0));
    return true;
}

void FilteredGrid::selectFirst() {
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, 0));
}

bool FilteredGrid::eventFilter(QObject *o, QEvent *e) {
    if (o == view_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only plain F and Ctrl+F toggle; returning true keeps the view from also treating the F
        // as keyboard search. Other modifiers fall through to the default handling.
        if (k->key() == Qt::Key_F && (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::ControlModifier)) {
            toggleFilterRow();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::ui
