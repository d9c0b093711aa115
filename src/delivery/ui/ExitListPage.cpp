#include "delivery/ui/ExitListPage.h"

#include "delivery/ExitVoucher.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/Look.h"
#include "storage/DataServices.h"
#include "storage/Money.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace zud::delivery::ui {

using storage::RowSet;
using zud::Palette;
using zud::ui::RowSetModel;

namespace {

struct ModeInfo {
    ExitSearchMode mode;
    const char *objectName;
    const char *menuCaption;
    const char *buttonCaption;
    const char *placeholder;
    bool digits;
};
const ModeInfo kModes[] = {
    {ExitSearchMode::Tous, "BS_SO_TOUS", "Tous (Important)", "Tous", "Recherche (Tous important)", false},
    {ExitSearchMode::NBon, "BS_SO_nBon", "Recherche par >  N° BON ", "N° bon", "Recherche (N° bon)", true},
    {ExitSearchMode::DateBon, "BS_SO_dateBon", "Recherche par >  DATE DU BON ", "Date du bon",
     "Recherche (Date du bon)", false},
};

// A round mark: a white tick on the validated colour, an open ring for a draft.
QIcon validationIcon(bool validated) {
    static QHash<bool, QIcon> cache;
    if (auto it = cache.find(validated); it != cache.end())
        return *it;
    const QIcon icon = zud::ui::paletteIcon([validated](const Palette &palette) {
        QIcon marks;
        for (int size : {16, 32}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal m = size * 0.12;
            const QRectF r(m, m, size - 2 * m, size - 2 * m);
            if (validated) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(palette.validated).darker(115));
                p.drawEllipse(r);
                QPainterPath tick;
                tick.moveTo(r.left() + r.width() * 0.26, r.top() + r.height() * 0.52);
                tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
                tick.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
                p.setPen(QPen(QColor(palette.onAccent), size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(tick);
            } else {
                p.setPen(QPen(QColor(palette.notValidated), size * 0.12));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(r.adjusted(size * 0.06, size * 0.06, -size * 0.06, -size * 0.06));
            }
            marks.addPixmap(pm);
        }
        return marks;
    });
    cache.insert(validated, icon);
    return icon;
}

bool validatedAt(const RowSet &rs, int r) { return rs.integer(r, xl::Valider) != 0; }
Money amountAt(const RowSet &rs, int r, int col) { return Money::fromCents(rs.integer(r, col)); }
// What the client still owes on the voucher, whatever the stored resteapayer holds.
Money restAt(const RowSet &rs, int r) { return amountAt(rs, r, xl::MontantTotal) - amountAt(rs, r, xl::versement); }

// An amount column: two decimals (or `shown`'s text), right-aligned, sorted by its cents, in its
// own colour.
RowSetModel::Column amountColumn(
    const QString &header, std::function<Money(const RowSet &, int)> amount, std::function<QString(Money)> colour,
    std::function<QString(Money)> shown = [](Money m) { return m.toString(); }) {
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
    c.sort.value = [amount](const RowSet &rs, int r) { return amount(rs, r).cents(); };
    return c;
}

std::vector<RowSetModel::Column> exitColumns() {
    std::vector<RowSetModel::Column> cols;
    RowSetModel::Column v = zud::ui::listColumn(
        QStringLiteral("Validation"),
        [](const RowSet &rs, int r) -> QVariant { return validationText(validatedAt(rs, r)); },
        Qt::AlignLeft | Qt::AlignVCenter, [](const RowSet &rs, int r, int role) -> QVariant {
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
        if (role != Qt::ToolTipRole || rs.isNull(r, xl::Date_sortie))
            return {};
        return storage::DatePROshow(QDate::fromString(rs.text(r, xl::Date_sortie), Qt::ISODate));
    };
    cols.push_back(std::move(date));
    cols.push_back(zud::ui::textColumn(QStringLiteral("HEURE"), xl::Time_ent, Qt::AlignCenter));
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
            return m > Money()   ? Palette::current().amountRest
                   : m < Money() ? Palette::current().warningText
                                 : Palette::current().textMuted;
        },
        [](Money m) {
            return m < Money() ? text::restCaption(m) + QStringLiteral(" : ") + text::restShown(m).toString() : m.toString();
        }));
    cols.push_back(zud::ui::textColumn(QStringLiteral("AJOUTE PAR "), xl::User_txt));
    return cols;
}

namespace colno {
enum : int { Validation, Date, Heure, NBon, Client, Montant, Versement, Reste, User };
}

} // namespace

QString validationText(bool validated) {
    return validated ? QStringLiteral("VALIDE") : QStringLiteral("NON-VALIDE");
}

