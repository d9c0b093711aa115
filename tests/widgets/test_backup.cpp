// The backup windows in the real main window with every subsystem installed: closing it as the
// user does runs the automatic backup in the backup window when it is on; the settings page
// "Sauvegarde/Restauration" makes a copy by hand, restores a backup and empties the database.
#include "app/ui/Subsystems.h"
#include "backup/Backup.h"
#include "backup/BackupSettings.h"
#include "backup/RecoveryKey.h"
#include "backup/ui/BackupPage.h"
#include "backup/ui/BackupWindow.h"
#include "backup/ui/RestoreWindow.h"
#include "demo/DemoData.h"
#include "shell/Passwords.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/MainWindow.h"
#include "storage/Faults.h"
#include "storage/InstallConfig.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

using namespace zud;
namespace DS = zud::ui::DialogScript;

namespace {

class Closing : public ::testing::Test {
protected:
    void SetUp() override {
        DS::activate();
        DS::reset();
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<ui::MainWindow>(*session);
        app::installSubsystems(w->context(), *w);
        w->show();
        w->DOLogin(shell::loadUser(inst.db(), 1));
        ASSERT_TRUE(w->isLoggedIn());
        DS::reset();
    }
    void TearDown() override { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join("; ").toStdString(); }
    void setBackup(bool on, const QString &folder) { backup::saveSettings(inst.database().backup(), {on, folder}); }
    QByteArray key() { return storage::InstallConfig::load(inst.folder()).mainKey; }
    backup::ui::BackupPage *settingsPage() { return w->findChild<backup::ui::BackupPage *>("Config_Sauvegarde"); }
    qint64 count(const QString &table) { return inst.db().scalar("SELECT count(*) FROM " + table).toLongLong(); }

    test::TempInstall inst;
    // On the build's disk: the automatic backup writes to local disks only, and /tmp may be
    // a file system in memory.
    QTemporaryDir target{QCoreApplication::applicationDirPath() + "/sauvegardes-XXXXXX"};
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<ui::MainWindow> w;
};

// What the backup window's progress bar shows each time it is painted, with the page shown and
// whether the backup's final file exists at that instant.
class BarWatch : public QObject {
public:
    explicit BarWatch(QString finalName = {}) : finalName_(std::move(finalName)) { qApp->installEventFilter(this); }
    ~BarWatch() override { qApp->removeEventFilter(this); }
    struct Seen {
        int value, maximum;
        bool finalExists;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->objectName() == "ProgressBar")
            if (auto *bar = qobject_cast<QProgressBar *>(o); bar && bar->window()->objectName() == "TAutoBackup_frm")
                seen.push_back({bar->value(), bar->maximum(), !finalName_.isEmpty() && QFileInfo::exists(finalName_)});
        return false;
    }

private:
    QString finalName_;
};

QLabel *label(QWidget *w, const char *name) { return w->findChild<QLabel *>(name); }
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(name); }

} // namespace

TEST_F(Closing, WithAutomaticBackupOffNothingIsWritten) {
    const QString folder = target.filePath("atelier");
    setBackup(false, folder);
    w->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(DS::messages(), QStringList());
}

TEST_F(Closing, WithItOnTheFolderGetsACheckedBackup) {
    const QString folder = target.filePath("atelier/soir");
    setBackup(true, folder);
    // The window shows its progress while it copies, then closes by itself.
    BarWatch watch;
    bool shownAfter = true;
    DS::onNextForm([&](QDialog *form) {
        shownAfter = form->isVisible();
        return -1;
    });
    w->close();
    EXPECT_FALSE(shownAfter);
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_EQ(watch.seen.front().value, 0);
    EXPECT_TRUE(std::any_of(watch.seen.begin(), watch.seen.end(), [](auto s) { return s.value == 1000; }));
    const QStringList made = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
    EXPECT_TRUE(made[0].startsWith("ZevS_backup_(") && made[0].endsWith(").qvd_backup")) << made[0].toStdString();
    EXPECT_TRUE(backup::checkBackupFile(folder + "/" + made[0], storage::InstallConfig::load(inst.folder()).mainKey).valid());
    EXPECT_EQ(DS::messages(), QStringList());
}

