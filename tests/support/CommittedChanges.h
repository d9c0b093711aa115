#pragma once
// What a connection hands its change listener: the ids the writes recorded on their
// transactions, once the outermost one committed.
#include "storage/Sql.h"

#include <QStringList>

namespace zud::test {

// Each kind recorded, by name, with its ids ascending once each: "clients:4 machines:1,3".
QString changesText(const storage::ChangeSet &changed);

// Listens to `db` while it lives (in place of any other listener, put back by nobody).
class CommittedChanges {
public:
    explicit CommittedChanges(storage::Connection &db);
    ~CommittedChanges();
    CommittedChanges(const CommittedChanges &) = delete;
    CommittedChanges &operator=(const CommittedChanges &) = delete;

    // Every change set handed on, merged.
    const storage::ChangeSet &all() const { return all_; }
    // One changesText per change set handed on.
    const QStringList &texts() const { return texts_; }
    // The ids of `kind` handed on, ascending once each.
    QList<qint64> ids(storage::ChangeKind kind) const;
    void clear();

private:
    storage::Connection &db_;
    storage::ChangeSet all_;
    QStringList texts_;
};

} // namespace zud::test
