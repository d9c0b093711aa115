#pragma once
// The frame shared by the catalogue's entry editors: a borderless dialog with its own
// title bar (drag to move, double click to cancel, "X" to cancel), a body and a button row.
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

protected:
    QVBoxLayout *body() const { return body_; }
    QHBoxLayout *buttonRow() const { return buttons_; }
    QPushButton *addButton(const QString &objectName, const QString &text, bool primary);
    // Ctrl+Enter anywhere in the dialog, also on a focused button or in a field whose
    // events the dialog watches (watchKeys).
    virtual void ctrlEnter() {}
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
