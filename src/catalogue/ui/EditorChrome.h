#pragma once
// The frame shared by the catalogue's entry editors: a borderless dialog with its own
// title bar (drag to move, double click to cancel, "X" to cancel), a body and a button row
// with "save and add", "Annuler" and OK. Enter in a field presses OK; Ctrl+Enter anywhere
// is "save and add".
#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QKeyEvent;

namespace zud::catalogue::ui {

class EditorDialog : public QDialog {
    Q_OBJECT
public:
    EditorDialog(const QString &objectName, QWidget *parent);

    void setTitle(const QString &title);
    QString title() const;

    virtual void btn_okClick() = 0;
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *titleBar_;
    QLabel *title_;
    QVBoxLayout *body_;
    QHBoxLayout *buttons_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace zud::catalogue::ui
