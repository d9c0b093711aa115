/*
 * Configures the generic list page for reception vouchers: the object names and captions of its
 * widgets, three search modes, the functions that load, reread, place and filter rows, five grid
 * columns and three print entries. A hidden delete command forwards to the onDelete callback.
 * Printing sends the current voucher id to the context's printReception action together with the
 * preview option. Every time the page is shown, the grid's filter row is hidden.
 */
#include "reception/ui/ReceptionListPage.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/ListColumns.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>

namespace zud::reception::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

namespace {
// Mode ids are ListSearchMode values cast to int; kSource's search lambda casts them back before
// calling receptionListFilter.
const zud::ui::ListSearchModeInfo kModes[] = {
    {int(ListSearchMode::Tous), "BR_SO_TOUS", "Tous (Important)", "Tous", "Recherche (Tous important)", false},
    {int(ListSearchMode::NBon), "BR_SO_nBon", "Recherche par >  N° BON ", "N° bon", "Recherche (N° bon)", true},
    {int(ListSearchMode::DateBon), "BR_SO_dateBon", "Recherche par >  DATE DU BON ", "Date du bon", "Recherche (Date du bon)",
     false},
};

// Result columns of the voucher list that the page reads.
constexpr int cId = rl::id_bonR, cDate = rl::Date_entre, cClient = rl::client, cTel = rl::tel, cUser = rl::User_txt;

// Binds the page's list operations to the reception functions: voucher ids are read from the
// id_bonR column, and the load, reread, insert-position and filter steps all come from the
// reception module.
const zud::ui::ListSource kSource{.idColumn = cId,
                                  .load = loadReceptionList,
                                  .loadRows = loadReceptionVouchers,
                                  .rowsToReread = receptionRowsToReread,
                                  .insertPosition = receptionInsertPosition,
                                  .search = [](const RowSet &rows, int mode, bool wholeWord, const QString &text) {
                                      return receptionListFilter(rows, ListSearchMode(mode), wholeWord, text);
                                  }};
} // namespace

ReceptionListPage::ReceptionListPage(zud::ui::AppContext &ctx, QWidget *parent)
    : ListPage(ctx,
               {.page = {QStringLiteral("ZevappsTaB_BonsDeReception"), QStringLiteral("Bons de réception")},
                .list = zud::ui::lists::Receptions,
                .actionBar = QStringLiteral("Top_barTab_BonsDeReception"),
                .create = {QStringLiteral("btn_BonsReception_Ajouter"), QStringLiteral("Créer un bon de réception")},
                .modify = {QStringLiteral("btn_BonsReception_Modifier"), QStringLiteral("Modifier")},
                .createEntry = {QString(), QStringLiteral("Créer un bon de récéption ")},
                .modifyEntry = {QString(), QStringLiteral("Modifier ")},
                .contextMenu = QStringLiteral("pmBonsDeReceptions"),
                .printButton = QStringLiteral("btn_BonsReception_Imprimer"),
                .printMenu = QStringLiteral("pm_bonsreception_Print"),
                .printEntry = QStringLiteral("pm_bonsreception_Imprimer"),
                .preview = QStringLiteral("CB_BonReception_AprPrint"),
                .modeButton = QStringLiteral("Btn_searchby_B_reception"),
                .modeMenu = QStringLiteral("BonsR_SearchOptions"),
                .motEntier = QStringLiteral("BR_O_motentier"),
                .searchBox = {QStringLiteral("search_Bonsdereception"), QStringLiteral("Recherche des bons de réception")},
                .smartButton = QStringLiteral("smrtbtn_BR"),
                .resultBar = QStringLiteral("bonReception_FilterRecherche"),
                .resultText = QStringLiteral("lbl_ResultatRecherche"),
                .resultClose = QStringLiteral("btn_FermerRecherche"),
                .noResult = QStringLiteral("Oups ! Aucun résultat "),
                .resultCount = QStringLiteral("Resultat de recherche :"),
                .grid = {QStringLiteral("GridBonReceptionTableView"), QStringLiteral("Liste des bons de réception")}},
               kSource, kModes, parent) {
    // The delete button starts hidden; a click does nothing unless onDelete has been set.
    auto *del = new QPushButton(QStringLiteral("Supprimer"), actionBar());
    del->setObjectName(QStringLiteral("btn_BonsReception_Supprimer"));
    del->hide();
    addBarCommand(del);
    connect(del, &QPushButton::clicked, this, [this] {
        if (onDelete)
            onDelete();
    });
    // The documents of the list's voucher; offered while the printing module is there.
    struct PrintItem {
        const char *name, *text;
        QKeySequence key;
        zud::ui::ReceptionDoc doc;
    } printItems[] = {{"MenuItem24", "Bon  (N° BON)", QKeySequence(Qt::CTRL | Qt::Key_P), zud::ui::ReceptionDoc::VoucherA4},
                      {"MenuItem25", "Les bons Format \"A6\" (N°machine)", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
                       zud::ui::ReceptionDoc::SheetA6},
                      {"MenuItem26", "Imprimer les étiquettes  (Code barre)", QKeySequence(), zud::ui::ReceptionDoc::Labels}};
    // Each print entry gets its own action; the lambda copies doc, so every action prints its own
    // document type for the current voucher.
    for (const PrintItem &p : printItems) {
        QAction *a = addPrintEntry(QString::fromUtf8(p.text), QString::fromLatin1(p.name), p.key);
        connect(a, &QAction::triggered, this, [this, doc = p.doc] { printCurrent(doc); });
    }

    // The order of these columns fixes the indexes used for the widths below: 0 number, 1 date, 2
    // client (stretched to fill the width), 3 phone, 4 user.
    std::vector<RowSetModel::Column> cols;
    cols.push_back(zud::ui::numberColumn(QStringLiteral("N ° BON"), cId, Qt::AlignCenter));
    cols.push_back(zud::ui::dateColumn(QStringLiteral("Date du bon "), cDate));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Client"), cClient));
    cols.push_back(zud::ui::phoneColumn(QStringLiteral("Téléphone"), cTel));
    cols.push_back(zud::ui::textColumn(QStringLiteral("Ajouté par"), cUser));
    grid()->setColumns(std::move(cols));
    grid()->view()->setColumnWidth(0, 100);
    grid()->view()->setColumnWidth(1, 120);
    grid()->view()->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid()->view()->setColumnWidth(3, 160);
    grid()->view()->setColumnWidth(4, 200);
    // Called once the print entries exist.
    updatePrintCommands();
}

void ReceptionListPage::printCurrent(zud::ui::ReceptionDoc doc) {
    // Returns silently when no printReception action is available.
    if (!context().actions.printReception)
        return;
    const qint64 id = currentId();
    // An id of zero or below means there is no current voucher, and the user is told the list is
    // empty.
    if (id <= 0) {
        zud::ui::As_MSG(QStringLiteral("Liste est vide"), true, this);
        return;
    }
    // The preview checkbox state is passed as the first print option.
    context().actions.printReception(this, id, doc, 0, {previewOption()->isChecked(), false});
}

// The grid's filter row is hidden again each time the page is shown.
void ReceptionListPage::shown() { grid()->setFilterRowVisible(false); }

} // namespace zud::reception::ui
