/*
 * Shows the activity journal in a list that loads on demand. HistoryModel keeps the loaded entries
 * in rows_ and reads them a page at a time through loadHistoryPage. reload rereads from offset 0,
 * while fetchMore appends the next page from the current row count. more_ records whether the last
 * read filled its page, and canFetchMore reports it to the view. HistoryDelegate paints each row
 * as two lines from three custom roles. HistoryView owns the model, emits entryActivated on a
 * double-click, and paints a placeholder while the list is empty.
 */
#include "shell/ui/HistoryList.h"
#include "shell/ui/Guard.h"
#include "storage/Palette.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <utility>

namespace zud::ui {

namespace {
// The roles start past Qt::UserRole so they never collide with Qt's own; WhenRole and WhatRole
// follow at +2 and +3.
enum Roles { NameRole = Qt::UserRole + 1, WhenRole, WhatRole };

// Name in bold and the time on the first line, the action on the second.
class HistoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &) const override {
        // Two text lines, plus 7 pixels of margin above and below and 4 between the lines as paint
        // lays them out, leave 4 pixels spare. With a font height of 16 this gives 54. The
        // constant height suits setUniformItemSizes.
        return QSize(200, opt.fontMetrics.height() * 2 + 22);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text cleared, the style draws only the background and selection panel; the
        // three parts are drawn by hand below.
        opt.text.clear();
        QApplication::style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, opt.widget);
        const QRect r = option.rect.adjusted(14, 7, -14, -7);
        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row both lines take the highlighted-text colour, so the time loses its
        // softer shade.
        const QColor main = selected ? option.palette.color(QPalette::HighlightedText) : QColor(zud::Palette::current().text);
        const QColor soft = selected ? main : QColor(zud::Palette::current().textSubtle);
        QFont bold = option.font;
        bold.setBold(true);
        const int lh = option.fontMetrics.height();
        p->save();
        p->setFont(bold);
        p->setPen(main);
        const QString name = index.data(NameRole).toString();
        p->drawText(QRect(r.left(), r.top(), r.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, name);
        // The time starts 10 pixels after the bold name's measured width, on the same line.
        const int nameW = QFontMetrics(bold).horizontalAdvance(name);
        p->setFont(option.font);
        p->setPen(soft);
        p->drawText(QRect(r.left() + nameW + 10, r.top(), r.width() - nameW - 10, lh), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(WhenRole).toString());
        p->setPen(main);
        p->drawText(QRect(r.left(), r.top() + lh + 4, r.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(WhatRole).toString(), Qt::ElideRight, r.width()));
        p->restore();
    }
};
} // namespace

void HistoryModel::reload() {
    // As many as were read (the row in use stays), but never more than kMaxReload. A failed
    // read reaches the refresh hub, which tells it; the rows shown stay.
    const int want = qBound(kPage, int(rows_.size()), kMaxReload);
    // The read comes before beginResetModel, so an exception leaves rows_ and the views untouched.
    QList<shell::HistoryEntry> rows = shell::loadHistoryPage(db_(), want, 0);
    beginResetModel();
    rows_ = std::move(rows);
    // A full read may have more behind it; a short one marks the end. An exactly full last read
    // leaves more_ true, and the next fetchMore reads an empty page and clears it.
    more_ = rows_.size() == want;
    endResetModel();
}

// Linear scan over the loaded rows only; an entry that has not been paged in yet gives -1.
int HistoryModel::rowOfId(qint64 rowId) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].rowId == rowId)
            return i;
    return -1;
}

int HistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant HistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const shell::HistoryEntry &e = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The display and accessible text joins the three parts that the delegate draws
        // separately.
        return e.FullName + QLatin1Char(' ') + e.AjouteLE() + shell::hDescriptions(e.hAction, e.hObject);
    case NameRole:
        return e.FullName;
    case WhenRole:
        return e.AjouteLE();
    case WhatRole:
        return shell::hDescriptions(e.hAction, e.hObject);
    default:
        return {};
    }
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && more_; }

void HistoryModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid() || !more_)
        return;
    // The offset is the number of rows already loaded, so each page continues where the previous
    // one ended.
    QList<shell::HistoryEntry> page;
    // The view asks while it scrolls: a failed read is told once and the list stops growing.
    zud::ui::guardedRead(qobject_cast<QWidget *>(QObject::parent()),
                         [&] { page = shell::loadHistoryPage(db_(), kPage, int(rows_.size())); });
    // After a failed read page stays empty, so more_ becomes false and the view stops asking; a
    // short page ends the list too.
    more_ = page.size() == kPage;
    if (page.isEmpty())
        return;
    // Example: with 100 rows loaded, a page of 100 inserts rows 100 to 199.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size() - 1));
    rows_ += page;
    endInsertRows();
}

HistoryView::HistoryView(std::function<storage::Connection &()> db, QWidget *parent)
    : QListView(parent), model_(new HistoryModel(std::move(db), this)) {
    setObjectName(QStringLiteral("Grid_HistoriqueTv"));
    setAccessibleName(QStringLiteral("Historique des activités"));
    setModel(model_);
    setItemDelegate(new HistoryDelegate(this));
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit entryActivated(model_->entry(i.row()));
    });
}

void HistoryView::paintEvent(QPaintEvent *e) {
    QListView::paintEvent(e);
    // The placeholder is drawn over the base painting only when no rows are loaded.
    if (model_->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(QColor(zud::Palette::current().textPlaceholder));
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Aucune activité enregistrée"));
}

qint64 HistoryView::currentId() const {
    const QModelIndex i = currentIndex();
    // Returns 0 when no row is current.
    return i.isValid() ? model_->entry(i.row()).rowId : 0;
}

bool HistoryView::locate(qint64 rowId) {
    // Only loaded rows can be located; on false the selection is left unchanged.
    const int r = model_->rowOfId(rowId);
    if (r < 0)
        return false;
    setCurrentIndex(model_->index(r));
    return true;
}

void HistoryView::selectFirst() {
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(0));
}

} // namespace zud::ui
