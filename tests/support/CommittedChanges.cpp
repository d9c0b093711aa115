/*
 * Records what a connection hands its change listener. The constructor installs a lambda that
 * merges each change set into one running set and keeps its text. The destructor empties the
 * listener, and clear resets both records between steps of a test.
 */
#include "support/CommittedChanges.h"

namespace zud::test {

QString changesText(const storage::ChangeSet &changed) {
    QStringList kinds;
    for (const auto &[name, recorded] : changed.byKind()) {
        QList<qint64> ids = recorded;
        // The ids are copied because `changed` is const; sorting and dropping repeats makes the
        // text independent of write order, e.g. ids 3,1,3 read 1,3.
        storage::sortUnique(ids);
        QStringList s;
        for (qint64 v : ids)
            s << QString::number(v);
        kinds << QString::fromStdString(name) + u':' + s.join(u',');
    }
    return kinds.join(u' ');
}

CommittedChanges::CommittedChanges(storage::Connection &db) : db_(db) {
    db_.setChangeListener([this](const storage::ChangeSet &changed) {
        all_.merge(changed);
        texts_ << changesText(changed);
    });
}

CommittedChanges::~CommittedChanges() { db_.setChangeListener({}); }

QList<qint64> CommittedChanges::ids(storage::ChangeKind kind) const {
    QList<qint64> ids = all_.ids(kind);
    storage::sortUnique(ids);
    return ids;
}

void CommittedChanges::clear() {
    all_ = {};
    texts_.clear();
}

} // namespace zud::test
