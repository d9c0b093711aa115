#pragma once
// Every modal question of the program goes through these functions. Tests script
// the answers in advance with DialogScript, so nothing ever waits for a person.
#include "shell/Session.h"
#include "storage/Palette.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QPrinter;

namespace zud::ui {

// Modal results.
inline constexpr int mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// Shows `form` modally over a dimmed veil laid on `parent` (the main window by default)
// and returns its result: 1 OK (QDialog::Accepted is mapped to 1), 2 cancel, 6 yes, 7 no.
// A dialog returns 6/7 with done(6)/done(7).
int ShowFFform(QDialog *form, QWidget *parent = nullptr);

// Information or error; "<br>" breaks lines, "<b>..</b>" is bold.
void As_MSG(const QString &msg, bool ShowFFFormL = true, QWidget *parent = nullptr);

// The button a confirmation starts on: Enter presses it.
enum class ConfirmFocus { Oui, Non };

// Oui / Non / Annuler: 6, 7 (also Escape), 2 (also the close mark). Stored in Session::ConfirmResult
// by callers that need it. The box starts on "Oui".
int asConfirmation(const QString &msg, const QString &textObject = QString(), QWidget *parent = nullptr);
// The same for a question whose "Oui" deletes something or undoes money (a line, a payment, an
// entry, a validation): the box starts on "Non", so Enter alone never deletes.
int asDestructiveConfirmation(const QString &msg, const QString &textObject = QString(), QWidget *parent = nullptr);

// Non-modal success banner over the main window, on the palette colour `color`
// (`&Palette::validated`); closes itself after its countdown.
void ShowValid(const QString &msg, QString Palette::*color, QWidget *parent = nullptr);

// The real message and confirmation boxes, as As_MSG and asConfirmation show them;
// for tests of their keys and buttons. The caller owns the box.
QDialog *createMessageBox(const QString &msg, QWidget *parent = nullptr);
QDialog *createConfirmationBox(const QString &msg, const QString &textObject = QString(), QWidget *parent = nullptr,
                               ConfirmFocus focus = ConfirmFocus::Oui);

// Enter in a dialog whose buttons do not take it themselves: when one of `dialog`'s push
// buttons has the keyboard focus, clicks it and returns true; false otherwise (the dialog's
// own Enter command applies).
bool pressFocusedButton(QWidget *dialog);

// Shows the refusal message and returns true when the session lacks `p`.
bool refused(const shell::Session &session, shell::Perm p, QWidget *parent = nullptr);

// File and folder choosers. They never read the files they list (the type and icon of an
// entry come from its name alone), so browsing the program's folder leaves the database
// files to the engine; and they neither list nor return the installation's own files (see
// setInstallationFolder).
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString());
// The real chooser those functions show, for tests of what it reads and lists. The caller owns it.
enum class FileChoice { Open, Save, Folder };
QFileDialog *createFileDialog(FileChoice choice, QWidget *parent, const QString &caption, const QString &dir = QString(),
                              const QString &filter = QString());
// The folder of the installation whose database files (data.db, bdd.dll and their journal
// files), key file and lock the choosers hide and refuse as an answer.
void setInstallationFolder(const QString &folder);
// The printer dialog over `printer` (printer, pages, copies): mrOk when the user prints, the
// printer then set as chosen; mrCancel otherwise. Scripted like a form (onNextForm): the handler
// receives the QPrintDialog.
int askPrinter(QPrinter *printer, QWidget *parent = nullptr);

// The window ShowFFform and the messages attach to when no parent is given.
void setMainWindow(QWidget *w);
QWidget *mainWindow();

// Test seam. When active, the functions above never block:
//  - As_MSG records the text (see messages()) and returns;
//  - asConfirmation and asDestructiveConfirmation return the next queued answer (2 and a recorded
//    error when none is queued);
//  - ShowFFform shows the form without a modal loop, runs the next queued form handler
//    (which drives the real dialog: fills fields, clicks buttons) and returns the form's result,
//    or the handler's return value when it is not -1; with no handler queued it returns 2;
//  - file and folder choosers return the next queued path (empty when none).
namespace DialogScript {
void activate(); // switch to scripted mode (tests)
bool isActive();
void reset(); // clear queues and records
void answerConfirmation(int answer);
void onNextForm(std::function<int(QDialog *)> handler);
void answerFile(const QString &path);
QStringList messages(); // every As_MSG text shown since reset()
QString lastMessage();
QStringList confirmations();     // every asConfirmation question since reset()
QStringList confirmationFocus(); // for each of them, the button it started on: "Oui" or "Non"
QStringList errors();            // scripted-mode misuse: a question with no answer queued
int pendingAnswers();            // answers and handlers not yet used
} // namespace DialogScript

} // namespace zud::ui
