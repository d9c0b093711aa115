/*
 * Builds the five statistics pages and the period chooser they share, turning the results of the
 * statistics functions into grids, charts, a tree and footers. Each page derives from StatPage.
 * StatPage's Background runs the page's compute() query on a worker connection, then calls the
 * page's show() on the GUI thread with the result. show() keeps that result, so the CSV export,
 * the print and PDF table and a palette redraw all read what is on screen instead of querying
 * again. A period is read from PeriodChoice when compute() starts, but its text is stored only
 * when the result arrives, so a printed header describes the rows shown.
 */
#include "statistics/ui/StatPages.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/ListView.h"
#include "shell/ui/Look.h"
#include "storage/Palette.h"
#include "statistics/ui/Background.h"
#include "storage/DataServices.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace zud::statistics::ui {

using zud::Palette;

namespace {

// Every date shown, exported or printed on these pages goes through storage::shortDate, so grids,
// CSV files and printed tables write a day the same way.
QString date(const QDate &d) { return storage::shortDate(d); }

// A read-only grid with `header`.
QTableWidget *newGrid(const QString &objectName, const QStringList &header, QWidget *parent) {
    // Starts with no rows; each page's show() sets the row count from its result, while the column
    // count is fixed here by the header given.
    auto *g = new QTableWidget(0, int(header.size()), parent);
    g->setObjectName(objectName);
    g->setHorizontalHeaderLabels(header);
    // The grids only display computed results, which the next computation replaces wholesale, so
    // no cell is ever edited in place.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    // The accessible name is the same identifier as the object name, so an assistive tool
    // announces the grid by it.
    g->setAccessibleName(objectName);
    return g;
}

// Number cells are right-aligned so that amounts and counts line up by their last digit; text
// cells keep the default alignment.
QTableWidgetItem *cell(const QString &text, bool number = false) {
    auto *item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QLabel *footerLabel(const QString &objectName, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    // The dynamic property role = "footer" lets these total labels be told apart from the page's
    // other labels.
    l->setProperty("role", QStringLiteral("footer"));
    return l;
}

// The chart's own colours from the palette (its series take theirs when they are made).
void paintChartBase(QChart *chart) {
    // The palette is read at each call rather than once, so a chart repainted after a palette
    // change takes the colours in effect then.
    const Palette &p = Palette::current();
    chart->setBackgroundBrush(QColor(p.surface));
    chart->setTitleBrush(QColor(p.text));
    chart->legend()->setLabelColor(QColor(p.text));
}

// A chart in the palette's colours.
QChartView *newChartView(const QString &objectName, QWidget *parent) {
    auto *chart = new QChart;
    paintChartBase(chart);
    // Every show() rebuilds the series, and with no animation each rebuilt chart appears at once
    // in its final state.
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    // A floor of 280 pixels keeps bars and pie slices readable when the page's layout is squeezed.
    view->setMinimumHeight(280);
    view->setAccessibleName(objectName);
    return view;
}

// The colours the charts give their bars and slices, in turn.
QList<QColor> seriesColours() {
    const Palette &p = Palette::current();
    QList<QColor> out;
    // Ten tile colours in a fixed order. Callers pick them by index modulo the list's size, so an
    // eleventh slice takes the first colour again.
    for (const QString &c : {p.tileStats, p.tileReceptions, p.tileClients, p.tileNewReception, p.tileNewExit, p.tileWorkshop,
                             p.tileNewClient, p.tileExits, p.tileExpenses, p.tileSettings})
        out << QColor(c);
    return out;
}

void styleAxis(QAbstractAxis *axis) {
    const Palette &p = Palette::current();
    axis->setLabelsColor(QColor(p.textSoft));
    axis->setGridLineColor(QColor(p.gridLine));
    axis->setLinePenColor(QColor(p.border));
}

void clearChart(QChart *chart) {
    // removeAllSeries deletes the series, but removeAxis only detaches an axis and gives up the
    // chart's ownership. Each axis is therefore deleted here too; otherwise every rebuild would
    // leave the previous axes allocated.
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a), delete a;
}

// A bar series of one category per set or one set over categories; the value axis from 0.
void addValueAxis(QChart *chart, QAbstractSeries *series, qint64 max) {
    auto *y = new QValueAxis;
    // The top sits 15% above the largest value, leaving room for the value labels drawn outside
    // the bar ends. With max 40 the axis runs from 0 to 46; with max 0 the floor of 1 gives 0 to
    // 1.15 instead of an empty range.
    y->setRange(0, double(std::max<qint64>(max, 1)) * 1.15);
    // %d prints whole numbers only, since every value charted on these pages is a count of
    // machines.
    y->setLabelFormat(QStringLiteral("%d"));
    styleAxis(y);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

} // namespace

// --- PeriodChoice ----------------------------------------------------------------------

PeriodChoice::PeriodChoice(bool withDays, const QString &byDateText, QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)), from_(new QDateEdit(this)), to_(new QDateEdit(this)) {
    auto *row = new QHBoxLayout(this);
    // Zero margins let the chooser sit flush in the page's top row beside the buttons.
    row->setContentsMargins(0, 0, 0, 0);
    struct Choice {
        Period period;
        QString text, name;
    };
    QList<Choice> choices;
    // Today and Yesterday are offered only with withDays; the machines page passes false and gets
    // TOUS and the date range alone.
    if (withDays)
        choices << Choice{Period::Today, QStringLiteral("Aujourd'hui"), QStringLiteral("rb_Aujourdhui")}
                << Choice{Period::Yesterday, QStringLiteral("Hier"), QStringLiteral("rb_Hier")};
    choices << Choice{Period::All, QStringLiteral("TOUS"), QStringLiteral("rb_TOUS")}
            << Choice{Period::ByDate, byDateText, QStringLiteral("rb_PAR_DATE")};
    for (const Choice &c : choices) {
        auto *b = new QRadioButton(c.text, this);
        b->setObjectName(c.name);
        // Each button's id is its Period's value, so checkedId() converts straight back to a
        // Period in range(), in text() and in the click handler.
        group_->addButton(b, int(c.period));
        row->addWidget(b);
    }
    // Both date fields start on the day the page is built; they matter only once PAR DATE is
    // chosen.
    const QDate today = QDate::currentDate();
    for (QDateEdit *d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(today);
    }
    from_->setObjectName(QStringLiteral("de_Du"));
    from_->setAccessibleName(QStringLiteral("Du"));
    to_->setObjectName(QStringLiteral("de_Au"));
    to_->setAccessibleName(QStringLiteral("à :"));
    row->addWidget(from_);
    row->addWidget(new QLabel(QStringLiteral("à :"), this));
    row->addWidget(to_);
    row->addStretch();
    // This runs before the connections below, so the initial choice of TOUS emits no changed() and
    // starts no computation while the page is being built; it also leaves the date fields
    // disabled.
    choose(Period::All);
    // idClicked comes only from a user's click, never from choose(), so only a click on a choice
    // recomputes. The date fields are enabled only while PAR DATE is the clicked choice.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        from_->setEnabled(id == int(Period::ByDate));
        to_->setEnabled(id == int(Period::ByDate));
        emit changed();
    });
    for (QDateEdit *d : {from_, to_})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Editing a date recomputes only while PAR DATE is chosen, since the dates bear on the
            // range only under that choice.
            if (group_->checkedId() == int(Period::ByDate))
                emit changed();
        });
}

