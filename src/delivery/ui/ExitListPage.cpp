/*
 * Builds the exit voucher list page on the shared ListPage. It supplies the loaders and search
 * filter (kSource), the search modes, the grid's nine columns, and an extra validate command with
 * an F8 context-menu twin. Every cell is computed from the loaded RowSet, and amounts are stored
 * as cents and shown through Money. The validate caption is recomputed from the current row
 * whenever the current index, the filter or the rows change, and the menu entry copies it each
 * time the menu opens. Validation and printing are not done here: the button, the menu entry and
 * the two print entries only call the onValidate and onPrint hooks.
 */
#include "delivery/ui/ExitListPage.h"

#include "delivery/ExitVoucher.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/Look.h"
#include "storage/DataServices.h"
#include "storage/Money.h"

#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace zud::delivery::ui {

using storage::RowSet;
using zud::Palette;
using zud::ui::RowSetModel;

namespace {

// Each entry pairs an ExitSearchMode value, kept as an int for ListPage, with its names and
// captions. setSearchMode and searchMode trade these ints, and mode() and setMode() cast them back
// to ExitSearchMode.
const zud::ui::ListSearchModeInfo kModes[] = {
    {int(ExitSearchMode::Tous), "BS_SO_TOUS", "Tous (Important)", "Tous", "Recherche (Tous important)", false},
    {int(ExitSearchMode::NBon), "BS_SO_nBon", "Recherche par >  N° BON ", "N° bon", "Recherche (N° bon)", true},
    {int(ExitSearchMode::DateBon), "BS_SO_dateBon", "Recherche par >  DATE DU BON ", "Date du bon", "Recherche (Date du bon)",
     false},
};
// Rows are keyed by id_bonS. The search lambda only restores the ExitSearchMode type that the
// generic int mode lost before calling exitListFilter.
const zud::ui::ListSource kSource{.idColumn = xl::id_bonS,
                                  .load = loadExitList,
                                  .loadRows = loadExitVouchers,
                                  .rowsToReread = exitRowsToReread,
                                  .insertPosition = exitInsertPosition,
                                  .search = [](const RowSet &rows, int mode, bool wholeWord, const QString &text) {
                                      return exitListFilter(rows, ExitSearchMode(mode), wholeWord, text);
                                  }};

// A round mark: a white tick on the validated colour, an open ring for a draft.
QIcon validationIcon(bool validated) {
    // There are at most two entries, one per state. The icon is built on the first request for
    // that state, and the same QIcon is returned from then on.
    static QHash<bool, QIcon> cache;
    if (auto it = cache.find(validated); it != cache.end())
        return *it;
    // The painting is handed to paletteIcon as a function of the palette, so the colours come from
    // whichever palette it passes and are not fixed here.
    const QIcon icon = zud::ui::paletteIcon([validated](const Palette &palette) {
        QIcon marks;
        // Both a 16 and a 32 pixel pixmap go into the icon, so the view can take the size it
        // draws.
        for (int size : {16, 32}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // The margin is 12% on each side. At 16 px the circle is inset by 1.92 px and spans
            // 12.16 px; at 32 px the inset is 3.84 and the span 24.32.
            const qreal m = size * 0.12;
            const QRectF r(m, m, size - 2 * m, size - 2 * m);
            if (validated) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(palette.validated).darker(115));
                p.drawEllipse(r);
                QPainterPath tick;
                // The tick is placed in fractions of the circle's box, so it scales with the size.
                // It is a short stroke down from (26%, 52%) to (44%, 70%), then a long one up to
                // (76%, 32%).
                tick.moveTo(r.left() + r.width() * 0.26, r.top() + r.height() * 0.52);
                tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
                tick.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
                p.setPen(QPen(QColor(palette.onAccent), size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(tick);
            } else {
                p.setPen(QPen(QColor(palette.notValidated), size * 0.12));
                p.setBrush(Qt::NoBrush);
                // The extra 6% inset equals half the 12% pen width, so the ring's outer edge falls
                // on the same box as the filled disc.
                p.drawEllipse(r.adjusted(size * 0.06, size * 0.06, -size * 0.06, -size * 0.06));
            }
            marks.addPixmap(pm);
        }
        return marks;
    });
    cache.insert(validated, icon);
    return icon;
}

// Valider is stored as an integer, and any non-zero value counts as validated.
bool validatedAt(const RowSet &rs, int r) { return rs.integer(r, xl::Valider) != 0; }
// Amount columns hold cents, so a stored 12550 becomes a Money of 125.50.
Money amountAt(const RowSet &rs, int r, int col) { return Money::fromCents(rs.integer(r, col)); }
// What the client still owes on the voucher, whatever the stored resteapayer holds.
Money restAt(const RowSet &rs, int r) { return amountAt(rs, r, xl::MontantTotal) - amountAt(rs, r, xl::versement); }

// An amount column: two decimals (or `shown`'s text), right-aligned, sorted by its cents, in its
// own colour.
RowSetModel::Column amountColumn(
    const QString &header, const std::function<Money(const RowSet &, int)> &amount, const std::function<QString(Money)> &colour,
    const std::function<QString(Money)> &shown = [](Money m) { return formatMoney(m); }) {
    // The display value is `shown`'s text. The extra callback adds colour and bold only for
    // ForegroundRole and FontRole, and returns an empty QVariant for every other role, which
    // leaves those roles to the defaults.
    RowSetModel::Column c = zud::ui::listColumn(
        header, [amount, shown](const RowSet &rs, int r) -> QVariant { return shown(amount(rs, r)); },
        Qt::AlignRight | Qt::AlignVCenter,
        [amount, colour](const RowSet &rs, int r, int role) -> QVariant {
            if (role == Qt::ForegroundRole)
                return QColor(colour(amount(rs, r)));
            if (role == Qt::FontRole) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        });
    // Sorting on cents rather than on the shown text keeps numeric order: 9.00 (900) comes before
    // 10.00 (1000), although as text it would come after. It also keeps the RESTE column's caption
    // out of the comparison.
    c.sort.value = [amount](const RowSet &rs, int r) { return amount(rs, r).cents(); };
    return c;
}

// The column order here is the order colno numbers. A column added, removed or moved here must be
// matched in colno.
std::vector<RowSetModel::Column> exitColumns() {
    std::vector<RowSetModel::Column> cols;
    // The Validation cell shows validationText's word, plus the round icon and a success or
    // warning colour from the current palette. It sorts on the raw Valider integer.
    RowSetModel::Column v = zud::ui::listColumn(
        QStringLiteral("Validation"), [](const RowSet &rs, int r) -> QVariant { return validationText(validatedAt(rs, r)); },
        Qt::AlignLeft | Qt::AlignVCenter,
        [](const RowSet &rs, int r, int role) -> QVariant {
            const bool ok = validatedAt(rs, r);
            if (role == Qt::DecorationRole)
                return validationIcon(ok);
            if (role == Qt::ForegroundRole)
                return QColor(ok ? Palette::current().success : Palette::current().warningText);
            return {};
        });
    v.sort.value = zud::ui::integerSort(xl::Valider);
    cols.push_back(std::move(v));
    RowSetModel::Column date = zud::ui::dateColumn(QStringLiteral("DATE DU BON"), xl::Date_sortie);
    // The relative text of the date (Ajoutele) as the cell's tip.
    date.extra = [](const RowSet &rs, int r, int role) -> QVariant {
        // Only the tooltip role is served, and never for a row without a date, so DatePROshow only
        // sees stored text read as an ISO date.
        if (role != Qt::ToolTipRole || rs.isNull(r, xl::Date_sortie))
            return {};
        return storage::DatePROshow(QDate::fromString(rs.text(r, xl::Date_sortie), Qt::ISODate));
    };
    cols.push_back(std::move(date));
    cols.push_back(zud::ui::textColumn(QStringLiteral("HEURE"), xl::Time_ent, Qt::AlignCenter));
    // N° BON shows id_bonS, the same column kSource uses as the row key.
    cols.push_back(zud::ui::numberColumn(QStringLiteral("N° BON"), xl::id_bonS, Qt::AlignCenter));
    cols.push_back(zud::ui::textColumn(QStringLiteral("CLIENT"), xl::client));
    cols.push_back(amountColumn(
        QStringLiteral("MONTANT TOTAL"), [](const RowSet &rs, int r) { return amountAt(rs, r, xl::MontantTotal); },
        [](Money) { return Palette::current().amountDue; }));
    cols.push_back(amountColumn(
        QStringLiteral("VERSEMENT"), [](const RowSet &rs, int r) { return amountAt(rs, r, xl::versement); },
        [](Money) { return Palette::current().amountPaid; }));
    // Paid more than the total: what is handed back, as such.
    cols.push_back(amountColumn(
        QStringLiteral("RESTE A PAYER"), restAt,
        [](Money m) {
            // The sign picks the colour: owed (positive) in amountRest, handed back (negative) in
            // warningText, settled (zero) in textMuted. For example, a total of 150.00 with 200.00
            // paid gives -50.00, coloured warningText.
            return m > Money()   ? Palette::current().amountRest
                   : m < Money() ? Palette::current().warningText
                                 : Palette::current().textMuted;
        },
        [](Money m) {
            // Only a negative rest gets restCaption's text, " : " and restShown's amount. Zero and
            // positive rests are shown as plain amounts.
            return m < Money() ? text::restCaption(m) + QStringLiteral(" : ") + formatMoney(text::restShown(m)) : formatMoney(m);
        }));
    cols.push_back(zud::ui::textColumn(QStringLiteral("AJOUTE PAR "), xl::User_txt));
    return cols;
}

namespace colno {
// These are column indices in exitColumns' push order, from Validation 0 to User 8. Only Client is
// used, to stretch that column.
enum : int { Validation, Date, Heure, NBon, Client, Montant, Versement, Reste, User };
}

} // namespace

