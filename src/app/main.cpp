// Zudmantel: start-up of the program.
#include "shell/Session.h"
#include "storage/Palette.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/LoginPage.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/PaintProbe.h"
#include "shell/ui/SingleInstance.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"
#include "storage/Faults.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QSplashScreen>
#include <QTranslator>

#include "app/ui/Subsystems.h"

namespace {

QPixmap splashPicture() {
    QPixmap pm(460, 220);
    pm.fill(QColor(zud::Palette::current().accent));
    QPainter p(&pm);
    p.setPen(QColor(zud::Palette::current().onAccent));
    QFont f = p.font();
    f.setPointSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 60, 460, 50), Qt::AlignCenter, QStringLiteral("Zudmantel"));
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 115, 460, 30), Qt::AlignCenter, QStringLiteral("TREMALINE - Zudmantel 2018"));
    p.drawText(QRect(0, 170, 460, 30), Qt::AlignCenter, QStringLiteral("Chargement…"));
    return pm;
}

} // namespace

int main(int argc, char **argv) {
    // A write past the system's file-size limit is refused with a message, not the end of the program.
    zud::storage::refuseWritesPastFileSizeLimit();
    // An exception escaping an event handler or a slot is told (and the repair offered
    // for a database error) instead of ending the program.
    zud::ui::GuardedApplication app(argc, argv);
    zud::ui::MainWindow *running = nullptr; // the window of the run under way, once built

    // Before anything else: the installation lock and the channel of the running program.
    // A second start sees the first at once (even while it opens the database), and the
    // creation tool never rebuilds the files under the program.
    const QString folder = QCoreApplication::applicationDirPath();
    zud::ui::SingleInstance instance(folder);
    const zud::ui::SingleInstance::Start start = instance.start([&running] {
        if (!running)
            return;
        if (running->isMinimized())
            running->showNormal();
        running->show();
        running->raise();
        running->activateWindow();
    });
    if (start == zud::ui::SingleInstance::Start::AlreadyRunning)
        return 0;
    app.setEscapeHandler([&running](const std::exception_ptr &e) {
        // The repair closes the database: not while a dialog that may hold rows is open.
        std::function<void()> repair;
        if (running && !QApplication::activeModalWidget())
            repair = [&running] { running->RepairDatabase(); };
        zud::ui::reportEscaped(e, repair);
    });
    app.setApplicationName(zud::ui::MainWindow::title());
    app.setApplicationDisplayName(zud::ui::MainWindow::title());
    // A French program whatever the system's language: calendars, day and month names, and
    // Qt's own texts (edit menus of the fields) when the Qt translations are installed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    if (start == zud::ui::SingleInstance::Start::Refused) {
        zud::ui::As_MSG(instance.refusalText(), false);
        return 1;
    }

    QSplashScreen splash(splashPicture());
    splash.show();
    app.processEvents();

    zud::storage::Database database(folder);
    zud::ui::setInstallationFolder(database.appPath());
    if (!database.mainFileExists()) {
        splash.close();
        zud::ui::As_MSG(zud::storage::missingDatabaseStartupText(), false);
        return 1;
    }
    if (!zud::ui::openDatabaseAtStartup(database, [&splash] { splash.close(); }))
        return 1;

    // A database that opens may still fail while the window loads its lists: the error is
    // told with the repair offered, and after a repair the window is built again.
    for (;;) {
        try {
            zud::shell::Session session(database);
            zud::ui::MainWindow window(session);
            zud::app::installSubsystems(window.context(), window);
            running = &window;
            zud::ui::traceStartupFromEnvironment(window.loginPage());
            window.showMaximized();
            splash.finish(&window);
            const int code = app.exec();
            running = nullptr;
            return code;
        } catch (...) {
            running = nullptr;
            splash.close();
            const std::exception_ptr e = std::current_exception();
            if (!zud::ui::isDatabaseError(e)) {
                zud::ui::As_MSG(zud::ui::failureText(zud::ui::Failure::Write, zud::ui::engineText(e)), false);
                return 1;
            }
            const QString why = zud::ui::failureText(zud::ui::Failure::Read, zud::ui::engineText(e));
            if (!zud::ui::repairMayHelp(e)) { // a full disk, a read-only file…: the message says what to do
                zud::ui::As_MSG(why, false);
                return 1;
            }
            if (!zud::ui::offerRepair(database, why))
                return 1;
        }
    }
}
