#pragma once
// What every page and dialog receives from the shell: the session (database, run
// values, permissions), the refresh hub, and the program-wide actions that one
// subsystem offers to the others. A subsystem installs its actions when the main
// window is built; a caller checks that an action is set before calling it.
#include "shell/Refresh.h"
#include "shell/Session.h"

#include <QString>
#include <functional>

class QWidget;

namespace zud::ui {

struct AppActions {
    // Shell
    std::function<void(int tab)> selectTab;                 // stelrTABS index (0 MENU ... 7 STATISTIQUE)
    std::function<void(const QString &entry)> goConfig;     // settings page entry, e.g. "Machines"
    // Clients
    std::function<void()> newClient;                        // F7, tile, quick-access entry
    std::function<bool(QWidget *parent)> selectClient;      // TFrm_Load_Select_Client; true on OK, id in SelectedClientId
    std::function<void(qint64 id)> locateClient;
    // Catalogue: add action of a level (EditorKind 0..4); the new key lands in LastAddedId.
    std::function<void(QWidget *parent, int kind, qint64 parentId)> addCatalogueEntry;
    // Price list: Tfrm_EditTravAndService on a new Liste_traveaux row whose description starts
    // as `description`; returns the saved id_trave, 0 when cancelled.
    std::function<qint64(QWidget *parent, const QString &description)> newPriceListEntry;
    // Reception
    std::function<void()> newReception;                     // F11
    std::function<void()> modifyReception;                  // the list's current voucher
    std::function<void(qint64 idBonR)> editReception;       // modify voucher idBonR (from the machine window)
    std::function<void(qint64 id)> locateReception;
    // Delivery
    std::function<void()> newExit;                          // F12
    std::function<void(qint64 id)> locateExit;
    // Workshop
    std::function<void(qint64 machineId)> locateMachine;    // all machines view, located, page shown
    std::function<void()> reloadTasks;                      // Load_MesTaches
    // Payments: the payments window of a client, on a payment when it still exists (0: none).
    std::function<void(qint64 clientId, qint64 paymentId)> openPayments;
    // Payments: the add-payment command for a client without showing its payments window
    // (the account details window's "+ VERSEMENT"); true when a payment was saved.
    std::function<bool(QWidget *parent, qint64 clientId)> addPayment;
    // Settings and appearance: program parameters (Load_Myparam / Save_Myparam).
    std::function<void()> loadParams;
    std::function<void()> saveParams;
    // Shell: paint the main window with a theme (Stylish_ID) and make it the session's.
    std::function<void(int stylishId)> applyTheme;
    // Closing, in this order: switch the modem's serial port off; save the parameters; the
    // automatic backup (which closes the database itself when it runs).
    std::function<void()> stopModem;
    std::function<void()> backupAtExit;
};

struct AppContext {
    AppContext(shell::Session &s, shell::RefreshHub &r) : session(s), refresh(r) {}
    shell::Session &session;
    shell::RefreshHub &refresh;
    AppActions actions;
    storage::Connection &db() { return session.db(); }
};

} // namespace zud::ui

namespace zud::ui {

// The main window as seen by a subsystem that brings pages. Each subsystem has a
// `void install<Name>(AppContext &, PageHost &)` in its ui/ folder, called once when
// the main window is built; it creates its pages, registers its lists with the
// refresh hub and sets the actions it offers.
class PageHost {
public:
    virtual ~PageHost() = default;
    // A page of ZEV_apps by its name (e.g. "ZevappsTaB_Clients"), with its action bar
    // page (e.g. "Top_barTab_Clients") or null. The tab leading to it appears once set.
    virtual void setPage(const QString &pageName, QWidget *page, QWidget *actionBar) = 0;
    // A settings page by its menu entry text (e.g. "Machines", "Travaux && Pannes").
    virtual void setConfigPage(const QString &entry, QWidget *page) = 0;
    // A panel of the dashboard page ("MesTaches" for the task list and its counters).
    virtual void setDashboardPanel(const QString &name, QWidget *panel) = 0;
    // Badge of the "TABLEAU DE BORD" tab ("" none, "1".."99", "+99"); set by the task list.
    virtual void setDashboardBadge(const QString &badge) {}
    // The main window (parent of the dialogs).
    virtual QWidget *window() = 0;
    // Pages: call context.refresh.ensureFresh(listName) from the page's showEvent so a
    // list marked stale by RefreshDATABASE reloads when it comes on screen.
};

} // namespace zud::ui
