// Themes and menu styles in the whole program: a theme chosen in the palette or added through
// the theme dialog repaints every open window through the palette, is stored as the user's and
// comes back at the next login; the home menu's style is stored the moment it is chosen.
#include "settings/Settings.h"
#include "settings/ui/SettingsPages.h"
#include "settings/ui/Themes.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Look.h"
#include "shell/ui/MainWindow.h"
#include "storage/DataServices.h"
#include "support/Shown.h"
#include "support/WholeProgram.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::ui;
using namespace zud::settings::ui;
namespace DS = zud::ui::DialogScript;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor &c, std::ostream *os) { *os << c.name().toStdString(); }
QT_END_NAMESPACE

namespace {

class Themes : public test::WholeProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openProgram(0.01));
        DS::reset();
    }
    void TearDown() override {
        test::WholeProgram::TearDown();
        applyPalette(Palette()); // the next test's window starts from the built-in palette
    }
    QColor barColour() { return test::leftBorder(w->findChild<QWidget *>(QStringLiteral("MainBAR"))); }
    qint64 storedTheme() { return scalar(QStringLiteral("SELECT Stylish_ID FROM Utilisateurs WHERE Utilisateur_Code = 1")); }
    ThemePalette *openPalette() {
        auto *button = w->findChild<QToolButton *>(QStringLiteral("btn_Theme"));
        EXPECT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(w->isThemePaletteOpen());
        return w->findChild<ThemePalette *>(QStringLiteral("P_ThemeColor"));
    }
};

TEST_F(Themes, ChoosingAThemeRepaintsTheWindowAndAnOpenDialogAndComesBackAtLogin) {
    const qint64 id = settings::addTheme(db(), QStringLiteral("#8e2c5a"), QStringLiteral("#A8406E"));
    std::unique_ptr<QDialog> box(createConfirmationBox(QStringLiteral("Supprimer ?"), QStringLiteral("X"), w.get()));
    box->show();
    auto *yes = box->findChild<QPushButton *>(QStringLiteral("btn_ConfOui"));
    auto yesColour = [&] { return test::shownColour(yes, QPoint(4, yes->height() / 2)); };
    EXPECT_EQ(barColour(), QColor(Palette().accent)); // the administrator's theme: the first row

    // The palette slides in at the right edge, under the bar, listing the themes.
    ThemePalette *palette = openPalette();
    ASSERT_NE(palette, nullptr);
    QTRY_COMPARE(palette->geometry().right(), w->width() - 1);
    EXPECT_EQ(palette->geometry().top(), w->findChild<QWidget *>(QStringLiteral("MainBAR"))->geometry().bottom() + 1);
    QListWidget *list = palette->list();
    QListWidgetItem *item = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toLongLong() == id)
            item = list->item(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("#8E2C5A  #A8406E"));

    // Enter on it: applied to both windows, stored, and the palette slides out.
    list->setCurrentItem(item);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(w->isThemePaletteOpen());
    QTRY_VERIFY(palette->isHidden());
    EXPECT_EQ(barColour(), QColor(0x8E, 0x2C, 0x5A));
    EXPECT_EQ(yesColour(), QColor(0x8E, 0x2C, 0x5A));
    EXPECT_EQ(storedTheme(), id);
    EXPECT_EQ(session->CurrentStylish, id);

    // The login page has the program's blue; the user's theme comes back at the next login.
    w->logout();
    EXPECT_EQ(barColour(), QColor(Palette().accent));
    w->DOLogin(shell::loadUser(db(), 1));
    EXPECT_EQ(barColour(), QColor(0x8E, 0x2C, 0x5A));

    // Pressed again, Escape, the focus or a press elsewhere in the window: the palette goes.
    box.reset();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    openPalette();
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btn_Theme")), Qt::LeftButton);
    EXPECT_FALSE(w->isThemePaletteOpen());
    openPalette();
    QTest::keyClick(palette->list(), Qt::Key_Escape);
    EXPECT_FALSE(w->isThemePaletteOpen());
    openPalette();
    w->findChild<QWidget *>(QStringLiteral("stelrTABS_0"))->setFocus();
    EXPECT_FALSE(w->isThemePaletteOpen());
    openPalette();
    QTest::mouseClick(w->tile(QStringLiteral("ATELIER")), Qt::LeftButton); // takes no focus
    EXPECT_FALSE(w->isThemePaletteOpen());
}

