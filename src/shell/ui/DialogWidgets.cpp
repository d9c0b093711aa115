/*
 * Builds the parts shared by the picking dialogs: a frame with a closing title bar over a padded
 * body, a right-aligned button row, and a search box with its mode menu, digit filtering and
 * colouring. PickerSearch joins them. A change of the box's text, a chosen mode and a toggle of
 * "Mot entier" all lead to search(). search() asks the caller's Filter for a RowFilter over the
 * grid's loaded rows, then colours the box by whether any row stays visible. The box's event
 * filter lets Up and Down move the grid's current row while the user types.
 */
#include "shell/ui/DialogWidgets.h"
#include "shell/ui/Look.h"

#include "shell/ui/Dialogs.h"

#include <QActionGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::ui {

TitleBar *newTitleBar(const QString &labelObjectName, QWidget *parent) {
    TitleBar::Names names;
    names.label = labelObjectName;
    auto *bar = new TitleBar(parent, QString(), names);
    // The double-click is forwarded as closeRequested, so whatever closes the dialog on the "X"
    // also closes it on a double-click of the bar.
    QObject::connect(bar, &TitleBar::doubleClicked, bar, &TitleBar::closeRequested);
    return bar;
}

void showSearchResult(QLineEdit *box, const QString &text, bool found) {
    // An empty text clears the property with a null QVariant, so the box returns to its plain
    // look; otherwise the property holds "found" or "notFound".
    setStyleProperty(box, "result",
                     text.isEmpty() ? QVariant() : QVariant(found ? QStringLiteral("found") : QStringLiteral("notFound")));
}

QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title) {
    auto *lay = new QVBoxLayout(dialog);
    // There is no side or top margin, so the title bar runs edge to edge; the only margin is 12
    // pixels under the body.
    lay->setContentsMargins(0, 0, 0, 12);
    auto *bar = newTitleBar(QStringLiteral("lbl_Title"), dialog);
    bar->setTitle(title);
    QObject::connect(bar, &TitleBar::closeRequested, dialog, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    // Stretch 1 gives the body all the height left under the bar.
    lay->addLayout(body, 1);
    return body;
}

void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge, kept in the order given.
    row->addStretch();
    for (QPushButton *b : buttons) {
        // Without auto-default, a focused button would become the dialog's default and take Enter.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    body->addLayout(row);
}

void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly) {
    edit->setPlaceholderText(placeholder);
    makeUpperCase(edit, digitsOnly);
    // Text typed earlier in a letter mode is stripped now, not only future typing.
    if (digitsOnly)
        keepDigitsOnly(edit);
}

SearchModeMenu searchModeMenu(QWidget *parent, const QList<std::pair<int, QString>> &modes, int initial,
                              const std::function<void(int)> &onMode, const std::function<void()> &onWholeWord) {
    SearchModeMenu m;
    m.button = new QToolButton(parent);
    m.button->setObjectName(QStringLiteral("btn_SearchBy"));
    m.button->setText(QStringLiteral("Recherche par ..."));
    m.button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m.button);
    menu->setObjectName(QStringLiteral("pm_SearchOptions"));
    // The group is exclusive by default, so checking one mode unchecks the others. It is parented
    // to `parent`, not to the menu.
    m.modes = new QActionGroup(parent);
    for (const auto &[mode, caption] : modes) {
        QAction *a = menu->addAction(caption);
        a->setCheckable(true);
        a->setData(mode);
        a->setChecked(mode == initial);
        m.modes->addAction(a);
        // triggered fires only when the user activates an entry, so a setChecked from setMode does
        // not call onMode again; each lambda holds its own copy of the mode.
        QObject::connect(a, &QAction::triggered, parent, [onMode, mode = mode] { onMode(mode); });
    }
    menu->addSeparator();
    m.motEntier = menu->addAction(QStringLiteral("Mot entier"));
    m.motEntier->setObjectName(QStringLiteral("O_motentier"));
    m.motEntier->setCheckable(true);
    // toggled fires on every change of the check, including a programmatic setChecked; its bool
    // argument is dropped.
    QObject::connect(m.motEntier, &QAction::toggled, parent, [onWholeWord] { onWholeWord(); });
    m.button->setMenu(menu);
    return m;
}

