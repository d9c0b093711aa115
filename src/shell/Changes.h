#pragma once
// What a write changed, by kind of row. Every rule that writes rows a list shows reports
// them here (see docs/architecture.md, "Changes"); pages hand them to RefreshHub, whose lists
// re-read just the rows those ids touch.
#include <QList>

namespace zud::shell {

// The ids an action wrote (inserted, updated or deleted). Ids are the tables' keys:
// Id_machine, id_bonR, id_client, id_bonS.
struct Changes {
    QList<qint64> machines, receptions, clients, exits;
    bool isEmpty() const { return machines.isEmpty() && receptions.isEmpty() && clients.isEmpty() && exits.isEmpty(); }
    void merge(const Changes &o);
};

} // namespace zud::shell
