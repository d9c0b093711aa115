#include "storage/Database.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("TREMALINE - Zudmantel 2018"));
    zud::storage::Database db(QCoreApplication::applicationDirPath());
    if (!db.mainFileExists()) {
        QMessageBox::critical(nullptr, app.applicationName(), zud::storage::missingDatabaseStartupText());
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("TREMALINE - Zudmantel 2018"));
    w.resize(1200, 800);
    w.show();
    return app.exec();
}