void PeriodChoice::choose(Period p) {
    // Checking one button of the exclusive group unchecks the others. Checking it from code emits
    // no idClicked, so choose() never starts a computation.
    group_->button(int(p))->setChecked(true);
    from_->setEnabled(p == Period::ByDate);
    to_->setEnabled(p == Period::ByDate);
}

void PeriodChoice::setDates(const QDate &from, const QDate &to) {
    // Both editors' signals are blocked, so setting the dates emits no dateChanged and therefore
    // no changed(), even under PAR DATE; the caller decides whether to recompute.
    const QSignalBlocker a(from_), b(to_);
    from_->setDate(from);
    to_->setDate(to);
}

std::optional<DateRange> PeriodChoice::range(const QDate &today) const {
    // The group is exclusive and starts on TOUS, so some id is always checked. The day is passed
    // in, so compute() and text() can work from the same today.
    return periodRange(Period(group_->checkedId()), today, from_->date(), to_->date());
}

QString PeriodChoice::text(const QDate &today) const {
    // The range is rebuilt with the caller's today, so the days described are those the query was
    // given.
    const std::optional<DateRange> r = range(today);
    switch (Period(group_->checkedId())) {
    case Period::All:
        return QStringLiteral("TOUS");
    case Period::Today:
        // Dereferencing r relies on periodRange returning a range for every choice but TOUS, as
        // its declaration states.
        return QStringLiteral("Aujourd'hui (%1)").arg(date(r->from));
    case Period::Yesterday:
        return QStringLiteral("Hier (%1)").arg(date(r->from));
    case Period::ByDate:
        break;
    }
    // Only PAR DATE reaches here. It prints the range's ends, not the raw fields, so fields
    // entered in either order appear in the order periodRange gives them.
    return QStringLiteral("Du %1 au %2").arg(date(r->from), date(r->to));
}

// --- StatPage ----------------------------------------------------------------------------

StatPage::StatPage(zud::ui::AppContext &ctx, const QString &objectName, QWidget *parent)
    : QWidget(parent), ctx_(ctx), body_(new QVBoxLayout(this)), progress_(new QProgressBar(this)),
      background_(new Background(ctx.session.database(), progress_, this)) {
    setObjectName(objectName);
    progress_->setObjectName(QStringLiteral("StatProgress"));
    progress_->setFormat(QStringLiteral("Calcul en cours…"));
    progress_->setTextVisible(true);
    progress_->setAccessibleName(QStringLiteral("Calcul en cours"));
    // The progress bar is the body's first widget, above every page's own rows; Background alone
    // shows and hides it.
    body_->addWidget(progress_);
    // Every finished computation, whether shown or failed, reaches the page through computed().
    connect(background_, &Background::done, this, &StatPage::computed);
}

// True from the moment a computation is launched, including the first 200 ms before the bar
// appears.
bool StatPage::busy() const { return background_->busy(); }

QPushButton *StatPage::refreshButton(const QString &objectName) {
    auto *b = new QPushButton(QStringLiteral("Actualiser"), this);
    b->setObjectName(objectName);
    b->setProperty("role", QStringLiteral("primary"));
    // Each click calls the page's compute(). If a computation is running, Background keeps the new
    // one waiting in place of any other and drops the running one's result.
    connect(b, &QPushButton::clicked, this, &StatPage::compute);
    return b;
}

QPushButton *StatPage::csvButton(const QString &objectName, std::function<CsvTable()> table) {
    auto *b = new QPushButton(QStringLiteral("Exporter (CSV)"), this);
    b->setObjectName(objectName);
    // table() is called at click time, so the file holds the result on screen at that moment.
    connect(b, &QPushButton::clicked, this, [this, table = std::move(table)] {
        QString path = zud::ui::getSaveFileName(this, QStringLiteral("Exporter le tableau"), QString(),
                                                QStringLiteral("Fichiers CSV (*.csv)"));
        if (path.isEmpty())
            return;
        // A name typed without the extension gets .csv appended; the case-insensitive test keeps
        // "Table.CSV" from becoming "Table.CSV.csv".
        if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            path += QStringLiteral(".csv");
        // writeCsv returns an empty string on success and otherwise the message shown to the user.
        const QString failure = writeCsv(path, table());
        if (!failure.isEmpty())
            zud::ui::As_MSG(failure, true, this);
    });
    return b;
}

void StatPage::addPrintButtons(QHBoxLayout *row, const QString &suffix) {
    const struct {
        QString text, name;
        zud::ui::TableOutput output;
    } commands[] = {{QStringLiteral("Imprimer..."), QStringLiteral("btn_Print_") + suffix, zud::ui::TableOutput::Print},
                    {QStringLiteral("Enregistrer en PDF"), QStringLiteral("btn_PDF_") + suffix, zud::ui::TableOutput::Pdf}};
    for (const auto &c : commands) {
        auto *b = new QPushButton(c.text, this);
        b->setObjectName(c.name);
        // Without a printTable action the buttons stay disabled. The handler tests the action
        // again because it reads ctx_ at click time rather than capturing the action.
        b->setEnabled(bool(ctx_.actions.printTable));
        connect(b, &QPushButton::clicked, this, [this, output = c.output] {
            if (ctx_.actions.printTable)
                ctx_.actions.printTable(this, printed(), output);
        });
        row->addWidget(b);
    }
}

