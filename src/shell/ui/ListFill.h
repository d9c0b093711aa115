#pragma once
// Reads a big list into its model while the list is on screen: the first rows at once (a
// screenful and more: a list of up to `firstPart` rows is read whole, as a plain load), the
// rest a slice at a time between the window's events, so the first rows show at once and the
// window answers while the others come. The model's filter and sort apply to the rows as they
// arrive, so a search typed meanwhile gives what it gives once every row is in.
//
// The statement runs on the program's connection: a write meanwhile (which the refresh hub
// reports to the list) is followed by a new read of the list, which starts the fill again.
#include "storage/RowSet.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <memory>
#include <span>

namespace zud::storage {
class Connection;
class Statement;
} // namespace zud::storage

namespace zud::ui {

class RowSetModel;

// Follows a count while its list is still being read: " (lecture en cours…)".
QString fillingNote();
// Whether `error` (a slice's failure) is a read stopped by a rollback of its connection: the
// list is then read again, nothing to tell.
bool abortedByRollback(const std::exception_ptr &error);

class ListFill : public QObject {
    Q_OBJECT
public:
    explicit ListFill(RowSetModel *model, QObject *parent = nullptr);
    ~ListFill() override;

    // Replaces the model's rows by those of `sql` (checked against `columns`; `idColumn`
    // locates rows), reading the first part now. Throws storage::DbError (the model then keeps
    // no row and nothing is left to read) and storage::ColumnMismatch.
    void start(storage::Connection &db, const QString &sql, std::span<const storage::RowSet::Expected> columns, int idColumn);
    bool isFilling() const { return bool(statement_); }
    // Reads every row left now.
    void finish();
    // Reads on until row `id` is in (or no row is left); true when it is in.
    bool readUntil(qint64 id);
    // Stops reading; the rows read stay in the model and show.
    void cancel();
    // The user just acted on the list (a key typed in its search): the next slice waits a
    // moment, so the list's answer is painted and on screen before reading goes on.
    void giveWay();

    // Rows read at once by start() (5000 by default: about 30 ms of the workshop's list).
    void setFirstPart(int rows) { firstPart_ = rows; }
    // The time one slice reads for before the window's events run again, and the most rows it
    // reads (0: no limit but the time).
    void setSlice(int ms, int maxRows = 0) {
        sliceMs_ = ms;
        sliceRows_ = maxRows;
    }

signals:
    // Rows were added by a slice (not sent for those start() reads, nor by the last slice).
    void progressed();
    // Every row is in (sent by start() too when it read them all).
    void finished();
    // A slice failed (never start(), which throws): reading stopped, the rows read stay.
    void failed(std::exception_ptr error);

private:
    // Reads up to `rows` rows (0: no limit), stopping after `ms` milliseconds when ms > 0;
    // false when none is left.
    bool read(int rows, int ms);
    void slice();
    void schedule();
    void done();

    RowSetModel *model_;
    int idColumn_ = 0;
    std::unique_ptr<storage::Statement> statement_;
    int firstPart_ = 5000;
    int sliceMs_ = 15;
    int sliceRows_ = 0;
    QTimer *timer_; // the next slice
};

} // namespace zud::ui
