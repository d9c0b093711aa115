#pragma once
// What every page and dialog receives from the shell: the session (database, run
// values, permissions), the refresh hub, and the program-wide actions that one
// subsystem offers to the others. A subsystem installs its actions when the main
// window is built; a caller checks that an action is set before calling it.
//
// The places of the main window a subsystem fills (pages, tabs, settings entries,
// dashboard panels) and the names of the refreshed lists are typed keys declared
// here, once, with the texts the program stores or shows for them.
#include "shell/Refresh.h"
#include "shell/Session.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace zud::ui {

// Pages of ZEV_apps. The menu, dashboard and settings pages are the shell's own.
enum class Page { Menu, Dashboard, Atelier, Clients, Reception, Exits, Stock, Statistics, Configuration, Expenses };

struct PageInfo {
    const char *objectName; // the page's objectName, e.g. "ZevappsTaB_Clients"
    bool actionBar;         // shows its action bar in P_main_top when it has one
};
constexpr PageInfo pageInfo(Page p) {
    switch (p) {
    case Page::Menu:
        return {"ZevappsTaB_Menu", false};
    case Page::Dashboard:
        return {"ZevappsTaB_TableauDeBord", false};
    case Page::Atelier:
        return {"ZevappsTaB_Atelier", true};
    case Page::Clients:
        return {"ZevappsTaB_Clients", true};
    case Page::Reception:
        return {"ZevappsTaB_BonsDeReception", true};
    case Page::Exits:
        return {"ZevappsTaB_BonsSortie", true};
    case Page::Stock:
        return {"ZevappsTaB_Stock", true};
    case Page::Statistics:
        return {"ZevappsTaB_Statistiques", false};
    case Page::Configuration:
        return {"ZevappsTaB_Configuration", false};
    case Page::Expenses:
        return {"ZevappsTaB_Depenses", true};
    }
    return {"", false};
}
inline QString pageName(Page p) { return QString::fromLatin1(pageInfo(p).objectName); }

// Tabs of stelrTABS, in their order (the buttons are stelrTABS_0 .. stelrTABS_7).
enum class Tab { Menu, Dashboard, Atelier, Clients, Reception, Exits, Stock, Statistics };
inline constexpr Tab kTabs[] = {Tab::Menu,      Tab::Dashboard, Tab::Atelier, Tab::Clients,
                                Tab::Reception, Tab::Exits,     Tab::Stock,   Tab::Statistics};

struct TabInfo {
    const char *caption; // UTF-8
    Page page;
};
constexpr TabInfo tabInfo(Tab t) {
    switch (t) {
    case Tab::Menu:
        return {"MENU", Page::Menu};
    case Tab::Dashboard:
        return {"TABLEAU DE BORD", Page::Dashboard};
    case Tab::Atelier:
        return {"ATELIER", Page::Atelier};
    case Tab::Clients:
        return {"COMPTES", Page::Clients};
    case Tab::Reception:
        return {"BONS DE RECEPTION", Page::Reception};
    case Tab::Exits:
        return {"BONS DE SORTIE", Page::Exits};
    case Tab::Stock:
        return {"STOCK", Page::Stock};
    case Tab::Statistics:
        return {"STATISTIQUE", Page::Statistics};
    }
    return {"", Page::Menu};
}

// Entries of the settings menu (ConfigMenu, buttons Config_Menu_0 .. Config_Menu_7, in
// this order), each leading to the settings page a subsystem sets for it.
enum class ConfigEntry { General, Shop, Users, Machines, WorksAndFaults, SmsTemplates, Reports, Backup };
inline constexpr ConfigEntry kConfigEntries[] = {ConfigEntry::General,  ConfigEntry::Shop,           ConfigEntry::Users,
                                                 ConfigEntry::Machines, ConfigEntry::WorksAndFaults, ConfigEntry::SmsTemplates,
                                                 ConfigEntry::Reports,  ConfigEntry::Backup};

