/*
 * Builds the statistics screen as one stack holding the home page of tiles and then the six
 * StatPages in Entry order. The tiles and the navigation list both lead to openEntry. It shows the
 * navigation bar, moves the list's selection without emitting signals, switches the stack to the
 * page and calls the page's compute. showHome hides the bar again, and the constructor ends by
 * calling it.
 */
#include "statistics/ui/StatisticsPage.h"

#include "statistics/ui/StatPages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::statistics::ui {

// The navigation list and the tiles share these captions; EntryCount is only a bound and gives an
// empty string.
QString StatisticsPage::entryText(Entry e) {
    switch (e) {
    case Journal:
        return QStringLiteral("JOURNAL DE CAISSE");
    case Chiffres:
        return QStringLiteral("LES CHIFFRES");
    case Machines:
        return QStringLiteral("ÉTAT DES MACHINES");
    case Clients:
        return QStringLiteral("ÉTAT DES CLIENTS");
    case Reparateurs:
        return QStringLiteral("REPARATEURS \\ MACHINES");
    case Rentabilite:
        return QStringLiteral("RENTABILITÉ DES REPARATEURS");
    case EntryCount:
        break;
    }
    return {};
}

StatisticsPage::StatisticsPage(zud::ui::AppContext &ctx, QWidget *parent)
    : QWidget(parent), stack_(new QStackedWidget(this)), home_(new QWidget), navBar_(new QWidget(this)),
      nav_(new QListWidget(navBar_)) {
    auto *outer = new QVBoxLayout(this);

    // The navigation list, hidden on the home page.
    auto *navRow = new QHBoxLayout(navBar_);
    navRow->setContentsMargins(0, 0, 0, 0);
    auto *homeButton = new QPushButton(QStringLiteral("Vue intelligente"), navBar_);
    homeButton->setObjectName(QStringLiteral("btn_VueIntelligente"));
    nav_->setObjectName(QStringLiteral("StatNavigation"));
    nav_->setAccessibleName(QStringLiteral("Statistiques"));
    nav_->setFlow(QListView::LeftToRight);
    nav_->setWrapping(false);
    nav_->setFixedHeight(nav_->fontMetrics().height() + 16);
    nav_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nav_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nav_->setSpacing(4);
    // Rows are added in Entry order, so the click handlers below turn a row number straight into
    // an Entry.
    for (int e = 0; e < EntryCount; ++e)
        nav_->addItem(entryText(Entry(e)));
    navRow->addWidget(homeButton);
    navRow->addWidget(nav_, 1);
    outer->addWidget(navBar_);
    outer->addWidget(stack_, 1);

    // The home page: "Accueil" and the six tiles.
    home_->setObjectName(QStringLiteral("Accueil"));
    auto *homeLayout = new QVBoxLayout(home_);
    auto *title = new QLabel(QStringLiteral("Accueil"), home_);
    title->setProperty("role", QStringLiteral("pageTitle"));
    homeLayout->addWidget(title);
    auto *tiles = new QGridLayout;
    // Each tile takes its home tile colour from the application's sheet.
    const char *colours[] = {"tileStats", "tileExits", "tileWorkshop", "tileClients", "tileReceptions", "tileNewExit"};
    for (int e = 0; e < EntryCount; ++e) {
        auto *b = new QToolButton(home_);
        b->setObjectName(QStringLiteral("Tile_Stat_%1").arg(e));
        b->setText(entryText(Entry(e)));
        b->setAccessibleName(entryText(Entry(e)));
        b->setProperty("role", QStringLiteral("tile"));
        b->setProperty("tile", QString::fromLatin1(colours[e]));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(220, 110);
        connect(b, &QToolButton::clicked, this, [this, e] { openEntry(Entry(e)); });
        // Three tiles per row: entry 4 lands at row 1, column 1.
        tiles->addWidget(b, e / 3, e % 3);
    }
    homeLayout->addLayout(tiles);
    homeLayout->addStretch();
    stack_->addWidget(home_);

    pages_[Journal] = new JournalPage(ctx, stack_);
    pages_[Chiffres] = new ChiffresPage(ctx, stack_);
    pages_[Machines] = new MachinesPage(ctx, stack_);
    pages_[Clients] = new CountsPage(CountsPage::ByClient, ctx, stack_);
    pages_[Reparateurs] = new CountsPage(CountsPage::ByRepairer, ctx, stack_);
    pages_[Rentabilite] = new RentabilitePage(ctx, stack_);
    // Each page is added after home_, in array order, as its own stack widget.
    for (StatPage *page : pages_)
        stack_->addWidget(page);

    connect(homeButton, &QPushButton::clicked, this, &StatisticsPage::showHome);
    // itemActivated also lets the keyboard open an entry, not just a click.
    connect(nav_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { openEntry(Entry(nav_->row(item))); });
    connect(nav_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openEntry(Entry(nav_->row(item))); });
    // The screen starts on the home page with the navigation bar hidden.
    showHome();
}

bool StatisticsPage::onHome() const { return stack_->currentWidget() == home_; }

void StatisticsPage::showHome() {
    stack_->setCurrentWidget(home_);
    navBar_->hide();
}

void StatisticsPage::openEntry(Entry e) {
    navBar_->show();
    {
        // The selection follows the opened page, but signals are blocked so that listeners of the
        // list's current-row signals are not notified of this change made in code.
        const QSignalBlocker block(nav_);
        nav_->setCurrentRow(int(e));
    }
    stack_->setCurrentWidget(pages_[e]);
    // Each opening recomputes the page, even when it is the page already shown.
    pages_[e]->compute();
}

} // namespace zud::statistics::ui
