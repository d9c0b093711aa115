#pragma once
// Small widgets shared by the client screens: the dialogs' own title bar, the
// upper-casing validator, nullable date fields, the red error panel, type pictures
// and client pictures.
#include "shell/ui/Kit.h"
#include "shell/ui/TitleBar.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QToolButton;

namespace zud::clients::ui {

// The kit's title bar with the client dialogs' object names ("TitleBar", "TitleText",
// "btn_TitleClose").
using zud::ui::TitleBar;
using zud::ui::UpperCaseValidator;
TitleBar *newTitleBar(const QString &title, QWidget *parent);

// A date that may be empty. When empty, its calendar opens on a proposed date.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    void setDateOrEmpty(const QDate &d); // invalid: empty
    QDate dateOrEmpty() const;           // invalid when empty
    void setProposedDate(const QDate &d) { proposed_ = d; }
    void setLatest(const QDate &d); // the latest date that may be chosen

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QDate proposed_;
};

// Red panel inside a dialog: text in `err_lbl`, closed by its "X".
class ErrorPanel : public QFrame {
    Q_OBJECT
public:
    explicit ErrorPanel(QWidget *parent);
    void showText(const QString &text);
    QString text() const;

private:
    QLabel *label_;
};

// Picture of an account type (the same in the list and in the editor).
QIcon typeIcon(int type_client);

// The client's picture: the file named by ImgUrl in the photo folder, else the
// default picture for `Sexe`; a null pixmap when neither can be read.
QPixmap clientPicture(const QString &appPath, const QString &ImgUrl, int Sexe);
// Only the file named by ImgUrl (null when it cannot be read).
QPixmap pictureFile(const QString &appPath, const QString &ImgUrl);

} // namespace zud::clients::ui