QString validateCaption(bool validated) {
    return validated ? QStringLiteral("Dévalider") : QStringLiteral("Valider");
}

ExitListPage::ExitListPage(zud::ui::AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("ZevappsTaB_BonsSortie"));
    setAccessibleName(QStringLiteral("Bons de sortie"));

    // ---- action bar
    actionBar_ = new QWidget;
    actionBar_->setObjectName(QStringLiteral("Top_barTab_Bon_De_livraison"));
    actionBar_->setProperty("role", QStringLiteral("listBar"));
    auto *bar = new QHBoxLayout(actionBar_);
    bar->setContentsMargins(10, 6, 10, 6);
    auto *add = new QPushButton(QStringLiteral("Créer un bon de sortie"), actionBar_);
    add->setObjectName(QStringLiteral("btn_bonsSortie_Ajouter"));
    add->setProperty("role", QStringLiteral("primary"));
    auto *modify = new QPushButton(QStringLiteral("Modifier"), actionBar_);
    modify->setObjectName(QStringLiteral("btn_bonsSortie_Modifier"));
    validate_ = new QPushButton(validateCaption(false), actionBar_);
    validate_->setObjectName(QStringLiteral("btn_bonsSortie_Valider"));
    validate_->setStyleSheet(QStringLiteral("font-weight:bold;min-width:90px;"));
    validate_->setToolTip(QStringLiteral("Valider ou dévalider le bon sélectionné (F8)"));

    print_ = new QToolButton(actionBar_);
    print_->setObjectName(QStringLiteral("btn_bonsSortie_Imprimer"));
    print_->setText(QStringLiteral("Imprimer"));
    print_->setPopupMode(QToolButton::InstantPopup);
    printMenu_ = new QMenu(print_);
    printMenu_->setObjectName(QStringLiteral("PM_BonSortie_Print"));
    QAction *printA4 = printMenu_->addAction(QStringLiteral("Bon  (N° BON)"));
    printA4->setObjectName(QStringLiteral("pbnS_A4"));
    printA4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *printSolde = printMenu_->addAction(QStringLiteral("Bon  (N° BON) AVEC SOLDE"));
    printSolde->setObjectName(QStringLiteral("pbnS_A4Solde"));
    printSolde->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    print_->setMenu(printMenu_);
    apercu_ = new QCheckBox(QStringLiteral("Aperçu"), actionBar_);
    apercu_->setObjectName(QStringLiteral("cb_BnSortie"));
    apercu_->setChecked(true);

    modeButton_ = new QToolButton(actionBar_);
    modeButton_->setObjectName(QStringLiteral("Btn_searchby_B_sortie"));
    modeButton_->setText(QStringLiteral("Tous"));
    modeButton_->setToolTip(QStringLiteral("Mode de recherche"));
    modeButton_->setAccessibleName(QStringLiteral("Mode de recherche"));
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    auto *modeMenu = new QMenu(modeButton_);
    modeMenu->setObjectName(QStringLiteral("BonsS_SearchOptions"));
    auto *modes = new QActionGroup(this);
    for (const ModeInfo &m : kModes) {
        QAction *a = modeMenu->addAction(QString::fromUtf8(m.menuCaption));
        a->setObjectName(QString::fromLatin1(m.objectName));
        a->setCheckable(true);
        a->setChecked(m.mode == ExitSearchMode::Tous);
        modes->addAction(a);
        modeActions_[size_t(m.mode)] = a;
        connect(a, &QAction::triggered, this, [this, m] { setMode(m.mode); });
    }
    QMenu *options = modeMenu->addMenu(QStringLiteral("Options"));
    motEntier_ = options->addAction(QStringLiteral("Mot entier"));
    motEntier_->setObjectName(QStringLiteral("BS_O_motentier"));
    motEntier_->setCheckable(true);
    connect(motEntier_, &QAction::toggled, this, [this] { search_BonsdeSortieChange(); });
    modeButton_->setMenu(modeMenu);

    search_ = new QLineEdit(actionBar_);
    search_->setObjectName(QStringLiteral("search_BonsdeSortie"));
    search_->setAccessibleName(QStringLiteral("Recherche des bons de sortie"));
    search_->setPlaceholderText(QStringLiteral("Recherche (Tous important)"));
    search_->setClearButtonEnabled(true);
    zud::ui::makeUpperCase(search_);
    search_->installEventFilter(this);
    smart_ = new QPushButton(QStringLiteral("Vue intelligente"), actionBar_);
    smart_->setObjectName(QStringLiteral("smrtbtn_BS"));
    smart_->setCheckable(true);

    bar->addWidget(add);
    bar->addWidget(modify);
    bar->addWidget(validate_);
    bar->addWidget(print_);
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
    closeResult->setObjectName(QStringLiteral("btn_FermerRechercheSortie"));
    closeResult->setFlat(true);
    closeResult->setFixedWidth(30);
    resultBar_ = new zud::ui::ResultBanner(QStringLiteral("bonSortie_FilterRecherche"),
                                           QStringLiteral("lbl_ResultatRechercheSortie"), closeResult, this);
    resultText_ = resultBar_->label();
    lay->addWidget(resultBar_);

    grid_ = new zud::ui::FilteredGrid(QStringLiteral("GridBonSortieTableView"), this);
    grid_->view()->setEmptyText(QStringLiteral("<Liste est vide>"));
    grid_->view()->setAccessibleName(QStringLiteral("Liste des bons de sortie"));
    grid_->setColumns(exitColumns());
    grid_->view()->horizontalHeader()->setSectionResizeMode(colno::Client, QHeaderView::Stretch);
    lay->addWidget(grid_, 1);

    // ---- context menu
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("pmBonsDeSortie"));
    QAction *cCreate = contextMenu_->addAction(QStringLiteral("Créer un bon de sortie"));
    cCreate->setObjectName(QStringLiteral("act_CreerBonSortie"));
    cCreate->setShortcut(Qt::Key_F1);
    QAction *cModify = contextMenu_->addAction(QStringLiteral("Modifier "));
    cModify->setObjectName(QStringLiteral("act_ModifierBonSortie"));
    cModify->setShortcut(Qt::Key_F2);
    contextMenu_->addSeparator();
    printSub_ = contextMenu_->addMenu(QStringLiteral("Imprimer"));
    printSub_->setObjectName(QStringLiteral("mnu_ImprimerBonSortie"));
    printSub_->addActions(printMenu_->actions());
    contextMenu_->addSeparator();
    validateAct_ = contextMenu_->addAction(validateCaption(false));
    validateAct_->setObjectName(QStringLiteral("act_ValiderBonSortie"));
    validateAct_->setShortcut(Qt::Key_F8);
    // The entry reads what the button reads, each time the menu opens.
    connect(contextMenu_, &QMenu::aboutToShow, this, [this] {
        updatePrintAvailability();
        validateAct_->setText(validate_->text());
    });
    connect(printMenu_, &QMenu::aboutToShow, this, [this] { updatePrintAvailability(); });
    // The page's keys work wherever the focus is on the page: the list, its filter row, the
    // search box and the rest of the action bar (which the main window places apart).
    for (QAction *a : {cCreate, cModify, validateAct_, printA4, printSolde}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        actionBar_->addAction(a);
    }
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->view()->installEventFilter(this);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { contextMenu_->popup(grid_->view()->viewport()->mapToGlobal(p)); });

    auto run = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    connect(add, &QPushButton::clicked, this, [this, run] { run(onCreate); });
    connect(cCreate, &QAction::triggered, this, [this, run] { run(onCreate); });
    connect(modify, &QPushButton::clicked, this, [this, run] { run(onModify); });
    connect(cModify, &QAction::triggered, this, [this, run] { run(onModify); });
    connect(validate_, &QPushButton::clicked, this, [this, run] { run(onValidate); });
    connect(validateAct_, &QAction::triggered, this, [this, run] { run(onValidate); });
    connect(printA4, &QAction::triggered, this, [this] { if (onPrint) onPrint(false); });
    connect(printSolde, &QAction::triggered, this, [this] { if (onPrint) onPrint(true); });
    connect(grid_, &zud::ui::FilteredGrid::activated, this, [this, run] { run(onModify); });
    connect(search_, &QLineEdit::textChanged, this, [this] { search_BonsdeSortieChange(); });
    connect(closeResult, &QPushButton::clicked, this, [this] { clearSearch(); });
    connect(smart_, &QPushButton::toggled, grid_, &zud::ui::FilteredGrid::setFilterRowVisible);
    connect(grid_, &zud::ui::FilteredGrid::filterRowToggled, this, [this](bool on) {
        QSignalBlocker b(smart_);
        smart_->setChecked(on);
    });

    // The validate caption follows the current voucher: a move, a search, new or re-read rows.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateValidateCaption(); });
    connect(grid_, &zud::ui::FilteredGrid::filtered, this, [this] { updateValidateCaption(); });
    connect(grid_->model(), &RowSetModel::rowsReplaced, this, [this] { updateValidateCaption(); });
    updatePrintAvailability();
}

