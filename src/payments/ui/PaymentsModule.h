#pragma once
#include "shell/ui/AppContext.h"

namespace zud::payments::ui {

// Creates the payments window and the entry dialog over the main window and sets
// ctx.actions.openPayments and ctx.actions.addPayment.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::payments::ui
