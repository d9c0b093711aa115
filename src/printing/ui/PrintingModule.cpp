/*
 * Wires printing into the shell. One PrintService, a child of the host window, backs the three
 * print actions of the context and the Reports settings page.
 */
#include "printing/ui/PrintingModule.h"

#include "printing/ui/PrintService.h"
#include "printing/ui/ReportsPage.h"

namespace zud::printing::ui {

void install(zud::ui::AppContext &ctx, zud::ui::PageHost &host) {
    // The window owns the service through its QObject parent. The action lambdas hold a raw
    // pointer, which stays valid only as long as that window.
    auto *service = new PrintService(ctx, host.window());
    service->setObjectName(QStringLiteral("PrintService"));
    ctx.actions.printReception = [service](QWidget *parent, qint64 idBonR, zud::ui::ReceptionDoc doc, qint64 machineId,
                                           zud::ui::PrintMode mode) {
        service->printReception(parent, idBonR, doc, machineId, mode);
    };
    ctx.actions.printExit = [service](QWidget *parent, qint64 idBonS, bool withBalance, zud::ui::PrintMode mode) {
        service->printExit(parent, idBonS, withBalance, mode);
    };
    ctx.actions.printTable = [service](QWidget *parent, const shell::PrintedTable &table, zud::ui::TableOutput output) {
        service->printTable(parent, table, output);
    };
    // The page is created only when the host calls the builder. The builder holds ctx and host by
    // reference, so both must outlive it.
    host.setConfigPageBuilder(zud::ui::ConfigEntry::Reports, [&ctx, &host, service] {
        host.setConfigPage(zud::ui::ConfigEntry::Reports, new ReportsPage(ctx, service));
    });
}

} // namespace zud::printing::ui
