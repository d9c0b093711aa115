/*
 * Shows the program's modal windows: the message box, the Oui/Non/Annuler confirmation, the
 * success banner, and the file, printer and colour choosers. Each call resolves its parent,
 * falling back to the window registered with setMainWindow. Most calls go through ShowFFform,
 * which veils the parent window, centres the dialog on it within the screen, runs it modally and
 * turns QDialog codes into mr codes. While DialogScript is active, messages, confirmations and
 * file choices show nothing: they record their text and consume queued answers first in, first
 * out. The file choosers hide and refuse the storage layer's named files inside the folder given
 * to setInstallationFolder.
 */
#include "shell/ui/Dialogs.h"
#include "shell/MessageText.h"
#include "storage/Database.h"
#include "storage/Palette.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QColorDialog>
#include <QPrintDialog>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <memory>

namespace zud::ui {

namespace {

// A QPointer turns null once the main window is destroyed, so resolveParent then yields null
// instead of a dangling pointer.
QPointer<QWidget> g_mainWindow;

// Holds the scripted answers, consumed from the front in the order the dialogs ask for them;
// messages, questions, focus and errors only accumulate until reset.
struct Script {
    bool active = false;
    std::deque<int> confirmations;
    std::deque<std::function<int(QDialog *)>> forms;
    std::deque<QString> files;
    QStringList messages, questions, focus, errors;
} g_script;

// Dark veil (the palette's) over the parent's client area while a dialog is up.
class Veil : public QWidget {
public:
    explicit Veil(QWidget *parent) : QWidget(parent) {
        // Mouse events stay with the veil, so clicks on the covered window are swallowed while the
        // dialog is up.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The veil is sized once, to the parent's area at creation; it does not follow later
        // resizes.
        setGeometry(parent->rect());
        show();
        raise();
    }

protected:
    // The colour is read at every paint, so a palette change shows on the next repaint.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(Palette::current().veil)); }
};

QWidget *resolveParent(QWidget *parent) { return parent ? parent : g_mainWindow.data(); }

// Accepted becomes mrOk and Rejected becomes mrCancel; any other code, such as one passed to
// done(), is returned unchanged.
int mapResult(int r) { return r == QDialog::Accepted ? mrOk : (r == QDialog::Rejected ? mrCancel : r); }

QString lightMarkup(const QString &text) {
    // Only <br> and <b> are markup; everything else is shown as written.
    QString html = text.toHtmlEscaped();
    // Everything is escaped first, then only the exact tags are restored, in any case: "x<B>y</b>
    // & <i>" becomes "x<b>y</b> &amp; &lt;i&gt;". A tag with attributes, or "<br/>", stays
    // escaped.
    html.replace(QStringLiteral("&lt;br&gt;"), QStringLiteral("<br>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"), Qt::CaseInsensitive);
    html.replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>"), Qt::CaseInsensitive);
    return html;
}

QString toRichText(const QString &msg) {
    // Parts marked by shell::literal() are escaped whole, the rest is light markup.
    QString html;
    // Each pass handles the plain text up to the next open mark, then the literal up to its close
    // mark. For example, with an open mark at index 2 and a close mark at 6 in an 8-character
    // message, indices 0 and 1 go through lightMarkup, 3 to 5 are escaped whole, and scanning
    // resumes at 7.
    qsizetype at = 0;
    while (at < msg.size()) {
        const qsizetype open = msg.indexOf(shell::kLiteralOpen, at);
        // With no more marks, the rest of the message is light markup.
        if (open < 0) {
            html += lightMarkup(msg.mid(at));
            break;
        }
        html += lightMarkup(msg.mid(at, open - at));
        // An open mark with no close mark makes the rest of the message literal; close is set to
        // the size, so `at` passes the end and the loop stops.
        qsizetype close = msg.indexOf(shell::kLiteralClose, open + 1);
        if (close < 0)
            close = msg.size();
        // As written: escaped, its own line breaks kept.
        html += msg.mid(open + 1, close - open - 1).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        at = close + 1;
    }
    return html;
}

// The message box: title line, message, "Ok".
class MessageBox : public QDialog {
public:
    explicit MessageBox(QWidget *parent, const QString &msg) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("As_MSG"));
        setAccessibleName(QStringLiteral("Message"));
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(24, 14, 24, 18);
        auto *title = new QLabel(QApplication::applicationName(), this);
        title->setObjectName(QStringLiteral("MsgTitle"));
        auto *text = new QLabel(this);
        text->setObjectName(QStringLiteral("MsgText"));
        text->setTextFormat(Qt::RichText);
        text->setText(toRichText(msg));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto *ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setObjectName(QStringLiteral("btn_MsgOk"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        lay->addWidget(title);
        lay->addWidget(text, 1);
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(ok);
        row->addStretch();
        lay->addLayout(row);
        // A message with a parent spans its window's width; one with no parent gets a minimum
        // width instead.
        if (parent)
            setFixedWidth(parent->width());
        else
            setMinimumWidth(640); // before the window shows: the start-up messages explain at length
        setMinimumHeight(160);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // Return, Enter and Escape all just acknowledge the message, since the box offers no other
        // answer.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    // Any mouse press on the box dismisses it.
    void mousePressEvent(QMouseEvent *) override { accept(); }
};

// The confirmation box: question, object line, Oui / Non / Annuler, close mark.
class ConfirmBox : public QDialog {
public:
    ConfirmBox(QWidget *parent, const QString &msg, const QString &object, ConfirmFocus focus)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), enterAnswer_(focus == ConfirmFocus::Non ? mrNo : mrYes) {
        setObjectName(QStringLiteral("asConfirmation"));
        setAccessibleName(QStringLiteral("Confirmation"));
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(24, 12, 12, 18);
        lay->setSpacing(10);
        auto *top = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("Confirmation"), this);
        title->setObjectName(QStringLiteral("ConfTitle"));
        // The filter lets eventFilter catch double-clicks on the title label itself.
        title->installEventFilter(this);
        title_ = title;
        auto *close = new QPushButton(QStringLiteral("X"), this);
        close->setObjectName(QStringLiteral("btn_ConfClose"));
        close->setAccessibleName(QStringLiteral("Fermer"));
        close->setFlat(true);
        close->setFixedWidth(32);
        // The close mark never becomes the default button, so Enter never answers through it.
        close->setAutoDefault(false);
        top->addWidget(title);
        top->addStretch();
        top->addWidget(close);
        lay->addLayout(top);
        auto *text = new QLabel(this);
        text->setObjectName(QStringLiteral("ConfText"));
        text->setTextFormat(Qt::RichText); // the light markup ("<br>", "<b>"); user text in it is escaped
        text->setText(toRichText(msg));
        text->setWordWrap(true);
        // The name of the thing concerned, exactly as written (a name is never markup).
        auto *obj = new QLabel(shell::withoutLiteralMarks(object), this);
        obj->setObjectName(QStringLiteral("ConfObject"));
        obj->setTextFormat(Qt::PlainText);
        // The object line is hidden when no object is given, so the box shows no empty line.
        obj->setVisible(!object.isEmpty());
        lay->addWidget(text);
        lay->addWidget(obj);
        auto *row = new QHBoxLayout;
        row->addStretch();
        auto *yes = new QPushButton(QStringLiteral("Oui"), this);
        yes->setObjectName(QStringLiteral("btn_ConfOui"));
        auto *no = new QPushButton(QStringLiteral("Non"), this);
        no->setObjectName(QStringLiteral("btn_ConfNon"));
        auto *cancel = new QPushButton(QStringLiteral("Annuler"), this);
        cancel->setObjectName(QStringLiteral("btn_ConfAnnuler"));
        // None of the three buttons becomes default on focus, so Enter is handled only by
        // keyPressEvent.
        for (QPushButton *b : {yes, no, cancel}) {
            b->setAutoDefault(false);
            row->addWidget(b);
        }
        lay->addLayout(row);
        connect(yes, &QPushButton::clicked, this, [this] { done(mrYes); });
        connect(no, &QPushButton::clicked, this, [this] { done(mrNo); });
        connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
        // The close mark answers the same as Annuler.
        connect(close, &QPushButton::clicked, this, [this] { done(mrCancel); });
        row->setContentsMargins(0, 8, 12, 0);
        setMinimumWidth(480);
        // The button the box starts on (Enter's answer) stands out.
        QPushButton *first = focus == ConfirmFocus::Non ? no : yes;
        // The "first" property marks the button for styling, and the focus starts on it.
        first->setProperty("first", true);
        first->setFocus();
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the button that has the focus; with none, the one the box started on.
            if (auto *b = qobject_cast<QAbstractButton *>(focusWidget()); b && b->window() == this)
                b->click();
            else
                done(enterAnswer_);
            return;
        case Qt::Key_Escape:
            // Escape answers Non, not Annuler; only Annuler, the close mark or closing the window
            // cancel.
            done(mrNo);
            return;
        default:
            QDialog::keyPressEvent(e);
        }
    }
    void closeEvent(QCloseEvent *e) override {
        // A window closed without an answer reports mrCancel.
        setResult(mrCancel);
        QDialog::closeEvent(e);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        // A double-click on the top bar answers "Non".
        if (o == title_ && e->type() == QEvent::MouseButtonDblClick) {
            done(mrNo);
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override {
        // The top 40 pixels act as the title band, so a double-click there, even outside the
        // label, also answers Non.
        if (e->position().y() < 40)
            done(mrNo);
        else
            QDialog::mouseDoubleClickEvent(e);
    }
    // The box has no window frame: it is dragged by its body.
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton)
            dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        QDialog::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton)
            move(e->globalPosition().toPoint() - dragOffset_);
        QDialog::mouseMoveEvent(e);
    }

