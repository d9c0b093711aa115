#include "statistics/ui/Background.h"

#include "shell/ui/Guard.h"

#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace zud::statistics::ui {

Background::Background(storage::Database &database, QProgressBar *bar, QWidget *parent)
    : QObject(parent), database_(database), bar_(bar), parent_(parent), slow_(new QTimer(this)) {
    slow_->setSingleShot(true);
    slow_->setInterval(200);
    connect(slow_, &QTimer::timeout, this, [this] {
        if (bar_ && thread_)
            bar_->show();
    });
    if (bar_) {
        bar_->setRange(0, 0); // busy: the engine tells no progress of one statement
        bar_->hide();
    }
}

Background::~Background() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void Background::start(Job job) {
    if (thread_) {
        waiting_ = std::move(job);
        return;
    }
    launch(std::move(job));
}

void Background::launch(Job job) {
    outcome_ = std::make_shared<Outcome>();
    // The reader is taken here, on the GUI thread, where the database is never closed meanwhile;
    // one given back by an earlier computation comes with its page cache warm.
    std::shared_ptr<storage::Connection> reader;
    try {
        reader = database_.lendReader();
    } catch (...) {
        outcome_->error = std::current_exception();
    }
    auto outcome = outcome_;
    thread_ = QThread::create([job = std::move(job), reader, outcome]() mutable {
        if (!reader)
            return;
        try {
            outcome->show = job(*reader);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        reader.reset(); // given back (or closed) on the thread that used it
    });
    connect(thread_, &QThread::finished, this, &Background::finished);
    slow_->start();
    thread_->start();
}

void Background::finished() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    slow_->stop();
    const std::shared_ptr<Outcome> outcome = std::move(outcome_);
    if (waiting_) {
        // A newer computation was asked for: this result is already out of date.
        launch(std::exchange(waiting_, {}));
        return;
    }
    if (bar_)
        bar_->hide();
    if (outcome->error)
        zud::ui::guardedRead(parent_, [&] { std::rethrow_exception(outcome->error); });
    else if (outcome->show)
        zud::ui::guardedRead(parent_, [&] { outcome->show(); });
    emit done();
}

} // namespace zud::statistics::ui
