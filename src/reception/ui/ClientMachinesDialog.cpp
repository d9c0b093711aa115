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
struct ModeInfo {
    MachineSearchMode mode;
    const char *caption;
    const char *placeholder;
    bool digits;
};
const ModeInfo kModes[] = {
    {MachineSearchMode::Tous, "Recherche par > TOUS (Important)", "Recherche (TOUS Important)", false},
    {MachineSearchMode::CodeBarre, "Recherche par >  CODE BARRE", "Recherche (CODE BARRE)", false},
    {MachineSearchMode::NMachine, "Recherche par >  N° MACHINE", "Recherche (N° MACHINE)", true},
    {MachineSearchMode::NBon, "Recherche par >  N° BON ", "Recherche (N° BON)", true},
    {MachineSearchMode::DateBon, "Recherche par >  DATE DU BON ", "Recherche (DATE DU BON)", false},
};
} // namespace

Tfrm_Client_machines_BonEntre::Tfrm_Client_machines_BonEntre(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Client_machines_BonEntre"));
    setAccessibleName(QStringLiteral("Client machines "));
    setProperty("role", QStringLiteral("picker"));
    QVBoxLayout *body = framedDialogBody(this, QStringLiteral("Client machines "));
    auto *top = new QHBoxLayout;
    QList<std::pair<int, QString>> modeEntries;
    for (const ModeInfo &m : kModes)
        modeEntries.append({int(m.mode), QString::fromUtf8(m.caption)});
    const SearchModeMenu menu = searchModeMenu(
        this, modeEntries, int(MachineSearchMode::Tous), [this](int m) { setMode(MachineSearchMode(m)); },
        [this] { search(); });
    modeButton_ = menu.button;
    modes_ = menu.modes;
    motEntier_ = menu.motEntier;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("edt_Recherche"));
    search_->setAccessibleName(QStringLiteral("Recherche"));
    search_->setPlaceholderText(QStringLiteral("Recherche (TOUS Important)"));
    search_->setClearButtonEnabled(true);
    makeUpperCase(search_);
    auto *smart = new QPushButton(QStringLiteral("Vue intelligente"), this);
    smart->setObjectName(QStringLiteral("smrtbtn"));
    smart->setCheckable(true);
    smart->setAutoDefault(false);
    top->addWidget(modeButton_);
    top->addWidget(search_, 1);
    top->addWidget(smart);
    body->addLayout(top);

    grid_ = new FilteredGrid(QStringLiteral("Q_machines"), this);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(QStringLiteral("Machines du client"));
    using namespace zud::ui;
    std::vector<RowSetModel::Column> cols;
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
    RowSetModel::Column machine = numberColumn(QStringLiteral("M. N°"), qm::Id_machine);
    machine.extra = [](const RowSet &, int, int role) -> QVariant {
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("MACHINE N°")) : QVariant();
    };
    cols.push_back(machine);
    cols.push_back(textColumn(QStringLiteral("REMARQUE"), qm::remarques));
    grid_->setColumns(std::move(cols));
    for (int hidden : {9, 10, 11, 12})
        grid_->view()->setColumnHidden(hidden, true);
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

    connect(search_, &QLineEdit::textChanged, this, [this] { search(); });
    connect(smart, &QPushButton::toggled, grid_, &FilteredGrid::setFilterRowVisible);
    connect(select, &QPushButton::clicked, this, &Tfrm_Client_machines_BonEntre::SelectClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &FilteredGrid::activated, this, [this] { SelectClick(); });
    search_->installEventFilter(this);
    resize(1020, 460);
}

int Tfrm_Client_machines_BonEntre::Get_Clientmachines(qint64 idClient) {
    RowSet rows;
    const int n = reception::Get_Clientmachines(ctx_.db(), idClient, rows);
    if (n < 0)
        return n;
    grid_->setRows(std::move(rows), qm::Id_machine);
    search();
    return n;
}

QAction *Tfrm_Client_machines_BonEntre::modeAction(MachineSearchMode m) const {
    return actionWithData(modes_, int(m));
}

void Tfrm_Client_machines_BonEntre::setMode(MachineSearchMode m) {
    mode_ = m;
    for (const ModeInfo &info : kModes)
        if (info.mode == m)
            setSearchBoxMode(search_, QString::fromUtf8(info.placeholder), info.digits);
    if (QAction *a = modeAction(m))
        a->setChecked(true);
    search();
    search_->setFocus();
}

void Tfrm_Client_machines_BonEntre::search() {
    const QString T = search_->text();
    grid_->setSearch(clientMachinesFilter(grid_->model()->rows(), mode_, motEntier_->isChecked(), T));
    showSearchResult(search_, T, grid_->visibleCount() > 0);
}

void Tfrm_Client_machines_BonEntre::SelectClick() {
    const QModelIndex i = grid_->view()->currentIndex();
    if (!i.isValid() || grid_->visibleCount() == 0) {
        zud::ui::As_MSG(text::listEmptyShort(), true, this);
        return;
    }
    const RowSet &r = grid_->model()->rows();
    const int row = grid_->model()->sourceRow(i.row());
    auto num = [&](const char *n) { return r.integer(row, r.columnIndex(QString::fromLatin1(n))); };
    auto txt = [&](const char *n) { return r.text(row, r.columnIndex(QString::fromLatin1(n))); };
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

bool Tfrm_Client_machines_BonEntre::eventFilter(QObject *o, QEvent *e) {
    if (moveListFromSearchBox(o, e, search_, grid_->view()))
        return true;
    return QDialog::eventFilter(o, e);
}

void Tfrm_Client_machines_BonEntre::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!zud::ui::pressFocusedButton(this))
            SelectClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::reception::ui
