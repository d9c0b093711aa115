#include "app/ui/Subsystems.h"

#include "backup/ui/BackupModule.h"
#include "catalogue/ui/CatalogueModule.h"
#include "clients/ui/ClientsModule.h"
#include "delivery/ui/DeliveryModule.h"
#include "expenses/ui/ExpensesModule.h"
#include "payments/ui/PaymentsModule.h"
#include "printing/ui/PrintingModule.h"
#include "reception/ui/ReceptionModule.h"
#include "settings/ui/SettingsModule.h"
#include "sms/ui/SmsModule.h"
#include "statistics/ui/StatisticsModule.h"
#include "workshop/ui/WorkshopModule.h"

namespace zud::app {

void installSubsystems(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // Printing first: the pages built after it find its print actions set.
    printing::ui::install(ctx, host);
    catalogue::ui::install(ctx, host);
    clients::ui::install(ctx, host);
    payments::ui::install(ctx, host);
    reception::ui::install(ctx, host);
    workshop::ui::install(ctx, host);
    delivery::ui::install(ctx, host);
    expenses::ui::install(ctx, host);
    // After the workshop: "Général" opens its remarks editor.
    settings::ui::install(ctx, host);
    sms::ui::install(ctx, host);
    statistics::ui::install(ctx, host);
    backup::ui::install(ctx, host);
}

} // namespace zud::app
