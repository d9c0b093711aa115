// The file choosers over the program's own folder while the database is open: browsing it
// leaves the engine's locks on data.db in place, and the installation's own files are
// neither listed nor accepted as an answer.
#include "shell/ui/Dialogs.h"
#include "support/TempInstall.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zud;
using namespace zud::ui;
namespace DS = zud::ui::DialogScript;

namespace {

// Whether a lock is held on `path` by another process than the one asking. Asked from a
// child process: a process never sees its own locks as conflicting, and a descriptor of the
// file opened and closed here would itself release them.
bool lockedByAnotherProcess(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_GETLK, &probe) != 0)
            _exit(2);
        _exit(probe.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// The names the chooser shows in its current folder.
QStringList listed(QFileDialog &dialog) {
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (!view)
        return names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

} // namespace

TEST(FileChooser, BrowsingTheProgramFolderKeepsTheDatabaseLocked) {
    DS::activate();
    DS::reset();
    test::TempInstall inst; // open: the engine holds its locks on data.db
    const QString folder = inst.folder();
    inst.db().exec("INSERT INTO Remarques VALUES ('ECRAN CASSE')"); // a -wal with content
    QFile pdf(folder + "facture.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    ASSERT_TRUE(QDir(folder).mkdir("copies"));
    ASSERT_TRUE(QFile::exists(folder + "data.db-wal"));
    ASSERT_TRUE(lockedByAnotherProcess(folder + "data.db"));
    setInstallationFolder(folder);

    for (FileChoice choice : {FileChoice::Open, FileChoice::Save, FileChoice::Folder}) {
        SCOPED_TRACE(int(choice));
        std::unique_ptr<QFileDialog> dialog(createFileDialog(choice, nullptr, "Enregistrer en PDF", folder));
        auto *model = dialog->findChild<QFileSystemModel *>();
        ASSERT_TRUE(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->setViewMode(QFileDialog::Detail); // with the type column
        dialog->show();
        // The model lists the folder on a thread of its own: wait for this folder's rows (a busy
        // machine may take a while, and another folder of the path can be reported first).
        const int expected = choice == FileChoice::Folder ? 1 : 6; // the folder chooser lists folders only
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0 && model->rowCount(model->index(folder.chopped(1))) >= expected, 30000);
        // Every entry gets its type and icon (what Qt's own provider reads the files for).
        const QModelIndex root = model->index(folder.chopped(1));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int row = 0; row < model->rowCount(root); ++row)
                    if (model->type(model->index(row, 0, root)).isEmpty())
                        return false;
                return true;
            }(),
            30000);
        for (int row = 0; row < model->rowCount(root); ++row)
            model->fileIcon(model->index(row, 0, root));
        QCoreApplication::processEvents();
        EXPECT_TRUE(lockedByAnotherProcess(folder + "data.db"));

        const QStringList names = listed(*dialog);
        for (const char *own : {"data.db", "data.db-wal", "data.db-shm", "bdd.dll", "zudmantel.conf"})
            EXPECT_FALSE(names.contains(own)) << own;
        EXPECT_TRUE(names.contains("copies")) << names.join(", ").toStdString();
        if (choice != FileChoice::Folder) {
            EXPECT_TRUE(names.contains("facture.pdf")) << names.join(", ").toStdString();
        }
    }
    EXPECT_TRUE(DS::errors().isEmpty());
}

// A name typed by hand that is one of the installation's files is refused, the chooser stays
// open; another name is the answer.
TEST(FileChooser, TheInstallationFilesAreRefusedAsAnAnswer) {
    DS::activate();
    DS::reset();
    test::TempInstall inst;
    const QString folder = inst.folder();
    setInstallationFolder(folder);
    std::unique_ptr<QFileDialog> dialog(
        createFileDialog(FileChoice::Save, nullptr, "Enregistrer en PDF", folder + "bon.pdf", "Documents PDF (*.pdf)"));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{folder + "bon.pdf"});
    dialog->show();
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(name && buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    ASSERT_TRUE(save);
    for (const char *own : {"data.db", "bdd.dll", "zudmantel.conf"}) {
        SCOPED_TRACE(own);
        DS::reset();
        name->setText(own);
        save->click();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(DS::messages().size(), 1);
        EXPECT_EQ(DS::messages().first(), QString::fromUtf8(own) +
                                              " est un fichier de la base de données de Zudmantel : il ne peut "
                                              "pas être choisi ici.<br>Choisissez un autre fichier.");
    }
    DS::reset();
    name->setText("copie.pdf");
    save->click();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{folder + "copie.pdf"});
    EXPECT_TRUE(DS::messages().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "data.db"));
}
