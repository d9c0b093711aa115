#pragma once
// The frame shared by the catalogue's entry editors: a borderless dialog with its own
// title bar (drag to move, double click to cancel, "X" to cancel), a body and a button row
// with "save and add", "Annuler" and OK. Enter in a field presses OK; Ctrl+Enter anywhere
// is "save and add".
#include "catalogue/Catalogue.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QKeyEvent;

namespace zud::ui {
class TitleBar;
}

namespace zud::catalogue::ui {

class EditorDialog : public QDialog {
    Q_OBJECT
public:
    // Checks a text: `isNew` and the opening value say whether it may equal an existing one.
    using Check = std::function<Outcome(const QString &text, bool isNew, const QString &openingValue)>;

    EditorDialog(const QString &objectName, QWidget *parent);

    void setTitle(const QString &title);
    QString title() const;
    void setCheck(Check check) { check_ = std::move(check); }

    bool isNew() const { return isNew_; }
    QString openingValue() const { return openingValue_; }

    // OK: closes the editor with the entry when it passes the check.
    void btn_okClick();
    virtual void btn_SaveADDClick() = 0;

protected:
    QVBoxLayout *body() const { return body_; }
    QHBoxLayout *buttonRow() const { return buttons_; }
    QPushButton *addButton(const QString &objectName, const QString &text, bool primary);
    // The button row: `btn_SaveADD` on the left, `Btn_Annuler` and `btn_ok` on the right.
    // Tab goes from `lastField` to OK, Annuler, then "save and add". Returns the OK button.
    QPushButton *addEditorButtons(const QString &saveAddText, const QString &okText, QWidget *lastField);
    // Keys of a field or button the dialog watches: Enter in a line edit is OK, Ctrl+Enter
    // (there or anywhere in the dialog) is "save and add".
    void watchKeys(QWidget *w) { w->installEventFilter(this); }
    // Checks the entry, showing the refusal when there is one.
    virtual bool validate() = 0;
    // Trims `field` and runs the check on it (without one, only an empty text is refused);
    // a refusal is shown with the messages of list `kind` and the field gets the focus.
    bool checkText(QLineEdit *field, int kind);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    zud::ui::TitleBar *titleBar_;
    QVBoxLayout *body_;
    QHBoxLayout *buttons_;
    Check check_;

protected:
    // The entry in the editor: new or not, and its stored text when opened; the editors set
    // them in prepare and after a save.
    bool isNew_ = true;
    QString openingValue_;
};

} // namespace zud::catalogue::ui
