#pragma once
// What a transaction wrote, by kind of row: the ids its writes recorded (Transaction::touched),
// handed to the connection's change listener when the outermost transaction commits. The
// kinds are open: each subsystem names its own (see docs/architecture.md, "Changes").
#include <QList>
#include <map>
#include <string>

namespace zud::storage {

// A kind of row, named once by the subsystem that owns it, e.g.
//   inline constexpr storage::ChangeKind Machines{"machines"};
// Two kinds with the same name are the same kind.
class ChangeKind {
public:
    explicit constexpr ChangeKind(const char *name) : name_(name) {}
    const char *name() const { return name_; }

private:
    const char *name_;
};

// The ids written (inserted, updated or deleted), by kind; ids are the tables' keys.
class ChangeSet {
public:
    ChangeSet() = default;
    // {{kind, {ids}}, ...}
    ChangeSet(std::initializer_list<std::pair<ChangeKind, QList<qint64>>> ids);

    void add(ChangeKind kind, qint64 id) { ids_[kind.name()] << id; }
    void add(ChangeKind kind, const QList<qint64> &ids);
    void merge(const ChangeSet &other);
    // The ids recorded for `kind`, in the order recorded, repeats included; empty when none.
    QList<qint64> ids(ChangeKind kind) const;
    bool isEmpty() const { return ids_.empty(); }
    // Each kind recorded, by name, with its ids.
    const std::map<std::string, QList<qint64>> &byKind() const { return ids_; }

private:
    std::map<std::string, QList<qint64>> ids_; // no entry without an id
};

} // namespace zud::storage
