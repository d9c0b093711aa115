#include "sms/ui/SmsModule.h"

#include "sms/ui/SmsWindows.h"

namespace zud::sms::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    auto *service = new SmsService(ctx, host.window());
    // Opened once at start-up; a modem absent or not set simply leaves the sending
    // commands saying "Appareil SMS non connecté".
    service->connectModem();
    ctx.actions.sendMachineSms = [service](QWidget *parent, qint64 machineId, const QString &smsType) {
        return service->sendMachineSms(parent, machineId, smsType);
    };
    ctx.actions.showSmsJournal = [service](QWidget *parent, qint64 machineId) { service->showJournal(parent, machineId); };
    ctx.actions.stopModem = [service] { service->stopModem(); };
    host.setConfigPageBuilder(zud::ui::ConfigEntry::SmsTemplates, [&ctx, &host, service] {
        host.setConfigPage(zud::ui::ConfigEntry::SmsTemplates, new SmsTemplatesPage(ctx, service));
    });
}

} // namespace zud::sms::ui
