// Zudmantel: start-up of the program.
#include "shell/Session.h"
#include "shell/ui/Palette.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SingleInstance.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"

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
    pm.fill(QColor(zud::ui::Palette::current().accent));
    QPainter p(&pm);
    p.setPen(QColor(zud::ui::Palette::current().onAccent));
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
    QApplication app(argc, argv);
    app.setApplicationName(zud::ui::MainWindow::title());
    app.setApplicationDisplayName(zud::ui::MainWindow::title());
    // A French program whatever the system's language: calendars, day and month names, and
    // Qt's own texts (edit menus of the fields) when the Qt translations are installed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    const QString folder = QCoreApplication::applicationDirPath();
    zud::ui::SingleInstance instance(folder);
    if (instance.notifyRunning())
        return 0;

    QSplashScreen splash(splashPicture());
    splash.show();
    app.processEvents();

    zud::storage::Database database(folder);
    if (!database.mainFileExists()) {
        splash.close();
        zud::ui::As_MSG(zud::storage::missingDatabaseStartupText(), false);
        return 1;
    }
    if (!zud::ui::openDatabaseAtStartup(database, [&splash] { splash.close(); }))
        return 1;

    zud::shell::Session session(database);
    zud::ui::MainWindow window(session);
    zud::app::installSubsystems(window.context(), window);

    instance.listen([&window] {
        if (window.isMinimized())
            window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.showMaximized();
    splash.finish(&window);
    return app.exec();
}
