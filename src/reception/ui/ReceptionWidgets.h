#pragma once
// Small widgets shared by the reception windows: the frameless title bar, the picking
// dialog frame and the search boxes' modes. The lists are the program's (shell/ui).
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/UpperCase.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <initializer_list>

class QActionGroup;
class QAction;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace zud::reception::ui {

using zud::ui::FilteredGrid;
using zud::ui::ListView;
using zud::ui::makeUpperCase;

// Title line of the reception dialogs: dragging moves the window; the "X" and a
// double-click ask the window to close.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    TitleBar(const QString &labelObjectName, QWidget *parent);
    QLabel *label() const { return label_; }
    void setTitle(const QString &t) { label_->setText(t); }
signals:
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QLabel *label_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

// Frame of a frameless picking dialog: the title bar (its "X" rejects the dialog) over a
// padded body. Returns the body, already placed in the dialog, to be filled.
QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title);
// The buttons at the foot of such a body, on the right; none takes Enter from the dialog.
void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons);

// Puts a search box into a search mode: its prompt, and digits only or upper-case letters
// (digits already typed are kept, other characters dropped).
void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly);
// The action of `group` whose data is `value` (a search-mode menu entry), or null.
QAction *actionWithData(const QActionGroup *group, int value);
// Drops every character but digits from the box (a search box switched to a digits-only mode),
// without emitting its text signals.
void keepDigitsOnly(QLineEdit *edit);

// Green / red background of a search box or result bar.
QString searchResultStyle(bool found);
QString searchColorStyle(bool found);

} // namespace zud::reception::ui