bool moveListFromSearchBox(const QObject *o, const QEvent *e, const QLineEdit *box, ListView *view) {
    // With no current row the key is left to the box, so Up and Down keep their usual line-edit
    // behaviour.
    if (o != box || e->type() != QEvent::KeyPress || !view->currentIndex().isValid())
        return false;
    const int key = static_cast<const QKeyEvent *>(e)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // Up moves by -1 and Down by +1; returning true keeps the box from also handling the key.
    view->moveCurrent(key == Qt::Key_Up ? -1 : 1);
    return true;
}

QAction *actionWithData(const QActionGroup *group, int value) {
    // Returns the first action whose data converts to `value`.
    for (QAction *a : group->actions())
        if (a->data().toInt() == value)
            return a;
    return nullptr;
}

void keepDigitsOnly(QLineEdit *edit) {
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit())
            digits += c;
    // For example, "A1-2b3" becomes "123"; text that is already all digits is left untouched, so
    // the cursor stays where it is.
    if (digits != edit->text()) {
        // Blocking signals keeps textChanged from starting a search here; setMode runs search()
        // itself afterwards.
        QSignalBlocker b(edit);
        edit->setText(digits);
    }
}

PickerSearch::PickerSearch(QDialog *dialog, const QString &gridName, const QString &gridAccessibleName,
                           std::span<const PickerSearchModeInfo> modes, Filter filter)
    : QObject(dialog), modes_(modes), filter_(std::move(filter)), mode_(modes.front().mode) {
    QList<std::pair<int, QString>> entries;
    for (const PickerSearchModeInfo &m : modes_)
        entries.append({m.mode, QString::fromUtf8(m.caption)});
    menu_ = searchModeMenu(
        dialog, entries, mode_, [this](int m) { setMode(m); }, [this] { search(); });
    box_ = new QLineEdit(dialog);
    box_->setObjectName(QStringLiteral("edt_Recherche"));
    box_->setAccessibleName(QStringLiteral("Recherche"));
    box_->setClearButtonEnabled(true);
    setSearchBoxMode(box_, QString::fromUtf8(modes_.front().placeholder), modes_.front().digits);
    // Lets eventFilter see the box's key presses for Up and Down.
    box_->installEventFilter(this);
    smart_ = new QPushButton(QStringLiteral("Vue intelligente"), dialog);
    smart_->setObjectName(QStringLiteral("smrtbtn"));
    smart_->setCheckable(true);
    smart_->setAutoDefault(false);
    grid_ = new FilteredGrid(gridName, dialog);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(gridAccessibleName);
    connect(box_, &QLineEdit::textChanged, this, [this] { search(); });
    connect(smart_, &QPushButton::toggled, grid_, &FilteredGrid::setFilterRowVisible);
}

void PickerSearch::addTo(QHBoxLayout *row) const {
    row->addWidget(menu_.button);
    row->addWidget(box_, 1);
    row->addWidget(smart_);
}

void PickerSearch::setMode(int mode) {
    mode_ = mode;
    // Every matching entry applies its prompt and digit rule, so if a mode appears twice the last
    // entry wins.
    for (const PickerSearchModeInfo &info : modes_)
        if (info.mode == mode)
            setSearchBoxMode(box_, QString::fromUtf8(info.placeholder), info.digits);
    // Checks the entry so the menu agrees when the mode is set from code rather than from the
    // menu.
    if (QAction *a = modeAction(mode))
        a->setChecked(true);
    search();
    box_->setFocus();
}

void PickerSearch::search() {
    const QString T = box_->text();
    // The filter is rebuilt each time from all loaded rows, the current mode, the "Mot entier"
    // state and the text.
    grid_->setSearch(filter_(grid_->model()->rows(), mode_, menu_.motEntier->isChecked(), T));
    // The colour is judged after filtering: text that matches no row leaves visibleCount at 0, and
    // the box shows notFound.
    showSearchResult(box_, T, grid_->visibleCount() > 0);
}

bool PickerSearch::eventFilter(QObject *o, QEvent *e) {
    if (moveListFromSearchBox(o, e, box_, grid_->view()))
        return true;
    return QObject::eventFilter(o, e);
}

bool enterChooses(QWidget *dialog, const QKeyEvent *e, const std::function<void()> &choose) {
    // Return is the main keyboard key; Enter is the keypad one.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // Both branches report the key as used, whether a button was pressed or `choose` ran.
    if (!pressFocusedButton(dialog))
        choose();
    return true;
}

} // namespace zud::ui