QPushButton *StatPage::pngButton(const QString &objectName, QChartView *chart) {
    auto *b = new QPushButton(QStringLiteral("Enregistrer l'image (PNG)"), this);
    b->setObjectName(objectName);
    connect(b, &QPushButton::clicked, this, [this, chart] {
        QString path = zud::ui::getSaveFileName(this, QStringLiteral("Enregistrer le graphique"), QString(),
                                                QStringLiteral("Images PNG (*.png)"));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            path += QStringLiteral(".png");
        // grab() renders the chart view as it stands, so the image has the colours and data on
        // screen; a failed save is reported with its path.
        if (!chart->grab().save(path, "PNG"))
            zud::ui::As_MSG(QStringLiteral("L'image « %1 » n'a pas pu être enregistrée.").arg(path), true, this);
    });
    return b;
}

// --- "JOURNAL DE CAISSE" ----------------------------------------------------------------

JournalPage::JournalPage(zud::ui::AppContext &ctx, QWidget *parent)
    : StatPage(ctx, QStringLiteral("Statistic_etat_De_caisse"), parent),
      period_(new PeriodChoice(true, QStringLiteral("PAR DATE :"), this)), costs_(new QCheckBox(QStringLiteral("FRAIS"), this)),
      grid_(newGrid(QStringLiteral("Grid_EtatCaisse"),
                    {QStringLiteral("DATE"), QStringLiteral("TOTAL MONTANT"), QStringLiteral("TOTAL VERSEMENTS"),
                     QStringLiteral("TOTAL DÉPENSES"), QStringLiteral("TOTAL FRAIS"), QStringLiteral("RECETTE")},
                    this)),
      totalRecette_(footerLabel(QStringLiteral("Footer_TotalRecette"), this)),
      totalMontant_(footerLabel(QStringLiteral("Footer_TotalMontant"), this)) {
    costs_->setObjectName(QStringLiteral("S_CB_EtatCAISSE_Frais"));
    // FRAIS starts checked, matching the default withCosts = true of the empty journal shown
    // before the first computation.
    costs_->setChecked(true);
    auto *top = new QHBoxLayout;
    top->addWidget(period_, 1);
    top->addWidget(costs_);
    top->addWidget(refreshButton(QStringLiteral("btn_refreshETAT_CAISSE")));
    top->addWidget(csvButton(QStringLiteral("btn_CSV_EtatCaisse"), [this] { return table(); }));
    addPrintButtons(top, QStringLiteral("EtatCaisse"));
    body()->addLayout(top);
    body()->addWidget(grid_, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(totalRecette_);
    foot->addSpacing(24);
    foot->addWidget(totalMontant_);
    body()->addLayout(foot);
    connect(period_, &PeriodChoice::changed, this, &JournalPage::compute);
    // clicked, not toggled, so only the user's change of the box recomputes.
    connect(costs_, &QCheckBox::clicked, this, &JournalPage::compute);
    // An empty journal leaves the grid with its header only and both totals at zero until the
    // first result arrives.
    show(Journal{});
}

void JournalPage::compute() {
    const QDate today = QDate::currentDate();
    const auto range = period_->range(today);
    // The period and the costs choice are read here on the GUI thread and captured by value, so
    // the worker touches no widget and later edits cannot change a running query.
    const bool withCosts = costs_->isChecked();
    background().run<Journal>(
        [range, withCosts](storage::Connection &db) { return Statistic_etat_De_caisse(db, range, withCosts); },
        [this, period = period_->text(today)](const Journal &j) {
            periodText_ = period;
            show(j);
        });
}

void JournalPage::show(const Journal &j) {
    journal_ = j;
    // Setting the count to zero first drops every old item before the new rows are sized and
    // filled.
    grid_->setRowCount(0);
    grid_->setRowCount(int(j.rows.size()));
    for (int r = 0; r < int(j.rows.size()); ++r) {
        const JournalRow &row = j.rows[std::size_t(r)];
        grid_->setItem(r, 0, cell(date(row.date_ent)));
        // Five amounts fill columns 1 to 5 in header order, after the date in column 0.
        const Money amounts[] = {row.AllMontant, row.Allversements, row.AllDepenses, row.Allfrais, row.RecetteFinal};
        for (int c = 0; c < 5; ++c)
            grid_->setItem(r, c + 1, cell(formatMoney(amounts[c]), true));
    }
    // Column 4 is TOTAL FRAIS. It is hidden by the shown journal's own flag rather than the
    // checkbox, so the grid matches its data even if the box changed since.
    grid_->setColumnHidden(4, !j.withCosts);
    zud::ui::fitColumns(grid_);
    totalRecette_->setText(QStringLiteral("Total recette : ") + formatMoney(j.totalRecette));
    totalMontant_->setText(QStringLiteral("TOTAL MONTANT : ") + formatMoney(j.totalMontant));
}

// Same column choice as the grid, with TOTAL FRAIS left out entirely when the journal has no
// costs, so the file never carries a hidden column. Amounts go through csvAmount.
CsvTable JournalPage::table() const {
    CsvTable t;
    t.header << QStringLiteral("DATE") << QStringLiteral("TOTAL MONTANT") << QStringLiteral("TOTAL VERSEMENTS")
             << QStringLiteral("TOTAL DÉPENSES");
    if (journal_.withCosts)
        t.header << QStringLiteral("TOTAL FRAIS");
    t.header << QStringLiteral("RECETTE");
    for (const JournalRow &r : journal_.rows) {
        QStringList row{date(r.date_ent), csvAmount(r.AllMontant), csvAmount(r.Allversements), csvAmount(r.AllDepenses)};
        if (journal_.withCosts)
            row << csvAmount(r.Allfrais);
        row << csvAmount(r.RecetteFinal);
        t.rows << row;
    }
    return t;
}

shell::PrintedTable JournalPage::printed() const {
    shell::PrintedTable t;
    t.title = QStringLiteral("JOURNAL DE CAISSE");
    t.period = periodText_;
    t.fileName = QStringLiteral("Journal de caisse.pdf");
    t.columns << QStringLiteral("DATE") << QStringLiteral("TOTAL MONTANT") << QStringLiteral("TOTAL VERSEMENTS")
              << QStringLiteral("TOTAL DÉPENSES");
    if (journal_.withCosts)
        t.columns << QStringLiteral("TOTAL FRAIS");
    t.columns << QStringLiteral("RECETTE");
    // Every column is marked numeric except DATE at index 0; the flag count follows the columns,
    // five or six.
    t.numeric.assign(std::size_t(t.columns.size()), true);
    t.numeric[0] = false;
    for (const JournalRow &r : journal_.rows) {
        QStringList row{date(r.date_ent), r.AllMontant.toString(), r.Allversements.toString(), r.AllDepenses.toString()};
        if (journal_.withCosts)
            row << r.Allfrais.toString();
        row << r.RecetteFinal.toString();
        t.rows.push_back(row);
    }
    t.totals = {{QStringLiteral("Total recette"), journal_.totalRecette.toString()},
                {QStringLiteral("TOTAL MONTANT"), journal_.totalMontant.toString()}};
    return t;
}

// --- "LES CHIFFRES" ---------------------------------------------------------------------

ChiffresPage::ChiffresPage(zud::ui::AppContext &ctx, QWidget *parent)
    : StatPage(ctx, QStringLiteral("Statistic_chiffres"), parent), costs_(new QCheckBox(QStringLiteral("FRAIS"), this)) {
    costs_->setObjectName(QStringLiteral("CB_avec_FRAIS"));
    // Checked by default, so the first figures count costs in the receipts, the net profit and its
    // percentage.
    costs_->setChecked(true);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(refreshButton(QStringLiteral("btn_refresh_chiffres")));
    addPrintButtons(top, QStringLiteral("Chiffres"));
    body()->addLayout(top);

    auto *counts = new QVBoxLayout;
    // Five count labels form the left column. show() fills each as a number, a space and a word,
    // and printed() splits them back at that first space.
    for (const char *name :
         {"st_ch_Clients", "st_ch_bons_Recpetion", "st_ch_bons_sortie", "st_ch_bons_machines", "st_ch_bons_machinesSORTIE"}) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setProperty("role", QStringLiteral("figure"));
        counts->addWidget(l);
    }
    counts->addStretch();

    auto *grid = new QGridLayout;
    int row = 0;
    // Adds a caption and a value label on the next grid row and returns the value. The trimmed
    // caption becomes the value's accessible name, which printed() reads back as the row's
    // caption.
    const auto line = [&](const QString &caption, const char *name, const QString &hint = QString()) {
        auto *c = new QLabel(caption, this);
        auto *v = new QLabel(this);
        v->setObjectName(QString::fromLatin1(name));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setAccessibleName(caption.trimmed());
        // The buddy ties the caption to its value, so the value is announced with its caption.
        c->setBuddy(v);
        grid->addWidget(c, row, 0);
        grid->addWidget(v, row, 1);
        // A hint, when given, goes in column 3 under the value's name plus "_Hint", which lets
        // show() rewrite it later.
        if (!hint.isEmpty()) {
            auto *h = new QLabel(hint, this);
            h->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Hint"));
            h->setProperty("role", QStringLiteral("hint"));
            grid->addWidget(h, row, 3);
        }
        ++row;
        return v;
    };
    line(QStringLiteral("REPARATION :"), "st_ch_Reparation");
    line(QStringLiteral("AUTRES  :"), "st_ch_Autres");
    line(QStringLiteral("SOLDES INITIAUX :"), "st_ch_SoldesInitiaux");
    line(QStringLiteral("TOTAL MONTANT SORTIE :"), "st_ch_TotalMontant");
    line(QStringLiteral("TOTAL FRAIS (REPARATION) :"), "st_ch_TotalFrais");
    line(QStringLiteral("TOTAL VERSEMENTS ENTRE :"), "st_ch_TotalVersements");
    line(QStringLiteral("TOTAL DEPENSES :"), "st_ch_TotalDepenses");
    const int recetteRow = row;
    // The single-space hint exists only so the hint label is created; show() replaces it with the
    // formula matching the costs choice. recetteRow keeps this row's number to place the FRAIS box
    // in column 2 beside the value.
    line(QStringLiteral("TOTAL RECETTE : "), "st_ch_TotalRecette", QStringLiteral(" "));
    grid->addWidget(costs_, recetteRow, 2);
    line(QStringLiteral("PROFIT (REPARATION) :"), "st_ch_ProfitReparation",
         QStringLiteral("PROFIT REPARATION = (MONTANT REPARATION - (FRAIS+DEPENSES) )"));
    line(QStringLiteral("PROFIT TOTAL :"), "st_ch_ProfitTotal",
         QStringLiteral("PROFIT TOTAL  = (TOTAL MONTANT - (FRAIS+DEPENSES) )"));
    const int netRow = row;
    line(QStringLiteral("PROFIT NET :"), "st_ch_ProfitNet", QStringLiteral("PROFIT NET = (TOTAL MONTANT- TOTAL RECETTE )"));
    auto *percent = new QLabel(this);
    percent->setObjectName(QStringLiteral("st_ch_ProfitNetPourcent"));
    percent->setAccessibleName(QStringLiteral("Pourcentage du profit net"));
    // The percentage label sits in column 2 of the net row. It has no caption, and printed() lists
    // it among the totals instead of the rows.
    grid->addWidget(percent, netRow, 2);
    line(QStringLiteral("BONS DE SORTIE (VALIDE):"), "st_ch_BS_Valide");
    line(QStringLiteral("BONS DE SORTIE (NON-VALIDE) :"), "st_ch_BS_NonValide");
    for (const auto &[title, prefix] : {std::pair{"BONS DE SORTIE :", "st_ch_BS_"}, std::pair{"CLIENTS :", "st_ch_CL_"}}) {
        auto *t = new QLabel(QString::fromUtf8(title), this);
        t->setProperty("role", QStringLiteral("sectionTitle"));
        grid->addWidget(t, row++, 0);
        for (const auto &[caption, suffix] :
             {std::pair{"AUJOURD'HUI :", "Aujourdhui"}, std::pair{"HIER :", "Hier"}, std::pair{"CETTE SEMAINE:", "Semaine"}}) {
            // Names are prefix plus suffix: st_ch_BS_ and Hier give st_ch_BS_Hier, which is the
            // name show() sets.
            const QByteArray name = QByteArray(prefix) + suffix;
            line(QString::fromUtf8(caption), name.constData());
        }
    }
    // The stretch in empty column 4 keeps columns 0 to 3 at their natural width on the left.
    grid->setColumnStretch(4, 1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(counts);
    columns->addSpacing(40);
    columns->addLayout(grid, 1);
    body()->addLayout(columns);
    body()->addStretch();
    // A change of the box starts a full computation of the figures.
    connect(costs_, &QCheckBox::clicked, this, &ChiffresPage::compute);
    // Shows the default Figures, all zeros with no percentage, until the first computation.
    show();
}

// Searches every descendant by object name; each name that show() and printed() use is created in
// the constructor.
QLabel *ChiffresPage::value(const QString &objectName) const { return findChild<QLabel *>(objectName); }

void ChiffresPage::compute() {
    const QDate today = QDate::currentDate();
    // today is taken on the GUI thread, so the today, yesterday and week counts use the date the
    // request was made.
    background().run<Figures>([today](storage::Connection &db) { return Statistic_chiffres(db, today); },
                              [this](const Figures &f) {
                                  figures_ = f;
                                  show();
                              });
}

void ChiffresPage::show() {
    const Figures &f = figures_;
    // The box is read at display time, so receipts, net profit and percentage follow its state
    // when the figures arrive.
    const bool withCosts = costs_->isChecked();
    const auto set = [this](const char *name, const QString &text) { value(QString::fromLatin1(name))->setText(text); };
    set("st_ch_Clients", QString::number(f.clients) + QStringLiteral(" CLIENTS"));
    set("st_ch_bons_Recpetion", QString::number(f.receptionVouchers) + QStringLiteral(" BONS DE RECEPTION"));
    set("st_ch_bons_sortie", QString::number(f.exitVouchers) + QStringLiteral(" BONS DE SORTIE"));
    set("st_ch_bons_machines", QString::number(f.machines) + QStringLiteral(" MACHINES"));
    set("st_ch_bons_machinesSORTIE", QString::number(f.machinesOut) + QStringLiteral(" MACHINES SORTIE"));
    set("st_ch_Reparation", formatMoney(f.reparation));
    set("st_ch_Autres", formatMoney(f.autres));
    set("st_ch_SoldesInitiaux", formatMoney(f.soldesInitiaux));
    set("st_ch_TotalMontant", formatMoney(f.totalMontant));
    set("st_ch_TotalFrais", formatMoney(f.frais));
    set("st_ch_TotalVersements", formatMoney(f.versements));
    set("st_ch_TotalDepenses", formatMoney(f.depenses));
    set("st_ch_TotalRecette", formatMoney(f.recette(withCosts)));
    set("st_ch_TotalRecette_Hint", withCosts ? QStringLiteral("RECETTE = (VERSEMENTS - (DEPENSES+FRAIS))")
                                             : QStringLiteral("RECETTE = (VERSEMENTS - DEPENSES)"));
    set("st_ch_ProfitReparation", formatMoney(f.profitReparation()));
    set("st_ch_ProfitTotal", formatMoney(f.profitTotal()));
    const Money net = f.profitNet(withCosts);
    // Marks the net profit's sign: ▼ for a loss, nothing for exactly zero, ▲ for a gain. A net of
    // -150.00 reads "▼ " followed by the formatted amount.
    const QString marker = net < Money() ? QStringLiteral("▼ ") : net.isZero() ? QString() : QStringLiteral("▲ ");
    QLabel *netLabel = value(QStringLiteral("st_ch_ProfitNet"));
    netLabel->setText(marker + formatMoney(net));
    // The same three cases set the dynamic property profit to loss, none or gain, so a style can
    // colour the label by it.
    zud::ui::setStyleProperty(netLabel, "profit",
                              net < Money()  ? QStringLiteral("loss")
                              : net.isZero() ? QStringLiteral("none")
                                             : QStringLiteral("gain"));
    set("st_ch_ProfitNetPourcent", percentText(f.profitNetPercent(withCosts)));
    set("st_ch_BS_Valide", QString::number(f.exitValid));
    set("st_ch_BS_NonValide", QString::number(f.exitNotValid));
    set("st_ch_BS_Aujourdhui", QString::number(f.exitToday));
    set("st_ch_BS_Hier", QString::number(f.exitYesterday));
    set("st_ch_BS_Semaine", QString::number(f.exitWeek));
    set("st_ch_CL_Aujourdhui", QString::number(f.clientsToday));
    set("st_ch_CL_Hier", QString::number(f.clientsYesterday));
    set("st_ch_CL_Semaine", QString::number(f.clientsWeek));
}

shell::PrintedTable ChiffresPage::printed() const {
    shell::PrintedTable t;
    t.title = QStringLiteral("LES CHIFFRES");
    // The figures cover the whole database, so the period printed is always TOUS.
    t.period = QStringLiteral("TOUS");
    t.fileName = QStringLiteral("Les chiffres.pdf");
    t.columns << QStringLiteral("CHIFFRE") << QStringLiteral("VALEUR");
    t.numeric = {false, true};
    // Every figure in the order of the page: the counts, then each caption with its value.
    for (const char *name :
         {"st_ch_Clients", "st_ch_bons_Recpetion", "st_ch_bons_sortie", "st_ch_bons_machines", "st_ch_bons_machinesSORTIE"}) {
        const QString text = value(QString::fromLatin1(name))->text();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        // Splits "12 CLIENTS" at its first space into the row {"CLIENTS", "12"}, caption first as
        // the printed columns expect.
        t.rows.push_back({text.mid(space + 1), text.left(space)});
    }
    // Only the value labels made by line() pass the test, since they alone carry both an st_ch_
    // name and an accessible name. Hints and the percentage are skipped by name.
    for (QLabel *v : findChildren<QLabel *>()) {
        if (!v->objectName().startsWith(QStringLiteral("st_ch_")) || v->objectName().endsWith(QStringLiteral("_Hint")) ||
            v->accessibleName().isEmpty() || v->objectName() == QStringLiteral("st_ch_ProfitNetPourcent"))
            continue;
        QString caption = v->accessibleName();
        // Drops trailing colons and spaces, so "TOTAL RECETTE :" becomes "TOTAL RECETTE".
        while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' ')))
            caption.chop(1);
        // Day rows get their section in front, as in "BONS DE SORTIE, HIER". The valid and
        // non-valid rows share the st_ch_BS_ prefix but already start with BONS, so they stay as
        // they are.
        if (v->objectName().startsWith(QStringLiteral("st_ch_BS_")) && !caption.startsWith(QStringLiteral("BONS")))
            caption = QStringLiteral("BONS DE SORTIE, ") + caption;
        else if (v->objectName().startsWith(QStringLiteral("st_ch_CL_")))
            caption = QStringLiteral("CLIENTS, ") + caption;
        // The label's current text is printed, so the output repeats what is displayed, sign
        // marker and costs choice included.
        t.rows.push_back({caption, v->text()});
    }
    t.totals = {{QStringLiteral("PROFIT NET"), value(QStringLiteral("st_ch_ProfitNet"))->text()},
                {QStringLiteral("PROFIT NET (%)"), value(QStringLiteral("st_ch_ProfitNetPourcent"))->text()}};
    return t;
}

