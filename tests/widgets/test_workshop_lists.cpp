// The list pieces the workshop list and the task list share: the state and priority
// columns, the menu entries whose keys work in the lists, the upper-case search field.
#include "shell/ui/RowSetModel.h"
#include "support/TempInstall.h"
#include "workshop/MachineStates.h"
#include "shell/ui/Kit.h"
#include "workshop/ui/WorkshopUi.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::workshop::ui;
using Kind = storage::RowSet::Kind;

TEST(WorkshopLists, StateAndPriorityColumnsShowTextIconAndColour) {
    test::TempInstall inst;
    storage::Statement st = inst.db().prepare(QStringLiteral("SELECT 4 AS etat_ent, 0 AS Periorite UNION ALL SELECT 1, 2"));
    storage::RowSet rows;
    const storage::RowSet::Expected columns[] = {{"etat_ent", Kind::Int}, {"Periorite", Kind::Int}};
    rows.load(st, columns);
    ui::RowSetModel model;
    model.setColumns({stateColumn(0), priorityColumn(1)});
    model.setRows(std::move(rows), 0);
    ASSERT_EQ(model.rowCount(), 2);

    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Etat"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("PERORITE"));
    for (int r = 0; r < 2; ++r) {
        const int etat = r == 0 ? workshop::etat::Endommage : workshop::etat::EnCours;
        const QModelIndex state = model.index(r, 0);
        EXPECT_EQ(state.data(Qt::DisplayRole).toString(), workshop::stateText(etat));
        EXPECT_FALSE(state.data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_EQ(state.data(Qt::ForegroundRole).value<QColor>(), stateColor(etat).darker(120));
    }
    // Urgent in red, the other priorities in the list's own colour.
    EXPECT_EQ(model.index(0, 1).data(Qt::DisplayRole).toString(), QStringLiteral("URGENT"));
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0x39, 0x2B));
    EXPECT_EQ(model.index(1, 1).data(Qt::DisplayRole).toString(), QStringLiteral("FAIBLE"));
    EXPECT_FALSE(model.index(1, 1).data(Qt::ForegroundRole).isValid());
}

TEST(WorkshopLists, MenuKeysWorkInTheListsOnly) {
    QWidget grid, cards, other;
    QMenu menu;
    QAction *keyed = addListEntry(&menu, QStringLiteral("Liste des travaux..."), QKeySequence(Qt::Key_F9), "act_Travaux",
                                  {&grid, &cards});
    QAction *plain = addListEntry(&menu, QStringLiteral("Détails"), QKeySequence(), "act_Details", {&grid, &cards});
    EXPECT_EQ(menu.actions(), (QList<QAction *>{keyed, plain}));
    EXPECT_EQ(keyed->objectName(), QStringLiteral("act_Travaux"));
    EXPECT_EQ(keyed->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    for (QWidget *w : {&grid, &cards})
        EXPECT_EQ(w->actions(), QList<QAction *>{keyed});
    EXPECT_TRUE(other.actions().isEmpty());

    // The keys of a whole menu (the state submenu) reach the list the same way.
    QMenu states;
    fillStateMenu(&states, [](int) {});
    QWidget list;
    giveMenuKeysTo(&states, {&list});
    int withKey = 0;
    for (QAction *a : states.actions())
        withKey += a->shortcut().isEmpty() ? 0 : 1;
    EXPECT_EQ(list.actions().size(), withKey);
    EXPECT_LT(withKey, states.actions().size()); // "ANNULE" has no key
}

TEST(WorkshopLists, SearchFieldTurnsTypingToUpperCaseWhereTheCursorIs) {
    QLineEdit edit;
    zud::ui::upperCaseAsTyped(&edit);
    QTest::keyClicks(&edit, QStringLiteral("abe"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABE"));
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("AXBE"));
    EXPECT_EQ(edit.cursorPosition(), 2);
    // Text set by the program is left as it is.
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}
