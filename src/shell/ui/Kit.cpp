/*
 * Provides widget helpers shared across the UI. Upper-casing of line edits comes in two forms: a
 * validator that rewrites all text, and an event filter that rewrites only what the user enters.
 * limitWidth sets a maximum length and removes half surrogate pairs left at the cut. The file also
 * provides a search result banner, an application-wide filter that turns AutoText labels into
 * plain text, an Enter/Escape helper for edit pages, and a closable error line. Repeat calls are
 * made harmless by dynamic properties on the edit, by reusing an existing validator, or by a
 * static QPointer.
 */
#include "shell/ui/Kit.h"

#include "shell/ui/Look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zud::ui {

// The input is rewritten in place and always upper-cased. In digits-only mode any non-digit makes
// the whole text Invalid, while an empty text is Acceptable; the cursor position is ignored.
QValidator::State UpperCaseValidator::validate(QString &input, int &) const {
    input = input.toUpper();
    if (digitsOnly_)
        for (QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
    return Acceptable;
}

void makeUpperCase(QLineEdit *edit, bool digitsOnly) {
    // An existing UpperCaseValidator is reused, so repeated calls only switch the mode. Any other
    // kind of validator is replaced. The const_cast is needed because validator() returns a const
    // pointer.
    auto *v = qobject_cast<UpperCaseValidator *>(const_cast<QValidator *>(edit->validator()));
    if (!v) {
        v = new UpperCaseValidator(edit);
        edit->setValidator(v);
    }
    v->setDigitsOnly(digitsOnly);
}

namespace {

// Upper-cases what reaches a line edit from the user before the edit takes it, so that each
// keystroke changes the text once (one textEdited, one textChanged) and stays one undo step:
// typed keys are given again in upper case, an input method's committed text is upper-cased,
// the paste key inserts the clipboard's text in upper case. What comes another way (the
// context menu's "Coller", a drop) is upper-cased after it arrived.
class UpperCaseTyping : public QObject {
public:
    explicit UpperCaseTyping(QLineEdit *edit) : QObject(edit), edit_(edit) {
        edit->installEventFilter(this);
        // This catches text that arrives without a key event, such as the context menu's paste or
        // a drop. The cursor is restored because setText moves it to the end.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) {
            const QString up = t.toUpper();
            if (up == t)
                return;
            const int pos = edit_->cursorPosition();
            edit_->setText(up);
            edit_->setCursorPosition(pos);
        });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // Read-only edits and other objects pass through unchanged.
        if (o != edit_ || edit_->isReadOnly())
            return QObject::eventFilter(o, e);
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->matches(QKeySequence::Paste)) {
                const QString pasted = QGuiApplication::clipboard()->text();
                // A paste that is already upper case is left to the edit's own handling.
                if (pasted.toUpper() == pasted)
                    return false;
                edit_->insert(pasted.toUpper());
                return true;
            }
            const QString up = k->text().toUpper();
            // Keys whose text does not change, and Ctrl or Meta shortcuts, go through untouched.
            if (up == k->text() || (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                return false;
            QKeyEvent upper(QEvent::KeyPress, k->key(), k->modifiers(), up, k->isAutoRepeat(), k->count());
            // The copy passes through this filter again, but its text is already upper case, so it
            // goes straight to the edit.
            QCoreApplication::sendEvent(edit_, &upper);
            // The original event is consumed and mirrors whether the copy was accepted.
            k->setAccepted(upper.isAccepted());
            return true;
        }
        if (e->type() == QEvent::InputMethod) {
            auto *im = static_cast<QInputMethodEvent *>(e);
            const QString up = im->commitString().toUpper();
            // Only the committed string is changed; the pre-edit text an input method shows is
            // left as it is.
            if (up != im->commitString())
                im->setCommitString(up, im->replacementStart(), im->replacementLength());
        }
        return QObject::eventFilter(o, e);
    }

private:
    QLineEdit *edit_;
};

} // namespace

void upperCaseAsTyped(QLineEdit *edit) {
    // The dynamic property marks the edit, so a second call adds no second filter.
    if (edit->property("zudUpperCaseTyping").toBool())
        return;
    edit->setProperty("zudUpperCaseTyping", true);
    new UpperCaseTyping(edit);
}

