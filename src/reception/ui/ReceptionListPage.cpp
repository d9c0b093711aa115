#include "reception/ui/ReceptionListPage.h"
#include "shell/ui/Kit.h"

#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "storage/DataServices.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace zud::reception::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

namespace {
struct ModeInfo {
    ListSearchMode mode;
    const char *objectName;
    const char *menuCaption;
    const char *buttonCaption;
    const char *placeholder;
    bool digits;
};
const ModeInfo kModes[] = {
    {ListSearchMode::Tous, "BR_SO_TOUS", "Tous (Important)", "Tous", "Recherche (Tous important)", false},
    {ListSearchMode::NBon, "BR_SO_nBon", "Recherche par >  N° BON ", "N° bon", "Recherche (N° bon)", true},
    {ListSearchMode::DateBon, "BR_SO_dateBon", "Recherche par >  DATE DU BON ", "Date du bon", "Recherche (Date du bon)", false},
};

// Result columns of the voucher list that the page reads.
constexpr int cId = rl::id_bonR, cDate = rl::Date_entre, cClient = rl::client, cTel = rl::tel, cUser = rl::User_txt;
} // namespace

ReceptionListPage::ReceptionListPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("ZevappsTaB_BonsDeReception"));
    setAccessibleName(QStringLiteral("Bons de réception"));

    // ---- action bar
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_BonsDeReception"));
    actionBar_->setProperty("role", QStringLiteral("listBar"));
    auto *bar = new QHBoxLayout(actionBar_);
    bar->setContentsMargins(10, 6, 10, 6);
    auto *add = new QPushButton(QStringLiteral("Créer un bon de réception"), actionBar_);
    add->setObjectName(QStringLiteral("btn_BonsReception_Ajouter"));
    add->setProperty("role", QStringLiteral("primary"));
    auto *modify = new QPushButton(QStringLiteral("Modifier"), actionBar_);
    modify->setObjectName(QStringLiteral("btn_BonsReception_Modifier"));
    auto *del = new QPushButton(QStringLiteral("Supprimer"), actionBar_);
    del->setObjectName(QStringLiteral("btn_BonsReception_Supprimer"));
    del->hide();
    auto *print = new QToolButton(actionBar_);
    print->setObjectName(QStringLiteral("btn_BonsReception_Imprimer"));
    print->setText(QStringLiteral("Imprimer"));
    print->setPopupMode(QToolButton::InstantPopup);
    printMenu_ = new QMenu(print);
    printMenu_->setObjectName(QStringLiteral("pm_bonsreception_Print"));
    // The documents of the list's voucher; offered while the printing module is there.
    struct PrintItem {
        const char *name, *text;
        QKeySequence key;
        zud::ui::ReceptionDoc doc;
    } printItems[] = {
        {"MenuItem24", "Bon  (N° BON)", QKeySequence(Qt::CTRL | Qt::Key_P), zud::ui::ReceptionDoc::VoucherA4},
        {"MenuItem25", "Les bons Format \"A6\" (N°machine)", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
         zud::ui::ReceptionDoc::SheetA6},
        {"MenuItem26", "Imprimer les étiquettes  (Code barre)", QKeySequence(), zud::ui::ReceptionDoc::Labels}};
    for (const PrintItem &p : printItems) {
        QAction *a = printMenu_->addAction(QString::fromUtf8(p.text));
        a->setObjectName(QString::fromLatin1(p.name));
        a->setShortcut(p.key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const zud::ui::ReceptionDoc doc = p.doc;
        connect(a, &QAction::triggered, this, [this, doc] { printCurrent(doc); });
    }
    print->setMenu(printMenu_);
    printButton_ = print;
    connect(printMenu_, &QMenu::aboutToShow, this, &ReceptionListPage::updatePrintCommands);
    apercu_ = new QCheckBox(QStringLiteral("Aperçu"), actionBar_);
    apercu_->setObjectName(QStringLiteral("CB_BonReception_AprPrint"));
    apercu_->setChecked(true);

    modeButton_ = new QToolButton(actionBar_);
    modeButton_->setObjectName(QStringLiteral("Btn_searchby_B_reception"));
    modeButton_->setText(QStringLiteral("Tous"));
    modeButton_->setToolTip(QStringLiteral("Mode de recherche"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    auto *modeMenu = new QMenu(modeButton_);
    modeMenu->setObjectName(QStringLiteral("BonsR_SearchOptions"));
    modes_ = new QActionGroup(this);
    for (const ModeInfo &m : kModes) {
        QAction *a = modeMenu->addAction(QString::fromUtf8(m.menuCaption));
        a->setObjectName(QString::fromLatin1(m.objectName));
        a->setCheckable(true);
        a->setChecked(m.mode == ListSearchMode::Tous);
        a->setData(int(m.mode));
        modes_->addAction(a);
        connect(a, &QAction::triggered, this, [this, m] { setMode(m.mode); });
    }
    QMenu *options = modeMenu->addMenu(QStringLiteral("Options"));
    motEntier_ = options->addAction(QStringLiteral("Mot entier"));
    motEntier_->setObjectName(QStringLiteral("BR_O_motentier"));
    motEntier_->setCheckable(true);
    connect(motEntier_, &QAction::toggled, this, [this] { search(); });
    modeButton_->setMenu(modeMenu);

    search_ = new QLineEdit(actionBar_);
    search_->setObjectName(QStringLiteral("search_Bonsdereception"));
    search_->setAccessibleName(QStringLiteral("Recherche des bons de réception"));
    search_->setPlaceholderText(QStringLiteral("Recherche (Tous important)"));
    search_->setClearButtonEnabled(true);
    makeUpperCase(search_);
    search_->installEventFilter(this);
    smart_ = new QPushButton(QStringLiteral("Vue intelligente"), actionBar_);
    smart_->setObjectName(QStringLiteral("smrtbtn_BR"));
    smart_->setCheckable(true);

    bar->addWidget(add);
    bar->addWidget(modify);
    bar->addWidget(del);
    bar->addWidget(print);
    bar->addWidget(apercu_);
    bar->addStretch();
    bar->addWidget(modeButton_);
    bar->addWidget(search_);
    bar->addWidget(smart_);

    // ---- page
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(6);
    auto *closeResult = new QPushButton;
    closeResult->setObjectName(QStringLiteral("btn_FermerRecherche"));
    closeResult->setFlat(true);
    closeResult->setFixedWidth(30);
    resultBar_ = new zud::ui::ResultBanner(QStringLiteral("bonReception_FilterRecherche"),
                                           QStringLiteral("lbl_ResultatRecherche"), closeResult, this);
    resultText_ = resultBar_->label();
    lay->addWidget(resultBar_);

    grid_ = new FilteredGrid(QStringLiteral("GridBonReceptionTableView"), this);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(QStringLiteral("Liste des bons de réception"));
    std::vector<RowSetModel::Column> cols;
    cols.push_back(zud::ui::numberColumn(QStringLiteral("N ° BON"), cId, Qt::AlignCenter));
    cols.push_back(zud::ui::dateColumn(QStringLiteral("Date du bon "), cDate));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Client"), cClient));
    cols.push_back(zud::ui::phoneColumn(QStringLiteral("Téléphone"), cTel));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Ajouté par"), cUser));
    grid_->setColumns(std::move(cols));
    grid_->view()->setColumnWidth(0, 100);
    grid_->view()->setColumnWidth(1, 120);
    grid_->view()->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid_->view()->setColumnWidth(3, 160);
    grid_->view()->setColumnWidth(4, 200);
    lay->addWidget(grid_, 1);

    // ---- context menu
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("pmBonsDeReceptions"));
    QAction *cCreate = contextMenu_->addAction(QStringLiteral("Créer un bon de récéption "));
    cCreate->setShortcut(Qt::Key_F1);
    QAction *cModify = contextMenu_->addAction(QStringLiteral("Modifier "));
    cModify->setShortcut(Qt::Key_F2);
    contextMenu_->addSeparator();
    QMenu *printSub = contextMenu_->addMenu(QStringLiteral("Imprimer"));
    printSub->setObjectName(QStringLiteral("pm_bonsreception_Imprimer"));
    printSub->addActions(printMenu_->actions());
    connect(contextMenu_, &QMenu::aboutToShow, this, &ReceptionListPage::updatePrintCommands);
    // The page's keys work wherever the focus is on the page: the list, its filter row, the
    // search box and the rest of the action bar (which the main window places apart).
    for (QAction *a : {cCreate, cModify}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        actionBar_->addAction(a);
    }
    for (QAction *a : printMenu_->actions()) {
        addAction(a);
        actionBar_->addAction(a);
    }
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->view()->installEventFilter(this);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { contextMenu_->popup(grid_->view()->viewport()->mapToGlobal(p)); });

    connect(add, &QPushButton::clicked, this, [this] { if (onCreate) onCreate(); });
    connect(cCreate, &QAction::triggered, this, [this] { if (onCreate) onCreate(); });
    connect(modify, &QPushButton::clicked, this, [this] { if (onModify) onModify(); });
    connect(cModify, &QAction::triggered, this, [this] { if (onModify) onModify(); });
    connect(del, &QPushButton::clicked, this, [this] { if (onDelete) onDelete(); });
    connect(grid_, &FilteredGrid::activated, this, [this] { if (onModify) onModify(); });
    connect(search_, &QLineEdit::textChanged, this, [this] { search(); });
    connect(closeResult, &QPushButton::clicked, this, [this] {
        resultBar_->hide();
        search_->clear();
    });
    connect(smart_, &QPushButton::toggled, grid_, &FilteredGrid::setFilterRowVisible);
    connect(grid_, &FilteredGrid::filterRowToggled, this, [this](bool on) {
        QSignalBlocker b(smart_);
        smart_->setChecked(on);
    });
    updatePrintCommands();
}

