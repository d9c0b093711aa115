/*
 * Sets up the program's read-only table lists and the filter boxes above them. setUpRowList and
 * ListView both go through setUpListColumns. That function installs a delegate that shows cut cell
 * text as a tip. Over a RowSetModel only, it also turns on header sorting and adds a ColumnFitter,
 * which widens columns with fitColumns on the first load that has rows. EmptyListText follows the
 * model's row signals to show a label over an empty viewport. ColumnFilterRow keeps one QLineEdit
 * per column over its header section, and narrow turns their texts into a RowFilter that wraps the
 * caller's own filter.
 */
#include "shell/ui/ListView.h"

#include "storage/TextFold.h"

#include "shell/ui/Kit.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

namespace zud::ui {

namespace {

// Whole rows, one at a time, read-only, alternating colours, no row numbers.
void setUpRows(QTableView *view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // This 26-pixel height is also what fitColumns divides by to estimate how many rows one screen
    // holds.
    view->verticalHeader()->setDefaultSectionSize(26);
}

// The empty-list text: covers the viewport, shown while the model has no row.
class EmptyListText : public QLabel {
public:
    // The label is a child of the viewport, so it is drawn over the cells. Only the model present
    // at construction is followed, so the view must have its model before this runs.
    EmptyListText(QAbstractItemView *view, const QString &text) : QLabel(text, view->viewport()), view_(view) {
        setAlignment(Qt::AlignCenter);
        // Clicks and tips pass through the label to the view beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("role", QStringLiteral("emptyText"));
        view->viewport()->installEventFilter(this);
        if (QAbstractItemModel *m = view->model()) {
            // After each of these signals the row count may have changed, so each one re-evaluates
            // visibility.
            connect(m, &QAbstractItemModel::modelReset, this, [this] { follow(); });
            connect(m, &QAbstractItemModel::layoutChanged, this, [this] { follow(); });
            connect(m, &QAbstractItemModel::rowsInserted, this, [this] { follow(); });
            connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { follow(); });
        }
        // Sets the first geometry here because no viewport Resize event may come before the label
        // is first shown.
        setGeometry(view->viewport()->rect());
        follow();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // Only viewport resizes move the label; returning the base result lets every event reach
        // the viewport as usual.
        if (o == view_->viewport() && e->type() == QEvent::Resize)
            setGeometry(view_->viewport()->rect());
        return QLabel::eventFilter(o, e);
    }

private:
    // A reset to 0 rows shows the label; a later rowsInserted hides it again.
    void follow() { setVisible(!view_->model() || view_->model()->rowCount() == 0); }
    QAbstractItemView *view_;
};

// The view's item delegate, which shows the whole text of a cut cell as its tip (a cell with
// its own tip keeps it).
class CutTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent *e, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        // Handles only tip events on a real cell that has no ToolTipRole of its own. Returning
        // true keeps the base delegate from showing anything. hideText clears a previous cell's
        // tip when this cell's text fits.
        if (e->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QString full = cutCellText(view, index);
            if (full.isEmpty())
                QToolTip::hideText();
            else
                // The cell's text as written: a tip would read a text that looks like a tag as markup.
                QToolTip::showText(e->globalPos(), Qt::convertFromPlainText(full), view->viewport(), option.rect);
            return true;
        }
        return QStyledItemDelegate::helpEvent(e, view, option, index);
    }
};

// Fits the columns of a view over a RowSetModel once, to the first rows it gets (what the
// first screen shows), leaving the columns the user resized as they are: later loads keep the
// widths, so a list does not shift under the user's eyes at each refresh.
class ColumnFitter : public QObject {
public:
    // The fitter is a child of the view, so it is deleted with the view. Once fitted_ is set,
    // later rowsReplaced signals leave the widths alone.
    ColumnFitter(QTableView *view, RowSetModel *model) : QObject(view), view_(view) {
        connect(model, &RowSetModel::rowsReplaced, this, [this, model] {
            if (!fitted_ && model->rowCount() > 0)
                fit();
        });
        view->horizontalHeader()->viewport()->installEventFilter(this);
        // A section counts as user-sized only while a mouse button is down on the header and no
        // fit is running. The vector grows on demand: a resize of section 4 when the size is 2
        // makes it 5 long, with sections 2 and 3 left false.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (!userResizing_ || fitting_ || section < 0)
                return;
            if (section >= int(userSized_.size()))
                userSized_.resize(section + 1, false);
            userSized_[section] = true;
        });
        if (model->rowCount() > 0)
            fit();
    }