private:
    int enterAnswer_;
    QLabel *title_ = nullptr;
    QPoint dragOffset_;
};

// The success banner with its 5..0 countdown.
class Banner : public QWidget {
public:
    // The banner is a top-level tool window kept above the others, with no parent window.
    Banner() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("ShowValid"));
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        setWindowOpacity(0.9);
        auto *lay = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("ValidText"));
        text_->setAlignment(Qt::AlignCenter);
        counter_ = new QLabel(QStringLiteral("5"), this);
        counter_->setObjectName(QStringLiteral("ValidCounter"));
        counter_->setAlignment(Qt::AlignCenter);
        lay->addWidget(text_);
        lay->addWidget(counter_);
        // The counter drops by one every 300 ms, so from 5 it reaches 0 and hides the banner after
        // five ticks, 1.5 seconds.
        timer_.setInterval(300);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            int n = counter_->text().toInt() - 1;
            counter_->setText(QString::number(n));
            if (n <= 0)
                finish();
        });
    }
    // Every call restarts the countdown from 5, so a new message replaces the one showing.
    void showMessage(const QString &msg, QString Palette::*color, QWidget *over) {
        text_->setText(msg);
        color_ = color;
        update();
        counter_->setText(QStringLiteral("5"));
        if (over) {
            QRect r = over->frameGeometry();
            // Gives a 100-pixel strip across the full width of `over`, centred on its middle. For
            // example, a window from y=200 to y=799 has centre 499, so the strip starts at y=449.
            setGeometry(r.left(), r.center().y() - 50, r.width(), 100);
        } else {
            // Without a window only the size is set; the banner's position is left as it was.
            resize(600, 100);
        }
        show();
        timer_.start();
    }
    void finish() {
        timer_.stop();
        // Resetting the counter to 5 here leaves the banner ready for the next message.
        counter_->setText(QStringLiteral("5"));
        hide();
    }