// The error page, with the reason; Enter presses its "OK" and the program ends.
TEST_F(Closing, AFolderThatIsNotALocalDiskIsTold) {
    setBackup(true, "Sauvegardes");
    int page = -1;
    QString reason;
    bool closedByEnter = false;
    DS::onNextForm([&](QDialog *form) {
        page = static_cast<backup::ui::TAutoBackup_frm *>(form)->currentPage();
        reason = label(form, "lbl_Raison")->text();
        EXPECT_TRUE(label(form, "lbl_Erreur")->isVisible());
        EXPECT_EQ(label(form, "lbl_Erreur")->text(), backup::errorPageText());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Return);
        closedByEnter = !form->isVisible() && form->result() == QDialog::Accepted;
        return -1;
    });
    w->close();
    EXPECT_EQ(page, backup::ui::TAutoBackup_frm::ErrorPage);
    EXPECT_TRUE(reason.contains("chemin complet")) << reason.toStdString();
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(DS::messages(), QStringList());
}

// "Créer une copie de sauvegarde...": the name asked at once; while the copy runs its name does
// not exist yet; "Sauvegarde a été créé avec succès!" shows when the file is whole and checked.
TEST_F(Closing, AManualCopyShowsSuccessOnlyOnceTheFileIsComplete) {
    const QString chosen = target.filePath("copie du soir");
    const QString file = chosen + ".qvd_Backup";
    BarWatch watch(file);
    DS::answerFile(chosen);
    int page = -1;
    bool complete = false;
    DS::onNextForm([&](QDialog *form) {
        page = static_cast<backup::ui::TAutoBackup_frm *>(form)->currentPage();
        EXPECT_EQ(label(form, "lbl_Succes")->text(), backup::successText());
        EXPECT_TRUE(label(form, "lbl_Succes")->isVisible());
        complete = backup::checkBackupFile(file, key()).valid();
        button(form, "btn_OK_Termine")->click();
        return -1;
    });
    settingsPage()->createCopy();
    EXPECT_EQ(page, backup::ui::TAutoBackup_frm::DonePage);
    EXPECT_TRUE(complete);
    ASSERT_FALSE(watch.seen.empty());
    for (const BarWatch::Seen &s : watch.seen)
        EXPECT_FALSE(s.finalExists);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"copie du soir.qvd_Backup"});

    // Cancelling the name leaves the window on its start page, nothing written.
    DS::answerFile(QString());
    DS::onNextForm([&](QDialog *form) {
        page = static_cast<backup::ui::TAutoBackup_frm *>(form)->currentPage();
        return -1;
    });
    settingsPage()->createCopy();
    EXPECT_EQ(page, backup::ui::TAutoBackup_frm::StartPage);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 1);
}

// A disk that fills up during the copy (a file-size limit of half the database): the error page
// with the reason, and no file under the chosen name nor a partial one.
TEST_F(Closing, AFullDiskShowsTheErrorPageAndLeavesNoFile) {
    inst.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 limit = QFileInfo(inst.folder() + "data.db").size() / 2;
    const QString chosen = target.filePath("copie.qvd_Backup");
    storage::refuseWritesPastFileSizeLimit();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    DS::answerFile(chosen);
    int page = -1;
    QString reason;
    DS::onNextForm([&](QDialog *form) {
        page = static_cast<backup::ui::TAutoBackup_frm *>(form)->currentPage();
        reason = label(form, "lbl_Raison")->text();
        return -1;
    });
    {
        // Only the soft limit: it is put back as it was.
        const rlimit limited{rlim_t(limit), before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        settingsPage()->createCopy();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    }
    EXPECT_EQ(page, backup::ui::TAutoBackup_frm::ErrorPage);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList());
}

