#pragma once
// The main window as a subsystem sees it, for the widget tests (header only: the widget
// tests link the widgets, the core tests never include it). Pages, action bars and
// dashboard panels go into one window and are named as the main window names them;
// settings pages go into a stack of their own, behind a stand-in for another entry.
#include "shell/ui/AppContext.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

namespace zud::test {

class FakeHost : public zud::ui::PageHost {
public:
    enum class Arrange {
        Column, // one below the other in the window's layout
        Loose,  // children of the window, pages as large as it (the test shows them)
    };
    explicit FakeHost(Arrange arrange = Arrange::Column, QSize size = QSize(1200, 700)) : arrange_(arrange) {
        if (arrange_ == Arrange::Column)
            new QVBoxLayout(&win);
        win.resize(size);
    }

    void setPage(zud::ui::Page which, QWidget *page, QWidget *bar) override {
        page->setObjectName(zud::ui::pageName(which));
        pages[which] = page;
        bars[which] = bar;
        if (bar)
            place(bar);
        place(page);
    }
    void setConfigPage(zud::ui::ConfigEntry entry, QWidget *page) override {
        if (!configStack) {
            configStack = new QStackedWidget(&win);
            configStack->addWidget(new QLabel(QStringLiteral("Général"), configStack));
            place(configStack);
        }
        configPages[entry] = page;
        configStack->addWidget(page);
    }
    void setDashboardPanel(zud::ui::DashboardPanel which, QWidget *panel) override {
        panel->setObjectName(zud::ui::dashboardPanelName(which));
        panels[which] = panel;
        place(panel, /*fill*/ false);
    }
    void setDashboardBadge(const QString &b) override { badge = b; }
    QWidget *window() override { return &win; }

    // The page, settings page or panel set for a key, as its class (null when not set).
    template <class T> T *page(zud::ui::Page which) const { return qobject_cast<T *>(find(pages, which)); }
    template <class T> T *configPage(zud::ui::ConfigEntry entry) const { return qobject_cast<T *>(find(configPages, entry)); }
    template <class T> T *panel(zud::ui::DashboardPanel which) const { return qobject_cast<T *>(find(panels, which)); }
    // Shows the settings page of `entry`, or the stand-in of another entry.
    void showConfig(zud::ui::ConfigEntry entry) { configStack->setCurrentWidget(configPages.at(entry)); }
    void showOtherConfig() { configStack->setCurrentIndex(0); }

    QWidget win;
    std::map<zud::ui::Page, QWidget *> pages, bars;
    std::map<zud::ui::ConfigEntry, QWidget *> configPages;
    std::map<zud::ui::DashboardPanel, QWidget *> panels;
    QStackedWidget *configStack = nullptr;
    QString badge;

private:
    template <class K> static QWidget *find(const std::map<K, QWidget *> &m, K key) {
        const auto it = m.find(key);
        return it == m.end() ? nullptr : it->second;
    }
    void place(QWidget *w, bool fill = true) {
        if (arrange_ == Arrange::Column) {
            win.layout()->addWidget(w);
            return;
        }
        w->setParent(&win);
        if (fill)
            w->resize(win.size());
    }
    Arrange arrange_;
};

} // namespace zud::test