void ReceptionListPage::updatePrintCommands() {
    const bool can = bool(ctx_.actions.printReception);
    for (QAction *a : printMenu_->actions())
        a->setEnabled(can);
    printButton_->setEnabled(can);
    apercu_->setEnabled(can);
}

void ReceptionListPage::printCurrent(zud::ui::ReceptionDoc doc) {
    if (!ctx_.actions.printReception)
        return;
    const qint64 id = currentId();
    if (id <= 0) {
        zud::ui::As_MSG(QStringLiteral("Liste est vide"), true, this);
        return;
    }
    ctx_.actions.printReception(this, id, doc, 0, {apercu_->isChecked(), false});
}

QAction *ReceptionListPage::modeAction(ListSearchMode m) const {
    return actionWithData(modes_, int(m));
}

void ReceptionListPage::reload() {
    grid_->setRows(loadReceptionList(ctx_.db()), cId);
    loaded_ = true;
    ctx_.refresh.loaded(zud::ui::lists::Receptions);
    search();
}

bool ReceptionListPage::reloadChanged(const shell::Changes &changed) {
    if (!loaded_)
        return false;
    QList<qint64> ids = receptionRowsToReread(ctx_.db(), grid_->model()->rows(), changed);
    if (!shell::fewEnoughToReread(ids))
        return false;
    if (ids.isEmpty())
        return true;
    const RowSet fresh = loadReceptionVouchers(ctx_.db(), ids);
    grid_->editRows([&](RowSet &list) {
        for (qint64 id : ids)
            for (int r = list.rowCount() ? list.findInt(cId, id) : -1; r >= 0; r = list.findInt(cId, id))
                list.removeRow(r);
        for (int r = 0; r < fresh.rowCount(); ++r)
            list.insertRow(receptionInsertPosition(list, fresh.integer(r, cId)), fresh, r);
    });
    search();
    return true;
}

