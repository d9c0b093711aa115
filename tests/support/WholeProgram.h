#pragma once
// The whole program as a shop assistant uses it, for the widget tests (header only, as
// FakeHost.h: the core tests never include it): the real main window with every subsystem
// installed, over a small generated shop in a temporary installation, logged in as the
// administrator. Every modal question goes through the dialog script; a test ends with no
// unexpected question and no answer left unused.
#include "app/ui/Subsystems.h"
#include "demo/DemoData.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/MainWindow.h"
#include "support/TempInstall.h"

#include <QDateTime>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace zud::test {

class WholeProgram : public ::testing::Test {
protected:
    // Generates the shop at `scale` of the demonstration, dated in the past whatever the clock
    // says; runs `prepare` (what the test writes before the program opens); opens the program,
    // shown and active, and logs in the administrator. Call with ASSERT_NO_FATAL_FAILURE.
    void openProgram(double scale, const std::function<void()> &prepare = {}) {
        ui::DialogScript::activate();
        ui::DialogScript::reset();
        demo::generate(db(), scale, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        if (prepare)
            prepare();
        session = std::make_unique<shell::Session>(inst.database());
        w = std::make_unique<ui::MainWindow>(*session);
        app::installSubsystems(w->context(), *w);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->DOLogin(shell::loadUser(db(), 1));
        ASSERT_TRUE(w->isLoggedIn());
    }
    void TearDown() override {
        EXPECT_TRUE(ui::DialogScript::errors().isEmpty()) << ui::DialogScript::errors().join("; ").toStdString();
        EXPECT_EQ(ui::DialogScript::pendingAnswers(), 0);
        w.reset();
    }
    storage::Connection &db() { return inst.db(); }
    // Page `which` as its class, built now if it was not yet (pages are built on their first visit).
    template <class T> T *page(ui::Page which) { return ui::builtPage<T>(*w, which); }
    qint64 scalar(const QString &sql) { return db().scalar(sql).toLongLong(); }

    TempInstall inst;
    std::unique_ptr<shell::Session> session;
    std::unique_ptr<ui::MainWindow> w;
};

} // namespace zud::test
