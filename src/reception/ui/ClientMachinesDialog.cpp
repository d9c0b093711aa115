/*
 * A frameless, always-on-top picker lists one client's earlier machines in a FilteredGrid,
 * filtered by a PickerSearch with five search modes. Call Get_Clientmachines before showing the
 * dialog: it loads the rows and reruns the current search. SelectClick (the button, grid
 * activation or the Enter handling in keyPressEvent) copies the current row's catalogue identity
 * and serial number into chosen_, then accepts. After an OK result, the caller reads that machine
 * with chosen() or copies it into its own line with copyInto.
 */
#include "reception/ui/ClientMachinesDialog.h"

#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/MachineLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::reception::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

namespace {
// Each entry gives PickerSearch a mode id, its menu text and its search-box text. The last flag is
// passed on unchanged and is set only for the machine-number and voucher-number modes.
const zud::ui::PickerSearchModeInfo kModes[] = {
    {int(MachineSearchMode::Tous), "Recherche par > TOUS (Important)", "Recherche (TOUS Important)", false},
    {int(MachineSearchMode::CodeBarre), "Recherche par >  CODE BARRE", "Recherche (CODE BARRE)", false},
    {int(MachineSearchMode::NMachine), "Recherche par >  N° MACHINE", "Recherche (N° MACHINE)", true},
    {int(MachineSearchMode::NBon), "Recherche par >  N° BON ", "Recherche (N° BON)", true},
    {int(MachineSearchMode::DateBon), "Recherche par >  DATE DU BON ", "Recherche (DATE DU BON)", false},
};
} // namespace

Tfrm_Client_machines_BonEntre::Tfrm_Client_machines_BonEntre(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Client_machines_BonEntre"));
    setAccessibleName(QStringLiteral("Client machines "));
    setProperty("role", QStringLiteral("picker"));
    QVBoxLayout *body = framedDialogBody(this, QStringLiteral("Client machines "));
    auto *top = new QHBoxLayout;
    search_ = new zud::ui::PickerSearch(this, QStringLiteral("Q_machines"), QStringLiteral("Machines du client"), kModes,
                                        [](const RowSet &rows, int mode, bool wholeWord, const QString &text) {
                                            // PickerSearch works with plain ints, so the mode is
                                            // cast back to MachineSearchMode before
                                            // clientMachinesFilter runs.
                                            return clientMachinesFilter(rows, MachineSearchMode(mode), wholeWord, text);
                                        });
    grid_ = search_->grid();
    search_->addTo(top);
    body->addLayout(top);

    using namespace zud::ui;
    std::vector<RowSetModel::Column> cols;
    // Date_entre feeds two columns: a relative date here, and the plain "DATE DU BON" date at
    // index 10.
    cols.push_back(relativeDateColumn(QStringLiteral("AJOUTE"), qm::Date_entre));
    cols.push_back(numberColumn(QStringLiteral("N° BR"), qm::id_bonR, Qt::AlignCenter));
    cols.push_back(textColumn(QStringLiteral("Désignation"), qm::DesignationSQL));
    cols.push_back(stateColumn(qm::etat_ent));
    cols.push_back(textColumn(QStringLiteral("FAMILLE"), qm::famille));
    cols.push_back(priorityColumn(qm::Periorite));
    cols.push_back(textColumn(QStringLiteral("N° SERIE"), qm::serial_n));
    cols.push_back(textColumn(QStringLiteral("HEURE"), qm::Time_ent));
    cols.push_back(dateColumn(QStringLiteral("MODIFIE LE (BON)"), qm::LastModifdata));
    cols.push_back(dateColumn(QStringLiteral("MODIFIE LE (TRAVAUX+ETAT)"), qm::LastTravauxModif));
    cols.push_back(dateColumn(QStringLiteral("DATE DU BON"), qm::Date_entre));
    // The machine number gets a tooltip on top of the standard number column; `extra` answers only
    // Qt::ToolTipRole.
    RowSetModel::Column machine = numberColumn(QStringLiteral("M. N°"), qm::Id_machine);
    machine.extra = [](const RowSet &, int, int role) -> QVariant {
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("MACHINE N°")) : QVariant();
    };
    cols.push_back(machine);
    cols.push_back(textColumn(QStringLiteral("REMARQUE"), qm::remarques));
    grid_->setColumns(std::move(cols));
    // Indexes follow the push order above, so 9..12 are the works date, the voucher date, the
    // machine number and the remark. Inserting a column shifts which ones are hidden.
    for (int hidden : {9, 10, 11, 12})
        grid_->view()->setColumnHidden(hidden, true);
    // One width for each of the first nine columns, again by push order. The array and the loop
    // bound of 9 must stay equal.
    const int widths[] = {95, 60, 200, 90, 110, 85, 110, 70, 150};
    for (int c = 0; c < 9; ++c)
        grid_->view()->setColumnWidth(c, widths[c]);
    grid_->view()->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(grid_, 1);

    auto *select = new QPushButton(QStringLiteral("Selecttioner"), this);
    select->setObjectName(QStringLiteral("btn_Selectionner"));
    select->setToolTip(QStringLiteral("Ctrl + Enter"));
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    addButtonRow(body, {select, close});

    connect(select, &QPushButton::clicked, this, &Tfrm_Client_machines_BonEntre::SelectClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &FilteredGrid::activated, this, [this] { SelectClick(); });
    resize(1020, 460);
}