qint64 ReceptionListPage::currentId() const { return grid_->currentId(); }
bool ReceptionListPage::locate(qint64 id) { return grid_->locate(id); }
void ReceptionListPage::selectFirst() { grid_->selectFirst(); }

void ReceptionListPage::setMode(ListSearchMode m) {
    mode_ = m;
    for (const ModeInfo &info : kModes)
        if (info.mode == m) {
            modeButton_->setText(QString::fromUtf8(info.buttonCaption));
            setSearchBoxMode(search_, QString::fromUtf8(info.placeholder), info.digits);
        }
    if (QAction *a = modeAction(m))
        a->setChecked(true);
    search();
    search_->setFocus();
}

void ReceptionListPage::search() {
    const QString T = search_->text();
    grid_->setSearch(receptionListFilter(grid_->model()->rows(), mode_, motEntier_->isChecked(), T));
    if (T.isEmpty()) {
        resultBar_->hide();
        return;
    }
    const int n = grid_->visibleCount();
    resultBar_->showResult(n == 0 ? QStringLiteral("Oups ! Aucun résultat ")
                                  : QStringLiteral("Resultat de recherche :") + QString::number(n),
                           n > 0);
}

void ReceptionListPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The list is read when it first comes on screen, not when the program starts.
    // It opens on the newest voucher (the highest number).
    if (!loaded_) {
        if (zud::ui::guardedRead(this, [this] { reload(); }))
            grid_->locate(grid_->model()->highestId());
    } else {
        ctx_.refresh.ensureFresh(zud::ui::lists::Receptions);
    }
    grid_->setFilterRowVisible(false);
    updatePrintCommands();
}

bool ReceptionListPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                       !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (o == search_) {
        if (enter && !search_->text().isEmpty()) {
            grid_->view()->setFocus();
            return true;
        }
        // Up and Down move the list's current row from the search box.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            grid_->view()->moveCurrent(k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    // Enter in the list opens the current voucher, as a double-click does.
    if (o == grid_->view() && enter) {
        if (grid_->view()->currentIndex().isValid() && onModify)
            onModify();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::reception::ui
