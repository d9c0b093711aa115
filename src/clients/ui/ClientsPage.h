#pragma once
// The "COMPTES" page: the client list with its type view, search, column filters
// and commands, and its action bar.
#include "clients/Clients.h"
#include "shell/ui/Kit.h"
#include "shell/ui/AppContext.h"
#include "shell/ui/RowSetModel.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace zud::ui {
class ColumnFilterRow;
}

namespace zud::clients::ui {

class ClientCommands;
class TFrm_Load_Select_Client;
class Tfrm_UserProper;

class ClientsPage : public QWidget {
    Q_OBJECT
public:
    explicit ClientsPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    ~ClientsPage() override;

    QWidget *actionBar() const { return actionBar_; }
    QTableView *grid() const { return grid_; }
    zud::ui::RowSetModel *model() const { return model_; }

    // The list as the refresh hub sees it.
    void reload();
    bool isLoaded() const { return loaded_; }
    // Re-reads the clients `changed` touches (its clients, the clients of its vouchers);
    // false when the list is not loaded yet or too many rows changed.
    bool reloadChanged(const shell::Changes &changed);
    qint64 currentId() const;
    bool locate(qint64 id);
    void selectFirst();
    // Moves the current row by `delta`; false at either end.
    bool moveCurrent(int delta);
    // Locates `id`, lifting the search and the type view when they hide it.
    bool locateShowingAll(qint64 id);

    // Commands.
    void Btn_Clients_AjouterClick();
    void Btn_Clients_ModiferClick();
    void Btn_Clients_SupprimerClick();
    void CompteDtails1Click();
    // "Versements": the payments window of the current client (when the payments module is in).
    void btn_Clients_VersementsClick();
    // Empties the search box (the shell's RemoveFilters, when a tab is chosen).
    void clearSearch();
    void showDetails(); // the details window for the current row, without the empty-list check
    void ClientsTypeViewChange();
    void Clients_Edt_RechercheChange();
    void Client_Fermer_FilterRechercheClick();
    void setColumnFiltersVisible(bool on);

    QString ClientTypeFilter = QStringLiteral("(type_client<>9999) ");
    Tfrm_UserProper *details() const { return details_; }
    ClientCommands &commands() const { return *commands_; }
    // The selection dialog (one instance, created on first use).
    TFrm_Load_Select_Client *selector();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildActionBar();
    void buildColumns();
    // The column filters compare the text each cell shows; the type column shows its text.
    std::vector<zud::ui::RowSetModel::Column> filterColumns() const;
    void applyFilter();
    void setRows(storage::RowSet rows);
    void updateCounts();
    bool hasCurrentRow() const;

    zud::ui::AppContext &ctx_;
    ClientCommands *commands_;
    TFrm_Load_Select_Client *selector_ = nullptr;
    zud::ui::RowSetModel *model_;
    std::shared_ptr<ClientSearch> search_;
    int refreshHandle_ = 0;
    bool loaded_ = false;
    qint64 keptId_ = 0; // the current row while a search shows no row

    QWidget *actionBar_ = nullptr;
    QComboBox *typeView_ = nullptr;
    QLineEdit *searchEdit_ = nullptr;
    QToolButton *smartButton_ = nullptr;
    zud::ui::ResultBanner *resultBar_ = nullptr;
    QLabel *resultText_ = nullptr;
    QTableView *grid_ = nullptr;
    zud::ui::ColumnFilterRow *filterRow_ = nullptr;
    QLabel *footer_ = nullptr;
    QMenu *menu_ = nullptr;
    QPushButton *versements_ = nullptr;
    QAction *versementsAction_ = nullptr;
    Tfrm_UserProper *details_ = nullptr;
};

} // namespace zud::clients::ui
