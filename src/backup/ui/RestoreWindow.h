#pragma once
// The restoration window TFrmRestoration ("Restauration"): the backups of the backup folder
// and any file chosen with "...", each checked ("VALIDE" / "NON-VALIDE" and why), a backup of
// another installation opened with its recovery code or key file, and DoRestoreDB with its
// progress.
#include "backup/Restore.h"
#include "shell/ui/AppContext.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace zud::ui {
class TitleBar;
}

namespace zud::backup::ui {

class TFrmRestoration : public QDialog {
    Q_OBJECT
public:
    enum Pages { ChoosePage, WaitPage, DonePage };

    explicit TFrmRestoration(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    // What the window does each time it opens: verdicts and "Restaurer" hidden, the field
    // emptied, the backups of `folder` listed (none checked yet), the first page.
    void prepare(const QString &folder);

    // "...": a file chosen with the file chooser, then checked.
    void BrowseClick();
    // Puts `file` in the field and runs the validity test.
    void choose(const QString &file);
    // The recovery code typed (or the key file chosen) for a backup of another installation:
    // the file is checked again with that key.
    void useRecoveryCode();
    void useKeyFile();
    // "Restaurer": DoRestoreDB with the file in the field.
    void Btn_RestoreClick();

    int currentPage() const;
    const FileCheck &check() const { return check_; }
    const RestoreResult &result() const { return result_; }
    QTableWidget *list() const { return list_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    // While the work runs the window cannot be closed (its close mark is hidden).
    void setRunning(bool on);
    void runCheck();
    void showVerdict();
    void markRow(const QString &file, const FileCheck &check);

    zud::ui::AppContext &ctx_;
    QByteArray key_;
    QString file_;
    QByteArray otherKey_;
    FileCheck check_;
    RestoreResult result_;
    bool running_ = false;
    zud::ui::TitleBar *titleBar_;
    QStackedWidget *pages_;
    QTableWidget *list_;
    QLineEdit *field_, *code_;
    QLabel *valid_, *invalid_, *reason_, *step_, *notes_;
    QFrame *keyPanel_; // the recovery code or key file of another installation
    QPushButton *restore_, *close_;
    QProgressBar *bar_;
};

} // namespace zud::backup::ui
