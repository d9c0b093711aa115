/*
 * Turns exceptions into messages for the user. engineText, repairMayHelp and isDatabaseError each
 * rethrow the stored exception and let the order of their catch clauses classify it. showFailure
 * chooses between the amount-refusal wording and the database wording. reportFailuresOf routes the
 * refresh hub's read failures to showFailure, and reportEscaped decides whether to offer the
 * repair. GuardedApplication wraps every event dispatch and passes an escaped exception to its
 * handler, using handling_ so that a second escape is logged rather than shown.
 */
#include "shell/ui/Guard.h"

#include "shell/Refresh.h"
#include "shell/MessageText.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Kit.h"
#include "shell/ui/Look.h"
#include "shell/ui/Startup.h"
#include "storage/Faults.h"
#include "storage/Money.h"
#include "storage/Sql.h"

#include <QPointer>
#include <QtGlobal>

namespace zud::ui {

QString failureText(Failure kind, const QString &engineText) {
    const QString wording = kind == Failure::Write
                                ? QStringLiteral("Erreur de la base de données, rien n'a été enregistré :<br>")
                                : QStringLiteral("Erreur de la base de données, les données n'ont pas pu être lues :<br>");
    return wording + shell::literal(engineText);
}

// The catch order decides the text: a DbError gives its described fault, any other std::exception
// gives what() as UTF-8, and anything else gives a fixed French phrase.
QString engineText(const std::exception_ptr &e) {
    try {
        std::rethrow_exception(e);
    } catch (const storage::DbError &db) {
        // A full disk, a read-only file, a damaged one…: said in French, with what to do.
        return storage::describeFault(db).text;
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}

// True only for a DbError whose described fault says repair helps; every other exception,
// including a std::exception, gives false.
bool repairMayHelp(const std::exception_ptr &e) {
    try {
        std::rethrow_exception(e);
    } catch (const storage::DbError &db) {
        return storage::describeFault(db).repairHelps;
    } catch (...) {
        return false;
    }
}

bool isDatabaseError(const std::exception_ptr &e) {
    try {
        std::rethrow_exception(e);
    } catch (const storage::DbError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString amountRefusalText(Failure kind, const QString &refusal) {
    return kind == Failure::Write ? shell::literal(refusal) + QStringLiteral("<br>Rien n'a été enregistré.")
                                  : QStringLiteral("Les données n'ont pas pu être lues :<br>") + shell::literal(refusal);
}

// An AmountError is caught first and returns early. Any other exception falls through the empty
// catch to the database wording, where engineText classifies it again.
void showFailure(Failure kind, const std::exception_ptr &e, QWidget *parent) {
    try {
        std::rethrow_exception(e);
    } catch (const AmountError &refused) {
        // Not a database failure: an amount past the limit, said as it is.
        As_MSG(amountRefusalText(kind, refused.message()), true, parent);
        return;
    } catch (...) {
    }
    As_MSG(failureText(kind, engineText(e)), true, parent);
}

void reportFailuresOf(shell::RefreshHub &hub, QWidget *parent) {
    // The lambda can outlive the widget; the QPointer then yields null instead of a dangling
    // pointer.
    QPointer<QWidget> over(parent);
    // A parent that went away leaves the message over the main window.
    hub.setFailureReport([over](const std::exception_ptr &e) { showFailure(Failure::Read, e, over.data()); });
}

void reportEscaped(const std::exception_ptr &e, const std::function<void()> &repair, QWidget *parent) {
    const QString text = failureText(Failure::Write, engineText(e));
    // The question is offered only when a callback was given and the fault allows repair. Any
    // answer other than mrYes just closes the box; nothing else is shown.
    if (repair && repairMayHelp(e)) {
        if (asConfirmation(repairQuestion(text), QString(), parent) == mrYes)
            repair();
        return;
    }
    As_MSG(text, true, parent);
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {
    installPlainTextLabels();
    installApplicationLook();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Without a handler the exception propagates exactly as it would from QApplication.
        if (!handler_)
            throw;
        if (handling_) {
            // Escaped while the first one is being told (its box runs the event loop).
            qWarning("zudmantel: %s", qPrintable(engineText(std::current_exception())));
            return false;
        }
        // The flag is set before the handler runs and cleared after it. The handler's own
        // exceptions are logged by the inner catch, so the flag is always reset. Returning false
        // reports the event as not handled.
        handling_ = true;
        try {
            handler_(std::current_exception());
        } catch (...) {
            qWarning("zudmantel: %s", qPrintable(engineText(std::current_exception())));
        }
        handling_ = false;
        return false;
    }
}

} // namespace zud::ui
