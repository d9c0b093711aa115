/*
 * Builds and drives the non-modal picker that offers a client's machines to the exit voucher
 * window. showFor sets the client, the machines to leave out and those to offer again. reload then
 * reads the rows for the current view, hands them to the grid and reapplies the PickerSearch
 * filter. Adding goes through the AddMachine callback the voucher window sets. On success the
 * machine joins the exclusions so later reloads leave it out; on a refusal the list is simply
 * reloaded.
 */
#include "delivery/ui/ExitMachinePicker.h"

#include "delivery/ExitVoucher.h"
#include "shell/ui/DialogWidgets.h"
#include "shell/Machines.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/MachineLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::delivery::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

namespace {
// The mode ints line up with PickerSearchMode, and the filter lambda in the constructor casts them
// back.
const zud::ui::PickerSearchModeInfo kModes[] = {
    {int(PickerSearchMode::Tous), "Recherche par > TOUS (Important)", "Recherche (TOUS Important)", false},
    {int(PickerSearchMode::CodeBarre), "Recherche par >  CODE BARRE", "Recherche (CODE BARRE)", false},
    {int(PickerSearchMode::NBon), "Recherche par >  N° BON ", "Recherche (N° BON)", true},
    {int(PickerSearchMode::DateBon), "Recherche par >  DATE DU BON ", "Recherche (DATE DU BON)", false},
};

// The view selector's entries, in order.
QList<std::pair<PickerView, QString>> viewEntries() {
    using machines::stateText;
    // Each entry's data is the PickerView as an int, which showFor and setView look up with
    // findData. The state entries take their captions from machines::stateText.
    return {{PickerView::Workshop, QStringLiteral("EN ATELIER (sans les annulées)")},
            {PickerView::EnAttente, stateText(machines::etat::EnAttente)},
            {PickerView::EnCours, stateText(machines::etat::EnCours)},
            {PickerView::Repare, stateText(machines::etat::Repare)},
            {PickerView::NonRepare, stateText(machines::etat::NonRepare)},
            {PickerView::Endommage, stateText(machines::etat::Endommage)},
            {PickerView::All, QStringLiteral("TOUS LES ETATS")}};
}
} // namespace