TEST_F(Themes, TheThemeDialogRefusesWhatItMustAndAddsTheTheme) {
    const qint64 before = scalar(QStringLiteral("SELECT count(*) FROM Stylish"));
    const Palette builtIn; // the first stored theme is the built-in pair
    QStringList refusals;
    DS::onNextForm([&](QDialog *d) {
        auto *dialog = qobject_cast<TfThemePerso *>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return mrCancel;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ajouter un Thème"));
        EXPECT_EQ(dialog->field(0)->text(), QStringLiteral("#85BE51"));
        EXPECT_EQ(dialog->field(1)->text(), QStringLiteral("#48515D"));
        auto *add = dialog->findChild<QPushButton *>(QStringLiteral("btn_Ajouter"));
        auto attempt = [&](const QString &primary, const QString &secondary) {
            dialog->field(0)->setText(primary);
            dialog->field(1)->setText(secondary);
            DS::reset();
            QTest::mouseClick(add, Qt::LeftButton);
            refusals << DS::lastMessage();
        };
        attempt(QStringLiteral("#48515d"), QStringLiteral("48515D"));
        attempt(builtIn.accent.toLower(), builtIn.accentHover);
        attempt(QStringLiteral("#12"), QStringLiteral("#48515D"));
        attempt(QStringLiteral("#2E7D32"), QStringLiteral("#1B5E2")); // five digits
        EXPECT_EQ(dialog->result(), 0) << "still open after the refusals";

        // The preview follows the fields: title bar in the secondary colour, menu bar in the primary.
        dialog->field(0)->setText(QStringLiteral("2e7d32"));
        DS::onNextForm([](QDialog *chooser) {
            auto *c = qobject_cast<QColorDialog *>(chooser);
            EXPECT_NE(c, nullptr);
            if (c) {
                EXPECT_EQ(c->currentColor(), QColor(0, 0, 0)); // what "#1B5E2" reads as
                c->setCurrentColor(QColor(0x1B, 0x5E, 0x20));
                c->accept();
            }
            return -1;
        });
        QTest::mouseClick(dialog->chooser(1), Qt::LeftButton);
        EXPECT_EQ(dialog->field(1)->text(), QStringLiteral("#1B5E20"));
        EXPECT_EQ(test::shownColour(dialog->preview(), QPoint(40, 10)), QColor(0x1B, 0x5E, 0x20));
        EXPECT_EQ(test::shownColour(dialog->preview(), QPoint(4, 45)), QColor(0x2E, 0x7D, 0x32));
        DS::reset();
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(DS::messages().isEmpty());
        return -1;
    });
    QTest::mouseClick(openPalette()->addButton(), Qt::LeftButton);

    EXPECT_EQ(refusals,
              QStringList({QStringLiteral("Vous ne pouvez pas ajouter les mêmes couleurs"), QStringLiteral("Thème existe déjà"),
                           QStringLiteral("Couleur non valide"), QStringLiteral("Couleur non valide")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Stylish")), before + 1);
    const qint64 id = scalar(QStringLiteral("SELECT max(Stylish_ID) FROM Stylish"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ThColor1 || ThColor2 FROM Stylish WHERE Stylish_ID = %1").arg(id)).toString(),
              QStringLiteral("#2E7D32#1B5E20"));
    EXPECT_EQ(storedTheme(), id);
    EXPECT_EQ(barColour(), QColor(0x2E, 0x7D, 0x32));
    EXPECT_FALSE(w->isThemePaletteOpen());
}

TEST_F(Themes, TheMenuStyleIsStoredWhenChosenAndLaysTheHomeMenuOut) {
    w->GoConfig(ConfigEntry::Display);
    EXPECT_EQ(w->currentConfigEntry(), QStringLiteral("Affichage"));
    auto *tabs = w->findChild<QWidget *>(QStringLiteral("stelrTABS"));
    auto barBackground = [&] { return test::shownColour(tabs, QPoint(tabs->width() - 3, 3)); };
    auto *modern = w->findChild<QRadioButton *>(QStringLiteral("cb_Config_Menustyle_Moderne"));
    auto *colored = w->findChild<QRadioButton *>(QStringLiteral("cb_Config_Menustyle_colored"));
    ASSERT_TRUE(modern && colored);
    EXPECT_TRUE(colored->isChecked());
    EXPECT_EQ(barBackground(), QColor(Palette::current().themeSecondary));

    QTest::mouseClick(modern, Qt::LeftButton, {}, QPoint(8, modern->height() / 2));
    EXPECT_EQ(storage::readParam(db(), settings::param::MenuStyle), QStringLiteral("M")); // at once
    EXPECT_TRUE(w->isMenuStyleModern());
    EXPECT_EQ(barBackground(), QColor(Palette::current().menuLight));

    // Read back at the next login.
    w->logout();
    w->DOLogin(shell::loadUser(db(), 1));
    EXPECT_TRUE(w->isMenuStyleModern());
    EXPECT_TRUE(modern->isChecked());

    colored->setFocus();
    QTest::keyClick(colored, Qt::Key_Space);
    EXPECT_EQ(storage::readParam(db(), settings::param::MenuStyle), QStringLiteral("C"));
    EXPECT_FALSE(w->isMenuStyleModern());
}

} // namespace
