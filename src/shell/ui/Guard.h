#pragma once
// The one way a database failure is told to the user.
//
// A write runs inside guarded(): a storage::DbError (or, as a last resort, any other
// std::exception) is caught and shown through As_MSG with one wording, "Erreur de la
// base de données, rien n'a été enregistré :" and the engine's text (an amount a write
// refused, zud::AmountError, is told as a refusal); the caller learns
// whether the write went through. A read (a list reload, opening a row to show it) runs
// inside guardedRead(), whose wording does not claim that nothing was stored (the
// action before it may have been). The refresh hub reports its lists' reload failures
// through reportFailuresOf(); GuardedApplication catches what still escapes an event
// handler or a slot.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace zud::shell {
class RefreshHub;
}

namespace zud::ui {

enum class Failure { Write, Read };

// The wording of a failure followed by the engine's text ("<br>" breaks the line).
QString failureText(Failure kind, const QString &engineText);
// What went wrong, for the message: a database failure explained in French when its kind is
// known (full disk, read-only file, damaged file…: storage::describeFault), otherwise the
// engine's text; what() of another exception. Plain text (failureText shows it as written).
QString engineText(const std::exception_ptr &e);
bool isDatabaseError(const std::exception_ptr &e);
// A database failure the repair of data.db may cure (not a full disk, a read-only file…).
bool repairMayHelp(const std::exception_ptr &e);
// An amount refused by a write (zud::AmountError): its text and "Rien n'a été enregistré."
// (the read wording for a read), without the database wording.
QString amountRefusalText(Failure kind, const QString &refusal);
// Shows failureText(kind, engineText(e)) over `parent` (the main window when null), or
// amountRefusalText for an AmountError.
void showFailure(Failure kind, const std::exception_ptr &e, QWidget *parent = nullptr);

namespace detail {
template <class F> auto runGuarded(Failure kind, QWidget *parent, F &&fn) {
    using R = std::invoke_result_t<F &>;
    try {
        if constexpr (std::is_void_v<R>) {
            fn();
            return true;
        } else {
            return std::optional<R>(fn());
        }
    } catch (const std::exception &) {
        showFailure(kind, std::current_exception(), parent);
        if constexpr (std::is_void_v<R>)
            return false;
        else
            return std::optional<R>();
    }
}
} // namespace detail

// Runs `fn`; a failure is shown with the write wording. Returns whether fn went through:
// a bool when fn returns nothing, otherwise fn's value in an optional (empty on failure;
// test it with has_value() when fn itself returns a bool).
template <class F> auto guarded(QWidget *parent, F &&fn) {
    return detail::runGuarded(Failure::Write, parent, std::forward<F>(fn));
}
// The same for a read: the failure is shown with the read wording.
template <class F> auto guardedRead(QWidget *parent, F &&fn) {
    return detail::runGuarded(Failure::Read, parent, std::forward<F>(fn));
}

// The refresh hub tells its lists' reload failures with the read wording, once per refresh.
void reportFailuresOf(shell::RefreshHub &hub, QWidget *parent = nullptr);

// What the program does with an exception nothing else caught: the write wording (the
// action under way did not finish) and, for a database error the repair may cure when
// `repair` is set, the repair offered as at start-up ("Oui" runs `repair`).
void reportEscaped(const std::exception_ptr &e, const std::function<void()> &repair = {}, QWidget *parent = nullptr);

// The application object of the program: an exception that escapes an event handler
// or a slot reaches the escape handler instead of ending the program. Without a
// handler it goes on as from QApplication.
class GuardedApplication : public QApplication {
public:
    // Also makes every label plain text unless it asks otherwise (installPlainTextLabels) and
    // sets the program's look (installApplicationLook).
    GuardedApplication(int &argc, char **argv);
    void setEscapeHandler(std::function<void(std::exception_ptr)> handler) { handler_ = std::move(handler); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::function<void(std::exception_ptr)> handler_;
    bool handling_ = false;
};

} // namespace zud::ui
