#pragma once
// The program's own title bar for its frameless windows: the caption, a close mark "X";
// dragging the bar moves the window, a double-click is reported (most windows close).
// Every frameless window uses it, so they all look and move alike.
#include <QFrame>

class QDialog;
class QLabel;
class QPushButton;

namespace zud::ui {

// Object names of a title bar's parts (tests and style sheets find them by these).
struct TitleBarNames {
    QString bar = QStringLiteral("TitleBar");
    QString label = QStringLiteral("lbl_Title");
    QString close = QStringLiteral("btn_Close");
    QString closeTip = QStringLiteral("Fermer");
};

class TitleBar : public QFrame {
    Q_OBJECT
public:
    using Names = TitleBarNames;

    explicit TitleBar(QWidget *parent, const QString &title = {}, const TitleBarNames &names = TitleBarNames());

    void setTitle(const QString &title);
    QString title() const;
    QLabel *label() const { return label_; }
    QPushButton *closeButton() const { return close_; }
    // Keeps the caption equal to `window`'s window title.
    void followWindowTitle(QWidget *window);
    // Takes the look of the window it is in (a themed form) instead of the title bar's.
    void useAncestorStyle();

signals:
    void closeRequested();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QLabel *label_;
    QPushButton *close_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

// The title bar of a themed form (FormTopBar, FormTitle, btn_Fermer, in the main window's
// theme colours), added at the top of `form`'s layout by the caller; its "X" rejects the form.
TitleBar *formTitleBar(QDialog *form, const QString &title = {});

// Makes `window` frameless with a one-pixel accent border.
void makeFrameless(QWidget *window);

} // namespace zud::ui
