#pragma once
#include "shell/ui/AppContext.h"

namespace zud::sms::ui {

// The SMS settings page, the free text and progress windows, the modem (opened from its
// settings) and the hooks sendMachineSms and stopModem.
void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host);

} // namespace zud::sms::ui