protected:
    // color_ picks which palette colour to paint, read from the current palette at each paint.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(Palette::current().*color_)); }
    // Any click, key press or loss of focus dismisses the banner before the count ends.
    void mousePressEvent(QMouseEvent *) override { finish(); }
    void keyPressEvent(QKeyEvent *) override { finish(); }
    void focusOutEvent(QFocusEvent *) override { finish(); }

private:
    QLabel *text_;
    QLabel *counter_;
    QTimer timer_;
    QString Palette::*color_ = &Palette::validated;
};

} // namespace

void setMainWindow(QWidget *w) { g_mainWindow = w; }

QDialog *createMessageBox(const QString &msg, QWidget *parent) {
    QWidget *p = resolveParent(parent);
    // The box is returned unshown, owned by the parent window, or by the caller when there is
    // none.
    return new MessageBox(p ? p->window() : nullptr, msg);
}

QDialog *createConfirmationBox(const QString &msg, const QString &textObject, QWidget *parent, ConfirmFocus focus) {
    QWidget *p = resolveParent(parent);
    auto *box = new ConfirmBox(p ? p->window() : nullptr, msg, textObject, focus);
    // The box starts with result mrCancel, so closing it without answering reports cancel.
    box->setResult(mrCancel);
    return box;
}
QWidget *mainWindow() { return g_mainWindow.data(); }

