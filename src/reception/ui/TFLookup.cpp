/*
 * A popup pick list with a search box on top. AsDoLookup fills it with entries, places it under an
 * anchor widget and shows it. Typing filters the list, and choosing an entry or asking to create
 * one hides the popup and calls the matching callback. Each list row keeps the index of its entry
 * in entries_ as Qt::UserRole, so filtering rebuilds rows without touching the entries. Keys typed
 * in the search box also drive the list, so the user can pick without leaving it.
 */
#include "reception/ui/TFLookup.h"

#include "reception/ui/ReceptionWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace zud::reception::ui {

// Qt::Popup closes the frame on a click outside it. Keys on the search box and the list are
// handled in eventFilter.
TFLookup::TFLookup(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TFLookup"));
    setAccessibleName(QStringLiteral("Liste de choix"));
    setProperty("role", QStringLiteral("lookup"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("edt_Recherche"));
    search_->setPlaceholderText(QStringLiteral("Recherche"));
    search_->setAccessibleName(QStringLiteral("Recherche"));
    makeUpperCase(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LookupList"));
    list_->setAccessibleName(QStringLiteral("Choix"));
    lay->addWidget(search_);
    lay->addWidget(list_, 1);
    search_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, &TFLookup::applyFilter);
    // Both a single click and activation choose the row.
    connect(list_, &QListWidget::itemClicked, this, [this] { choose(); });
    connect(list_, &QListWidget::itemActivated, this, [this] { choose(); });
    resize(320, 280);
}

void TFLookup::AsDoLookup(QWidget *anchor, std::vector<PickEntry> entries, std::function<void(const PickEntry &)> onChoice,
                          std::function<void(const QString &)> onCreate, qint64 currentId) {
    entries_ = std::move(entries);
    onChoice_ = std::move(onChoice);
    onCreate_ = std::move(onCreate);
    {
        // The search is cleared with signals blocked, so applyFilter runs only once, explicitly,
        // below.
        QSignalBlocker b(search_);
        search_->clear();
    }
    applyFilter(QString());
    // The row whose entry id equals currentId becomes current; the last match wins if ids repeat.
    // Row 0 stays current when none match.
    for (int i = 0; i < list_->count(); ++i)
        if (entries_[list_->item(i)->data(Qt::UserRole).toInt()].id == currentId)
            list_->setCurrentRow(i);
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // The width follows the anchor but is at least 280; for example, a 200-wide anchor gives a
    // 280×280 popup just below it.
    resize(std::max(anchor->width(), 280), 280);
    move(below);
    show();
    raise();
    activateWindow();
    search_->setFocus();
}

// Empty text lists every entry; otherwise only entries that TextMatcher finds the text in are
// listed. Row 0 is made current so Enter picks it.
void TFLookup::applyFilter(const QString &T) {
    list_->clear();
    const TextMatcher m(T);
    for (int i = 0; i < int(entries_.size()); ++i) {
        if (!T.isEmpty() && !m.in(entries_[i].text))
            continue;
        auto *item = new QListWidgetItem(entries_[i].text, list_);
        item->setData(Qt::UserRole, i);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

void TFLookup::choose() {
    QListWidgetItem *item = list_->currentItem();
    if (!item)
        return;
    // The entry and the callback are copied before hide, so they stay valid even if the callback
    // calls AsDoLookup again and replaces them.
    const PickEntry chosen = entries_[item->data(Qt::UserRole).toInt()];
    auto action = onChoice_;
    hide();
    if (action)
        action(chosen);
}

bool TFLookup::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QFrame::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == search_) {
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // Up and Down move through the list without leaving the search box, clamped to its
            // ends; for example, Down on the last of 5 rows stays on row 4.
            const int r = std::clamp(list_->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, list_->count() - 1);
            if (list_->count() > 0)
                list_->setCurrentRow(r);
            return true;
        }
        // Ctrl+Enter hands the typed text to onCreate, copied before hide like in choose.
        if (enter && (k->modifiers() & Qt::ControlModifier)) {
            const QString T = search_->text();
            auto create = onCreate_;
            hide();
            if (create)
                create(T);
            return true;
        }
        if (enter) {
            choose();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // The first Escape clears the text, and a second on an empty box closes the popup.
            if (search_->text().isEmpty())
                hide();
            else
                search_->clear();
            return true;
        }
    } else if (o == list_) {
        if (enter) {
            choose();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

// Focus returns to the parent's window however the popup was hidden.
void TFLookup::hideEvent(QHideEvent *e) {
    QFrame::hideEvent(e);
    if (parentWidget())
        parentWidget()->activateWindow();
}

} // namespace zud::reception::ui