QString validationText(bool validated) { return validated ? QStringLiteral("VALIDE") : QStringLiteral("NON-VALIDE"); }

QString validateCaption(bool validated) { return validated ? QStringLiteral("Dévalider") : QStringLiteral("Valider"); }

ExitListPage::ExitListPage(zud::ui::AppContext &ctx, QWidget *parent)
    : ListPage(ctx,
               {.page = {QStringLiteral("ZevappsTaB_BonsSortie"), QStringLiteral("Bons de sortie")},
                .list = zud::ui::lists::Exits,
                .actionBar = QStringLiteral("Top_barTab_Bon_De_livraison"),
                .create = {QStringLiteral("btn_bonsSortie_Ajouter"), QStringLiteral("Créer un bon de sortie")},
                .modify = {QStringLiteral("btn_bonsSortie_Modifier"), QStringLiteral("Modifier")},
                .createEntry = {QStringLiteral("act_CreerBonSortie"), QStringLiteral("Créer un bon de sortie")},
                .modifyEntry = {QStringLiteral("act_ModifierBonSortie"), QStringLiteral("Modifier ")},
                .contextMenu = QStringLiteral("pmBonsDeSortie"),
                .printButton = QStringLiteral("btn_bonsSortie_Imprimer"),
                .printMenu = QStringLiteral("PM_BonSortie_Print"),
                .printEntry = QStringLiteral("mnu_ImprimerBonSortie"),
                .preview = QStringLiteral("cb_BnSortie"),
                .modeButton = QStringLiteral("Btn_searchby_B_sortie"),
                .modeMenu = QStringLiteral("BonsS_SearchOptions"),
                .motEntier = QStringLiteral("BS_O_motentier"),
                .searchBox = {QStringLiteral("search_BonsdeSortie"), QStringLiteral("Recherche des bons de sortie")},
                .smartButton = QStringLiteral("smrtbtn_BS"),
                .resultBar = QStringLiteral("bonSortie_FilterRecherche"),
                .resultText = QStringLiteral("lbl_ResultatRechercheSortie"),
                .resultClose = QStringLiteral("btn_FermerRechercheSortie"),
                .noResult = QStringLiteral("Oops ! Aucune résultat "),
                .resultCount = QStringLiteral("Résultats de recherche :"),
                .grid = {QStringLiteral("GridBonSortieTableView"), QStringLiteral("Liste des bons de sortie")}},
               kSource, kModes, parent) {
    // The button is created with the draft caption. The connections at the end of the constructor
    // correct it from the current row.
    validate_ = new QPushButton(validateCaption(false), actionBar());
    validate_->setObjectName(QStringLiteral("btn_bonsSortie_Valider"));
    validate_->setStyleSheet(QStringLiteral("font-weight:bold;min-width:90px;"));
    validate_->setToolTip(QStringLiteral("Valider ou dévalider le bon sélectionné (F8)"));
    addBarCommand(validate_);
    // The two print entries differ only in the flag passed to onPrint: false for Ctrl+P, and true
    // (with the balance) for Ctrl+Alt+P.
    QAction *printA4 = addPrintEntry(QStringLiteral("Bon  (N° BON)"), QStringLiteral("pbnS_A4"),
                                     QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *printSolde = addPrintEntry(QStringLiteral("Bon  (N° BON) AVEC SOLDE"), QStringLiteral("pbnS_A4Solde"),
                                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));

    grid()->setColumns(exitColumns());
    // Client is the one column that stretches, addressed through colno so it follows the order set
    // in exitColumns.
    grid()->view()->horizontalHeader()->setSectionResizeMode(colno::Client, QHeaderView::Stretch);

    contextMenu()->addSeparator();
    validateAct_ = contextMenu()->addAction(validateCaption(false));
    validateAct_->setObjectName(QStringLiteral("act_ValiderBonSortie"));
    validateAct_->setShortcut(Qt::Key_F8);
    addPageKey(validateAct_);
    // The entry reads what the button reads, each time the menu opens.
    connect(contextMenu(), &QMenu::aboutToShow, this, [this] { validateAct_->setText(validate_->text()); });

    // Hooks are read at click time, so the module can assign onValidate after the page is built.
    // An unset hook makes the command do nothing.
    auto run = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    connect(validate_, &QPushButton::clicked, this, [this, run] { run(onValidate); });
    connect(validateAct_, &QAction::triggered, this, [this, run] { run(onValidate); });
    connect(printA4, &QAction::triggered, this, [this] {
        if (onPrint)
            onPrint(false);
    });
    connect(printSolde, &QAction::triggered, this, [this] {
        if (onPrint)
            onPrint(true);
    });

    // The validate caption follows the current voucher: a move, a search, new or re-read rows.
    connect(grid()->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateValidateCaption(); });
    // After a search the current row may be another voucher or none. With none, currentValidated
    // gives false and the caption reads Valider.
    connect(grid(), &zud::ui::FilteredGrid::filtered, this, [this] { updateValidateCaption(); });
    // Re-read rows can change the Valider of the voucher that stays current, so the caption is
    // checked again.
    connect(grid()->model(), &RowSetModel::rowsReplaced, this, [this] { updateValidateCaption(); });
    updatePrintCommands();
}

bool ExitListPage::currentValidated() const {
    // No current index, as with an empty list or a search with no result, counts as not validated.
    const QModelIndex i = grid()->view()->currentIndex();
    if (!i.isValid())
        return false;
    // The view row is mapped through sourceRow to the RowSet row, since sorting and filtering make
    // the two differ.
    return validatedAt(grid()->model()->rows(), grid()->model()->sourceRow(i.row()));
}

void ExitListPage::updateValidateCaption() {
    const QString caption = validateCaption(currentValidated());
    // The text is set only when it changes, so moving between vouchers in the same state leaves
    // the button untouched.
    if (validate_->text() != caption)
        validate_->setText(caption);
}

} // namespace zud::delivery::ui