int ShowFFform(QDialog *form, QWidget *parent) {
    QWidget *p = resolveParent(parent);
    // In script mode the form is shown without a modal loop and handed to the next queued handler.
    if (g_script.active) {
        if (g_script.forms.empty()) {
            // With no handler left, the error is recorded and the call answers mrCancel without
            // showing the form.
            g_script.errors << QStringLiteral("form without scripted handler: ") + form->objectName();
            return mrCancel;
        }
        auto handler = std::move(g_script.forms.front());
        g_script.forms.pop_front();
        // Clears any result left from an earlier showing of a reused form. When a handler returns
        // -1, the form's own result is used instead: an accept() it triggered becomes mrOk, and no
        // action gives mrCancel.
        form->setResult(0);
        form->show();
        // Pending events are run so the form is shown and laid out before the handler works on it.
        QApplication::processEvents();
        int r = handler(form);
        int result = r != -1 ? r : mapResult(form->result());
        form->hide();
        return result;
    }
    // The veil lives until this function returns, so it covers the window exactly while exec runs.
    std::unique_ptr<Veil> veil;
    // There is no veil and no placement when the parent is missing or hidden.
    if (p && p->isVisible()) {
        veil = std::make_unique<Veil>(p->window());
        // Placed by the program, centred over the window it covers, every time it is shown: a
        // reused window otherwise keeps its first place and the window manager may choose another,
        // which puts the drop-down lists of a frameless window away from their fields.
        form->ensurePolished();
        if (!form->testAttribute(Qt::WA_Resized))
            form->adjustSize(); // what showing it would do: its place needs its size
        const QRect over = p->window()->geometry();
        // For example, a window at (100,100) sized 800x600 has centre (499,399), so a 400x300 form
        // goes to (299,249).
        QPoint at = over.center() - QPoint(form->width() / 2, form->height() / 2);
        // A form taller than the window starts at the window's top instead of above it.
        at.setY(std::max(at.y(), over.top()));
        // Kept on the screen (a wide window over a small main window).
        if (const QScreen *screen = p->window()->screen()) {
            const QRect avail = screen->availableGeometry();
            // The upper bound is raised to the lower one when the form is wider than the screen,
            // since std::clamp needs lo <= hi. A 2000-pixel form on a screen from 0 to 1919 gets x
            // = 0.
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - form->width())));
            at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - form->height())));
        }
        form->move(at);
    }
    // exec blocks until the dialog closes; its code then goes through mapResult.
    return mapResult(form->exec());
}

void As_MSG(const QString &msg, bool ShowFFFormL, QWidget *parent) {
    if (g_script.active) {
        // In script mode the message is recorded without its literal marks, and nothing is shown.
        g_script.messages << shell::withoutLiteralMarks(msg);
        return;
    }
    QWidget *p = resolveParent(parent);
    // The box lives on the stack and is destroyed when this function returns.
    MessageBox box(p ? p->window() : nullptr, msg);
    // Only the ShowFFform path adds the veil and the placement over the window.
    if (ShowFFFormL)
        ShowFFform(&box, p);
    else
        box.exec();
}