struct ConfigEntryInfo {
    const char *menuText;   // UTF-8, as the settings page's menu shows it ("&&" shows one "&")
    const char *headerText; // UTF-8, as the header's settings button menu shows it
};
constexpr ConfigEntryInfo configEntryInfo(ConfigEntry e) {
    switch (e) {
    case ConfigEntry::General:
        return {"Général", "Général"};
    case ConfigEntry::Shop:
        return {"Boutique informations", "Boutique informations"};
    case ConfigEntry::Users:
        return {"Utilisateurs / Réparateurs ", "Utilisateurs / Réparateurs "};
    case ConfigEntry::Machines:
        return {"Machines", "Machines"};
    case ConfigEntry::WorksAndFaults:
        return {"Travaux && Pannes", "Travaux && Pannes"};
    case ConfigEntry::SmsTemplates:
        return {"Modèles de SMS ", "Modèles de SMS"};
    case ConfigEntry::Reports:
        return {"Rapports", "Rapports"};
    case ConfigEntry::Backup:
        return {"Sauvegarde/Restauration", "Sauvegarde/Restauration"};
    }
    return {"", ""};
}
inline QString configEntryText(ConfigEntry e) { return QString::fromUtf8(configEntryInfo(e).menuText); }

// Panels of the dashboard page beside the journal.
enum class DashboardPanel { Tasks };
inline QString dashboardPanelName(DashboardPanel p) {
    switch (p) {
    case DashboardPanel::Tasks:
        return QStringLiteral("MesTaches");
    }
    return {};
}

// Names of the lists kept current by the refresh hub. A list registers under its name
// and its page calls ensureFresh(name) when shown; a name no list registered is a
// programming error the hub reports (std::logic_error).
namespace lists {
inline constexpr shell::ListName Users{"T_Utilisateurs"};              // login page
inline constexpr shell::ListName UsersConfig{"T_Utilisateurs_Config"}; // settings page of the users
inline constexpr shell::ListName Journal{"Q_HISTORIQUE"};
inline constexpr shell::ListName Clients{"Clients"};
inline constexpr shell::ListName Receptions{"Q_BonEntre"};
inline constexpr shell::ListName Exits{"Q_BonSortie"};
inline constexpr shell::ListName Atelier{"Atelier"};
inline constexpr shell::ListName Tasks{"MesTaches"};
inline constexpr shell::ListName Machines{"Machines"}; // the catalogue's four levels
inline constexpr shell::ListName Faults{"Pannes"};
inline constexpr shell::ListName Works{"Travaux"};
inline constexpr shell::ListName Expenses{"T_depenses"};
} // namespace lists

// Printing: the documents of a reception voucher, and how a document is put out.
enum class ReceptionDoc { VoucherA4, SheetA6, Labels };
struct PrintMode {
    bool preview = false;       // shown in the preview window ("Aperçu")
    bool printerDialog = false; // printed at once after the printer dialog ("Paramètres de l'imprimante")
};