void ExitListPage::reload() {
    grid_->setRows(loadExitList(ctx_.db()), xl::id_bonS);
    loaded_ = true;
    ctx_.refresh.loaded(zud::ui::lists::Exits);
    search_BonsdeSortieChange();
}

bool ExitListPage::reloadChanged(const shell::Changes &changed) {
    if (!loaded_)
        return false;
    QList<qint64> ids = exitRowsToReread(ctx_.db(), grid_->model()->rows(), changed);
    if (!shell::fewEnoughToReread(ids))
        return false;
    if (ids.isEmpty())
        return true;
    const RowSet fresh = loadExitVouchers(ctx_.db(), ids);
    grid_->editRows([&](RowSet &list) {
        for (qint64 id : ids)
            for (int r = list.rowCount() ? list.findInt(xl::id_bonS, id) : -1; r >= 0;
                 r = list.findInt(xl::id_bonS, id))
                list.removeRow(r);
        for (int r = 0; r < fresh.rowCount(); ++r)
            list.insertRow(exitInsertPosition(list, fresh.integer(r, xl::id_bonS)), fresh, r);
    });
    search_BonsdeSortieChange();
    return true;
}

qint64 ExitListPage::currentId() const { return grid_->currentId(); }

bool ExitListPage::currentValidated() const {
    const QModelIndex i = grid_->view()->currentIndex();
    if (!i.isValid())
        return false;
    return validatedAt(grid_->model()->rows(), grid_->model()->sourceRow(i.row()));
}

