// RefreshDATABASE with and without what changed: shown lists re-read the changed rows
// (or everything when the action does not say), lists off screen remember the changes
// until they are shown.
#include "shell/Refresh.h"
#include "storage/Sql.h"
#include "support/CommittedChanges.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

using zud::shell::Changes;
using zud::shell::ListName;
using zud::shell::RefreshHub;

namespace {

// A list that records how it was brought up to date.
struct FakeList {
    bool shown = true;
    bool canPartial = true;
    QString failWith; // not empty: reading throws a DbError with this text
    QStringList log;  // "full", or "rows " and the changes it was given
    RefreshHub::List list(ListName name) {
        RefreshHub::List l;
        l.name = name;
        l.reload = [this] {
            failIfAsked();
            log << QStringLiteral("full");
        };
        l.isShown = [this] { return shown; };
        l.reloadChanged = [this](const Changes &c) {
            if (!canPartial)
                return false;
            failIfAsked();
            log << QStringLiteral("rows ") + zud::test::changesText(c);
            return true;
        };
        return l;
    }
    void failIfAsked() const {
        if (!failWith.isEmpty())
            throw zud::storage::DbError(1, failWith);
    }
};

Changes machines(const QList<qint64> &m) { return {{zud::shell::kind::Machines, m}}; }

TEST(RefreshHub, ShownListReadsOnlyWhatChangedOrEverything) {
    RefreshHub hub;
    FakeList partial, full;
    full.canPartial = false;
    hub.add(partial.list(ListName("A")));
    hub.add(full.list(ListName("B")));
    Changes c = machines({4});
    c.add(zud::shell::kind::Clients, 9);
    hub.RefreshDATABASE(c);
    hub.RefreshDATABASE();
    EXPECT_EQ(partial.log, QStringList({QStringLiteral("rows clients:9 machines:4"), QStringLiteral("full")}));
    EXPECT_EQ(full.log, QStringList({QStringLiteral("full"), QStringLiteral("full")}));
}

TEST(RefreshHub, ListOffScreenCatchesUpWhenShown) {
    struct Case {
        const char *what;
        std::vector<std::optional<Changes>> refreshes; // nullopt: a refresh that does not say
        QString expected;
    };
    const Case cases[] = {
        {"changes gathered", {machines({1}), machines({2, 3})}, QStringLiteral("rows machines:1,2,3")},
        {"a refresh without changes means everything", {machines({1}), std::nullopt, machines({2})}, QStringLiteral("full")},
        {"nothing happened", {}, QString()},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RefreshHub hub;
        FakeList l;
        l.shown = false;
        hub.add(l.list(ListName("A")));
        for (const auto &r : k.refreshes)
            r ? hub.RefreshDATABASE(*r) : hub.RefreshDATABASE();
        EXPECT_TRUE(l.log.isEmpty());
        EXPECT_EQ(hub.isStale(ListName("A")), !k.refreshes.empty());
        l.shown = true;
        hub.ensureFresh(ListName("A"));
        EXPECT_EQ(l.log.join(u'|'), k.expected);
        EXPECT_FALSE(hub.isStale(ListName("A")));
        // Caught up: the next showing reads nothing.
        hub.ensureFresh(ListName("A"));
        EXPECT_EQ(l.log.join(u'|'), k.expected);
    }
}

// What committed transactions wrote reaches the lists at once, or in one refresh when the
// last hold ends.
TEST(RefreshHub, CommittedWritesRefreshAtOnceOrWhenTheLastHoldEnds) {
    RefreshHub hub;
    FakeList l;
    hub.add(l.list(ListName("A")));
    hub.committed(machines({1}));
    EXPECT_EQ(l.log, QStringList{QStringLiteral("rows machines:1")});
    l.log.clear();
    {
        RefreshHub::Hold outer(hub);
        {
            RefreshHub::Hold inner(hub);
            hub.committed(machines({2}));
        }
        hub.committed({{zud::shell::kind::Clients, {3}}});
        EXPECT_TRUE(l.log.isEmpty());
        outer.release();
        EXPECT_EQ(l.log, QStringList{QStringLiteral("rows clients:3 machines:2")});
    }
    EXPECT_EQ(hub.refreshCount(), 2) << "released once";
    {
        RefreshHub::Hold quiet(hub); // nothing committed meanwhile
    }
    EXPECT_EQ(hub.refreshCount(), 2);
}

// A list whose reading throws: the lists after it and the hooks still run, the failure
// goes once to the report (or is thrown again at the end without one), and the list
// stays stale until a reading succeeds.
TEST(RefreshHub, AFailingListStopsNothingAndIsReportedOnce) {
    const QString clients = QStringLiteral("no such table: Clients"), vouchers = QStringLiteral("no such table: BonEntre");
    struct Case {
        const char *what;
        bool hidden;                   // the first failing list is off screen, then shown
        std::optional<Changes> change; // nullopt: a refresh that does not say
        QStringList reported;          // after the refresh, then after the showing
    };
    const Case cases[] = {
        {"full reload", false, std::nullopt, {clients}},
        {"rows re-read", false, machines({3}), {clients}},
        {"read when shown", true, machines({3}), {vouchers, clients}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        RefreshHub hub;
        FakeList broken, alsoBroken, fine;
        broken.failWith = clients;
        alsoBroken.failWith = vouchers;
        broken.shown = !k.hidden;
        hub.add(broken.list(ListName("A")));
        hub.add(alsoBroken.list(ListName("B")));
        hub.add(fine.list(ListName("C")));
        int hooks = 0;
        hub.addHook([&] { ++hooks; });
        QStringList reported;
        hub.setFailureReport([&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const zud::storage::DbError &db) {
                reported << db.message();
            }
        });

        k.change ? hub.RefreshDATABASE(*k.change) : hub.RefreshDATABASE();
        if (k.hidden) {
            broken.shown = true;
            hub.ensureFresh(ListName("A"));
        }
        EXPECT_EQ(fine.log.size(), 1);
        EXPECT_EQ(hooks, 1);
        EXPECT_EQ(reported, k.reported);
        EXPECT_TRUE(hub.isStale(ListName("A")));
        EXPECT_TRUE(hub.isStale(ListName("B")));
        EXPECT_FALSE(hub.isStale(ListName("C")));

        // Mended: the next showing reads everything again, whatever the refresh said.
        broken.failWith.clear();
        hub.ensureFresh(ListName("A"));
        EXPECT_EQ(broken.log, QStringList{QStringLiteral("full")});
        EXPECT_FALSE(hub.isStale(ListName("A")));
        EXPECT_EQ(reported, k.reported);
    }
}

TEST(RefreshHub, WithoutAReportTheFailureIsThrownAfterEveryListRan) {
    RefreshHub hub;
    FakeList broken, fine;
    broken.failWith = QStringLiteral("disk I/O error");
    hub.add(broken.list(ListName("A")));
    hub.add(fine.list(ListName("B")));
    int hooks = 0;
    hub.addHook([&] { ++hooks; });
    EXPECT_THROW(hub.RefreshDATABASE(), zud::storage::DbError);
    EXPECT_EQ(fine.log, QStringList{QStringLiteral("full")});
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(hub.isStale(ListName("A")));
}

TEST(RefreshHub, AskingAboutAListNoOneRegisteredIsAProgrammingError) {
    RefreshHub hub;
    FakeList l;
    EXPECT_THROW(hub.ensureFresh(ListName("A")), std::logic_error);
    const int handle = hub.add(l.list(ListName("A")));
    EXPECT_NO_THROW(hub.ensureFresh(ListName("A")));
    EXPECT_THROW(hub.isStale(ListName("Q_BonEntre")), std::logic_error);
    hub.remove(handle);
    EXPECT_THROW(hub.ensureFresh(ListName("A")), std::logic_error);
    EXPECT_THROW(hub.add(RefreshHub::List{}), std::logic_error); // a list without a name
}

} // namespace
