/*
 * Runs a backup in a dialog whose stack holds four pages: start, running, done and error. Once the
 * dialog is shown, a zero-delay timer calls start. In manual mode start opens the save dialog; in
 * automatic mode it runs automaticBackup and closes the dialog itself on Done or Off. run switches
 * to the running page and passes the work a progress callback, built by showProgress, that moves
 * the bar and step label and lets them paint. It then picks the page from the outcome. While work
 * runs, the close button is hidden and reject is ignored.
 */
#include "backup/ui/BackupWindow.h"

#include "backup/BackupSettings.h"
#include "backup/ui/WindowParts.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TitleBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace zud::backup::ui {

// Any value outside the five stages gives an empty label.
QString stageText(Stage stage) {
    switch (stage) {
    case Stage::Copy:
        return QStringLiteral("Copie du fichier…");
    case Stage::Check:
        return QStringLiteral("Vérification de la copie…");
    case Stage::Convert:
        return QStringLiteral("Conversion à la clé de cette installation…");
    case Stage::SafetyCopy:
        return QStringLiteral("Copie de sécurité de la base actuelle…");
    case Stage::Open:
        return QStringLiteral("Ouverture de la base restaurée…");
    }
    return {};
}

Progress showProgress(QProgressBar *bar, QLabel *step) {
    // Held by a shared pointer so that every copy of the returned callback shares one last-paint
    // time.
    auto painted = std::make_shared<QElapsedTimer>();
    return [bar, step, painted](const Step &s) {
        const QString text = stageText(s.stage);
        if (step && step->text() != text)
            step->setText(text);
        // A known total drives a 0..1000 scale: 3 done of 8 gives 3 * 1000 / 8 = 375. A total of 0
        // sets the range to 0..0, which shows a busy bar instead.
        if (s.total > 0) {
            if (bar->maximum() != 1000)
                bar->setRange(0, 1000);
            bar->setValue(int(s.done * 1000 / s.total));
        } else if (bar->maximum() != 0) {
            bar->setRange(0, 0);
        }
        // Often enough for the bar to move, seldom enough to cost nothing against the copy.
        if (!painted->isValid() || painted->elapsed() >= 40 || (s.total > 0 && s.done == s.total)) {
            // User input is excluded, so clicks are not handled while the work still runs on this
            // thread.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted->start();
        }
        // Every step returns true.
        return true;
    };
}

TAutoBackup_frm::TAutoBackup_frm(storage::Database &database, QWidget *parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TAutoBackup_frm"));
    setWindowTitle(backupCaption());
    zud::ui::makeFrameless(this);
    setMinimumWidth(520);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    titleBar_ = new zud::ui::TitleBar(this, backupCaption());
    // The title bar's close goes through this class's reject, which refuses to close while work
    // runs.
    connect(titleBar_, &zud::ui::TitleBar::closeRequested, this, &TAutoBackup_frm::reject);
    lay->addWidget(titleBar_);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(pages_);

    QVBoxLayout *l;
    QWidget *start = pageOf(pages_, "Page_Debut", l);
    l->addWidget(textOf(QStringLiteral("Cliquez sur \"Enregistrer sous ...\""), "lbl_Cliquez", start));
    auto *close = buttonOf(QStringLiteral("Fermer"), "btn_Fermer", start);
    saveAs_ = buttonOf(QStringLiteral("Enregistrer sous..."), "btn_EnregistrerSous", start, true);
    l->addStretch();
    l->addLayout(buttonRow({close, saveAs_}));
    connect(close, &QPushButton::clicked, this, &TAutoBackup_frm::reject);
    connect(saveAs_, &QPushButton::clicked, this, &TAutoBackup_frm::saveAs);

    QWidget *running = pageOf(pages_, "Page_EnCours", l);
    l->addWidget(textOf(runningText(), "lbl_Sauvegarde", running));
    bar_ = new QProgressBar(running);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setAccessibleName(runningText().trimmed());
    // Matches the 0..1000 scale used by showProgress.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    l->addWidget(bar_);
    step_ = textOf(QString(), "lbl_Etape", running);
    step_->setProperty("role", QStringLiteral("caption"));
    l->addWidget(step_);
    l->addStretch();

    QWidget *done = pageOf(pages_, "Page_Termine", l);
    l->addWidget(textOf(successText(), "lbl_Succes", done));
    written_ = textOf(QString(), "lbl_Fichier", done);
    written_->setProperty("role", QStringLiteral("caption"));
    written_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(written_);
    doneOk_ = buttonOf(QStringLiteral("OK"), "btn_OK_Termine", done, true);
    l->addStretch();
    l->addLayout(buttonRow({doneOk_}));
    connect(doneOk_, &QPushButton::clicked, this, &QDialog::accept);

    QWidget *error = pageOf(pages_, "Page_Erreur", l);
    l->addWidget(textOf(errorPageText(), "lbl_Erreur", error));
    reason_ = textOf(QString(), "lbl_Raison", error);
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(reason_);
    errorOk_ = buttonOf(QStringLiteral("OK"), "btn_OK_Erreur", error, true);
    l->addStretch();
    l->addLayout(buttonRow({errorOk_}));
    connect(errorOk_, &QPushButton::clicked, this, &QDialog::accept);

    // The stack's indexes follow the order in which the pages are added above.
    showPage(StartPage);
}