// "Restaurer...": the backups of the folder, each checked when chosen; a valid one replaces the
// data and the replaced file stays in "$BcpRestore$"; a file that is not a database is
// "NON-VALIDE" and cannot be restored; Enter alone never restores.
TEST_F(Closing, RestorationOfTheFolderBackups) {
    demo::generate(inst.db(), 0.02, QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
    const QString folder = target.path();
    setBackup(false, folder);
    ASSERT_TRUE(backup::manualBackup(inst.database(), folder + "/ZevS_backup_(14-12-2026_18;00;00).qvd_backup").done());
    const qint64 clients = count("Clients");
    {
        QFile junk(folder + "/notes.qvd_backup");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(10000, 'x'));
    }
    inst.db().exec("DELETE FROM Clients WHERE id_client > 10");
    ASSERT_LT(count("Clients"), clients);

    int page = -1;
    DS::onNextForm([&](QDialog *form) {
        auto *r = static_cast<backup::ui::TFrmRestoration *>(form);
        QTableWidget *list = r->list();
        EXPECT_EQ(list->rowCount(), 2);
        EXPECT_FALSE(label(form, "lbl_Valide")->isVisible());
        EXPECT_FALSE(label(form, "lbl_NonValide")->isVisible());
        EXPECT_FALSE(button(form, "Btn_Restore")->isVisible());
        int junkRow = -1, goodRow = -1;
        for (int i = 0; i < list->rowCount(); ++i)
            (list->item(i, 0)->text() == "notes.qvd_backup" ? junkRow : goodRow) = i;
        list->selectRow(junkRow);
        EXPECT_TRUE(label(form, "lbl_NonValide")->isVisible());
        EXPECT_EQ(label(form, "lbl_NonValide")->text(), "NON-VALIDE");
        EXPECT_FALSE(label(form, "lbl_Valide")->isVisible());
        EXPECT_FALSE(button(form, "Btn_Restore")->isVisible());
        EXPECT_EQ(list->item(junkRow, 3)->text(), "NON-VALIDE");
        EXPECT_FALSE(label(form, "lbl_Raison")->text().isEmpty());
        list->selectRow(goodRow);
        EXPECT_EQ(label(form, "lbl_Valide")->text(), "VALIDE");
        EXPECT_TRUE(label(form, "lbl_Valide")->isVisible());
        EXPECT_EQ(list->item(goodRow, 3)->text(), "VALIDE");
        EXPECT_TRUE(button(form, "Btn_Restore")->isVisible());
        // Enter in the list does not restore: only the focused button takes it.
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(r->currentPage(), backup::ui::TFrmRestoration::ChoosePage);
        button(form, "Btn_Restore")->click();
        page = r->currentPage();
        EXPECT_TRUE(label(form, "lbl_Notes")->text().contains("$BcpRestore$"));
        button(form, "btn_Fermer")->click();
        return -1;
    });
    settingsPage()->openRestoration();
    EXPECT_EQ(page, backup::ui::TFrmRestoration::DonePage);
    EXPECT_EQ(count("Clients"), clients);
    EXPECT_EQ(QDir(backup::safetyCopyFolder(inst.folder())).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(DS::messages(), QStringList());
}

// A backup of another installation (a new computer after a disk died): "NON-VALIDE" with the
// reason until its recovery code is given; a mistyped code is told.
TEST_F(Closing, ABackupOfAnotherInstallationNeedsItsRecoveryCode) {
    test::TempInstall other;
    const QString file = target.filePath("autre.qvd_backup");
    ASSERT_TRUE(backup::manualBackup(other.database(), file).done());
    const QString code = backup::recoveryCode(storage::InstallConfig::load(other.folder()).mainKey);
    DS::answerFile(file);
    DS::onNextForm([&](QDialog *form) {
        auto *r = static_cast<backup::ui::TFrmRestoration *>(form);
        button(form, "btn_Parcourir")->click();
        EXPECT_EQ(r->check().verdict, backup::Verdict::OtherKey);
        EXPECT_TRUE(label(form, "lbl_NonValide")->isVisible());
        EXPECT_FALSE(button(form, "Btn_Restore")->isVisible());
        EXPECT_TRUE(form->findChild<QWidget *>("P_AutreCle")->isVisible());
        auto *edit = form->findChild<QLineEdit *>("Edt_CodeRecuperation");
        edit->setText(QString(code).replace(3, 1, code[3] == 'A' ? "B" : "A"));
        button(form, "btn_UtiliserCode")->click();
        EXPECT_EQ(DS::messages().size(), 1);
        EXPECT_FALSE(button(form, "Btn_Restore")->isVisible());
        edit->setText(code.toLower());
        button(form, "btn_UtiliserCode")->click();
        EXPECT_TRUE(label(form, "lbl_Valide")->isVisible());
        EXPECT_TRUE(button(form, "Btn_Restore")->isVisible());
        return int(zud::ui::mrCancel);
    });
    settingsPage()->openRestoration();
}

// "Vider la base de données ": a wrong password is refused and nothing changes; a refused
// confirmation changes nothing; with both, the business rows go.
TEST_F(Closing, EmptyingAsksThePasswordThenTheConfirmation) {
    demo::generate(inst.db(), 0.02, QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
    inst.db().exec("UPDATE Utilisateurs SET Password = '" + shell::hashPassword("s3cret") + "' WHERE Utilisateur_Code = 1");
    const qint64 clients = count("Clients");
    ASSERT_GT(clients, 0);
    auto typing = [](const QString &password) {
        DS::onNextForm([password](QDialog *form) {
            auto *edit = form->findChild<QLineEdit *>("Edt_MotDePasse");
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            edit->setText(password);
            QTest::keyClick(edit, Qt::Key_Return);
            return -1;
        });
    };
    typing("S3CRET");
    settingsPage()->AdvGlowButton12Click();
    EXPECT_EQ(DS::messages(), QStringList{"Mot de passe incorrect"});
    EXPECT_EQ(DS::confirmations(), QStringList());
    EXPECT_EQ(count("Clients"), clients);

    typing("s3cret");
    DS::answerConfirmation(zud::ui::mrNo);
    settingsPage()->AdvGlowButton12Click();
    EXPECT_EQ(DS::confirmations(), QStringList{"ATTENTION !! Êtes-vous sûr de vouloir vider la base de données ???? "});
    EXPECT_EQ(DS::confirmationFocus(), QStringList{"Non"});
    EXPECT_EQ(count("Clients"), clients);

    typing("s3cret");
    DS::answerConfirmation(zud::ui::mrYes);
    settingsPage()->AdvGlowButton12Click();
    EXPECT_EQ(count("Clients"), 0);
    EXPECT_GT(count("Utilisateurs"), 0);
}

// The settings page posts the folder and the box; a folder the automatic backup cannot use is
// refused when the box is on.
TEST_F(Closing, TheSettingsArePostedOrCancelled) {
    backup::ui::BackupPage *p = settingsPage();
    ASSERT_NE(p, nullptr);
    p->show();
    auto *folder = p->findChild<QLineEdit *>("BackupDir");
    auto *box = p->findChild<QAbstractButton *>("BackupActive");
    folder->setText(target.filePath("soir"));
    box->setChecked(true);
    EXPECT_TRUE(p->isModified());
    p->cancel();
    EXPECT_EQ(folder->text(), "");
    EXPECT_FALSE(box->isChecked());

    folder->setText("relatif");
    box->setChecked(true);
    p->post();
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(p->isModified());
    EXPECT_FALSE(backup::loadSettings(inst.database().backup()).BackupActive);

    folder->setText(target.filePath("soir"));
    QTest::keyClick(folder, Qt::Key_Return);
    const backup::Settings s = backup::loadSettings(inst.database().backup());
    EXPECT_TRUE(s.BackupActive);
    EXPECT_EQ(s.BackupDir, target.filePath("soir"));
    EXPECT_FALSE(p->isModified());
}
