#pragma once
// The backup window TAutoBackup_frm ("Sauvegarde"): the automatic backup when the program
// closes, the copy made by hand, with its progress; and the progress display shared with the
// restoration window.
#include "backup/Backup.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace zud::ui {
class TitleBar;
}

namespace zud::backup::ui {

// A Progress that shows the work on `bar` (by thousandths of the bytes, a running bar for a
// step without measure) and names the step on `step`, letting the windows paint now and then
// (user input waits: the work runs on the GUI thread). It never stops the work.
Progress showProgress(QProgressBar *bar, QLabel *step);
// What a step of a backup or a restoration is doing, as the windows name it.
QString stageText(Stage stage);

class TAutoBackup_frm : public QDialog {
    Q_OBJECT
public:
    // Automatic: the backup into the backup folder when the program closes (the window closes by
    // itself once it is written and checked). Manual: "Créer une copie de sauvegarde...", a copy
    // under a name chosen at once ("Enregistrer sous...").
    enum class Mode { Automatic, Manual };
    // The pages, in the order of the stack.
    enum Pages { StartPage, RunningPage, DonePage, ErrorPage };

    explicit TAutoBackup_frm(storage::Database &database, QWidget *parent = nullptr);
    // Set by the caller before it shows the window.
    void setMode(Mode mode) {
        mode_ = mode;
        startPending_ = true;
    }
    Mode mode() const { return mode_; }
    // The time the automatic backup takes for its name (the current time when not set).
    void setStartedAt(const QDateTime &at) { startedAt_ = at; }

    int currentPage() const;
    const BackupResult &result() const { return result_; }
    QProgressBar *progressBar() const { return bar_; }
    // "Enregistrer sous..." (the start page's button).
    void saveAs();

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    // While the work runs the window cannot be closed (its close mark is hidden).
    void setRunning(bool on);
    void start();
    void run(const std::function<BackupResult(const Progress &)> &work);
    void showPage(int page);

    storage::Database &database_;
    Mode mode_ = Mode::Manual;
    QDateTime startedAt_;
    bool running_ = false;
    zud::ui::TitleBar *titleBar_;
    bool startPending_ = true; // the mode's work runs at the next showing
    BackupResult result_;
    QStackedWidget *pages_;
    QProgressBar *bar_;
    QLabel *step_, *reason_, *written_;
    QPushButton *doneOk_, *errorOk_, *saveAs_;
};

} // namespace zud::backup::ui