Tfrm_Client_machines_BonSortie::Tfrm_Client_machines_BonSortie(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Client_machines_BonSortie"));
    setAccessibleName(QStringLiteral("Ajouter une machine  dans le bon de sortie"));
    setModal(false);
    setProperty("role", QStringLiteral("picker"));
    QVBoxLayout *body = zud::ui::framedDialogBody(this, QStringLiteral("Ajouter une machine  dans le bon de sortie"));

    auto *top = new QHBoxLayout;
    auto *viewLabel = new QLabel(QStringLiteral("Vue :"), this);
    viewBox_ = new QComboBox(this);
    viewBox_->setObjectName(QStringLiteral("cb_Vue"));
    viewBox_->setAccessibleName(QStringLiteral("Vue"));
    for (const auto &[v, caption] : viewEntries())
        viewBox_->addItem(caption, int(v));
    viewLabel->setBuddy(viewBox_);
    search_ = new zud::ui::PickerSearch(this, QStringLiteral("Q_machines"), QStringLiteral("Machines du client"), kModes,
                                        [](const RowSet &rows, int mode, bool wholeWord, const QString &text) {
                                            return pickerFilter(rows, PickerSearchMode(mode), wholeWord, text);
                                        });
    grid_ = search_->grid();
    top->addWidget(viewLabel);
    top->addWidget(viewBox_);
    top->addSpacing(8);
    search_->addTo(top);
    body->addLayout(top);

    using namespace zud::ui;
    std::vector<RowSetModel::Column> cols;
    cols.push_back(relativeDateColumn(QStringLiteral("AJOUTE"), pk::Date_entre));
    cols.push_back(numberColumn(QStringLiteral("N° BR"), pk::id_bonR, Qt::AlignCenter));
    cols.push_back(textColumn(QStringLiteral("Désignation"), pk::DesignationSQL));
    cols.push_back(stateColumn(pk::etat_ent));
    cols.push_back(priorityColumn(pk::Periorite));
    cols.push_back(textColumn(QStringLiteral("FAMILLE"), pk::famille));
    cols.push_back(textColumn(QStringLiteral("N° SERIE"), pk::serial_n));
    cols.push_back(textColumn(QStringLiteral("HEURE"), pk::Time_ent));
    cols.push_back(textColumn(QStringLiteral("REPARATEUR"), pk::ReparateurNom));
    cols.push_back(dateColumn(QStringLiteral("MODIFIE LE (BON)"), pk::LastModifdata));
    // Kept for the filter row and the tips; not shown.
    cols.push_back(numberColumn(QStringLiteral("M. N°"), pk::Id_machine));
    cols.push_back(textColumn(QStringLiteral("CODE BARRE"), pk::Code_barre));
    RowSetModel::Column amount = listColumn(
        QStringLiteral("MONTANT"),
        [](const RowSet &r, int row) -> QVariant { return formatMoney(Money::fromCents(r.integer(row, pk::MontantTotal))); },
        Qt::AlignRight | Qt::AlignVCenter);
    amount.sort.value = integerSort(pk::MontantTotal);
    cols.push_back(amount);
    grid_->setColumns(std::move(cols));
    // Indices 10, 11 and 12 are M. N°, CODE BARRE and MONTANT in the push order above. A column
    // inserted before them shifts these indices.
    for (int hidden : {10, 11, 12})
        grid_->view()->setColumnHidden(hidden, true);
    grid_->view()->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(grid_, 1);

    auto *foot = new QHBoxLayout;
    closeAfter_ = new QCheckBox(QStringLiteral("Fermer la fenêtre après avoir ajouter une machine "), this);
    closeAfter_->setObjectName(QStringLiteral("cb_FermerApresAjout"));
    // The box starts ticked, so by default the picker closes after one machine unless the user
    // unticks it.
    closeAfter_->setChecked(true);
    btnAdd_ = new QPushButton(QStringLiteral("Ajouter "), this);
    btnAdd_->setObjectName(QStringLiteral("btn_Ajouter"));
    btnAdd_->setProperty("role", QStringLiteral("primary"));
    btnAdd_->setToolTip(QStringLiteral("Entrée ou double-clic sur une machine"));
    // The button is not auto-default, so Enter is left to keyPressEvent and enterChooses.
    btnAdd_->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    close->setAutoDefault(false);
    foot->addWidget(closeAfter_);
    foot->addStretch();
    foot->addWidget(btnAdd_);
    foot->addWidget(close);
    body->addLayout(foot);

    // activated fires only on a user choice, so setting the index in code (showFor, setView) does
    // not call setView again.
    connect(viewBox_, &QComboBox::activated, this, [this](int i) { setView(PickerView(viewBox_->itemData(i).toInt())); });
    connect(btnAdd_, &QPushButton::clicked, this, &Tfrm_Client_machines_BonSortie::btn_AjouterClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row in the grid adds that row's machine, just as the button does.
    connect(grid_, &FilteredGrid::activated, this, [this] { btn_AjouterClick(); });
    resize(1140, 440);
}

void Tfrm_Client_machines_BonSortie::showFor(qint64 idClient, const QList<qint64> &excluded, const QList<qint64> &restorable) {
    client_ = idClient;
    excluded_ = excluded;
    restorable_ = restorable;
    // Each opening restarts on the workshop view, whatever view was used last.
    view_ = PickerView::Workshop;
    viewBox_->setCurrentIndex(viewBox_->findData(int(view_)));
    {
        // The box is cleared with its signals blocked, so clearing does not act on the old rows.
        // reload then runs the search once on the fresh rows.
        QSignalBlocker b(search_->box());
        search_->box()->clear();
    }
    reload();
    show();
    raise();
    activateWindow();
    search_->box()->setFocus();
}

int Tfrm_Client_machines_BonSortie::reload() {
    // The current machine id is taken before the rows are replaced, so the same machine can stay
    // current if it is still listed.
    const qint64 keep = grid_->currentId();
    RowSet rows;
    const auto n = zud::ui::guardedRead(
        this, [&] { return loadPickerMachines(ctx_.db(), client_, view_, excluded_, restorable_, rows); });
    // A failed read returns -1 and leaves the grid with its previous rows.
    if (!n)
        return -1;
    grid_->setRows(std::move(rows), pk::Id_machine);
    // setRows brings the full set and search() reapplies the typed text, so a reload keeps the
    // user's filter.
    search_->search();
    // keep is 0 when there was no current row. In that case, or when locate cannot find the
    // machine, the first row is selected.
    if (!(keep && grid_->locate(keep)))
        grid_->selectFirst();
    return *n;
}

void Tfrm_Client_machines_BonSortie::setView(PickerView v) {
    view_ = v;
    viewBox_->setCurrentIndex(viewBox_->findData(int(v)));
    reload();
}

void Tfrm_Client_machines_BonSortie::btn_AjouterClick() {
    // The current id counts only while some row is visible, so a search that hides everything
    // reads as no choice.
    const qint64 id = grid_->visibleCount() > 0 ? grid_->currentId() : 0;
    if (id == 0) {
        zud::ui::As_MSG(text::listEmptyShort(), true, this);
        return;
    }
    // An unset callback and a refused add both lead to a reload, which drops a machine that is no
    // longer free from the list.
    if (!add_ || !add_(id)) {
        reload(); // the row was stale: show the machines as they are now
        return;
    }
    // The machine joins the exclusions and leaves the restorable list, so no later reload offers
    // it again in this opening.
    excluded_ << id;
    restorable_.removeAll(id);
    // The added machine leaves the list, whichever way it was added.
    reload();
    if (closeAfter_->isChecked())
        hide();
}

void Tfrm_Client_machines_BonSortie::keyPressEvent(QKeyEvent *e) {
    // enterChooses decides whether Enter picks the row. Other keys, Escape included, go on to
    // QDialog.
    if (!zud::ui::enterChooses(this, e, [this] { btn_AjouterClick(); }))
        QDialog::keyPressEvent(e);
}

} // namespace zud::delivery::ui
