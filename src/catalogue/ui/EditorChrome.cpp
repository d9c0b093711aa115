/*
 * Frame shared by the catalogue's entry editors, a modal frameless dialog. Its title bar cancels
 * on close or double click. Subclasses fill `body()` and call `addEditorButtons`, then provide
 * `validate` and `btn_SaveADDClick`. OK goes through `validate` before `accept`. Keys are routed
 * in two places. The event filter handles watched fields and buttons, and `keyPressEvent` catches
 * Ctrl+Enter that reaches the dialog itself.
 */
#include "catalogue/ui/EditorChrome.h"

#include "catalogue/ui/CatalogueActions.h"
#include "shell/ui/TitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace zud::catalogue::ui {

EditorDialog::EditorDialog(const QString &objectName, QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setModal(true);
    setProperty("role", QStringLiteral("catalogueEditor"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    zud::ui::TitleBar::Names names;
    names.closeTip = QStringLiteral("Annuler");
    titleBar_ = new zud::ui::TitleBar(this, QString(), names);
    // Closing and double-clicking the title bar both reject, as Annuler does.
    connect(titleBar_, &zud::ui::TitleBar::closeRequested, this, &QDialog::reject);
    connect(titleBar_, &zud::ui::TitleBar::doubleClicked, this, &QDialog::reject);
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
    titleBar_->setTitle(title);
    // The window title is kept equal to the title drawn in the bar.
    setWindowTitle(title);
}

QString EditorDialog::title() const { return titleBar_->title(); }

QPushButton *EditorDialog::addButton(const QString &objectName, const QString &text, bool primary) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setProperty("role", primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    // Enter on a focused button presses it; elsewhere it is the primary button.
    b->setAutoDefault(true);
    b->setDefault(primary);
    // The button is watched, so Ctrl+Enter while it has focus runs "save and add" instead of
    // pressing it.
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
    // Tab order runs from the last field to OK, then Annuler, then "save and add".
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
    // The field is trimmed in place, so the user sees exactly the text that was checked.
    field->setText(field->text().trimmed());
    const QString t = field->text();
    // When no check is set, only an empty text is refused.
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
    // This catches Ctrl+Enter from widgets that are not watched and so reached the dialog itself.
    if (isCtrlEnter(e)) {
        btn_SaveADDClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool EditorDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Ctrl+Enter is tested before plain Enter because `isEnter` is also true for it.
        if (isCtrlEnter(k)) {
            btn_SaveADDClick();
            return true;
        }
        // Enter counts as OK only in a line edit. On a watched button it falls through, so the
        // focused auto-default button is pressed.
        if (isEnter(k) && qobject_cast<QLineEdit *>(watched)) {
            btn_okClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zud::catalogue::ui
