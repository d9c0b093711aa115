#pragma once
// Runs the statistics' computations on a thread of their own, over a reading connection of
// their own, so that the window never waits for them: a computation still running after
// 200 ms shows its progress bar, and the page can be left meanwhile. A computation asked for
// while one runs replaces any other waiting; the running one's result is dropped.
#include "storage/Database.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QProgressBar;
class QThread;
class QTimer;
class QWidget;

namespace zud::statistics::ui {

class Background : public QObject {
    Q_OBJECT
public:
    // `bar` is shown while a computation has run for 200 ms.
    Background(storage::Database &database, QProgressBar *bar, QWidget *parent);
    ~Background() override; // waits for the running computation

    // `job` runs on the worker thread; `show` then runs on the GUI thread with its result.
    // A failure is shown as a failed read.
    template <class T> void run(std::function<T(storage::Connection &)> job, std::function<void(const T &)> show) {
        start([job = std::move(job), show = std::move(show)](storage::Connection &db) -> std::function<void()> {
            auto result = std::make_shared<T>(job(db));
            return [show, result] { show(*result); };
        });
    }
    bool busy() const { return thread_ != nullptr; }

signals:
    // A computation's result was shown (or its failure told).
    void done();

private:
    using Job = std::function<std::function<void()>(storage::Connection &)>;
    void start(Job job);
    void launch(Job job);
    void finished();

    storage::Database &database_;
    QPointer<QProgressBar> bar_;
    QWidget *parent_;
    QTimer *slow_;
    QThread *thread_ = nullptr;
    struct Outcome {
        std::function<void()> show;
        std::exception_ptr error;
    };
    std::shared_ptr<Outcome> outcome_;
    Job waiting_;
};

} // namespace zud::statistics::ui
