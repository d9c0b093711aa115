#pragma once
// The statistics screen: its home page of six tiles ("Accueil"), the navigation list above
// the pages (hidden on the home page) and the six pages, each computed when it is opened and
// on its own commands, off the GUI thread (Background).
#include "shell/ui/AppContext.h"

#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace zud::statistics::ui {

class StatPage;

class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    enum Entry { Journal, Chiffres, Machines, Clients, Reparateurs, Rentabilite, EntryCount };
    StatisticsPage(zud::ui::AppContext &ctx, QWidget *parent = nullptr);

    // The tile's caption of an entry ("JOURNAL DE CAISSE" ...).
    static QString entryText(Entry e);
    // Opens an entry's page and computes it (a click on its tile or its navigation entry).
    void openEntry(Entry e);
    void showHome();
    StatPage *page(Entry e) const { return pages_[e]; }
    bool onHome() const;

private:
    QStackedWidget *stack_;
    QWidget *home_;
    QWidget *navBar_;
    QListWidget *nav_;
    StatPage *pages_[EntryCount] = {};
};

} // namespace zud::statistics::ui
