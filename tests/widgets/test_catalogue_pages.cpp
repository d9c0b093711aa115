/*
 * Tests of the catalogue settings pages: the machine lists (family, brand, model, reference) and
 * the works and faults page, driven through a fake host window. The fixture builds a session on a
 * temporary install for user 1, turns on dialog scripting, installs the catalogue module into the
 * host and shows the machines page. Each test queues its answers with Script::onNextForm before
 * the action that opens a dialog, because the action blocks until that dialog ends. It then checks
 * stored rows through Catalogue and Works, history rows in User_Historique, and the messages the
 * script collected. The fixture's destructor fails the test if the script logged any error.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/Works.h"
#include "catalogue/ui/CatalogueModule.h"
#include "catalogue/ui/ListPanel.h"
#include "catalogue/ui/MachinesPage.h"
#include "catalogue/ui/TravauxPannesPage.h"
#include "shell/ui/Dialogs.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

using namespace zud;
using namespace zud::catalogue;
using zud::catalogue::ui::ListPanel;
using zud::catalogue::ui::MachinesPage;
using zud::catalogue::ui::TravauxPannesPage;
using zud::ui::ConfigEntry;
namespace Script = zud::ui::DialogScript;

namespace {

class CataloguePages : public ::testing::Test {
protected:
    // Members are built in declaration order, so `inst` and its database exist before `session`
    // uses them, and `hub` exists before `ctx` takes it.
    CataloguePages() : session(inst.database()), ctx(session, hub) {
        // The current user is set before the permissions are reloaded, so they are that user's
        // permissions.
        session.CurrentUser = 1;
        session.reloadPermissions();
        // Scripting is turned on and emptied before anything can open a dialog; answers left by an
        // earlier test would otherwise be used here.
        zud::ui::DialogScript::activate();
        Script::reset();
        zud::ui::setMainWindow(&host.win);
        catalogue::ui::install(ctx, host);
        // Both pages are looked up after install(), which is what creates them in the host.
        machines = host.configPage<MachinesPage>(ConfigEntry::Machines);
        travaux = host.configPage<TravauxPannesPage>(ConfigEntry::WorksAndFaults);
        host.showConfig(ConfigEntry::Machines);
        host.win.show();
        host.win.activateWindow();
        // A failure here is recorded but the test still runs; the key tests need the window
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host.win));
    }
    // Checked on destruction, so a dialog with no scripted answer fails the test that opened it.
    ~CataloguePages() override { EXPECT_TRUE(Script::errors().isEmpty()) << Script::errors().join(u'\n').toStdString(); }

    // Adds through the same Catalogue engine the pages use; a refused add leaves `id` at 0 and
    // records a failure.
    qint64 seed(int kind, qint64 parent, const char *text) {
        qint64 id = 0;
        EXPECT_EQ(Catalogue(session).add(kind, parent, QString::fromUtf8(text), false, &id), Outcome::Ok);
        return id;
    }
    int count(const char *sql) { return inst.db().scalar(QString::fromLatin1(sql)).toInt(); }
    // One string per history row, in insertion order, as "action/object/link"; a brand added with
    // id 42 gives "0/6/42".
    QStringList journal() {
        QStringList out;
        storage::Statement st = inst.db().prepare("SELECT hAction, hObject, hLien FROM User_Historique ORDER BY rowid");
        while (st.step())
            out << QStringLiteral("%1/%2/%3").arg(st.integer(0)).arg(st.integer(1)).arg(st.integer(2));
        return out;
    }
    // Column 1 of each entry under `parent`, in the order entries() returns them; the tests expect
    // insertion order.
    QStringList texts(int kind, qint64 parent) {
        storage::RowSet rs = Catalogue(session).entries(kind, parent);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, 1);
        return out;
    }
    // `level` indexes the four lists; the tests pass 0 or the kind constants, such as Marque, for
    // it.
    QTableView *grid(int level) { return machines->list(level)->view(); }
    // A scripted dialog takes the activation away; the real modal loop gives it back.
    void activate() {
        // Without this a key sent right after a scripted dialog can miss the widget, since the
        // window is no longer active.
        host.win.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host.win));
    }
    void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Reactivates first so the key is delivered to `w`.
        activate();
        QTest::keyClick(w, Qt::Key(key), mods);
    }

    test::TempInstall inst;
    shell::Session session;
    shell::RefreshHub hub;
    zud::ui::AppContext ctx;
    zud::test::FakeHost host;
    MachinesPage *machines = nullptr;
    TravauxPannesPage *travaux = nullptr;
};

// Records a failure naming the missing child and returns null.
template <class T> T *child(QDialog *d, const char *name) {
    T *w = d->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What the editor showed when it opened: its title, field label, OK button text and the field's
// initial text.
struct EditorSeen {
    QString title, label, ok, text;
};

// Drives the entry editor: notes what it shows, types `typed` (replacing the field
// unless `keep`), then presses `button`; when the editor stays open, cancels it.
std::function<int(QDialog *)> editor(const QString &typed, const char *button = "btn_ok", EditorSeen *seen = nullptr,
                                     bool keep = false) {
    // Captures by value: the lambda runs later, when the editor opens, after the caller's
    // arguments are gone.
    return [=](QDialog *d) {
        auto *field = child<QLineEdit>(d, "edt_Text");
        if (seen)
            *seen = {child<QLabel>(d, "lbl_Title")->text(), child<QLabel>(d, "lbl_Field")->text(),
                     child<QPushButton>(d, "btn_ok")->text(), field->text()};
        // With `keep` the pre-filled text stays and `typed` is appended to it.
        if (!keep)
            field->clear();
        QTest::keyClicks(field, typed);
        child<QPushButton>(d, button)->click();
        // A result of 0 means the button did not accept the dialog, as when the text was refused;
        // Cancel then ends the modal loop so the test can go on.
        if (d->result() == 0)
            child<QPushButton>(d, "Btn_Annuler")->click();
        return -1;
    };
}

} // namespace

// The typed text is shown in upper case as it is typed, and the trailing blank is dropped only
// when it is stored.
TEST_F(CataloguePages, BrandTypedInLowerCaseIsStoredInUpperCaseWithoutTheBlank) {
    const qint64 pc = seed(Famille, 0, "PC");
    machines->reloadAll();
    EditorSeen seen;
    QString whileTyping;
    Script::onNextForm([&](QDialog *d) {
        auto *field = child<QLineEdit>(d, "edt_Text");
        seen = {child<QLabel>(d, "lbl_Title")->text(), child<QLabel>(d, "lbl_Field")->text(),
                child<QPushButton>(d, "btn_ok")->text(), field->text()};
        // The trailing blank checks that trimming happens at storage and not while typing.
        QTest::keyClicks(field, "hp pro ");
        whileTyping = field->text();
        QTest::keyClick(field, Qt::Key_Return);
        return -1;
    });
    // F2 on the families grid adds a brand under the current family, here `pc`.
    press(grid(0), Qt::Key_F2);

    EXPECT_EQ(seen.title, "NOUVEAU > MARQUE");
    EXPECT_EQ(seen.label, "Marque : ");
    EXPECT_EQ(seen.ok, "Ajouter");
    EXPECT_EQ(whileTyping, "HP PRO ");
    ASSERT_EQ(texts(Marque, pc), QStringList{"HP PRO"});
    const qint64 id = machines->list(Marque)->currentId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Catalogue(session).entry(Marque, id)->text, "HP PRO"); // the list stands on the new brand
    // Object code 6 marks a brand, action 0 an addition.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("0/6/%1").arg(id)});
    activate();
    // After the add, the focus is on the brand grid.
    EXPECT_EQ(QApplication::focusWidget(), grid(Marque));
}

// Duplicates are compared case-insensitively and only among entries with the same parent: "hp" is
// accepted under TELEPHONE although PC has HP.
TEST_F(CataloguePages, EditorRefusesEmptyAndDuplicateTextsAmongSiblingsOnly) {
    const qint64 pc = seed(Famille, 0, "PC");
    const qint64 tel = seed(Famille, 0, "TELEPHONE");
    const qint64 hp = seed(Marque, pc, "HP");
    seed(Marque, pc, "DELL");
    seed(Marque, tel, "SAMSUNG");
    const QString dup = duplicateTextMessage(), empty = emptyTextMessage();

    struct Case {
        const char *what;
        qint64 family; // family selected on the page
        bool modifyHp; // modify HP instead of adding a brand
        const char *prefill;
        const char *typed;
        bool keep;          // keep the field's text and type after it
        QString message;    // refusal shown, empty when accepted
        QStringList stored; // brands of `family` afterwards
    };
    const Case cases[] = {
        {"blank text", pc, false, "", "   ", false, empty, {"HP", "DELL"}},
        {"sibling's text, typed in lower case", pc, false, "", "dell ", false, dup, {"HP", "DELL"}},
        {"name used under another family", tel, false, "", "hp", false, QString(), {"SAMSUNG", "HP"}},
        {"renamed to its own text", pc, true, "", "HP", false, QString(), {"HP", "DELL"}},
        {"renamed to a sibling's text", pc, true, "", "DELL", false, dup, {"HP", "DELL"}},
        {"new entry pre-filled with an existing text", pc, false, "dell", "", true, dup, {"HP", "DELL"}},
        {"new entry pre-filled with a new text", pc, false, "asus", "", true, QString(), {"HP", "DELL", "ASUS"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Reset and reload for each case so messages and lists reflect that case alone.
        Script::reset();
        machines->reloadAll();
        ASSERT_TRUE(machines->list(Famille)->locate(c.family));
        if (c.modifyHp) {
            // The rename cases need HP current, since the modify command edits the current brand.
            ASSERT_TRUE(machines->list(Marque)->locate(hp));
        }
        Script::onNextForm(editor(QString::fromUtf8(c.typed), "btn_ok", nullptr, c.keep));
        if (c.modifyHp) {
            machines->btn_configEDITMarquesClick();
        } else if (*c.prefill) {
            // Another window's add, opening with the text typed there.
            ctx.actions.addCatalogueEntry(&host.win, Marque, c.family, QString::fromUtf8(c.prefill));
        } else {
            machines->btn_configAddMarquesClick();
        }
        // At most one message per case: the refusal, or none when accepted.
        EXPECT_EQ(Script::messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(texts(Marque, c.family), c.stored);
    }
    // Only the accepted new brands and the accepted rename were journalled.
    EXPECT_EQ(journal().size(), 3);
}

// Each add key needs the list above it to have a current entry; otherwise it shows the
// missing-parent message instead of an editor.
TEST_F(CataloguePages, AddKeysNeedTheParentAndOpenNothingWithout) {
    struct Case {
        const char *what;
        int key;
        QString message;
    };
    // No family at all.
    const Case noFamily[] = {
        {"F2 without family", Qt::Key_F2, missingParentMessage(Marque)},
        {"F3 without brand", Qt::Key_F3, missingParentMessage(Modele)},
        {"F4 without model", Qt::Key_F4, missingParentMessage(Reference)},
    };
    for (const Case &c : noFamily) {
        SCOPED_TRACE(c.what);
        Script::reset();
        // F2, F3 and F4 are all pressed on the families grid; the key alone decides which list
        // gets the entry.
        press(grid(0), c.key);
        EXPECT_EQ(Script::messages(), QStringList{c.message});
    }
    // Families, but the selected one has no brand; then a brand without model.
    const qint64 pc = seed(Famille, 0, "PC");
    seed(Famille, 0, "TELEPHONE");
    seed(Marque, pc, "HP");
    machines->reloadAll();
    // Selecting the first family, then locating pc + 1, which is TELEPHONE because it was seeded
    // right after PC; it has no brand, so F3 has no parent.
    machines->list(Famille)->selectFirst();
    ASSERT_TRUE(machines->list(Famille)->locate(pc + 1));
    Script::reset();
    press(grid(0), Qt::Key_F3);
    EXPECT_EQ(Script::messages(), QStringList{missingParentMessage(Modele)});
    // Back on PC, HP becomes the current brand, and it has no model, so F4 is refused.
    ASSERT_TRUE(machines->list(Famille)->locate(pc));
    Script::reset();
    press(grid(0), Qt::Key_F4);
    EXPECT_EQ(Script::messages(), QStringList{missingParentMessage(Reference)});
    // No editor was opened: none was scripted and none complained.
    EXPECT_EQ(Script::pendingAnswers(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Models") + count("SELECT count(*) FROM References_list"), 0);
}

// The quick add opens the family, brand and model editors in turn; Escape in the third keeps the
// first two.
TEST_F(CataloguePages, QuickAddCancelledAtTheModelKeepsFamilyAndBrand) {
    Script::onNextForm(editor("imprimante"));
    Script::onNextForm(editor("epson"));
    Script::onNextForm([](QDialog *d) {
        QTest::keyClicks(child<QLineEdit>(d, "edt_Text"), "xp");
        QTest::keyClick(child<QLineEdit>(d, "edt_Text"), Qt::Key_Escape);
        return -1;
    });
    // One click drives all three queued editors; each answer is used in order.
    machines->findChild<QPushButton *>("AdvGlowButton4")->click();

    EXPECT_EQ(Script::pendingAnswers(), 0);
    ASSERT_EQ(texts(Famille, 0), QStringList{"IMPRIMANTE"});
    const qint64 fam = machines->list(Famille)->currentId();
    ASSERT_EQ(texts(Marque, fam), QStringList{"EPSON"});
    EXPECT_EQ(count("SELECT count(*) FROM Models"), 0);
    const qint64 brand = machines->list(Marque)->currentId();
    // Only the brand's addition is journalled; families are not, and the model was never stored.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("0/6/%1").arg(brand)});
}

// "Sauvegarder | Ajouter" (button or Ctrl+Return) stores at once and reopens the editor empty for
// the next entry, with no journal row; only the last entry, confirmed with Enter, is journalled
// and made current.
TEST_F(CataloguePages, SaveAndAddStoresAtOnceAndOnlyTheConfirmedEntryIsJournalled) {
    const qint64 pc = seed(Famille, 0, "PC");
    machines->reloadAll();
    EditorSeen afterSave;
    Script::onNextForm([&](QDialog *d) {
        auto *field = child<QLineEdit>(d, "edt_Text");
        QTest::keyClicks(field, "hp");
        // Ctrl+Return in the field stores "hp" like btn_SaveADD and empties the field for the next
        // name.
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(field, "dell");
        child<QPushButton>(d, "btn_SaveADD")->click();
        afterSave = {child<QLabel>(d, "lbl_Title")->text(), QString(), QString(), field->text()};
        QTest::keyClicks(field, "lenovo");
        QTest::keyClick(field, Qt::Key_Return);
        return -1;
    });
    machines->btn_configAddMarquesClick();

    EXPECT_EQ(afterSave.text, QString());
    EXPECT_EQ(afterSave.title, "NOUVEAU > MARQUE");
    ASSERT_EQ(texts(Marque, pc), (QStringList{"HP", "DELL", "LENOVO"}));
    const qint64 lenovo = machines->list(Marque)->currentId();
    EXPECT_EQ(Catalogue(session).entry(Marque, lenovo)->text, "LENOVO"); // the confirmed entry is current
    EXPECT_EQ(journal(), QStringList{QStringLiteral("0/6/%1").arg(lenovo)});

    // Renaming, then "Sauvegarder | Ajouter", then cancelling the next one: the rename
    // stays, without journal entry, and nothing else is stored.
    ASSERT_TRUE(machines->list(Marque)->locate(lenovo - 2));
    EditorSeen opened;
    Script::onNextForm([&](QDialog *d) {
        auto *field = child<QLineEdit>(d, "edt_Text");
        opened = {child<QLabel>(d, "lbl_Title")->text(), QString(), child<QPushButton>(d, "btn_ok")->text(), field->text()};
        field->clear();
        QTest::keyClicks(field, "hewlett");
        child<QPushButton>(d, "btn_SaveADD")->click();
        QTest::keyClicks(field, "acer");
        child<QPushButton>(d, "Btn_Annuler")->click();
        return -1;
    });
    // Enter on a brand row opens the editor in modify mode on that brand.
    press(grid(Marque), Qt::Key_Return);
    EXPECT_EQ(opened.title, "Modification > MARQUE");
    EXPECT_EQ(opened.ok, "Sauvegarder");
    EXPECT_EQ(opened.text, "HP");
    // HEWLETT replaced HP in place; the cancelled "acer" was never stored.
    EXPECT_EQ(texts(Marque, pc), (QStringList{"HEWLETT", "DELL", "LENOVO"}));
    // Still only the LENOVO entry: renaming through Save and Add writes no history row.
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(CataloguePages, ListKeysModifyAndMoveBetweenLists) {
    // Empty lists: Enter does nothing, a double click says the list is empty.
    press(grid(0), Qt::Key_Return);
    EXPECT_TRUE(Script::messages().isEmpty());
    // (20, 10) lies inside the empty viewport; the double click is reported as an empty list.
    QTest::mouseDClick(grid(0)->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Script::messages(), QStringList{emptyListMessage()});

    const qint64 pc = seed(Famille, 0, "PC");
    machines->reloadAll();
    EditorSeen seen;
    Script::onNextForm(editor("ordinateur", "btn_ok", &seen));
    // Double click on the centre of row 0 opens the editor on that family.
    QTest::mouseDClick(grid(0)->viewport(), Qt::LeftButton, {}, grid(0)->visualRect(grid(0)->model()->index(0, 0)).center());
    EXPECT_EQ(seen.title, "Modification > FAMILLE");
    EXPECT_EQ(seen.label, "Famille :");
    EXPECT_EQ(texts(Famille, 0), QStringList{"ORDINATEUR"});
    EXPECT_TRUE(journal().isEmpty()); // families are not journalled
    EXPECT_EQ(Catalogue(session).entry(Famille, pc)->text, "ORDINATEUR");

    // Right arrow: families, brands, models, references, families; Left the other way.
    activate();
    grid(0)->setFocus();
    // Right arrow from families goes 1, 2, 3, then back to 0; Left from 0 wraps to 3.
    const int right[] = {1, 2, 3, 0};
    for (int to : right) {
        press(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), grid(to));
    }
    press(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), grid(3));
}

TEST_F(CataloguePages, ChangingTheFamilyShowsItsBrandsAndTheSearchFiltersLoadedRows) {
    const qint64 pc = seed(Famille, 0, "PC");
    const qint64 tel = seed(Famille, 0, "TELEPHONE");
    const qint64 hp = seed(Marque, pc, "HP");
    seed(Marque, pc, "HUAWEI PC");
    seed(Marque, tel, "HUAWEI");
    seed(Marque, tel, "NOKIA");
    seed(Modele, hp, "PAVILION");
    machines->reloadAll();
    ASSERT_TRUE(machines->list(Famille)->locate(pc));
    // Brands follow the current family; models follow the current brand, here HP, which has
    // PAVILION.
    EXPECT_EQ(machines->list(Marque)->visibleCount(), 2);
    EXPECT_EQ(machines->list(Modele)->visibleCount(), 1);
    ASSERT_TRUE(machines->list(Famille)->locate(tel));
    EXPECT_EQ(machines->list(Marque)->visibleCount(), 2);
    // Under TELEPHONE the current brand has no model, so the models list is empty.
    EXPECT_EQ(machines->list(Modele)->visibleCount(), 0);

    // The search button toggles the filter rows of all four lists together.
    machines->btn_conf_machienssearchClick();
    for (int level = 0; level < 4; ++level)
        EXPECT_TRUE(machines->list(level)->filterEdit()->isVisible()) << level;
    QTest::keyClicks(machines->list(Marque)->filterEdit(), "nok");
    // The filter text is shown in upper case, so "nok" matches NOKIA but not HUAWEI.
    EXPECT_EQ(machines->list(Marque)->filterEdit()->text(), "NOK");
    EXPECT_EQ(machines->list(Marque)->visibleCount(), 1);
    // The only remaining row becomes the current one.
    EXPECT_EQ(Catalogue(session).entry(Marque, machines->list(Marque)->currentId())->text, "NOKIA");
    // Hiding the filter rows clears them: every row shows again.
    machines->btn_conf_machienssearchClick();
    EXPECT_FALSE(machines->list(Marque)->filterEdit()->isVisible());
    EXPECT_EQ(machines->list(Marque)->visibleCount(), 2);
}

// addCatalogueEntry opens the same entry editor for callers in other windows and returns the new
// id, or 0 when nothing was added.
TEST_F(CataloguePages, AddActionServesOtherWindowsWithTheTextTypedThere) {
    const qint64 pc = seed(Famille, 0, "PC");
    ASSERT_TRUE(ctx.actions.addCatalogueEntry);
    // The page is hidden, so the add must work without the page's lists on screen.
    host.showOtherConfig(); // called from another window: the page is not on screen

    // A brand under the family the caller names, opening with the text it typed.
    EditorSeen seen;
    // `keep` keeps the caller's text in the field; the editor shows it in upper case.
    Script::onNextForm(editor("", "btn_ok", &seen, true));
    const qint64 sony = ctx.actions.addCatalogueEntry(&host.win, Marque, pc, QStringLiteral("sony"));
    EXPECT_EQ(seen.text, "SONY");
    ASSERT_EQ(texts(Marque, pc), QStringList{"SONY"});
    EXPECT_GT(sony, 0);
    EXPECT_EQ(Catalogue(session).entry(Marque, sony)->text, "SONY");

    // A fault handed by the picker that already exists is refused: nothing is added.
    seed(Panne, 0, "ECRAN CASSE");
    Script::reset();
    Script::onNextForm(editor("", "btn_ok", &seen, true));
    // The picker's text is checked like a typed one: the duplicate is refused, the call returns 0.
    const qint64 fault = ctx.actions.addCatalogueEntry(&host.win, Panne, 0, QStringLiteral("ECRAN CASSE"));
    EXPECT_EQ(seen.title, "NOUVEAU > PANNES");
    EXPECT_EQ(seen.text, "ECRAN CASSE");
    EXPECT_EQ(Script::messages(), QStringList{duplicateTextMessage()});
    EXPECT_EQ(fault, 0);
    // Still the single seeded fault.
    EXPECT_EQ(count("SELECT count(*) FROM Liste_panes"), 1);

    // The lists of the hidden page catch up when it is shown.
    host.showConfig(ConfigEntry::Machines);
    ASSERT_TRUE(machines->list(Famille)->locate(pc));
    EXPECT_EQ(machines->list(Marque)->visibleCount(), 1);
}

// F1 adds to the list of the current tab: the works editor on the works tab, the entry editor on
// the faults tab, and nothing on another settings page.
TEST_F(CataloguePages, F1AddsAFaultOrAWorkByTabAndNothingElsewhere) {
    host.showConfig(ConfigEntry::WorksAndFaults);
    EXPECT_EQ(travaux->tabs()->currentIndex(), int(TravauxPannesPage::TravauxTab));
    EXPECT_EQ(travaux->findChild<QLabel *>("lbl_TravPannesTitle")->text(), "Liste des travaux");

    // Works tab: F1 opens the work editor.
    QString workTitle;
    Script::onNextForm([&](QDialog *d) {
        workTitle = child<QLabel>(d, "lbl_Title")->text();
        QTest::keyClicks(child<QLineEdit>(d, "edt_description"), "nettoyage");
        QTest::keyClick(child<QLineEdit>(d, "edt_description"), Qt::Key_Return);
        return -1;
    });
    press(travaux->works()->view(), Qt::Key_F1);
    EXPECT_EQ(workTitle, "Ajouter un travail");
    EXPECT_EQ(count("SELECT count(*) FROM Liste_traveaux"), 1);

    // Faults tab, chosen from the page's menu: F1 opens the entry editor on a fault.
    travaux->findChild<QPushButton *>("Menu_ListePannes")->click();
    EXPECT_EQ(travaux->findChild<QLabel *>("lbl_TravPannesTitle")->text(), "Liste des pannes");
    EditorSeen seen;
    Script::onNextForm(editor("ne charge pas", "btn_ok", &seen));
    press(travaux->faults()->view(), Qt::Key_F1);
    EXPECT_EQ(seen.title, "NOUVEAU > PANNES");
    EXPECT_EQ(seen.label, "Panne :");
    EXPECT_EQ(texts(Panne, 0), QStringList{"NE CHARGE PAS"});
    const qint64 fault = travaux->faults()->currentId();
    // Object code 4 marks a fault.
    EXPECT_EQ(journal().last(), QStringLiteral("0/4/%1").arg(fault));

    // Another settings page: F1 does nothing.
    host.showOtherConfig();
    press(host.configStack->currentWidget(), Qt::Key_F1);
    // One work and one fault from above: F1 on the other page stored nothing and opened no editor.
    EXPECT_EQ(count("SELECT count(*) FROM Liste_traveaux") + count("SELECT count(*) FROM Liste_panes"), 2);
    EXPECT_EQ(Script::pendingAnswers(), 0);
}

// Amount fields accept "1500,5", "1 800" and "2000.25", stored as 150050, 180000 and 200025 cents;
// an empty fees field is kept as no value.
TEST_F(CataloguePages, WorkEditorKeepsTheFourAmountsAndDeletionAsksFirst) {
    host.showConfig(ConfigEntry::WorksAndFaults);
    QStringList initial;
    Script::onNextForm([&](QDialog *d) {
        for (const char *n : {"edt_Prix_cRev", "edt_Prix_cSoc", "edt_Prix_cFinal", "edt_PrixFrais"})
            initial << child<QLineEdit>(d, n)->text();
        QTest::keyClicks(child<QLineEdit>(d, "edt_description"), " changement ecran ");
        auto type = [&](const char *name, const char *text) {
            auto *e = child<QLineEdit>(d, name);
            e->clear();
            QTest::keyClicks(e, text);
        };
        type("edt_Prix_cRev", "1500,5");
        type("edt_Prix_cSoc", "1 800");
        type("edt_Prix_cFinal", "2000.25");
        // Enter in the last amount field confirms the whole editor.
        QTest::keyClick(child<QLineEdit>(d, "edt_Prix_cFinal"), Qt::Key_Return);
        return -1;
    });
    const qint64 id = travaux->btn_configTravauxAjouterClick();
    ASSERT_GT(id, 0);
    // The three prices start at "0,00"; the fees field starts empty.
    EXPECT_EQ(initial, (QStringList{"0,00", "0,00", "0,00", ""}));
    std::optional<Work> w = Works(session).work(id);
    ASSERT_TRUE(w);
    // The description is trimmed and upper-cased: " changement ecran " becomes "CHANGEMENT ECRAN".
    EXPECT_EQ(w->description, "CHANGEMENT ECRAN");
    EXPECT_EQ(w->prixRev.cents(), 150050);
    EXPECT_EQ(w->prixSoc.cents(), 180000);
    EXPECT_EQ(w->prixFinal.cents(), 200025);
    EXPECT_FALSE(w->prixFrais); // left empty: counts as 0
    const QModelIndex cell = travaux->works()->model()->index(0, 2);
    // Column 2 shows 150050 cents with a narrow no-break space between thousands and a no-break
    // space before the euro sign.
    EXPECT_EQ(cell.data().toString(), "1\u202F500,50\u00A0€");

    // A second work with the same text is refused, the editor staying open.
    Script::onNextForm([](QDialog *d) {
        QTest::keyClicks(child<QLineEdit>(d, "edt_description"), "Changement ecran");
        child<QPushButton>(d, "btn_ok")->click();
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "Btn_Annuler")->click();
        return -1;
    });
    travaux->btn_configTravauxAjouterClick();
    EXPECT_EQ(Script::messages(), QStringList{duplicateTextMessage()});

    // Deleting: "Non" keeps it, "Oui" deletes it and journals the deletion.
    Script::answerConfirmation(zud::ui::mrNo);
    // With "Non" the work remains; the confirmation text is checked once.
    travaux->btn_configTravauxSupprimerClick();
    EXPECT_EQ(Script::confirmations(), QStringList{"Êtes-vous sûr que vous voulez supprimer ? "});
    EXPECT_TRUE(Works(session).work(id));
    Script::answerConfirmation(zud::ui::mrYes);
    travaux->btn_configTravauxSupprimerClick();
    EXPECT_FALSE(Works(session).work(id));
    // Object code 11 marks a work; action 0 its addition, action 1 its deletion.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("0/11/%1").arg(id), QStringLiteral("1/11/%1").arg(id)}));
    EXPECT_TRUE(travaux->works()->isEmpty());
    Script::reset();
    // Deleting from an empty list shows the empty-list message instead of asking.
    travaux->btn_configTravauxSupprimerClick();
    EXPECT_EQ(Script::messages(), QStringList{emptyListMessage()});
}

// Ctrl+Enter saves and empties the works editor from any control, even a focused button, without a
// history row; a double click on the title cancels, and the call then returns 0.
TEST_F(CataloguePages, WorkEditorSaveAndAddFromAnyControlWithoutJournalThenTitleBarCancels) {
    host.showConfig(ConfigEntry::WorksAndFaults);
    QString titleAfterSave;
    QStringList pricesAfterSave;
    Script::onNextForm([&](QDialog *d) {
        auto *text = child<QLineEdit>(d, "edt_description");
        QTest::keyClicks(text, "diagnostic");
        auto *frais = child<QLineEdit>(d, "edt_PrixFrais");
        QTest::keyClicks(frais, "250");
        // The keypad Enter with Control acts like Ctrl+Return.
        QTest::keyClick(frais, Qt::Key_Enter, Qt::ControlModifier);
        titleAfterSave = child<QLabel>(d, "lbl_Title")->text();
        for (const char *n : {"edt_Prix_cRev", "edt_PrixFrais"})
            pricesAfterSave << child<QLineEdit>(d, n)->text();
        QTest::keyClicks(text, "devis");
        // Ctrl+Enter on a focused button is still "Sauvegarder | Ajouter ", not that button.
        QTest::keyClick(child<QPushButton>(d, "Btn_Annuler"), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(text, "reglage");
        QTest::mouseDClick(child<QLabel>(d, "lbl_Title"), Qt::LeftButton);
        return -1;
    });
    EXPECT_EQ(travaux->btn_configTravauxAjouterClick(), 0);
    EXPECT_EQ(titleAfterSave, "Ajouter un travail");
    // After the save, prices are reset to "0,00" and the fees field to empty.
    EXPECT_EQ(pricesAfterSave, (QStringList{"0,00", ""}));
    storage::RowSet rows = Works(session).list();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 1), "DIAGNOSTIC");
    // Column 5 holds the fees in cents: 250 typed gives 25000.
    EXPECT_EQ(rows.integer(0, 5), 25000);
    EXPECT_EQ(rows.text(1, 1), "DEVIS");
    // DEVIS was saved with the fees field empty, so column 5 is null.
    EXPECT_TRUE(rows.isNull(1, 5));
    EXPECT_TRUE(journal().isEmpty());
    // The list shows what was stored although the editor was cancelled.
    EXPECT_EQ(travaux->works()->visibleCount(), 2);
}

// Without the Configurations permission F1, the family edit and the work add each show the refusal
// text; the shared add action is still allowed.
TEST_F(CataloguePages, PageCommandsNeedTheSettingsPermissionButTheSharedAddActionDoesNot) {
    session.perms.set(shell::Perm::Configurations, false);
    press(grid(0), Qt::Key_F1);
    machines->btn_configEditFamilleClick();
    travaux->btn_configTravauxAjouterClick();
    // Three refusals, one per command, and no family was stored.
    EXPECT_EQ(Script::messages(), QStringList(3, shell::refusalText()));
    EXPECT_EQ(count("SELECT count(*) FROM familles"), 0);

    // The reception clerk still adds a family from the machine line editor.
    Script::onNextForm(editor("scanner"));
    // A null text opens the editor empty; the typed "scanner" is stored as "SCANNER".
    const qint64 added = ctx.actions.addCatalogueEntry(&host.win, Famille, 0, QString());
    EXPECT_EQ(texts(Famille, 0), QStringList{"SCANNER"});
    EXPECT_GT(added, 0);
}

// newPriceListEntry opens the works editor with the caller's text, refuses an existing work and
// returns the new id without a history row.
TEST_F(CataloguePages, WorksPickerAddsToThePriceListWithoutJournal) {
    ASSERT_TRUE(ctx.actions.newPriceListEntry);
    host.showOtherConfig();
    Work existing{0, QStringLiteral("SOUDURE")};
    Works(session).add(existing, false);

    // The typed text opens the editor; a work that exists already is refused.
    QString shown;
    Script::onNextForm([&](QDialog *d) {
        shown = child<QLineEdit>(d, "edt_description")->text();
        child<QPushButton>(d, "btn_ok")->click();
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "Btn_Annuler")->click();
        return -1;
    });
    // "soudure" matches the stored "SOUDURE", so OK is refused and Cancel makes the call return 0.
    EXPECT_EQ(ctx.actions.newPriceListEntry(&host.win, QStringLiteral("soudure")), 0);
    EXPECT_EQ(shown, "SOUDURE");
    EXPECT_EQ(Script::messages(), QStringList{duplicateTextMessage()});

    Script::onNextForm([&](QDialog *d) {
        auto *text = child<QLineEdit>(d, "edt_description");
        text->clear();
        // The prefilled "ECRAN" is cleared and retyped with a trailing blank, which is trimmed
        // when stored.
        QTest::keyClicks(text, "ecran ");
        QTest::keyClick(text, Qt::Key_Return);
        return -1;
    });
    const qint64 id = ctx.actions.newPriceListEntry(&host.win, QStringLiteral("ecran"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Works(session).work(id)->description, "ECRAN");
    EXPECT_TRUE(journal().isEmpty());
}

// Triggers make the brand insert and the work delete fail; each attempt must show exactly one
// database-error message carrying the engine's text, and leave rows and journal unchanged.
TEST_F(CataloguePages, EngineErrorsAreToldAndStoreNothing) {
    const qint64 pc = seed(Famille, 0, "PC");
    Work existing{0, QStringLiteral("SOUDURE")};
    Works(session).add(existing, true);
    hub.RefreshDATABASE();
    // Taken after the seeding, so `before` holds whatever it wrote.
    const QStringList before = journal();
    // RAISE(ABORT) fails the statement with the text "disque plein", which the message must carry.
    inst.db().exec("CREATE TRIGGER no_brand BEFORE INSERT ON Marques BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    inst.db().exec("CREATE TRIGGER no_delete BEFORE DELETE ON Liste_traveaux BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    const QString told = QStringLiteral("Erreur de la base de données, rien n'a été enregistré :<br>");

    struct Case {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"brand confirmed with OK",
         [&] {
             Script::onNextForm(editor("sony"));
             machines->btn_configAddMarquesClick();
         }},
        {"brand saved with Sauvegarder | Ajouter",
         [&] {
             Script::onNextForm(editor("sony", "btn_SaveADD"));
             machines->btn_configAddMarquesClick();
         }},
        {"work deleted",
         [&] {
             host.showConfig(ConfigEntry::WorksAndFaults);
             Script::answerConfirmation(zud::ui::mrYes);
             travaux->btn_configTravauxSupprimerClick();
         }},
    };
    for (const Case &c : cases) {
        // Reset for each case so the one-message check counts only that case's messages.
        Script::reset();
        c.run();
        ASSERT_EQ(Script::messages().size(), 1) << c.what;
        EXPECT_TRUE(Script::messages().first().startsWith(told)) << c.what;
        EXPECT_TRUE(Script::messages().first().contains("disque plein")) << c.what;
    }
    // Neither the OK path nor the Save and Add path stored a brand.
    EXPECT_TRUE(texts(Marque, pc).isEmpty());
    // The work whose deletion was refused is still there.
    EXPECT_EQ(count("SELECT count(*) FROM Liste_traveaux"), 1);
    EXPECT_EQ(journal(), before);
}
