#pragma once
// The catalogue's amount fields are the kit's (shell/ui/MoneyEdit.h).
#include "shell/ui/MoneyEdit.h"

namespace zud::catalogue::ui {
using zud::ui::MoneyEdit;
}
