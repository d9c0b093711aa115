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
struct ModeInfo {
    PickerSearchMode mode;
    const char *caption;
    const char *placeholder;
    bool digits;
};
const ModeInfo kModes[] = {
    {PickerSearchMode::Tous, "Recherche par > TOUS (Important)", "Recherche (TOUS Important)", false},
    {PickerSearchMode::CodeBarre, "Recherche par >  CODE BARRE", "Recherche (CODE BARRE)", false},
    {PickerSearchMode::NBon, "Recherche par >  N° BON ", "Recherche (N° BON)", true},
    {PickerSearchMode::DateBon, "Recherche par >  DATE DU BON ", "Recherche (DATE DU BON)", false},
};

// The view selector's entries, in order.
QList<std::pair<PickerView, QString>> viewEntries() {
    using machines::stateText;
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
    QList<std::pair<int, QString>> modeEntries;
    for (const ModeInfo &m : kModes)
        modeEntries.append({int(m.mode), QString::fromUtf8(m.caption)});
    const zud::ui::SearchModeMenu menu = zud::ui::searchModeMenu(
        this, modeEntries, int(PickerSearchMode::Tous), [this](int m) { setMode(PickerSearchMode(m)); },
        [this] { search(); });
    modeButton_ = menu.button;
    modes_ = menu.modes;
    motEntier_ = menu.motEntier;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("edt_Recherche"));
    search_->setAccessibleName(QStringLiteral("Recherche"));
    search_->setClearButtonEnabled(true);
    zud::ui::setSearchBoxMode(search_, QString::fromUtf8(kModes[0].placeholder), false);
    auto *smart = new QPushButton(QStringLiteral("Vue intelligente"), this);
    smart->setObjectName(QStringLiteral("smrtbtn"));
    smart->setCheckable(true);
    smart->setAutoDefault(false);
    top->addWidget(viewLabel);
    top->addWidget(viewBox_);
    top->addSpacing(8);
    top->addWidget(modeButton_);
    top->addWidget(search_, 1);
    top->addWidget(smart);
    body->addLayout(top);

    grid_ = new zud::ui::FilteredGrid(QStringLiteral("Q_machines"), this);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(QStringLiteral("Machines du client"));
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
        [](const RowSet &r, int row) -> QVariant { return Money::fromCents(r.integer(row, pk::MontantTotal)).toString(); },
        Qt::AlignRight | Qt::AlignVCenter);
    amount.sort.value = integerSort(pk::MontantTotal);
    cols.push_back(amount);
    grid_->setColumns(std::move(cols));
    for (int hidden : {10, 11, 12})
        grid_->view()->setColumnHidden(hidden, true);
    grid_->view()->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(grid_, 1);

    auto *foot = new QHBoxLayout;
    closeAfter_ = new QCheckBox(QStringLiteral("Fermer la fenêtre après avoir ajouter une machine "), this);
    closeAfter_->setObjectName(QStringLiteral("cb_FermerApresAjout"));
    closeAfter_->setChecked(true);
    btnAdd_ = new QPushButton(QStringLiteral("Ajouter "), this);
    btnAdd_->setObjectName(QStringLiteral("btn_Ajouter"));
    btnAdd_->setProperty("role", QStringLiteral("primary"));
    btnAdd_->setToolTip(QStringLiteral("Entrée ou double-clic sur une machine"));
    btnAdd_->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    close->setAutoDefault(false);
    foot->addWidget(closeAfter_);
    foot->addStretch();
    foot->addWidget(btnAdd_);
    foot->addWidget(close);
    body->addLayout(foot);

    connect(viewBox_, &QComboBox::activated, this,
            [this](int i) { setView(PickerView(viewBox_->itemData(i).toInt())); });
    connect(search_, &QLineEdit::textChanged, this, [this] { search(); });
    connect(smart, &QPushButton::toggled, grid_, &FilteredGrid::setFilterRowVisible);
    connect(btnAdd_, &QPushButton::clicked, this, &Tfrm_Client_machines_BonSortie::btn_AjouterClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &FilteredGrid::activated, this, [this] { btn_AjouterClick(); });
    search_->installEventFilter(this);
    resize(1140, 440);
}

void Tfrm_Client_machines_BonSortie::open(qint64 idClient, const QList<qint64> &excluded,
                                          const QList<qint64> &restorable) {
    client_ = idClient;
    excluded_ = excluded;
    restorable_ = restorable;
    view_ = PickerView::Workshop;
    viewBox_->setCurrentIndex(viewBox_->findData(int(view_)));
    {
        QSignalBlocker b(search_);
        search_->clear();
    }
    reload();
    show();
    raise();
    activateWindow();
    search_->setFocus();
}

int Tfrm_Client_machines_BonSortie::reload() {
    const qint64 keep = grid_->currentId();
    RowSet rows;
    const auto n = zud::ui::guardedRead(this, [&] {
        return loadPickerMachines(ctx_.db(), client_, view_, excluded_, restorable_, rows);
    });
    if (!n)
        return -1;
    grid_->setRows(std::move(rows), pk::Id_machine);
    search();
    if (!(keep && grid_->locate(keep)))
        grid_->selectFirst();
    return *n;
}

void Tfrm_Client_machines_BonSortie::setView(PickerView v) {
    view_ = v;
    viewBox_->setCurrentIndex(viewBox_->findData(int(v)));
    reload();
}

QAction *Tfrm_Client_machines_BonSortie::modeAction(PickerSearchMode m) const {
    return zud::ui::actionWithData(modes_, int(m));
}

void Tfrm_Client_machines_BonSortie::setMode(PickerSearchMode m) {
    mode_ = m;
    for (const ModeInfo &info : kModes)
        if (info.mode == m)
            zud::ui::setSearchBoxMode(search_, QString::fromUtf8(info.placeholder), info.digits);
    if (QAction *a = modeAction(m))
        a->setChecked(true);
    search();
    search_->setFocus();
}

void Tfrm_Client_machines_BonSortie::search() {
    const QString T = search_->text();
    grid_->setSearch(pickerFilter(grid_->model()->rows(), mode_, motEntier_->isChecked(), T));
    zud::ui::showSearchResult(search_, T, grid_->visibleCount() > 0);
    if (grid_->visibleCount() > 0 && !grid_->view()->currentIndex().isValid())
        grid_->selectFirst();
}

void Tfrm_Client_machines_BonSortie::btn_AjouterClick() {
    const qint64 id = grid_->visibleCount() > 0 ? grid_->currentId() : 0;
    if (id == 0) {
        zud::ui::As_MSG(text::listEmptyShort(), true, this);
        return;
    }
    if (!add_ || !add_(id)) {
        reload(); // the row was stale: show the machines as they are now
        return;
    }
    excluded_ << id;
    restorable_.removeAll(id);
    // The added machine leaves the list, whichever way it was added.
    reload();
    if (closeAfter_->isChecked())
        hide();
}

bool Tfrm_Client_machines_BonSortie::eventFilter(QObject *o, QEvent *e) {
    if (zud::ui::moveListFromSearchBox(o, e, search_, grid_->view()))
        return true;
    return QDialog::eventFilter(o, e);
}

void Tfrm_Client_machines_BonSortie::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!zud::ui::pressFocusedButton(this))
            btn_AjouterClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::delivery::ui
