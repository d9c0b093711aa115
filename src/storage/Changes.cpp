/*
 * Implements ChangeSet's keying of ids by kind name while keeping the rule that no kind maps to an
 * empty list.
 */
#include "storage/Changes.h"

namespace zud::storage {

ChangeSet::ChangeSet(std::initializer_list<std::pair<ChangeKind, QList<qint64>>> ids) {
    for (const auto &[kind, list] : ids)
        add(kind, list);
}

void ChangeSet::add(ChangeKind kind, const QList<qint64> &ids) {
    // Skipping empty lists means a set built only from empty lists stays empty.
    if (!ids.isEmpty())
        ids_[kind.name()] += ids;
}

void ChangeSet::merge(const ChangeSet &other) {
    for (const auto &[kind, list] : other.ids_)
        ids_[kind] += list;
}

QList<qint64> ChangeSet::ids(ChangeKind kind) const {
    const auto it = ids_.find(kind.name());
    return it == ids_.end() ? QList<qint64>() : it->second;
}

} // namespace zud::storage