bool ExitListPage::locate(qint64 id) { return grid_->locate(id); }
void ExitListPage::selectFirst() { grid_->selectFirst(); }

void ExitListPage::setMode(ExitSearchMode m) {
    mode_ = m;
    for (const ModeInfo &info : kModes) {
        if (info.mode != m)
            continue;
        modeButton_->setText(QString::fromUtf8(info.buttonCaption));
        search_->setPlaceholderText(QString::fromUtf8(info.placeholder));
        zud::ui::makeUpperCase(search_, info.digits);
        if (info.digits) {
            // The number mode keeps the digits already typed and drops the rest.
            QString digits;
            for (QChar c : search_->text())
                if (c.isDigit())
                    digits += c;
            if (digits != search_->text()) {
                QSignalBlocker b(search_);
                search_->setText(digits);
            }
        }
    }
    modeAction(m)->setChecked(true);
    search_BonsdeSortieChange();
    search_->setFocus();
}

void ExitListPage::clearSearch() {
    resultBar_->hide();
    search_->clear();
}

void ExitListPage::search_BonsdeSortieChange() {
    const QString T = search_->text();
    grid_->setSearch(exitListFilter(grid_->model()->rows(), mode_, motEntier_->isChecked(), T));
    if (T.isEmpty()) {
        resultBar_->hide();
        return;
    }
    const int n = grid_->visibleCount();
    resultBar_->showResult(n == 0 ? QStringLiteral("Oops ! Aucune résultat ")
                                  : QStringLiteral("Résultats de recherche :") + QString::number(n),
                           n > 0);
}

void ExitListPage::updateValidateCaption() {
    const QString caption = validateCaption(currentValidated());
    if (validate_->text() != caption)
        validate_->setText(caption);
}

void ExitListPage::updatePrintAvailability() {
    // The documents come from the printing module; without it the print commands are greyed.
    const bool can = bool(ctx_.actions.printExit);
    for (QAction *a : printMenu_->actions())
        a->setEnabled(can);
    print_->setEnabled(can);
    printSub_->menuAction()->setEnabled(can);
    apercu_->setEnabled(can);
    print_->setToolTip(can ? QString() : QStringLiteral("L'impression n'est pas disponible"));
}

void ExitListPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    updatePrintAvailability();
    // The list is read when it first comes on screen, not when the program starts.
    // It opens on the newest voucher (the highest number).
    if (!loaded_) {
        if (zud::ui::guardedRead(this, [this] { reload(); }))
            grid_->locate(grid_->model()->highestId());
    } else {
        ctx_.refresh.ensureFresh(zud::ui::lists::Exits);
    }
    // A voucher written while the page was off screen (saved from the workshop...).
    if (const qint64 id = std::exchange(pendingLocate_, 0); id > 0 && loaded_) {
        if (!locate(id) && zud::ui::guardedRead(this, [this] { reload(); }))
            locate(id);
    }
    // The search mode, "Mot entier" and "Vue intelligente" stay as the user left them.
}

bool ExitListPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                       !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (o == search_ && !search_->text().isEmpty()) {
        if (enter) {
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

} // namespace zud::delivery::ui