namespace {
int confirm(const QString &msg, const QString &textObject, QWidget *parent, ConfirmFocus focus) {
    if (g_script.active) {
        g_script.questions << shell::withoutLiteralMarks(msg);
        // The button the box would have started on is recorded beside each question.
        g_script.focus << (focus == ConfirmFocus::Non ? QStringLiteral("Non") : QStringLiteral("Oui"));
        if (g_script.confirmations.empty()) {
            g_script.errors << QStringLiteral("confirmation without scripted answer: ") + msg;
            return mrCancel;
        }
        int a = g_script.confirmations.front();
        g_script.confirmations.pop_front();
        return a;
    }
    QWidget *p = resolveParent(parent);
    ConfirmBox box(p ? p->window() : nullptr, msg, textObject, focus);
    // Closing the box without an answer reports mrCancel.
    box.setResult(mrCancel);
    int r = ShowFFform(&box, p);
    // An mrOk result counts as Oui; the buttons' own codes pass through unchanged.
    return r == mrOk ? mrYes : r;
}
} // namespace

int asConfirmation(const QString &msg, const QString &textObject, QWidget *parent) {
    return confirm(msg, textObject, parent, ConfirmFocus::Oui);
}

int asDestructiveConfirmation(const QString &msg, const QString &textObject, QWidget *parent) {
    return confirm(msg, textObject, parent, ConfirmFocus::Non);
}

void ShowValid(const QString &msg, QString Palette::*color, QWidget *parent) {
    // A single banner is created on first use and reused by every later call; it has no parent and
    // is never deleted here.
    static Banner *banner = nullptr;
    if (g_script.active) {
        g_script.messages << shell::withoutLiteralMarks(msg);
        return;
    }
    if (!banner)
        banner = new Banner;
    QWidget *p = resolveParent(parent);
    banner->showMessage(msg, color, p ? p->window() : nullptr);
}

