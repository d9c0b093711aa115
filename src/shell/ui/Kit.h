#pragma once
// Shared pieces used by every subsystem: upper-case text fields, fields limited to their
// column's width, the result banner of a search, plain-text labels. The look (style sheet,
// roles, palette) is Look.h; the frameless windows' title bar is TitleBar.h.
#include <QFrame>
#include <QValidator>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace zud::ui {

// Letters typed or pasted become upper case; with `digitsOnly`, only digits are accepted.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    void setDigitsOnly(bool on) { digitsOnly_ = on; }
    bool digitsOnly() const { return digitsOnly_; }
    State validate(QString &input, int &pos) const override;

private:
    bool digitsOnly_ = false;
};
// Gives `edit` the upper-case validator (once) and sets its digits-only mode. The validator
// also upper-cases text the program sets.
void makeUpperCase(QLineEdit *edit, bool digitsOnly = false);
// Upper-cases what the user types into `edit` (keeping the cursor where it was) and leaves
// text set by the program as it is; `edit` keeps its own validator.
void upperCaseAsTyped(QLineEdit *edit);

// A form's error line (objectName FormError): `text` and a close button "X"
// (btn_ErreurFermer) that hides it.
QFrame *formErrorLine(const QString &text, QWidget *parent);

// A page of fields posted as a whole: while it holds unsaved edits, Enter posts and Escape
// cancels. For the page's event filter; true when the key was taken.
bool postOrCancelKey(QEvent *e, bool modified, const std::function<void()> &post, const std::function<void()> &cancel);

// Limits `edit` to `width` UTF-16 units, as QLineEdit::setMaxLength does (what the core
// writes cut a column's text to, storage::fitWidth), but a character cut at the limit (half
// of an emoji typed, pasted or set there) is dropped whole instead of leaving half of it,
// which would be stored as "?". May be called again to change the width.
void limitWidth(QLineEdit *edit, int width);

// The bar that reports a search's result over a list: its text and a close mark (`close`,
// given by the caller, is placed on the right), green when something was found, red when not.
class ResultBanner : public QFrame {
    Q_OBJECT
public:
    ResultBanner(const QString &objectName, const QString &labelObjectName, QAbstractButton *close, QWidget *parent);
    // Shows `text`, coloured by `found`.
    void showResult(const QString &text, bool found);
    // The text is bold unless set otherwise (the workshop's banner is not).
    void setBoldText(bool bold);
    QLabel *label() const { return label_; }
    QAbstractButton *closeButton() const { return close_; }

private:
    QLabel *label_;
    QAbstractButton *close_;
};

// Every label shows its text as plain text unless it asks for Qt::RichText itself, so that
// a name typed by a user is never read as markup. Installed by the program's application
// object (GuardedApplication); idempotent.
void installPlainTextLabels();

} // namespace zud::ui
