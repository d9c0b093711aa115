/*
 * Tests how print jobs are built from HTML templates in the install's Reports folder: reception
 * vouchers (A4, A6 per machine, barcode labels) and exit vouchers with or without the client's
 * balance. PrintShop puts vouchers and machines into the database, and TestShop ties it to a
 * temporary install, so a test can overwrite a template and read back the filled body of each
 * copy. Further tests cover the helpers the jobs depend on: money formatting per locale, page size
 * and margins read from a template's @page rule, splitting the header and footer out of a page,
 * stored print settings, choosing the label printer, and Code 128 bars.
 */
#include "clients/Clients.h"
#include "delivery/ExitVoucher.h"
#include "printing/Barcode.h"
#include "printing/PrintJobs.h"
#include "printing/PrintSettings.h"
#include "support/PrintShop.h"
#include "support/TempInstall.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zud::printing;
using zud::Money;
using zud::test::PrintShop;
using zud::test::TempInstall;

namespace {

// inst is declared before shop, so it is built first; shop's initializer needs inst's database and
// folder.
struct TestShop {
    TempInstall inst;
    PrintShop shop{inst.db(), inst.folder()};
    zud::storage::Connection &db() { return inst.db(); }
    // Machine 0 means every machine of the voucher; label size 0 means the default labels.
    PrintJob reception(qint64 id, Document doc, qint64 machine = 0, int labelSize = 0) {
        return receptionJob(db(), inst.folder(), id, doc, machine, labelSize);
    }
    // The file is truncated, so the whole template is replaced. A failed ASSERT here returns only
    // from this helper, not from the calling test.
    void writeTemplate(const QString &name, const QByteArray &text) {
        QFile f(shop.reportFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

} // namespace

TEST(PrintJobs, ScopesGiveOneCopyPerMachineOrOneForTheVoucher) {
    TestShop s;
    // Voucher 7 with three machines, numbered 40 to 42 with serials SN-40 to SN-42.
    s.shop.receptionVoucher(7, 3, 40);
    struct Case {
        Document doc;
        qint64 machine;
        int labelSize;
        const char *file;
        int copies;
    } cases[] = {
        {Document::ReceptionA4, 0, 0, "bonr.html", 1},
        {Document::ReceptionA4, 41, 0, "bonr.html", 1}, // the A4 voucher always lists every machine
        {Document::MachineA6, 0, 0, "bonrA6machine.html", 3},
        {Document::MachineA6, 41, 0, "bonrA6machine.html", 1},
        {Document::Label, 0, 0, "barcode4x2cm.html", 1}, // the sheet runs over the machines itself
        {Document::Label, 41, 0, "barcode4x2cmONE.html", 1},
        {Document::Label, 0, 3, "45x35_One.html", 3},
        {Document::Label, 41, 1, "40x20_One.html", 1},
        {Document::Label, 0, 5, "50x30_One.html", 3},
        {Document::Label, 0, -1, "barcode4x2cm.html", 1}, // no size chosen: the default labels
        {Document::Label, 0, 9, "barcode4x2cm.html", 1},
    };
    // With a label size chosen, the labels become one copy per machine (3) or one copy for the
    // selected machine. Sizes -1 and 9 fall back to the default sheet: size 3 gives 45x35, size 1
    // gives 40x20 and size 5 gives 50x30.
    for (const Case &c : cases) {
        const PrintJob job = s.reception(7, c.doc, c.machine, c.labelSize);
        SCOPED_TRACE(c.file);
        EXPECT_EQ(job.status, PrintJob::Status::Ready);
        EXPECT_TRUE(job.templatePath.endsWith(QStringLiteral("Reports/") + QString::fromLatin1(c.file)));
        ASSERT_EQ(int(job.copies.size()), c.copies);
    }
    // One copy per machine: each copy shows its own machine only.
    const PrintJob a6 = s.reception(7, Document::MachineA6);
    // Copy i must show SN-(40+i) and must not show the serial of the next machine. The modulo
    // wraps around, so for i = 2 the check is against SN-40.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(a6.copies[i].body.contains(QStringLiteral("SN-%1").arg(40 + i)));
        EXPECT_FALSE(a6.copies[i].body.contains(QStringLiteral("SN-%1").arg(40 + (i + 1) % 3)));
    }
    // The selected machine only.
    const PrintJob one = s.reception(7, Document::MachineA6, 42);
    EXPECT_TRUE(one.copies[0].body.contains(QStringLiteral("SN-42")));
    EXPECT_FALSE(one.copies[0].body.contains(QStringLiteral("SN-40")));
    // The page size follows the chosen template: 105 by 148 mm for the A6 machine sheet and 45 by
    // 35 mm for label size 3.
    EXPECT_EQ(one.page.size, QSizeF(105, 148));
    EXPECT_EQ(s.reception(7, Document::Label, 0, 3).page.size, QSizeF(45, 35));
}

TEST(PrintJobs, MissingVoucherMachineAndTemplate) {
    TestShop s;
    s.shop.receptionVoucher(7, 2, 40);
    // Voucher 8 was never created, machine 99 is not on voucher 7, and exit voucher 3 does not
    // exist in this shop.
    EXPECT_EQ(s.reception(8, Document::ReceptionA4).status, PrintJob::Status::VoucherMissing);
    EXPECT_EQ(s.reception(7, Document::MachineA6, 99).status, PrintJob::Status::MachineMissing);
    EXPECT_EQ(exitJob(s.db(), s.inst.folder(), 3, false, QLocale::c()).status, PrintJob::Status::VoucherMissing);

    // A missing template: an empty document, no error.
    QFile::remove(s.shop.reportFile(QStringLiteral("bonr.html")));
    const PrintJob missing = s.reception(7, Document::ReceptionA4);
    EXPECT_EQ(missing.status, PrintJob::Status::Ready);
    EXPECT_TRUE(missing.copies.empty());
    EXPECT_TRUE(missing.error.isEmpty());

    // A damaged template: no copy, the reason given.
    for (const QByteArray &damaged : {QByteArray("<p>{{#Bon de reception details}}{{famille}}</p>"),
                                      QByteArray("<p>{{/SocieteDATA}}</p>"), QByteArray("<p>{{famille</p>")}) {
        s.writeTemplate(QStringLiteral("bonrA6machine.html"), damaged);
        const PrintJob job = s.reception(7, Document::MachineA6);
        EXPECT_EQ(job.status, PrintJob::Status::TemplateDamaged) << damaged.constData();
        EXPECT_TRUE(job.copies.empty());
        EXPECT_FALSE(job.error.isEmpty());
    }
}

TEST(PrintJobs, DataSetsFillTheTemplateAndEscapeTheirTexts) {
    TestShop s;
    s.shop.receptionVoucher(7, 1, 40);
    // A client name with &, < and > tests escaping, an empty InfoLine3 tests that its section is
    // skipped, and one declared fault is put on machine 40.
    s.db().exec("UPDATE Clients SET RaisonSocial = 'A&B <SARL>' WHERE id_client = 5;"
                "UPDATE societe SET InfoLine3 = '';"
                "INSERT INTO panes_dclare (Id_machine, id_pane, Id_bonR) VALUES (40, 2, 7);"
                "INSERT INTO Liste_panes (id_panes, Pane_ent) VALUES (2, 'PAS DE SON');");
    s.writeTemplate(QStringLiteral("bonr.html"),
                    "{{Bon de reception.id_bonR}}|{{Bon de reception.Date_entre}}|{{Bon de reception.Client}}|"
                    "{{Bon de reception.tel}}|{{SocieteDATA.raisonsocial}}|"
                    "{{#SocieteDATA.InfoLine3}}[{{SocieteDATA.InfoLine3}}]{{/SocieteDATA.InfoLine3}}|"
                    "{{#Bon de reception details}}{{famille}}/{{designation}}/{{serial_n}}/{{Code_barre}}/"
                    "{{#PANNES DECLARE}}{{Pane_ent}}{{/PANNES DECLARE}}{{#premier}}!{{/premier}}{{/Bon de reception details}}");
    const PrintJob job = s.reception(7, Document::ReceptionA4);
    ASSERT_EQ(job.copies.size(), 1u);
    // Texts are HTML-escaped. The empty InfoLine3 section printed nothing between its pipes, and
    // the premier section printed "!" on the voucher's only, and so first, machine row.
    EXPECT_EQ(job.copies[0].body, QStringLiteral("7|14/03/2026|A&amp;B &lt;SARL&gt;|0550123456|ATELIER ZED||"
                                                 "FAMILLE 1/SAMSUNG UE40 X1/SN-40/600000040/PAS DE SON!"));
}

TEST(PrintJobs, ExitVoucherAmountsAndRestToPay) {
    TestShop s;
    // 3 x 2 500,00 = 7 500,00, 5 000,00 paid; the stored rest (999,99) is stale.
    s.shop.exitVoucher(3, 250000, 3, 500000, 99999);
    // Client totals: opening 1000,00, sales 7500,00, payments 5000,00, so the printed balance is
    // 1000 + 7500 − 5000 = 3500,00.
    s.db().exec("UPDATE Clients SET SoldeIinital = 100000, TotalVente = 750000, Versment = 500000 WHERE id_client = 5");
    s.writeTemplate(
        QStringLiteral("bonSortieAvecSolde.html"),
        "{{Bon de sortie.MontantTotal}}|{{Bon de sortie.versement}}|{{Bon de sortie.resteapayer}}|"
        "{{#Bon de sortie  details}}{{Designation}} {{article_Qte}}x{{Montant}}={{MontantTotal}}{{/Bon de sortie  details}}|"
        "{{fClients.Solde initial}}|{{fClients.Montant Sortie}}|{{fClients.Versment}}|{{fClients.Solde}}");
    const QLocale fr(QLocale::French, QLocale::France);
    const PrintJob job = exitJob(s.db(), s.inst.folder(), 3, true, fr);
    ASSERT_EQ(job.status, PrintJob::Status::Ready);
    // The rest to pay is computed as 7500,00 − 5000,00 = 2500,00, not taken from the stored
    // 999,99.
    QString expected = QStringLiteral("7_500,00 €|5_000,00 €|2_500,00 €|* CABLE SECTEUR 3x2_500,00 €=7_500,00 €|"
                                      "1_000,00 €|7_500,00 €|5_000,00 €|3_500,00 €");
    // French: a narrow no-break space between thousands, a no-break space before the symbol.
    expected.replace(u'_', QChar(0x202F)).replace(QStringLiteral(" €"), QStringLiteral("\u00A0€"));
    EXPECT_EQ(job.copies[0].body, expected);
    // The default exit template prints the computed rest, never the stored one.
    const PrintJob plain = exitJob(s.db(), s.inst.folder(), 3, false, fr);
    EXPECT_TRUE(plain.copies[0].body.contains(QStringLiteral("Reste a payer :")));
    EXPECT_TRUE(plain.copies[0].body.contains(QStringLiteral("2\u202F500,00\u00A0€")));
    EXPECT_FALSE(plain.copies[0].body.contains(QStringLiteral("999,99")));
}

TEST(PrintJobs, ExitVoucherDraftSaysSoAndShowsTheBalanceItWillLeave) {
    TestShop s;
    const QLocale fr(QLocale::French, QLocale::France);
    auto money = [&](qint64 cents) { return formatMoney(Money::fromCents(cents), fr); };
    // Client 5 opened at 1 000,00, took voucher 4 (2 000,00, validated) and paid 500,00 on
    // account; a record of 10,00 was left under the number of draft 3 (7 500,00, 4 000,00 paid).
    // Every amount printed differs from the others.
    s.shop.exitVoucher(3, 250000, 3, 400000, 0);
    s.shop.exitVoucher(4, 200000, 1, 0, 0);
    s.db().exec("UPDATE BonSortie SET Valider = 1 WHERE id_bonS = 4;"
                "UPDATE Clients SET SoldeIinital = 100000 WHERE id_client = 5;"
                "INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, "
                "Utilisateur) VALUES (5, '2026-03-01', '09:00:00', 0, 'ACOMPTE', 50000, 1, 1), "
                "(5, '2026-03-02', '09:00:00', 3, 'Versement du bon = 3', 1000, 0, 1)");
    zud::clients::applyBalanceRule(s.db(), 5); // owes 1 000 + 2 000 - 510 = 2 490,00
    auto bodies = [&] {
        return std::pair{exitJob(s.db(), s.inst.folder(), 3, false, fr).copies.at(0).body,
                         exitJob(s.db(), s.inst.folder(), 3, true, fr).copies.at(0).body};
    };
    // bodies renders both the plain and the with-balance exit voucher; it is called again after
    // validation to render the new state.
    const auto [draft, draftWithBalance] = bodies();
    EXPECT_TRUE(draft.contains(QStringLiteral("NON VALIDÉ")));
    EXPECT_TRUE(draftWithBalance.contains(QStringLiteral("NON VALIDÉ")));
    EXPECT_TRUE(draftWithBalance.contains(QStringLiteral("Solde sans ce bon :")));
    // The current balance, 2490,00, includes the 10,00 record filed under draft 3.
    EXPECT_TRUE(draftWithBalance.contains(money(249000)));
    // Once validated: 1 000 + (2 000 + 7 500) - (500 + 4 000) = 6 000,00.
    EXPECT_TRUE(draftWithBalance.contains(QStringLiteral("Solde après validation :")));
    EXPECT_TRUE(draftWithBalance.contains(money(600000)));

    // Validation leaves exactly the balance the draft announced.
    ASSERT_EQ(zud::delivery::toggleValidation(s.db(), 3, 1), zud::delivery::Toggle::Validated);
    // The stored balance after validation is the announced 6000,00. That figure does not include
    // the 10,00 record, while 2490,00 did.
    EXPECT_EQ(zud::clients::loadClient(s.db(), 5)->Solde(), Money::fromCents(600000));
    const auto [validated, validatedWithBalance] = bodies();
    EXPECT_FALSE(validated.contains(QStringLiteral("NON VALIDÉ")));
    EXPECT_FALSE(validatedWithBalance.contains(QStringLiteral("NON VALIDÉ")));
    EXPECT_FALSE(validatedWithBalance.contains(QStringLiteral("Solde après validation")));
    // Once validated, the balance copy prints a single bold "Solde :" line in place of the two
    // draft lines.
    EXPECT_TRUE(validatedWithBalance.contains(QStringLiteral("<b>Solde :</b>")));
    EXPECT_TRUE(validatedWithBalance.contains(money(600000)));
}

TEST(PrintJobs, ExitVoucherPaidBeyondItsTotalShowsWhatGoesBack) {
    TestShop s;
    const QLocale fr(QLocale::French, QLocale::France);
    s.shop.exitVoucher(3, 87200, 1, 100000, 0); // 872,00, 1 000,00 paid
    for (bool balance : {false, true}) {
        const QString body = exitJob(s.db(), s.inst.folder(), 3, balance, fr).copies.at(0).body;
        EXPECT_TRUE(body.contains(QStringLiteral("À rendre :"))) << balance;
        // 1000,00 paid − 872,00 due = 128,00 to give back.
        EXPECT_TRUE(body.contains(formatMoney(Money::fromCents(12800), fr))) << balance;
        EXPECT_FALSE(body.contains(QStringLiteral("Reste a payer"))) << balance;
        // (with the balance, the account once validated may be in credit)
        EXPECT_TRUE(balance || !body.contains(QStringLiteral("-128")));
    }
}

TEST(PrintJobs, ShippedExitTemplatesEscapeTheClientName) {
    TestShop s;
    s.shop.exitVoucher(3, 1000, 1, 0, 0);
    s.db().exec("UPDATE Clients SET RaisonSocial = 'A&B <SARL>' WHERE id_client = 5");
    for (bool balance : {false, true}) {
        // These are the templates shipped with the install, not ones written by the test; both
        // variants must escape the client name.
        const QString body = exitJob(s.db(), s.inst.folder(), 3, balance, QLocale::c()).copies.at(0).body;
        EXPECT_TRUE(body.contains(QStringLiteral("A&amp;B &lt;SARL&gt;"))) << balance;
        EXPECT_FALSE(body.contains(QStringLiteral("<SARL>"))) << balance;
    }
}

TEST(PrintFormats, MoneyHasTwoDecimalsAndTheLocaleCurrency) {
    const QLocale fr(QLocale::French, QLocale::France), us(QLocale::English, QLocale::UnitedStates);
    const QString nb = QString(QChar(0x202F)); // the French group separator
    struct Case {
        qint64 cents;
        QLocale locale;
        QString text;
    } cases[] = {
        {0, fr, QStringLiteral("0,00\u00A0€")},
        {5, fr, QStringLiteral("0,05\u00A0€")},
        {123456789, fr, QStringLiteral("1_234_567,89\u00A0€").replace(u'_', nb)},
        {-2100, fr, QStringLiteral("-21,00\u00A0€")},
        {123456, us, QStringLiteral("$1,234.56")},
        {-123456, us, QStringLiteral("-$1,234.56")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatMoney(Money::fromCents(c.cents), c.locale), c.text) << c.cents;
}

TEST(PrintFormats, PageSetupAndBands) {
    struct Case {
        const char *css;
        QSizeF size;
        QMarginsF margins; // left, top, right, bottom
    } cases[] = {
        {"", QSizeF(210, 297), QMarginsF(10, 10, 10, 10)},
        {"@page { size: A6; margin: 5mm 5mm 6.4mm 5mm; }", QSizeF(105, 148), QMarginsF(5, 5, 5, 6.4)},
        {"@page{size:45mm 35mm;margin:1.5mm}", QSizeF(45, 35), QMarginsF(1.5, 1.5, 1.5, 1.5)},
        {"@page { size: 10cm 5cm; margin: 2mm 4mm; margin-left: 0.3cm }", QSizeF(100, 50), QMarginsF(3, 2, 4, 2)},
        {"@page { size: 40mm 20mm; margin: 15mm }", QSizeF(40, 20), QMarginsF()}, // no room left: no margin
        {"@page { size: wide; margin: a b }", QSizeF(210, 297), QMarginsF(10, 10, 10, 10)},
    };
    // With no @page rule the page is A4, 210 x 297 mm, with 10 mm margins. A four-value margin is
    // top, right, bottom, left, while QMarginsF is left, top, right, bottom. Centimetres are
    // converted to millimetres. A later margin-left overrides the shorthand, so 0.3cm gives 3.
    // Margins that leave no room on the page are dropped, and values that cannot be parsed fall
    // back to the defaults.
    for (const Case &c : cases) {
        const PageSetup p = pageSetupOf(QStringLiteral("<style>%1</style>").arg(QString::fromLatin1(c.css)));
        EXPECT_EQ(p.size, c.size) << c.css;
        EXPECT_EQ(p.margins, c.margins) << c.css;
    }

    // The header is found even with an upper-case tag and attributes. The header and footer are
    // cut out of the body, and each is wrapped in the same head. withPageNumbers then fills
    // [PAGE#] and [TOTALPAGES#].
    const PageParts parts = splitPageParts(
        QStringLiteral("<html><head><style>p{color:red}</style></head><body><HEADER class=\"x\">[PAGE#] / [TOTALPAGES#]</HEADER>"
                       "<p>corps</p><footer>pied</footer></body></html>"));
    EXPECT_EQ(parts.body, QStringLiteral("<html><head><style>p{color:red}</style></head><body><p>corps</p></body></html>"));
    EXPECT_EQ(withPageNumbers(parts.header, 2, 3),
              QStringLiteral("<html><head><style>p{color:red}</style></head><body>2 / 3</body></html>"));
    EXPECT_TRUE(parts.footer.contains(QStringLiteral("<body>pied</body>")));
    EXPECT_TRUE(splitPageParts(QStringLiteral("<p>x</p>")).header.isEmpty());
}

TEST(PrintSettingsStore, LabelSettingsAreSavedAndTheLabelPrinterFollowsItsName) {
    TempInstall inst;
    auto &db = inst.db();
    // With nothing saved, the label size reads 0 and the printer position -1.
    EXPECT_EQ(readPrintSettings(db).labelSize, 0);
    EXPECT_EQ(readPrintSettings(db).labelPrinterPos, -1);
    saveLabelSize(db, 3);
    saveLabelPrinter(db, 1, QStringLiteral("ZEBRA"));
    savePdfFolder(db, QStringLiteral("/tmp/pdf"));
    saveLabelSize(db, 4); // updated, not added
    EXPECT_EQ(db.scalar("select count(*) from MyParams where Title = 'ETT_CODEBARRE'").toInt(), 1);
    // The label printer's position is stored as the text "1".
    EXPECT_EQ(db.scalar("select pVal from MyParams where Title = 'IMP_DEF_FORMAT_ETIQ'").toString(), QStringLiteral("1"));
    PrintSettings s = readPrintSettings(db);
    EXPECT_EQ(s.labelSize, 4);
    EXPECT_EQ(s.labelPrinterName, QStringLiteral("ZEBRA"));
    EXPECT_EQ(s.pdfFolder, QStringLiteral("/tmp/pdf"));
    // Spaces around the stored number are accepted; a value that is not a number reads as 0.
    db.exec("UPDATE MyParams SET pVal = ' 2 ' WHERE Title = 'ETT_CODEBARRE'");
    EXPECT_EQ(readPrintSettings(db).labelSize, 2);
    db.exec("UPDATE MyParams SET pVal = 'x' WHERE Title = 'ETT_CODEBARRE'");
    EXPECT_EQ(readPrintSettings(db).labelSize, 0);

    struct Case {
        int pos;
        const char *name;
        QStringList installed;
        QString printer;
        bool missing;
    } cases[] = {
        {1, "ZEBRA", {"BUREAU", "ZEBRA"}, "ZEBRA", false},
        {1, "ZEBRA", {"ZEBRA", "BUREAU"}, "ZEBRA", false},  // moved in the list: still the same printer
        {1, "ZEBRA", {"BUREAU", "COULEUR"}, "ZEBRA", true}, // removed: not another printer
        {1, "", {"BUREAU", "ZEBRA"}, "ZEBRA", false},       // a position stored without a name
        {5, "", {"BUREAU", "ZEBRA"}, "", false},            // out of the list: the default printer
        {-1, "", {"BUREAU"}, "", false},
    };
    // The stored name takes precedence over the position, so a printer that moved in the list is
    // still found. A named printer that is no longer installed is reported missing and not
    // replaced by another. The position is used only when no name is stored, and a position
    // outside the list, or -1, gives an empty name, meaning the default printer.
    for (const Case &c : cases) {
        PrintSettings p;
        p.labelPrinterPos = c.pos;
        p.labelPrinterName = QString::fromLatin1(c.name);
        const LabelPrinter lp = labelPrinter(p, c.installed);
        EXPECT_EQ(lp.name, c.printer) << c.pos << c.name;
        EXPECT_EQ(lp.missing, c.missing) << c.pos << c.name;
    }
}

TEST(PrintBarcode, Code128HasBarsWithinItsQuietZones) {
    const BarcodeBars b = code128(QStringLiteral("600000040"));
    ASSERT_TRUE(b.isValid()) << b.error.toStdString();
    // left starts at the full width and right at 0, so the loop narrows them down to the outermost
    // bar edges.
    double left = b.size.width(), right = 0;
    for (const QRectF &r : b.bars) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    // Ten modules of quiet zone on each side (a module is the narrowest bar).
    double module = b.size.width();
    for (const QRectF &r : b.bars)
        module = std::min(module, r.width());
    // The 1e-3 tolerance absorbs floating-point rounding in the bar positions.
    EXPECT_GE(left, 10 * module - 1e-3);
    EXPECT_LE(right, b.size.width() - 10 * module + 1e-3);
    // Empty text and blank text both give an invalid result.
    EXPECT_FALSE(code128(QString()).isValid());
    EXPECT_FALSE(code128(QStringLiteral("  ")).isValid());
}