bool pressFocusedButton(QWidget *dialog) {
    // Only a visible, enabled push button inside the dialog's own window counts. With focus in a
    // field the result is false, so the caller can run its own choice instead.
    auto *b = qobject_cast<QPushButton *>(dialog->focusWidget());
    if (!b || b->window() != dialog->window() || !b->isVisible() || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool refused(const shell::Session &session, shell::Perm p, QWidget *parent) {
    // Returns true when the permission is missing, after showing the refusal message over the
    // window.
    if (session.can(p))
        return false;
    As_MSG(shell::refusalText(), true, parent);
    return true;
}

namespace {
QString nextScriptedFile() {
    // An empty queue yields an empty path, the same result as a cancelled chooser.
    if (g_script.files.empty())
        return {};
    QString f = g_script.files.front();
    g_script.files.pop_front();
    return f;
}
} // namespace

namespace {

// The installation folder (canonical path) whose own files the choosers hide and refuse.
QString g_installationFolder;

bool isInstallationFile(const QString &path) {
    // With no folder set, or an empty path, nothing counts as an installation file.
    if (g_installationFolder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo file(path);
    // The cheap name test comes first; only names on the storage layer's list have their folder
    // resolved.
    if (!storage::installationFileNames().contains(file.fileName()))
        return false;
    // The canonical path is empty when the folder does not exist. The cleaned absolute path is
    // then compared instead, the same fallback setInstallationFolder uses.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(file.absolutePath()) : folder) == g_installationFolder;
}

// Types and icons from the file's name alone. Qt's own providers sniff the content of every
// file they list to tell its type: opening and closing data.db that way would release the
// engine's locks on it (they belong to the process, and go with any of its descriptors).
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    // Redeclares the type overload, which overriding the QFileInfo overload would otherwise hide,
    // so icon(Drive) and icon(Folder) resolve here.
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        // Tries the themed icon for the exact MIME type, then its generic one, then the plain file
        // icon.
        const QMimeType mime = byName(info);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo &info) const override {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info); // drive, folder, link: no content read
        const QMimeType mime = byName(info);
        // Uses the MIME comment as the readable type, or the bare MIME name when there is no
        // comment.
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType byName(const QFileInfo &info) {
        // MatchExtension decides from the file name alone, so the file is never opened.
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Leaves the installation's own files out of the chooser's lists, in the folder's order.
class WithoutInstallationFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Sorting is passed to the source model itself, so the proxy keeps its source's order instead
    // of sorting rows on its own.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // With any other source model, every row is kept.
        return !files || !isInstallationFile(files->filePath(files->index(row, 0, parent)));
    }
};

class FileChooser : public QFileDialog {
public:
    FileChooser(FileChoice choice, QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
        : QFileDialog(parent, caption, dir, filter) {
        setObjectName(QStringLiteral("FileChooser"));
        // The desktop's own chooser may read the files it lists inside this process.
        setOption(QFileDialog::DontUseNativeDialog);
        static NameOnlyIcons icons; // shared by every chooser, outlives their models
        setIconProvider(&icons);
        // The proxy is parented to the chooser and filters every folder it lists.
        setProxyModel(new WithoutInstallationFiles(this));
        switch (choice) {
        case FileChoice::Open:
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::ExistingFile);
            break;
        case FileChoice::Save:
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            break;
        case FileChoice::Folder:
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::Directory);
            // ShowDirsOnly keeps files out of the folder chooser.
            setOption(QFileDialog::ShowDirsOnly);
            break;
        }
    }

    void accept() override {
        // A name typed by hand reaches the installation's files all the same.
        for (const QString &file : selectedFiles()) {
            // One refused file refuses the whole choice; the message shows over the chooser, which
            // stays open for another choice.
            if (isInstallationFile(file)) {
                As_MSG(shell::literal(QFileInfo(file).fileName()) +
                           QStringLiteral(" est un fichier de la base de données de Zudmantel : il ne peut pas être "
                                          "choisi ici.<br>Choisissez un autre fichier."),
                       true, this);
                return;
            }
        }
        QFileDialog::accept();
    }
};

QString choose(FileChoice choice, QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
    if (g_script.active)
        return nextScriptedFile();
    // The unique_ptr deletes the chooser on every return path.
    const std::unique_ptr<QFileDialog> dialog(createFileDialog(choice, parent, caption, dir, filter));
    if (dialog->exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string if nothing is selected.
    return dialog->selectedFiles().value(0);
}

} // namespace

void setInstallationFolder(const QString &folder) {
    // The folder is stored in the same canonical-or-cleaned form that isInstallationFile computes,
    // so the two compare equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    g_installationFolder = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

QFileDialog *createFileDialog(FileChoice choice, QWidget *parent, const QString &caption, const QString &dir,
                              const QString &filter) {
    return new FileChooser(choice, resolveParent(parent), caption, dir, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
    return choose(FileChoice::Open, parent, caption, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
    return choose(FileChoice::Save, parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) {
    return choose(FileChoice::Folder, parent, caption, dir, QString());
}

int askPrinter(QPrinter *printer, QWidget *parent) {
    QPrintDialog dialog(printer, resolveParent(parent));
    dialog.setObjectName(QStringLiteral("PrinterDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    // Any answer other than mrOk counts as cancel.
    return ShowFFform(&dialog, parent) == mrOk ? mrOk : mrCancel;
}

std::optional<QColor> askColor(const QColor &initial, const QString &caption, QWidget *parent) {
    QColorDialog dialog(initial, resolveParent(parent));
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(caption);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // An accepted dialog with an invalid colour is treated as no choice.
    if (ShowFFform(&dialog, parent) != mrOk || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

namespace DialogScript {
// No function in this file clears the flag again; reset keeps it.
void activate() { g_script.active = true; }
bool isActive() { return g_script.active; }
void reset() {
    // Queues and records are cleared; only the active flag survives.
    bool a = g_script.active;
    g_script = Script{};
    g_script.active = a;
}
void answerConfirmation(int answer) { g_script.confirmations.push_back(answer); }
void onNextForm(std::function<int(QDialog *)> handler) { g_script.forms.push_back(std::move(handler)); }
void answerFile(const QString &path) { g_script.files.push_back(path); }
QStringList messages() { return g_script.messages; }
QString lastMessage() { return g_script.messages.isEmpty() ? QString() : g_script.messages.last(); }
QStringList confirmations() { return g_script.questions; }
QStringList confirmationFocus() { return g_script.focus; }
QStringList errors() { return g_script.errors; }
// Counts the answers still queued: after a run, a nonzero count means some were never asked for.
int pendingAnswers() { return int(g_script.confirmations.size() + g_script.forms.size() + g_script.files.size()); }
} // namespace DialogScript

} // namespace zud::ui
