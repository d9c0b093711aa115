#pragma once
// The machine details window and its two small dialogs: the work picker over the
// price list and the notes of one work.
#include "shell/ui/AppContext.h"
#include "workshop/MachineStates.h"
#include "workshop/Works.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace zud::workshop::ui {

// "Sélectionnez un travail/service": one column over Liste_traveaux with a search box.
class TFrm_Loadtrav : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Loadtrav(zud::ui::AppContext &ctx, QWidget *parent = nullptr);
    // Reloads the price list and empties the search box.
    void prepare(const QString &title);
    // id_trave of the current entry, 0 when none.
    qint64 selectedId() const;
    QLineEdit *searchBox() const { return search_; }
    int visibleCount() const;
    void choose(); // "Ajouter a la liste"
    void addNew(); // new price-list entry from the search text

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void applyFilter();
    void moveCurrent(int delta);
    zud::ui::AppContext &ctx_;
    QLineEdit *search_;
    QTableWidget *grid_;
    QLabel *empty_;
    QPushButton *addNew_;
    QList<PriceListEntry> entries_;
};

// "Details " + the work's designation: the notes of one work.
class TFrm_utrav_effectdetails : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_utrav_effectdetails(QWidget *parent = nullptr);
    void prepare(const QString &designation, const QString &details, bool readOnly);
    QString details() const;
    QPlainTextEdit *memo() const { return memo_; }

private:
    QPlainTextEdit *memo_;
    QPushButton *save_;
};

// The machine details window.
class Tfrm_MachineEnAtelier : public QDialog {
    Q_OBJECT
public:
    enum Tab { TabPannes = 0, TabTravaux = 1, TabHistorique = 2 };

    explicit Tfrm_MachineEnAtelier(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // Fills the window for a machine; false when the machine does not exist.
    bool openMachine(qint64 idMachine, int tab = -1, bool addWorkOnShow = false);
    qint64 machineId() const { return machine_.idMachine; }
    const MachineInfo &machine() const { return machine_; }
    bool readOnly() const { return machine_.sortie; }
    // True when the reception voucher was modified from the window since it opened.
    bool receptionModified() const { return receptionModified_; }
    // "Générer un bon de sortie" ticked when the window closed: the caller starts the voucher.
    bool generateExit() const;
    // The exit voucher to open when the window was left through "BON DE SORTIE " (0: not).
    qint64 exitRequested() const { return exitRequested_; }

    // Commands of the window (also reached by their buttons and keys).
    void addWork();                // "Ajouter un travail"
    void deleteWork();             // "Supprimer"
    void showWorkDetails(int row); // "Détails" of a work row
    void finish();                 // "FERMER": totals, repairer, close
    void modifyReception();        // "MODIFIER..."
    void goToExitVoucher();        // "BON DE SORTIE "
    void postRepairer();
    void cancelRepairer();
    void Btn_sendSMSClick(); // the SMS button: the template of the machine's state

    QTableWidget *worksGrid() const { return works_; }
    QComboBox *stateSelector() const { return etatBox_; }
    QCheckBox *autoSms() const { return smsAuto_; }
    QTabWidget *tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void fillMachine();
    void fillWorks();
    void fillFaults();
    void fillHistory();
    void applyModes();
    void updateFooter();
    void Machine_EtatPropertiesChange(int index);
    void workCellChanged(QTableWidgetItem *item);
    bool canEditWorks() const;

    zud::ui::AppContext &ctx_;
    MachineInfo machine_;
    QList<WorkRow> workRows_;
    bool etatArmed_ = false;
    bool fillingWorks_ = false;
    bool addOnShow_ = false;
    bool closing_ = false;
    bool receptionModified_ = false;
    bool canAdd_ = false, canDelete_ = false;
    int lastTab_ = TabTravaux;

    TFrm_Loadtrav *picker_;
    TFrm_utrav_effectdetails *notes_;

    qint64 exitRequested_ = 0;
    QFrame *banner_;
    QPushButton *exitBtn_;
    QCheckBox *generateExit_, *smsAuto_;
    QPushButton *smsBtn_;
    QLabel *vDesignation_, *vSerie_, *vPeriorite_, *vRemarques_, *vFamille_, *vMachineNo_;
    QLabel *vBon_, *vDateBon_, *vClient_, *vTel_, *vVille_;
    QLabel *vEtat_, *vSms_, *cAvantSortie_, *vAvantSortie_, *cSelector_;
    QComboBox *etatBox_, *reparateurBox_;
    QLabel *vReparateur_;
    QPushButton *repPost_, *repCancel_, *modifier_;
    QTabWidget *tabs_;
    QListWidget *faults_;
    QStackedWidget *faultsStack_;
    QTableWidget *works_;
    QLabel *worksEmpty_;
    QLabel *worksTotal_, *fraisTotal_;
    QPushButton *addBtn_, *delBtn_, *closeBtn_;
    QTableWidget *history_;
};

} // namespace zud::workshop::ui
