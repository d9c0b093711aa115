// Zudmantel: the moment a widget is on screen, for the benchmark's timings.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zud::ui {

// Watches the application's paint events. The first time a widget accepted by `match` is
// painted, `painted` is called once that painting has gone to the screen (the next turn of the
// event loop, after the window's backing store is flushed), with the steady clock's time in
// nanoseconds (the system's monotonic clock: the same in every process). Once only; `rearm`
// watches again with another condition.
class PaintProbe : public QObject {
public:
    using Match = std::function<bool(QWidget *)>;
    PaintProbe(Match match, std::function<void(qint64)> painted, QObject *parent = nullptr);
    ~PaintProbe() override;
    void rearm(Match match);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Match match_;
    std::function<void(qint64)> painted_;
    bool armed_ = true;
};

// With ZUD_PAINT_TRACE=FILE in the environment: once the login page is first on screen, writes
// "<steady clock ns> login" to FILE and ends the program (the benchmark's start-up timing).
// Without the variable, nothing.
void traceStartupFromEnvironment(QWidget *loginPage);

} // namespace zud::ui
