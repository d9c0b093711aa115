// Closing the program runs the automatic backup when it is on: the real main window with every
// subsystem installed, closed as the user closes it.
#include "app/ui/Subsystems.h"
#include "backup/Backup.h"
#include "backup/BackupSettings.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/MainWindow.h"
#include "storage/InstallConfig.h"
#include "support/TempInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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

    test::TempInstall inst;
    // On the build's disk: the automatic backup writes to local disks only, and /tmp may be
    // a file system in memory.
    QTemporaryDir target{QCoreApplication::applicationDirPath() + "/sauvegardes-XXXXXX"};
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<ui::MainWindow> w;
};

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
    w->close();
    const QStringList made = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
    EXPECT_TRUE(made[0].startsWith("ZevS_backup_(") && made[0].endsWith(").qvd_backup")) << made[0].toStdString();
    EXPECT_TRUE(backup::checkBackupFile(folder + "/" + made[0], storage::InstallConfig::load(inst.folder()).mainKey).valid());
    EXPECT_EQ(DS::messages(), QStringList());
}

TEST_F(Closing, AFolderThatIsNotALocalDiskIsTold) {
    setBackup(true, "Sauvegardes");
    w->close();
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(DS::messages()[0].startsWith(backup::errorPageText())) << DS::messages()[0].toStdString();
    EXPECT_TRUE(DS::messages()[0].contains("chemin complet")) << DS::messages()[0].toStdString();
}