// A negative count from the query (for a client below 1) returns before setRows, so the grid keeps
// its previous rows. Otherwise the rows are keyed by Id_machine, and the current search and mode
// are applied again to the new rows.
int Tfrm_Client_machines_BonEntre::Get_Clientmachines(qint64 idClient) {
    RowSet rows;
    const int n = reception::Get_Clientmachines(ctx_.db(), idClient, rows);
    if (n < 0)
        return n;
    grid_->setRows(std::move(rows), qm::Id_machine);
    search_->search();
    return n;
}

void Tfrm_Client_machines_BonEntre::SelectClick() {
    const QModelIndex i = grid_->view()->currentIndex();
    // This needs both a current index and at least one row that passes the filter; otherwise the
    // user gets the empty-list message and the dialog stays open.
    if (!i.isValid() || grid_->visibleCount() == 0) {
        zud::ui::As_MSG(text::listEmptyShort(), true, this);
        return;
    }
    const RowSet &r = grid_->model()->rows();
    // The view shows filtered rows, so the view row is mapped back to its row in the unfiltered
    // RowSet before any values are read.
    const int row = grid_->model()->sourceRow(i.row());
    // Values are read by column name, so these names must match the columns returned by the
    // client-machines query.
    auto num = [&](const char *n) { return r.integer(row, r.columnIndex(QString::fromLatin1(n))); };
    auto txt = [&](const char *n) { return r.text(row, r.columnIndex(QString::fromLatin1(n))); };
    // Resetting first leaves every field that is not copied below (voucher, remarks, repairer,
    // priority, barcode) at its default.
    chosen_ = MachineLine{};
    chosen_.Id_machine = num("Id_machine");
    chosen_.Id_famille = num("Id_famille");
    chosen_.id_marque = num("id_marque");
    chosen_.id_model = num("id_model");
    chosen_.Id_reference = num("Id_reference");
    chosen_.serial_n = txt("serial_n");
    chosen_.Famille = txt("famille");
    chosen_.Marque = txt("marque");
    chosen_.Modele = txt("Model_ent");
    chosen_.reference_ent = txt("Reference_ent");
    accept();
}

// The target line keeps its own machine number, voucher number, remarks, repairer, priority,
// barcode and faults. Only the identity and the serial number are taken from the chosen machine.
void Tfrm_Client_machines_BonEntre::copyInto(MachineLine &line) const {
    line.Id_famille = chosen_.Id_famille;
    line.id_marque = chosen_.id_marque;
    line.id_model = chosen_.id_model;
    line.Id_reference = chosen_.Id_reference;
    line.serial_n = chosen_.serial_n;
    line.Famille = chosen_.Famille;
    line.Marque = chosen_.Marque;
    line.Modele = chosen_.Modele;
    line.reference_ent = chosen_.reference_ent;
}

// If enterChooses does not consume the key, the default dialog handling runs, so Escape still
// rejects.
void Tfrm_Client_machines_BonEntre::keyPressEvent(QKeyEvent *e) {
    if (!zud::ui::enterChooses(this, e, [this] { SelectClick(); }))
        QDialog::keyPressEvent(e);
}

} // namespace zud::reception::ui