protected:
    // A section resized while a mouse button is down on the titles is the user's width.
    bool eventFilter(QObject *o, QEvent *e) override {
        // A double click also counts because it can resize a section from its divider. Returning
        // the base result lets the header still receive the mouse.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            userResizing_ = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            userResizing_ = false;
        return QObject::eventFilter(o, e);
    }

private:
    void fit() {
        // fitting_ makes the sectionResized signals caused by setColumnWidth be ignored, even if a
        // mouse button happens to be down.
        fitting_ = true;
        fitColumns(view_, 360, userSized_);
        fitting_ = false;
        fitted_ = true;
    }
    QTableView *view_;
    std::vector<bool> userSized_;
    bool fitting_ = false;
    bool fitted_ = false;
    bool userResizing_ = false;
};

} // namespace

void setUpRowList(QTableView *view, QAbstractItemModel *model) {
    // setModel has to come first, because setUpListColumns reads view->model().
    view->setModel(model);
    setUpRows(view);
    setUpListColumns(view);
}

void setUpListColumns(QTableView *view) {
    // Only the exact stock QStyledItemDelegate is replaced, so a delegate subclass the list set
    // itself stays in place.
    if (view->itemDelegate() && view->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
        view->setItemDelegate(new CutTextTips(view));
    auto *model = qobject_cast<RowSetModel *>(view->model());
    // The property keeps a second call from adding a second sort connection and a second fitter.
    // That happens with setUpRowList on a ListView, whose setModel override already calls this
    // function.
    if (!model || view->property("zudListColumns").toBool())
        return;
    view->setProperty("zudListColumns", true);
    // No sort until a title is clicked: the rows keep the order they were read in.
    QHeaderView *h = view->horizontalHeader();
    // Index -1 clears the indicator, so setSortingEnabled, which sorts by the indicator's section,
    // asks for no column sort.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setSectionsClickable(true);
    view->setSortingEnabled(true);
    // After a sort (the view's own connection runs first), the current row is still current: show it.
    QObject::connect(h, &QHeaderView::sortIndicatorChanged, view, [view] {
        if (view->currentIndex().isValid())
            view->scrollTo(view->currentIndex());
    });
    new ColumnFitter(view, model);
}

void fitColumns(QTableView *view, int cap, const std::vector<bool> &skip) {
    QAbstractItemModel *m = view->model();
    if (!m)
        return;
    view->ensurePolished();
    QHeaderView *h = view->horizontalHeader();
    h->ensurePolished();
    // The rows of the first screen: as many as the view shows, or its default height's worth
    // while it is not laid out yet.
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    // While the view is unlaid or short, at least 640 pixels are assumed. For example, a viewport
    // 200 high gives 640/26+1 = 25 rows, and one 900 high gives 34+1 = 35 rows.
    const int screenful = std::max(view->viewport()->height(), 640) / rowHeight + 1;
    const int rows = std::min(m->rowCount(), screenful);
    int lastShown = -1;
    // Walks visual positions from right to left to find the logical index of the rightmost visible
    // section, which is the one stretchLastSection stretches.
    for (int v = h->count() - 1; v >= 0 && lastShown < 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            lastShown = h->logicalIndex(v);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (c < int(skip.size()) && skip[c]) // hidden columns are fitted too, for when they are shown
            continue;
        // The header sizes these columns itself, so they are left untouched.
        if (h->sectionResizeMode(c) == QHeaderView::Stretch || h->sectionResizeMode(c) == QHeaderView::ResizeToContents)
            continue;
        if (c == lastShown && h->stretchLastSection())
            continue;
        // Starts from the title's width; each sampled cell adds 2 pixels of margin.
        int want = h->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            want = std::max(want, view->sizeHintForIndex(m->index(r, c)).width() + 2);
        // The cap never cuts a title. With cap 360, a 400-pixel title and 500-pixel cells give
        // 400; an 80-pixel title with the same cells gives 360.
        want = std::min(want, std::max(cap, h->sectionSizeHint(c)));
        // Only widens: a column already wider, from the user or an earlier fit, keeps its width.
        if (want > view->columnWidth(c))
            view->setColumnWidth(c, want);
    }
}

// Returns empty for a null view, an invalid index or an empty text.
QString cutCellText(const QAbstractItemView *view, const QModelIndex &index) {
    if (!view || !index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    const QRect cell = view->visualRect(index);
    // Compares the delegate's preferred width with the width the view actually gives the cell. For
    // example, a hint of 180 in a 120-wide cell returns the text.
    return view->sizeHintForIndex(index).width() > cell.width() ? text : QString();
}

QLabel *addEmptyListText(QAbstractItemView *view, const QString &text, const QString &objectName) {
    // The label is owned by the view's viewport, so the caller need not delete it.
    auto *label = new EmptyListText(view, text);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// ------------------------------------------------------------------ ListView

ListView::ListView(QWidget *parent) : QTableView(parent) {
    // Set before setUpRows and the header calls below, which can trigger styling.
    setProperty("role", QStringLiteral("list")); // before its header is polished
    setUpRows(this);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(false);
}

// Overriding setModel means any model set on a ListView gets the column behaviour, whoever sets
// it.
void ListView::setModel(QAbstractItemModel *model) {
    QTableView::setModel(model);
    setUpListColumns(this);
}

void ListView::setEmptyText(const QString &t) {
    // The label is made once, on the first call, so the model must already be set then; later
    // calls only change its text.
    if (!empty_) {
        empty_ = addEmptyListText(this, t);
    }
    empty_->setText(t);
}

QString ListView::emptyText() const { return empty_ ? empty_->text() : QString(); }

void ListView::moveCurrent(int delta) {
    if (!model() || model()->rowCount() == 0)
        return;
    // With no current row the result is row 0, whatever delta is. Row 3 with delta -5 clamps to 0,
    // and the last row plus 1 stays on the last row.
    const int r = std::clamp(currentIndex().isValid() ? currentIndex().row() + delta : 0, 0, model()->rowCount() - 1);
    // Keeps the current column; with no current index, column() is -1 and max gives 0.
    setCurrentIndex(model()->index(r, std::max(0, currentIndex().column())));
}

// ------------------------------------------------------------------ ColumnFilterRow

QString filterFold(const QString &text) { return storage::foldText(text); }

// view_ is not owned. These signals cover each way a section's place on screen can change: a
// resize, a move, new header geometry or horizontal scrolling.
ColumnFilterRow::ColumnFilterRow(QTableView *view, const QString &objectName, Boxes boxes, QWidget *parent)
    : QWidget(parent), view_(view), look_(std::move(boxes)) {
    setObjectName(objectName);
    setFixedHeight(28);
    QHeaderView *h = view_->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, &ColumnFilterRow::relayout);
    connect(h, &QHeaderView::sectionMoved, this, &ColumnFilterRow::relayout);
    connect(h, &QHeaderView::geometriesChanged, this, &ColumnFilterRow::relayout);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFilterRow::relayout);
}

void ColumnFilterRow::setColumns(const std::vector<RowSetModel::Column> &columns) {
    // Rebuilds from scratch. displays_ and phones_ run parallel to boxes_, indexed by column.
    qDeleteAll(boxes_);
    boxes_.clear();
    displays_.clear();
    phones_.clear();
    for (int c = 0; c < int(columns.size()); ++c) {
        auto *b = new QLineEdit(this);
        if (!look_.objectName.isEmpty())
            b->setObjectName(look_.objectName + QString::number(c));
        const QString header = columns[c].header.trimmed();
        b->setPlaceholderText(look_.placeholder);
        b->setAccessibleName(look_.accessiblePrefix + header);
        if (look_.headerTips)
            b->setToolTip(QStringLiteral("Filtre de la colonne « ") + header + QStringLiteral(" »"));
        b->setClearButtonEnabled(look_.clearButton);
        makeUpperCase(b);
        // Every keystroke emits changed; the listener is expected to call narrow again, since
        // narrow reads the texts only when it is called.
        connect(b, &QLineEdit::textChanged, this, &ColumnFilterRow::changed);
        boxes_.push_back(b);
        displays_.push_back(columns[c].display);
        phones_.push_back(columns[c].phone);
    }
    // Places the new boxes at once instead of waiting for a header signal.
    relayout();
}

void ColumnFilterRow::clearAll() {
    bool any = false;
    for (QLineEdit *b : boxes_) {
        if (b->text().isEmpty())
            continue;
        // Blocking each box's textChanged means clearing several boxes gives at most one changed.
        QSignalBlocker block(b);
        b->clear();
        any = true;
    }
    if (any)
        emit changed();
}

QLineEdit *ColumnFilterRow::box(int column) const {
    return column >= 0 && column < int(boxes_.size()) ? boxes_[column] : nullptr;
}

bool ColumnFilterRow::isFiltering() const {
    return std::any_of(boxes_.begin(), boxes_.end(), [](const QLineEdit *b) { return !b->text().isEmpty(); });
}

RowFilter ColumnFilterRow::narrow(RowFilter accept) const {
    struct Filter {
        RowDisplay display;
        QString folded;
        QByteArray phone; // digits looked for in a phone column, when the text reads as a number
    };
    std::vector<Filter> filters;
    // The box texts are copied now, so later typing needs a new narrow call. A column with no
    // display is not filtered even when its box has text.
    for (int c = 0; c < int(boxes_.size()); ++c)
        if (!boxes_[c]->text().isEmpty() && displays_[c])
            filters.push_back({displays_[c], filterFold(boxes_[c]->text()),
                               phones_[c] ? storage::phoneNeedle(boxes_[c]->text()) : QByteArray()});
    if (filters.empty())
        return accept;
    // The lambda owns moved copies of accept and the filters; a null accept lets every row
    // through.
    return [accept = std::move(accept), filters = std::move(filters)](const storage::RowSet &rs, int r) {
        if (accept && !accept(rs, r))
            return false;
        for (const Filter &f : filters) {
            const QString shown = f.display(rs, r).toString();
            // When the box text gave phone digits and the cell contains them, this column passes
            // without the text comparison. Otherwise it falls back to the folded substring test
            // below.
            if (!f.phone.isEmpty() && storage::phoneContains(shown.toUtf8(), f.phone))
                continue;
            // Every box with text must match, so one failing column rejects the row.
            if (!filterFold(shown).contains(f.folded))
                return false;
        }
        return true;
    };
}

void ColumnFilterRow::relayout() {
    // A hidden row skips the work; showEvent lays the boxes out again once the row is shown.
    if (isHidden())
        return;
    QHeaderView *h = view_->horizontalHeader();
    // This is the distance from this row's left edge to the viewport's left edge, both measured in
    // window coordinates. For example, a viewport at x=40 and a row at x=30 give 10. It needs both
    // widgets in the same window.
    const int x0 = view_->viewport()->mapTo(view_->window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (int c = 0; c < int(boxes_.size()); ++c) {
        QLineEdit *b = boxes_[c];
        if (h->isSectionHidden(c)) {
            b->hide();
            continue;
        }
        // sectionViewportPosition already includes horizontal scrolling and moved sections. The
        // 1-pixel inset makes a box 26 high in the fixed 28-pixel row.
        b->setGeometry(x0 + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 2);
        b->show();
    }
}

void ColumnFilterRow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Sizes and positions of the boxes depend on this row's place in the window, so a resize moves
    // them.
    relayout();
}

void ColumnFilterRow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    relayout();
}

} // namespace zud::ui