// --- "ÉTAT DES MACHINES" ----------------------------------------------------------------

MachinesPage::MachinesPage(zud::ui::AppContext &ctx, QWidget *parent)
    : StatPage(ctx, QStringLiteral("Statistic_Load_EtatMachine"), parent),
      period_(new PeriodChoice(false, QStringLiteral("PAR DATE"), this)),
      chart_(newChartView(QStringLiteral("Chart_EtatMachines"), this)) {
    auto *top = new QHBoxLayout;
    top->addWidget(period_, 1);
    top->addWidget(refreshButton(QStringLiteral("btn_refresh_EtatMachines")));
    top->addWidget(pngButton(QStringLiteral("btn_PNG_EtatMachines"), chart_));
    addPrintButtons(top, QStringLiteral("EtatMachines"));
    body()->addLayout(top);
    body()->addWidget(chart_, 1);
    connect(period_, &PeriodChoice::changed, this, &MachinesPage::compute);
    // The chart is drawn again in the new colours, from the counts it shows.
    zud::ui::onPaletteChange(this, [this] {
        // The chart is redrawn only after a result has been charted; before the first computation
        // it has no series.
        if (!chart_->chart()->series().isEmpty())
            show(counts_);
    });
}

void MachinesPage::compute() {
    const QDate today = QDate::currentDate();
    const auto range = period_->range(today);
    background().run<std::vector<StateCount>>([range](storage::Connection &db) { return Statistic_Load_EtatMachine(db, range); },
                                              [this, period = period_->text(today)](const std::vector<StateCount> &c) {
                                                  periodText_ = period;
                                                  show(c);
                                              });
}

