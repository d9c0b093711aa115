#include "catalogue/ui/EditorChrome.h"

#include "catalogue/ui/CatalogueActions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

EditorDialog::EditorDialog(const QString &objectName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setModal(true);
    setStyleSheet(QStringLiteral(
        "QDialog#%1{background:#FFFFFF;border:1px solid #1F6FB2;}"
        "QWidget#TitleBar{background:#1F6FB2;}"
        "QLabel#lbl_Title{color:white;font-size:11pt;font-weight:bold;}"
        "QPushButton#btn_Close{color:white;background:transparent;border:none;font-weight:bold;padding:4px 10px;}"
        "QPushButton#btn_Close:hover{background:#E81123;}"
        "QLabel[role=\"fieldLabel\"]{color:#33404D;}"
        "QLineEdit{border:1px solid #AEB8C2;border-radius:3px;padding:5px 6px;font-size:11pt;}"
        "QLineEdit:focus{border:1px solid #2B8CDB;}"
        "QPushButton[role]{border-radius:3px;padding:7px 18px;}"
        "QPushButton[role=\"primary\"]{background:#1F6FB2;color:white;border:1px solid #1F6FB2;font-weight:bold;}"
        "QPushButton[role=\"primary\"]:focus{border:1px solid #144C7A;}"
        "QPushButton[role=\"secondary\"]{background:#F2F4F6;color:#1F2A36;border:1px solid #AEB8C2;}"
        "QPushButton[role=\"secondary\"]:focus{border:1px solid #2B8CDB;}")
                      .arg(objectName));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("TitleBar"));
    titleBar_->setAttribute(Qt::WA_StyledBackground, true);
    titleBar_->installEventFilter(this);
    auto *bar = new QHBoxLayout(titleBar_);
    bar->setContentsMargins(14, 6, 4, 6);
    title_ = new QLabel(titleBar_);
    title_->setObjectName(QStringLiteral("lbl_Title"));
    title_->installEventFilter(this);
    auto *close = new QPushButton(QStringLiteral("X"), titleBar_);
    close->setObjectName(QStringLiteral("btn_Close"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    close->setToolTip(QStringLiteral("Annuler"));
    close->setAutoDefault(false);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(title_, 1);
    bar->addWidget(close);
    outer->addWidget(titleBar_);

    auto *content = new QWidget(this);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(20, 18, 20, 16);
    cl->setSpacing(14);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    cl->addLayout(body_);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    cl->addLayout(buttons_);
    outer->addWidget(content);
}

void EditorDialog::setTitle(const QString &title) {
    title_->setText(title);
    setWindowTitle(title);
}

QString EditorDialog::title() const { return title_->text(); }

QPushButton *EditorDialog::addButton(const QString &objectName, const QString &text, bool primary) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setProperty("role", primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    // Enter on a focused button presses it; elsewhere it is the primary button.
    b->setAutoDefault(true);
    b->setDefault(primary);
    watchKeys(b);
    buttons_->addWidget(b);
    return b;
}

QPushButton *EditorDialog::addEditorButtons(const QString &saveAddText, const QString &okText, QWidget *lastField) {
    QPushButton *saveAdd = addButton(QStringLiteral("btn_SaveADD"), saveAddText, false);
    saveAdd->setToolTip(QStringLiteral("Ctrl + Enter"));
    buttons_->addStretch();
    QPushButton *cancel = addButton(QStringLiteral("Btn_Annuler"), QStringLiteral("Annuler"), false);
    QPushButton *ok = addButton(QStringLiteral("btn_ok"), okText, true);
    connect(saveAdd, &QPushButton::clicked, this, [this] { btn_SaveADDClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { btn_okClick(); });
    setTabOrder(lastField, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, saveAdd);
    return ok;
}

void EditorDialog::btn_okClick() {
    if (validate())
        accept();
}

bool EditorDialog::checkText(QLineEdit *field, int kind) {
    field->setText(field->text().trimmed());
    const QString t = field->text();
    const Outcome o = check_ ? check_(t, isNew_, openingValue_) : (t.isEmpty() ? Outcome::Empty : Outcome::Ok);
    if (o == Outcome::Ok)
        return true;
    showOutcome(o, kind, this);
    field->setFocus();
    return false;
}

namespace {
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
bool isCtrlEnter(const QKeyEvent *k) { return isEnter(k) && (k->modifiers() & Qt::ControlModifier); }
} // namespace

void EditorDialog::keyPressEvent(QKeyEvent *e) {
    if (isCtrlEnter(e)) {
        btn_SaveADDClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool EditorDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (isCtrlEnter(k)) {
            btn_SaveADDClick();
            return true;
        }
        if (isEnter(k) && qobject_cast<QLineEdit *>(watched)) {
            btn_okClick();
            return true;
        }
    }
    if (watched == titleBar_ || watched == title_) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            reject();
            return true;
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                dragOffset_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_)
                move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - dragOffset_);
            return true;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zud::catalogue::ui
