#pragma once
// Defaults the exit voucher window starts from, read from the shop's parameters.
#include "storage/Sql.h"

namespace zud::delivery {

// The parameter VALIDER_AUTO of MyParams: "T" ticks the "Valider" box of a voucher being
// edited, so that saving it validates it. Any other value, or no such row, leaves it unticked.
bool autoValidateDefault(storage::Connection &db);

} // namespace zud::delivery