struct AppActions {
    // Shell
    std::function<void(Tab tab)> selectTab;          // shows the tab's page (when its tab is shown)
    std::function<void(ConfigEntry entry)> goConfig; // settings page of `entry`
    // Clients
    std::function<void()> newClient; // F7, tile, quick-access entry
    // TFrm_Load_Select_Client: the client chosen with OK, nothing when closed otherwise.
    std::function<std::optional<qint64>(QWidget *parent)> selectClient;
    std::function<void(qint64 id)> locateClient;
    std::function<qint64()> currentClient; // the client list's current client, 0 when none
    // Catalogue: add action of level `kind` (catalogue::Kind: 0 family, 1 brand, 2 model,
    // 3 reference, 4 fault) under `parentId` (ignored for families and faults); the editor
    // opens with `text` (the caller's typed text, may be empty). Returns the new key, 0 when
    // nothing was added.
    std::function<qint64(QWidget *parent, int kind, qint64 parentId, const QString &text)> addCatalogueEntry;
    // Price list: Tfrm_EditTravAndService on a new Liste_traveaux row whose description starts
    // as `description`; returns the saved id_trave, 0 when cancelled.
    std::function<qint64(QWidget *parent, const QString &description)> newPriceListEntry;
    // Reception
    std::function<void(qint64 clientId)> newReception; // F11; the voucher opens for `clientId` (0: none)
    std::function<void()> modifyReception;             // the list's current voucher
    std::function<void(qint64 idBonR)> editReception;  // modify voucher idBonR (from the machine window)
    std::function<void(qint64 id)> locateReception;
    // Delivery
    std::function<void(qint64 clientId)> newExit; // F12; the voucher opens for `clientId` (0: none)
    // New_BONSortie_FromAtlier: a new voucher for machine `machineId` (workshop Ctrl+S and the
    // machine window's "Générer un bon de sortie" box).
    std::function<void(QWidget *parent, qint64 machineId)> newExitForMachine;
    // Modify voucher idBonS: the exit list shown on it, then its window (the machine window's
    // "BON DE SORTIE " button).
    std::function<void(qint64 idBonS)> editExit;
    std::function<void(qint64 id)> locateExit;
    // Printing: exit voucher `idBonS` in A4, with the client's balance when `withBalance`, put
    // out as `mode` says.
    std::function<void(QWidget *parent, qint64 idBonS, bool withBalance, PrintMode mode)> printExit;
    // Printing: document `doc` of reception voucher `idBonR`. `machineId` > 0 prints that machine
    // only (its A6 sheet, its label), 0 every machine of the voucher (one A6 sheet each, a label
    // each); the A4 voucher always lists them all. A voucher no longer stored gives "Liste est
    // vide"; a machine not on the voucher prints nothing. Labels go to the label printer.
    std::function<void(QWidget *parent, qint64 idBonR, ReceptionDoc doc, qint64 machineId, PrintMode mode)> printReception;
    // Workshop
    std::function<void(qint64 machineId)> locateMachine; // all machines view, located, page shown
    std::function<void()> reloadTasks;                   // Load_MesTaches
    std::function<void(QWidget *parent)> editRemarks;    // "Liste des remarques" (the canned remarks)
    // Payments: the payments window of a client (0: the client list's current client), on a
    // payment when it still exists (0: none). Each change made in it refreshes the lists.
    std::function<void(qint64 clientId, qint64 paymentId)> openPayments;
    // Payments: the add-payment command for a client without showing its payments window
    // (the account details window's "+ VERSEMENT"); true when a payment was saved (the lists
    // are then refreshed).
    std::function<bool(QWidget *parent, qint64 clientId)> addPayment;
    // SMS (SendSMS_Machine): the SMS about machine `machineId` from the template titled `smsType`
    // (empty, or a template without its row: the free text dialog), sent through the modem with
    // its messages. True only when the modem accepted it; the caller counts it.
    std::function<bool(QWidget *parent, qint64 machineId, const QString &smsType)> sendMachineSms;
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

// Where the database and the refresh hub meet: while the context lives, what every committed
// transaction of data.db recorded goes to the hub (RefreshHub::committed), on the GUI thread,
// right after the commit.
struct AppContext {
    AppContext(shell::Session &s, shell::RefreshHub &r) : session(s), refresh(r) {
        s.database().setChangeListener([&r](const storage::ChangeSet &changed) { r.committed(changed); });
    }
    ~AppContext() { session.database().setChangeListener({}); }
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;
    shell::Session &session;
    shell::RefreshHub &refresh;
    AppActions actions;
    storage::Connection &db() { return session.db(); }
};

// The main window as seen by a subsystem that brings pages. Each subsystem has one
// `void install(zud::ui::AppContext &, zud::ui::PageHost &)` in its own namespace
// (zud::<subsystem>::ui), called once from app::installSubsystems when the main window
// is built; it creates its pages, registers its lists with the refresh hub and sets the
// actions it offers.
class PageHost {
public:
    virtual ~PageHost() = default;
    // A page of ZEV_apps, with its action bar page (e.g. "Top_barTab_Clients") or null.
    // The host names the page (pageName); the tab, tiles and favourites leading to it
    // appear once it is set.
    virtual void setPage(Page page, QWidget *widget, QWidget *actionBar) = 0;
    // The settings page of a menu entry; the entry appears once set.
    virtual void setConfigPage(ConfigEntry entry, QWidget *page) = 0;
    // A panel of the dashboard page (the host names it dashboardPanelName).
    virtual void setDashboardPanel(DashboardPanel panel, QWidget *widget) = 0;
    // Badge of the "TABLEAU DE BORD" tab ("" none, "1".."99", "+99"); set by the task list.
    virtual void setDashboardBadge(const QString &badge) {}
    // The main window (parent of the dialogs).
    virtual QWidget *window() = 0;
    // Pages: call context.refresh.ensureFresh(lists::...) from the page's showEvent so a
    // list marked stale by RefreshDATABASE reloads when it comes on screen.
};

} // namespace zud::ui
