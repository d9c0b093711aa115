/*
 * Checks the settings layer against a temporary installation: the four parameter rows, the line
 * defaults a new reception voucher reads, the shop identity with its history entries, and typed
 * theme colours with their refusals. Each test builds its own TempInstall, so no state passes
 * between tests. Values are written through the save functions and checked in one of two ways: by
 * reading them back through the matching load functions, or by counting rows with raw SQL.
 */
#include "reception/ReceptionVoucher.h"
#include "settings/Settings.h"
#include "shell/History.h"
#include "shell/Users.h"
#include "storage/DataServices.h"
#include "support/TempInstall.h"

#include <gtest/gtest.h>

using namespace zud;
using namespace zud::settings;
using zud::test::TempInstall;

namespace {
// Returns the first column of a one-row query as a 64-bit integer; the tests here use it for
// count(*) checks.
qint64 scalar(storage::Connection &db, const QString &sql) { return db.scalar(sql).toLongLong(); }
} // namespace

TEST(Params, FirstSaveInsertsTheFourRowsAndLaterSavesUpdateThem) {
    TempInstall inst;
    auto &db = inst.db();
    // Emptying MyParams first lets the test see that the first save inserts rows rather than
    // updating rows the installation already created.
    db.exec(QStringLiteral("DELETE FROM MyParams"));
    Params p;
    readParams(db, p); // no row: the values stay as they were
    EXPECT_FALSE(p.validerAuto);
    EXPECT_EQ(p.menuStyle, MenuStyle::Colored);
    saveParams(db, p);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM MyParams")), 4);
    EXPECT_EQ(storage::readParam(db, param::MenuStyle), QStringLiteral("C"));
    EXPECT_EQ(storage::readParam(db, param::ValiderAuto), QStringLiteral("F"));
    // A default Params stores its label printer as the text -1.
    EXPECT_EQ(storage::readParam(db, param::LabelPrinter), QStringLiteral("-1"));

    p.validerAuto = true;
    p.menuStyle = MenuStyle::Modern;
    saveParams(db, p);
    // Still four rows: the second save updated the existing rows instead of adding new ones.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM MyParams")), 4);
    Params read;
    readParams(db, read);
    EXPECT_TRUE(read.validerAuto);
    EXPECT_EQ(read.menuStyle, MenuStyle::Modern);

    // A position that is not a whole number is ignored; any style but "C" is the modern one.
    storage::writeParam(db, param::LabelSize, QStringLiteral("abc"));
    storage::writeParam(db, param::MenuStyle, QStringLiteral("x"));
    Params kept;
    kept.labelSize = 3;
    readParams(db, kept);
    EXPECT_EQ(kept.labelSize, 3);
    EXPECT_EQ(kept.menuStyle, MenuStyle::Modern);
}

TEST(Defaults, FamilyZeroLeavesNewMachineLinesWithoutFamily) {
    TempInstall inst;
    auto &db = inst.db();
    db.exec(QStringLiteral("INSERT INTO familles (id_famille, famille) VALUES (4, 'TELEVISEUR')"));
    // Family 4 is the one inserted above; 0 and -3 are both expected to leave the new line's
    // family at 0, as the check computes with famille > 0 ? famille : 0.
    for (qint64 famille : {qint64(4), qint64(0), qint64(-3)}) {
        Defaults d;
        d.BonR_Def_famille = famille;
        d.Clients_def_TypeCli = 1;
        saveDefaults(db, d);
        EXPECT_EQ(readDefaults(db).Clients_def_TypeCli, 1);
        // The voucher and its line defaults are read after saveDefaults, so the line picks up the
        // family just stored.
        reception::ReceptionVoucher voucher(db, 1);
        voucher.startNew(QDate(2031, 3, 14), QTime(9, 0));
        const reception::MachineLine line = voucher.newLine(reception::readLineDefaults(db));
        EXPECT_EQ(line.Id_famille, famille > 0 ? famille : 0) << famille;
    }
}

TEST(Shop, EachPostWritesTheIdentityAndOneHistoryEntry) {
    TempInstall inst;
    auto &db = inst.db();
    const QString history = QStringLiteral(
        "SELECT count(*) FROM User_Historique WHERE hAction = 2 AND hObject = 10 AND hLien = -1");
    Shop s;
    // The name is 12 + 60 = 72 characters, so the stored copy shows both the cut to
    // width::raisonsocial and the upper-casing; InfoLine1 at 250 is cut to width::line.
    s.raisonsocial = QStringLiteral("atelier zed ") + QString(60, u'x');
    s.InfoLine1 = QString(250, u'i');
    saveShop(db, s, 1);
    // Two saves must give two history entries while societe keeps a single row.
    saveShop(db, s, 1);
    EXPECT_EQ(scalar(db, history), 2);
    const Shop stored = printing::loadShop(db);
    EXPECT_EQ(stored.raisonsocial.size(), width::raisonsocial);
    EXPECT_TRUE(stored.raisonsocial.startsWith(QStringLiteral("ATELIER ZED XX")));
    EXPECT_EQ(stored.InfoLine1.size(), width::line);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM societe")), 1);
}

TEST(Themes, TypedColoursAndTheRefusals) {
    TempInstall inst;
    auto &db = inst.db();
    EXPECT_EQ(typedColor(QStringLiteral("#85be51")), QStringLiteral("#85BE51"));
    EXPECT_EQ(typedColor(QStringLiteral("85be51")), QStringLiteral("#85BE51"));
    EXPECT_EQ(typedColor(QStringLiteral("85BE51")), QStringLiteral("#85BE51"));
    // Five hex digits or a non-hex digit both give #000000 rather than a partial colour.
    EXPECT_EQ(typedColor(QStringLiteral("#85BE5")), QStringLiteral("#000000"));
    EXPECT_EQ(typedColor(QStringLiteral("#85BEZZ")), QStringLiteral("#000000"));

    EXPECT_EQ(themeRefusal(db, QStringLiteral("#12"), QStringLiteral("#48515D")), QString::fromUtf8(kInvalidColorText));
    // Colours are compared after normalising, so lower case and a missing # still count as the
    // same pair.
    EXPECT_EQ(themeRefusal(db, QStringLiteral("#48515d"), QStringLiteral("48515D")), QString::fromUtf8(kSameColorsText));
    EXPECT_EQ(themeRefusal(db, QStringLiteral("#85BE51"), QStringLiteral("#48515D")), std::nullopt);
    const qint64 id = addTheme(db, QStringLiteral("#85be51"), QStringLiteral("#48515D"));
    // The existence check also normalises, so the pair added with other case and a # is found;
    // changing the secondary by one digit is accepted.
    EXPECT_EQ(themeRefusal(db, QStringLiteral("85BE51"), QStringLiteral("#48515d")), QString::fromUtf8(kThemeExistsText));
    EXPECT_EQ(themeRefusal(db, QStringLiteral("#85BE51"), QStringLiteral("#48515E")), std::nullopt);

    setUserTheme(db, 1, id);
    EXPECT_EQ(shell::loadUser(db, 1).Stylish_ID, id);
    EXPECT_EQ(shell::themeColors(db, id).primary, QStringLiteral("#85BE51"));
    // The user's theme row deleted: the default pair.
    db.exec(QStringLiteral("DELETE FROM Stylish WHERE Stylish_ID = %1").arg(id));
    EXPECT_EQ(shell::themeColors(db, id).primary, QStringLiteral("#2EB398"));
    EXPECT_EQ(shell::themeColors(db, id).secondary, QStringLiteral("#25957D"));
}