void limitWidth(QLineEdit *edit, int width) {
    // The maximum length changes on every call, but the textChanged connection is made only once.
    edit->setMaxLength(width);
    if (edit->property("zudWidthLimit").toBool())
        return;
    edit->setProperty("zudWidthLimit", true);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (text.isValidUtf16())
            return;
        // QLineEdit cut a surrogate pair at its maximum length: drop the half left.
        QString whole;
        whole.reserve(text.size());
        int pos = edit->cursorPosition();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A high surrogate is kept only when a low one follows, and a low one only when a high
            // one precedes it. Every unit dropped before the cursor moves the cursor back one.
            // Example: "ab" plus a lone high surrogate, with the cursor at 3, becomes "ab" with
            // the cursor at 2.
            const bool paired = c.isHighSurrogate()  ? i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                : c.isLowSurrogate() ? i > 0 && text.at(i - 1).isHighSurrogate()
                                                     : true;
            if (paired)
                whole += c;
            else if (i < pos)
                --pos;
        }
        // setText emits textChanged again, but the text is now valid UTF-16 and the lambda returns
        // at once.
        edit->setText(whole);
        edit->setCursorPosition(pos);
    });
}

ResultBanner::ResultBanner(const QString &objectName, const QString &labelObjectName, QAbstractButton *close, QWidget *parent)
    : QFrame(parent), close_(close) {
    setObjectName(objectName);
    setProperty("role", QStringLiteral("resultBanner"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, 4, 4, 4);
    label_ = new QLabel(this);
    label_->setObjectName(labelObjectName);
    // The caller's button is reparented into the banner and labelled "X" if it had no text.
    close_->setParent(this);
    close_->setText(close_->text().isEmpty() ? QStringLiteral("X") : close_->text());
    close_->setAccessibleName(QStringLiteral("Fermer la recherche"));
    lay->addWidget(label_, 1);
    lay->addWidget(close_);
    hide();
}

void ResultBanner::showResult(const QString &text, bool found) {
    label_->setText(text);
    setAccessibleName(text);
    // Restyled only when the colour changes: a re-polish costs.
    setStyleProperty(this, "result", found ? QStringLiteral("found") : QStringLiteral("notFound"));
    show();
}

void ResultBanner::setBoldText(bool bold) { setStyleProperty(this, "boldText", bold, true); }

namespace {
// Turns a label left in Qt::AutoText (which reads anything that looks like a tag as markup)
// to plain text before it is first shown. Tool tips keep Qt's own handling.
class PlainLabels : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        // Polish arrives before a label is first shown. Only labels still in AutoText are changed,
        // Qt's tooltip label is skipped, and false lets every event continue.
        if (e->type() == QEvent::Polish)
            if (auto *l = qobject_cast<QLabel *>(o); l && l->textFormat() == Qt::AutoText && !o->inherits("QTipLabel"))
                l->setTextFormat(Qt::PlainText);
        return false;
    }
};
} // namespace

void installPlainTextLabels() {
    static QPointer<PlainLabels> filter;
    // The static QPointer becomes null if the filter is destroyed with qApp, which allows a later
    // install. Without an application object nothing is installed.
    if (filter || !qApp)
        return;
    filter = new PlainLabels(qApp);
    qApp->installEventFilter(filter);
}

bool postOrCancelKey(QEvent *e, bool modified, const std::function<void()> &post, const std::function<void()> &cancel) {
    // Only key presses on a page with unsaved edits are considered; everything else is left to the
    // caller.
    if (e->type() != QEvent::KeyPress || !modified)
        return false;
    const int key = static_cast<QKeyEvent *>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        post();
        return true;
    }
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return false;
}

QFrame *formErrorLine(const QString &text, QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("FormError"));
    auto *lay = new QHBoxLayout(line);
    lay->setContentsMargins(12, 4, 4, 4);
    auto *label = new QLabel(text, line);
    label->setObjectName(QStringLiteral("FormErrorText"));
    auto *close = new QPushButton(QStringLiteral("X"), line);
    close->setObjectName(QStringLiteral("btn_ErreurFermer"));
    close->setAccessibleName(QStringLiteral("Fermer le message"));
    close->setFlat(true);
    close->setAutoDefault(false);
    // The close button only hides the line; it stays in its parent.
    QObject::connect(close, &QPushButton::clicked, line, &QWidget::hide);
    lay->addWidget(label, 1);
    lay->addWidget(close);
    return line;
}

} // namespace zud::ui
