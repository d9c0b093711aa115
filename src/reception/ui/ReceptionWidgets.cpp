/*
 * Small builders shared by the reception dialogs. They cover a title bar that closes on double
 * click, a framed dialog body under a title bar, a right-aligned button row, search-box settings
 * and a lookup of an action by its data.
 */
#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Palette.h"

#include <QActionGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zud::reception::ui {

TitleBar *newTitleBar(const QString &labelObjectName, QWidget *parent) {
    TitleBar::Names names;
    names.label = labelObjectName;
    auto *bar = new TitleBar(parent, QString(), names);
    // A double click emits closeRequested, so it closes the same way as whatever the caller
    // connects to that signal.
    QObject::connect(bar, &TitleBar::doubleClicked, bar, &TitleBar::closeRequested);
    return bar;
}

// The shared search colour is wrapped in a QLineEdit selector, giving "QLineEdit{" + style + "}".
QString searchColorStyle(bool found) { return QStringLiteral("QLineEdit{") + searchResultStyle(found) + u'}'; }

// The outer layout has no side margins, so the title bar spans the full width. Only the returned
// body gets 12-pixel sides and all the stretch. Closing from the bar rejects the dialog.
QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title) {
    auto *lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(0, 0, 0, 12);
    auto *bar = newTitleBar(QStringLiteral("lbl_Title"), dialog);
    bar->setTitle(title);
    QObject::connect(bar, &TitleBar::closeRequested, dialog, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    lay->addLayout(body, 1);
    return body;
}

// The leading stretch pushes the buttons to the right. autoDefault is off so Enter in a field
// presses none of them.
void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    body->addLayout(row);
}

void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly) {
    edit->setPlaceholderText(placeholder);
    makeUpperCase(edit, digitsOnly);
    // Text already in the box is stripped right away, so it does not keep letters typed before the
    // switch.
    if (digitsOnly)
        keepDigitsOnly(edit);
}

// Returns the first match or nullptr. Data that is not an int reads as 0, so a value of 0 can
// match such an action.
QAction *actionWithData(const QActionGroup *group, int value) {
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
    // The text is rewritten only when something was dropped, and with signals blocked; for
    // example, "12A3" becomes "123" without firing textChanged.
    if (digits != edit->text()) {
        QSignalBlocker b(edit);
        edit->setText(digits);
    }
}

} // namespace zud::reception::ui
