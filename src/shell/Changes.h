#pragma once
// The kinds of row the shell's lists show, for what a write records on its transaction
// (storage::Transaction::touched) and the refresh hub hands to the lists: each list re-reads
// just the rows those ids touch (see docs/architecture.md, "Changes"). A subsystem whose
// rows are of another kind declares its own storage::ChangeKind next to its writes.
#include "storage/Changes.h"

namespace zud::shell {

using Changes = storage::ChangeSet;

// Ids are the tables' keys.
namespace kind {
inline constexpr storage::ChangeKind Machines{"machines"};     // Id_machine
inline constexpr storage::ChangeKind Receptions{"receptions"}; // id_bonR: the voucher and its lines
inline constexpr storage::ChangeKind Clients{"clients"};       // id_client: the client's own fields
// id_client: only the client's totals (TotalVente, Versment), which only the client list
// shows; the lists that show the client's name do not re-read its rows for them.
inline constexpr storage::ChangeKind ClientTotals{"client totals"};
inline constexpr storage::ChangeKind Exits{"exits"}; // id_bonS
inline constexpr storage::ChangeKind Users{"users"}; // Utilisateur_Code: name, picture, permissions
} // namespace kind

} // namespace zud::shell
