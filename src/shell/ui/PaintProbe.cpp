#include "shell/ui/PaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace zud::ui {

namespace {
qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

PaintProbe::PaintProbe(Match match, std::function<void(qint64)> painted, QObject *parent)
    : QObject(parent), match_(std::move(match)), painted_(std::move(painted)) {
    qApp->installEventFilter(this);
}

PaintProbe::~PaintProbe() {
    if (QCoreApplication *app = QCoreApplication::instance()) // none when it goes with the application
        app->removeEventFilter(this);
}

void PaintProbe::rearm(Match match) {
    match_ = std::move(match);
    armed_ = true;
}

bool PaintProbe::eventFilter(QObject *o, QEvent *e) {
    if (armed_ && e->type() == QEvent::Paint && o->isWidgetType() && match_(static_cast<QWidget *>(o))) {
        armed_ = false;
        // Painting and the flush to the screen finish before the event loop turns again.
        QTimer::singleShot(0, this, [this] { painted_(steadyNs()); });
    }
    return false;
}

void traceStartupFromEnvironment(QWidget *loginPage) {
    const QString file = qEnvironmentVariable("ZUD_PAINT_TRACE");
    if (file.isEmpty())
        return;
    QPointer<QWidget> page(loginPage);
    new PaintProbe([page](QWidget *w) { return page && (w == page || page->isAncestorOf(w)); },
                   [file](qint64 ns) {
                       QFile out(file);
                       if (out.open(QIODevice::WriteOnly | QIODevice::Append))
                           out.write(QByteArray::number(ns) + " login\n");
                       // Ends the main event loop, also when it has not started yet (the paint
                       // may come while the splash screen waits for the window).
                       auto *quit = new QTimer(qApp);
                       QObject::connect(quit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
                       quit->start(10);
                   },
                   qApp);
}

} // namespace zud::ui