void MachinesPage::show(const std::vector<StateCount> &counts) {
    // The counts are kept for the palette redraw and for printed().
    counts_ = counts;
    QChart *chart = chart_->chart();
    clearChart(chart);
    // The old series and axes go first. The base colours are set again because palette changes
    // also call this method.
    paintChartBase(chart);
    const Palette &p = Palette::current();
    // One colour per state, in the order of the five states Statistic_Load_EtatMachine returns;
    // the index modulo 5 keeps any further entry in range.
    const QString colours[] = {p.stateWaiting, p.stateInProgress, p.stateRepaired, p.stateNotRepaired, p.stateDamaged};
    auto *series = new QBarSeries;
    qint64 max = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Each state is its own bar set over one category, so the bars stand side by side and the
        // legend names the states.
        auto *set = new QBarSet(counts[i].Etat);
        *set << double(counts[i].Count);
        set->setColor(QColor(colours[i % 5]));
        set->setBorderColor(QColor(colours[i % 5]));
        set->setLabelColor(QColor(p.text));
        series->append(set);
        max = std::max(max, counts[i].Count);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // "@value" prints each bar's count at its end.
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(QStringLiteral("MACHINES"));
    styleAxis(x);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    addValueAxis(chart, series, max);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

shell::PrintedTable MachinesPage::printed() const {
    shell::PrintedTable t;
    t.title = QStringLiteral("ÉTAT DES MACHINES");
    t.period = periodText_;
    t.fileName = QStringLiteral("Etat des machines.pdf");
    t.columns << QStringLiteral("ETAT") << QStringLiteral("MACHINES");
    t.numeric = {false, true};
    qint64 total = 0;
    for (const StateCount &c : counts_) {
        t.rows.push_back({c.Etat, QString::number(c.Count)});
        // The total is the plain sum of the states: counts 3, 5, 0, 2 and 1 print TOTAL 11.
        total += c.Count;
    }
    t.totals = {{QStringLiteral("TOTAL"), QString::number(total)}};
    return t;
}

// --- "ÉTAT DES CLIENTS" and "REPARATEURS \ MACHINES" ------------------------------------

namespace {
// The bar chart of clients shows the clients with the most machines; the grid lists them all.
constexpr int kChartedClients = 30;
} // namespace

CountsPage::CountsPage(Kind kind, zud::ui::AppContext &ctx, QWidget *parent)
    : StatPage(ctx, kind == ByClient ? QStringLiteral("Statistic_EtatClients") : QStringLiteral("Statistic_EtatReparateurs"),
               parent),
      kind_(kind), chart_(newChartView(
                       kind == ByClient ? QStringLiteral("Chart_EtatClients") : QStringLiteral("Chart_EtatReparateurs"), this)),
      grid_(newGrid(kind == ByClient ? QStringLiteral("Grid_EtatClients") : QStringLiteral("Grid_EtatReparateurs"),
                    kind == ByClient ? QStringList{QStringLiteral("Machines"), QStringLiteral("Client")}
                                     : QStringList{QStringLiteral("Machines"), QStringLiteral("Reparateur")},
                    this)),
      footer_(
          footerLabel(kind == ByClient ? QStringLiteral("Footer_EtatClients") : QStringLiteral("Footer_EtatReparateurs"), this)) {
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(refreshButton(kind == ByClient ? QStringLiteral("btn_refresh_etatclients")
                                                  : QStringLiteral("btn_Refresh_Etat_Reparateurs")));
    top->addWidget(csvButton(kind == ByClient ? QStringLiteral("btn_CSV_EtatClients") : QStringLiteral("btn_CSV_EtatReparateurs"),
                             [this] { return table(); }));
    top->addWidget(
        pngButton(kind == ByClient ? QStringLiteral("btn_PNG_EtatClients") : QStringLiteral("btn_PNG_EtatReparateurs"), chart_));
    addPrintButtons(top, kind == ByClient ? QStringLiteral("EtatClients") : QStringLiteral("EtatReparateurs"));
    body()->addLayout(top);
    auto *split = new QHBoxLayout;
    auto *side = new QVBoxLayout;
    side->addWidget(grid_, 1);
    side->addWidget(footer_);
    split->addWidget(chart_, 3);
    split->addLayout(side, 2);
    body()->addLayout(split, 1);
    // The chart and the grid are drawn again in the new colours, from the counts they show.
    zud::ui::onPaletteChange(this, [this] {
        if (!chart_->chart()->series().isEmpty())
            show(counts_);
    });
}

QString CountsPage::nameOf(const NamedCount &c) const {
    // Machines without a repairer show "(aucun)". A known entry with a blank or whitespace-only
    // name shows its id, as in "N° 7", so no row, bar or slice is left unlabelled.
    if (!c.known)
        return QStringLiteral("(aucun)");
    if (c.name.trimmed().isEmpty())
        return QStringLiteral("N° %1").arg(c.id);
    return c.name;
}

void CountsPage::compute() {
    const Kind kind = kind_;
    background().run<std::vector<NamedCount>>(
        [kind](storage::Connection &db) { return kind == ByClient ? clientMachineCounts(db) : repairerMachineCounts(db); },
        [this](const std::vector<NamedCount> &c) { show(c); });
}

void CountsPage::show(const std::vector<NamedCount> &counts) {
    counts_ = counts;
    grid_->setRowCount(0);
    grid_->setRowCount(int(counts.size()));
    for (int r = 0; r < int(counts.size()); ++r) {
        grid_->setItem(r, 0, cell(QString::number(counts[std::size_t(r)].Count), true));
        grid_->setItem(r, 1, cell(nameOf(counts[std::size_t(r)])));
    }
    // The footer counts the rows: "Compagnie" for repairers, "Clients" for clients.
    footer_->setText(kind_ == ByRepairer ? QStringLiteral("Compagnie : %1").arg(counts.size())
                                         : QStringLiteral("Clients : %1").arg(counts.size()));
    zud::ui::fitColumns(grid_);

    QChart *chart = chart_->chart();
    clearChart(chart);
    paintChartBase(chart);
    const QList<QColor> colours = seriesColours();
    const Palette &p = Palette::current();
    if (kind_ == ByRepairer) {
        auto *pie = new QPieSeries;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Each slice is labelled with its name and count, as in "(aucun) (4)", and sized by
            // the count.
            QPieSlice *s = pie->append(QStringLiteral("%1 (%2)").arg(nameOf(counts[i])).arg(counts[i].Count),
                                       double(counts[i].Count));
            // Slices cycle through the ten series colours; the border in the surface colour
            // separates neighbouring slices.
            s->setColor(colours[int(i % std::size_t(colours.size()))]);
            s->setBorderColor(QColor(p.surface));
            s->setLabelColor(QColor(p.text));
            s->setLabelVisible(true);
        }
        chart->addSeries(pie);
        chart->legend()->setAlignment(Qt::AlignRight);
        // A pie takes no axes, so the bar and axis code below is skipped.
        return;
    }
    auto *set = new QBarSet(QStringLiteral("Machines"));
    set->setColor(colours.first());
    set->setBorderColor(colours.first());
    set->setLabelColor(QColor(p.text));
    auto *x = new QBarCategoryAxis;
    qint64 max = 0;
    // The counts arrive with the most machines first, so the chart holds the 30 busiest clients,
    // or every client when there are fewer.
    const std::size_t shown = std::min<std::size_t>(counts.size(), kChartedClients);
    for (std::size_t i = 0; i < shown; ++i) {
        *set << double(counts[i].Count);
        x->append(nameOf(counts[i]));
        max = std::max(max, counts[i].Count);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    // Labels are tilted by 60 degrees so that client names fit under narrow bars.
    x->setLabelsAngle(-60);
    styleAxis(x);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    addValueAxis(chart, series, max);
    // A single set needs no legend; the category axis names each bar.
    chart->legend()->hide();
}

CsvTable CountsPage::table() const {
    CsvTable t;
    t.header << QStringLiteral("Machines") << (kind_ == ByClient ? QStringLiteral("Client") : QStringLiteral("Reparateur"));
    for (const NamedCount &c : counts_)
        t.rows << QStringList{QString::number(c.Count), nameOf(c)};
    return t;
}

shell::PrintedTable CountsPage::printed() const {
    shell::PrintedTable t;
    t.title = kind_ == ByClient ? QStringLiteral("ÉTAT DES CLIENTS") : QStringLiteral("REPARATEURS \\ MACHINES");
    t.period = QStringLiteral("TOUS");
    t.fileName = kind_ == ByClient ? QStringLiteral("Etat des clients.pdf") : QStringLiteral("Reparateurs machines.pdf");
    const CsvTable grid = table();
    t.columns = grid.header;
    // printed() reuses table(), so print and CSV agree. Machines is the first column, hence the
    // flags {true, false}.
    t.numeric = {true, false};
    for (const QStringList &row : grid.rows)
        t.rows.push_back(row);
    // The total is the number of rows, matching the footer.
    t.totals = {{kind_ == ByClient ? QStringLiteral("Clients") : QStringLiteral("Compagnie"), QString::number(counts_.size())}};
    return t;
}

// --- "RENTABILITÉ DES REPARATEURS" ------------------------------------------------------

RentabilitePage::RentabilitePage(zud::ui::AppContext &ctx, QWidget *parent)
    : StatPage(ctx, QStringLiteral("Statistic_RentabiliteReparateurs"), parent),
      period_(new PeriodChoice(true, QStringLiteral("PAR DATE :"), this)), tree_(new QTreeWidget(this)),
      empty_(new QLabel(QStringLiteral("Liste est vide"), this)),
      footer_(footerLabel(QStringLiteral("Footer_Rentabilite"), this)) {
    auto *top = new QHBoxLayout;
    top->addWidget(period_, 1);
    top->addWidget(refreshButton(QStringLiteral("btn_refresh_Rentabilite")));
    top->addWidget(csvButton(QStringLiteral("btn_CSV_Rentabilite"), [this] { return table(); }));
    addPrintButtons(top, QStringLiteral("Rentabilite"));
    body()->addLayout(top);
    tree_->setObjectName(QStringLiteral("Grid_Rentabilite"));
    tree_->setAccessibleName(QStringLiteral("RENTABILITÉ DES REPARATEURS"));
    tree_->setHeaderLabels({QStringLiteral("REPARATEUR / DATE"), QStringLiteral("PROFIT REPARATEUR "),
                            QStringLiteral("POURCENTAGE"), QStringLiteral("PROFIT REP. TOTAL ")});
    tree_->setColumnHidden(2, true);
    // POURCENTAGE and PROFIT REP. TOTAL are filled for every day but stay hidden in the tree; the
    // CSV export carries them.
    tree_->setColumnHidden(3, true);
    tree_->setAlternatingRowColors(true);
    tree_->setUniformRowHeights(true); // thousands of rows: no height measured per row
    tree_->header()->setStretchLastSection(false);
    // Column 0 takes the stretch instead of the last column, so the amount columns keep their
    // width.
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    empty_->setObjectName(QStringLiteral("lbl_ListeVide"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("role", QStringLiteral("empty"));
    body()->addWidget(tree_, 1);
    // The empty notice shares the tree's place; show() makes exactly one of the two visible.
    body()->addWidget(empty_, 1);
    body()->addWidget(footer_, 0, Qt::AlignRight);
    connect(period_, &PeriodChoice::changed, this, &RentabilitePage::compute);
    // An empty result shows "Liste est vide" until the first computation.
    show(Profitability{});
}

void RentabilitePage::compute() {
    const QDate today = QDate::currentDate();
    const auto range = period_->range(today);
    background().run<Profitability>([range](storage::Connection &db) { return Statistic_RentabiliteReparateurs(db, range); },
                                    [this, period = period_->text(today)](const Profitability &p) {
                                        periodText_ = period;
                                        show(p);
                                    });
}

void RentabilitePage::show(const Profitability &p) {
    result_ = p;
    // clear() deletes the previous items before the new ones are built.
    tree_->clear();
    // Built apart, then given to the tree at once: one insertion instead of one per row.
    QList<QTreeWidgetItem *> groups;
    groups.reserve(qsizetype(p.groups.size()));
    for (const ProfitGroup &g : p.groups) {
        auto *group = new QTreeWidgetItem(
            {QStringLiteral("REPARATEUR : ") + g.FullName, QStringLiteral("TOTAL  : ") + formatMoney(g.total)});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFont(1, bold);
        group->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        QList<QTreeWidgetItem *> days;
        days.reserve(qsizetype(g.rows.size()));
        for (const ProfitRow &r : g.rows) {
            auto *item = new QTreeWidgetItem({date(r.Date_sortie), formatMoney(r.fProfitReparateur),
                                              QString::number(r.ProfitPercentage), formatMoney(r.fProfitTotal)});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            days << item;
        }
        group->addChildren(days);
        groups << group;
    }
    tree_->addTopLevelItems(groups);
    // Every group is expanded, so each day shows without a click.
    tree_->expandAll();
    tree_->setVisible(!p.empty());
    empty_->setVisible(p.empty());
    footer_->setText(QStringLiteral("TOTAL : ") + formatMoney(p.total));
}

CsvTable RentabilitePage::table() const {
    CsvTable t;
    t.header << QStringLiteral("REPARATEUR") << QStringLiteral("DATE") << QStringLiteral("POURCENTAGE")
             << QStringLiteral("PROFIT REP. TOTAL") << QStringLiteral("PROFIT REPARATEUR");
    // One flat row per day with the repairer's name repeated, the percentage and total included;
    // group and overall totals are not written.
    for (const ProfitGroup &g : result_.groups)
        for (const ProfitRow &r : g.rows)
            t.rows << QStringList{g.FullName, date(r.Date_sortie), QString::number(r.ProfitPercentage), csvAmount(r.fProfitTotal),
                                  csvAmount(r.fProfitReparateur)};
    return t;
}

shell::PrintedTable RentabilitePage::printed() const {
    shell::PrintedTable t;
    t.title = QStringLiteral("RENTABILITÉ DES REPARATEURS");
    t.period = periodText_;
    t.fileName = QStringLiteral("Rentabilite des reparateurs.pdf");
    t.columns << QStringLiteral("REPARATEUR") << QStringLiteral("DATE") << QStringLiteral("PROFIT REPARATEUR");
    t.numeric = {false, false, true};
    // The grid's rows: each repairer's line with its total, then its days.
    for (const ProfitGroup &g : result_.groups) {
        t.rows.push_back(
            {QStringLiteral("REPARATEUR : ") + g.FullName, QString(), QStringLiteral("TOTAL  : ") + g.total.toString()});
        for (const ProfitRow &r : g.rows)
            t.rows.push_back({QString(), date(r.Date_sortie), r.fProfitReparateur.toString()});
    }
    // The footer's overall total closes the printed table.
    t.totals = {{QStringLiteral("TOTAL"), result_.total.toString()}};
    return t;
}

} // namespace zud::statistics::ui