int TAutoBackup_frm::currentPage() const { return pages_->currentIndex(); }

// The running page gets no default button, so Enter does nothing there. On the other pages, only
// that page's button becomes the default and takes focus.
void TAutoBackup_frm::showPage(int page) {
    pages_->setCurrentIndex(page);
    // Enter presses the page's own button.
    QPushButton *def = page == DonePage ? doneOk_ : page == ErrorPage ? errorOk_ : page == StartPage ? saveAs_ : nullptr;
    for (QPushButton *b : {doneOk_, errorOk_, saveAs_})
        b->setDefault(b == def);
    if (def)
        def->setFocus();
}

void TAutoBackup_frm::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Started once the window is on screen, so that its pages show while it works.
    QTimer::singleShot(0, this, &TAutoBackup_frm::start);
}

// Escape and the title bar's close both come here and are ignored during a run.
void TAutoBackup_frm::reject() {
    if (!running_) // a copy under way cannot be left
        QDialog::reject();
}

void TAutoBackup_frm::start() {
    // startPending_ lets a window start only once, even when it is shown again. The visibility
    // test covers a timer that fires after the window was hidden.
    if (running_ || !startPending_ || !isVisible())
        return;
    startPending_ = false;
    result_ = BackupResult();
    showPage(StartPage);
    if (mode_ == Mode::Manual) {
        saveAs();
        return;
    }
    // startedAt_ sets the backup's time when it is valid; otherwise the current time is used.
    const QDateTime at = startedAt_.isValid() ? startedAt_ : QDateTime::currentDateTime();
    run([this, at](const Progress &p) { return automaticBackup(database_, at, p); });
    // Stopped leaves the start page showing; Refused and Failed leave the error page open until
    // the user presses OK.
    if (result_.outcome == BackupResult::Outcome::Done || result_.outcome == BackupResult::Outcome::Off)
        accept();
}

void TAutoBackup_frm::saveAs() {
    QString folder;
    try {
        folder = loadSettings(database_.backup()).BackupDir;
    } catch (const storage::DbError &) {
        // The chooser then starts in the user's folder.
    }
    // The chooser falls back to the home folder when the stored folder is empty, missing, or could
    // not be read.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString chosen = zud::ui::getSaveFileName(this, QStringLiteral("Enregistrer sous..."), folder,
                                                    QStringLiteral("Sauvegarde (*.qvd_Backup)"));
    if (chosen.isEmpty())
        return; // stays on the start page
    run([this, chosen](const Progress &p) { return manualBackup(database_, chosen, p); });
}

void TAutoBackup_frm::run(const std::function<BackupResult(const Progress &)> &work) {
    setRunning(true);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    step_->clear();
    showPage(RunningPage);
    // Lets the running page paint before the work blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The work runs synchronously on this thread, driven by the progress callback.
    result_ = work(showProgress(bar_, step_));
    // Cleared before a page is chosen, so the result pages can be closed again.
    setRunning(false);
    switch (result_.outcome) {
    case BackupResult::Outcome::Done:
        showPage(DonePage);
        break;
    case BackupResult::Outcome::Off:
    case BackupResult::Outcome::Stopped:
        showPage(StartPage);
        break;
    case BackupResult::Outcome::Refused:
    case BackupResult::Outcome::Failed:
        reason_->setText(result_.reason);
        showPage(ErrorPage);
        break;
    }
}

void TAutoBackup_frm::setRunning(bool on) {
    running_ = on;
    // The close button is hidden for the whole run, matching what reject refuses.
    titleBar_->closeButton()->setVisible(!on);
}

} // namespace zud::backup::ui
