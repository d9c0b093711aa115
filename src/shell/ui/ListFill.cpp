#include "shell/ui/ListFill.h"

#include "shell/ui/RowSetModel.h"
#include "storage/Sql.h"

#include <QElapsedTimer>
#include <QTimer>
#include <climits>

namespace zud::ui {

namespace {
// The fewest rows read that a slice shows (the list's view takes them at once).
constexpr int kFewestShown = 2000;
} // namespace

QString fillingNote() { return QStringLiteral(" (lecture en cours…)"); }

bool abortedByRollback(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const storage::DbError &e) {
        return storage::isAbortedByRollback(e);
    } catch (...) {
        return false;
    }
}

ListFill::ListFill(RowSetModel *model, QObject *parent) : QObject(parent), model_(model), timer_(new QTimer(this)) {
    // A timer of the event loop (not a posted call): each slice waits for the events that came
    // meanwhile (keys, clicks, painting) to be handled first.
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (statement_)
            slice();
    });
}

ListFill::~ListFill() = default;

void ListFill::start(storage::Connection &db, const QString &sql, std::span<const storage::RowSet::Expected> columns,
                     int idColumn) {
    cancel();
    idColumn_ = idColumn;
    auto st = std::make_unique<storage::Statement>(db, sql);
    storage::RowSet rows;
    rows.start(*st, columns);
    statement_ = std::move(st);
    try {
        // The first part in the rows the model takes (one reset, its columns fitted to them).
        const bool more = rows.loadMore(*statement_, firstPart_);
        if (!more)
            statement_.reset();
        model_->setRows(std::move(rows), idColumn);
    } catch (...) {
        statement_.reset();
        model_->setRows(storage::RowSet(), idColumn);
        throw;
    }
    if (statement_)
        schedule();
    else
        emit finished();
}

bool ListFill::read(int rows, int ms) {
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    model_->appendRows([&](storage::RowSet &list) {
        constexpr int kStep = 64; // rows between two looks at the clock
        for (int left = rows > 0 ? rows : INT_MAX; more && left > 0;) {
            const int n = std::min(kStep, left);
            more = list.loadMore(*statement_, n);
            left -= n;
            if (ms > 0 && clock.elapsed() >= ms)
                break;
        }
    });
    return more;
}

void ListFill::finish() {
    if (!statement_)
        return;
    try {
        read(0, 0);
    } catch (...) {
        cancel();
        throw;
    }
    done();
}

bool ListFill::readUntil(qint64 id) {
    const storage::RowSet &rows = model_->rows();
    int from = 0;
    const auto holds = [&] {
        const int n = rows.rowCount();
        for (; from < n; ++from)
            if (rows.integer(from, idColumn_) == id && !rows.isNull(from, idColumn_)) {
                model_->showAppended();
                return true;
            }
        return false;
    };
    while (statement_) {
        if (holds())
            return true;
        bool more = false;
        try {
            more = read(1000, 0);
        } catch (...) {
            cancel();
            throw;
        }
        if (!more)
            done();
    }
    return holds();
}

void ListFill::cancel() {
    statement_.reset();
    timer_->stop();
    model_->showAppended();
}

void ListFill::schedule() { timer_->start(0); }

void ListFill::giveWay() {
    // Long enough for a paint of a maximised list and its flush to the screen (20-30 ms on a
    // busy machine without a graphics card); a user typing at four keys a second leaves the
    // reading most of its time.
    constexpr int kPauseMs = 60;
    if (statement_)
        timer_->start(kPauseMs);
}

void ListFill::slice() {
    bool more = false;
    try {
        more = read(sliceRows_, std::max(sliceMs_, 1));
    } catch (...) {
        cancel();
        emit failed(std::current_exception());
        return;
    }
    if (!more) {
        done();
        return;
    }
    // The list's view takes the rows read in batches that grow with it: its work on each
    // batch grows with the rows it shows.
    if (model_->notShownYet() >= std::max(kFewestShown, model_->rows().rowCount() / 4))
        model_->showAppended();
    emit progressed();
    schedule();
}

void ListFill::done() {
    cancel();
    model_->showAppended();
    emit finished();
}

} // namespace zud::ui
