// The printed documents as the shop gets them: rendered to PDF and read back with poppler
// (pdftotext, pdfinfo, pdftoppm) and zbar; the print service's choices (printer, preview,
// dialog, messages); the print commands of the lists; the "Rapports" settings page.
#include "delivery/ExitVoucher.h"
#include "printing/PrintSettings.h"
#include "printing/ui/PreviewWindow.h"
#include "printing/ui/PrintService.h"
#include "printing/ui/PrintingModule.h"
#include "printing/ui/ReportDocument.h"
#include "printing/ui/ReportsPage.h"
#include "reception/ui/ReceptionListPage.h"
#include "reception/ui/ReceptionModule.h"
#include "settings/ui/SettingsModule.h"
#include "settings/ui/SettingsPages.h"
#include "shell/Refresh.h"
#include "shell/Session.h"
#include "shell/ui/Dialogs.h"
#include "support/FakeHost.h"
#include "support/PdfText.h"
#include "support/PrintShop.h"
#include "support/TempInstall.h"
#include "workshop/ui/AtelierPage.h"
#include "workshop/ui/MesTachesPanel.h"
#include "workshop/ui/WorkshopModule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zud;
using namespace zud::printing;
using namespace zud::printing::ui;
using zud::test::pdfText;
using zud::test::PrintShop;
using zud::test::runTool;
using zud::ui::PrintMode;
using zud::ui::ReceptionDoc;
namespace DS = zud::ui::DialogScript;

namespace {

// ---- reading a PDF back

int pdfPages(const QString &pdf) {
    // pdfinfo prints a line such as "Pages:          3". -1 means no such line was found, so a
    // missing or unreadable PDF fails any page-count check.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// An amount as the screens write it, as pdfText reads it back (its no-break spaces as spaces).
QString onPaper(qint64 cents) {
    QString t = formatMoney(Money::fromCents(cents));
    // The money formatter may separate thousands with U+202F or U+00A0, and pdfText gives them
    // back as spaces, so both become plain spaces before comparing.
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    return t;
}

// The size of page `page` (from 1) in millimetres, rounded to the millimetre (a PDF page is
// given in whole points).
QSizeF pdfPageMm(const QString &pdf, int page) {
    // -f and -l make pdfinfo report this one page only, in a line like "Page    2 size: 297.64 x
    // 419.53 pts".
    const QString info = runTool(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([0-9.]+) x ([0-9.]+) pts").arg(page)).match(info);
    // Returns an empty size when the line is absent, which no expected size equals.
    if (!m.hasMatch())
        return {};
    // Points become millimetres by x 25.4 / 72: 297.64 pts gives 105.0 and 419.53 gives 148.0, so
    // an A6 page compares as exactly 105 x 148.
    auto mm = [](const QString &pts) { return std::round(pts.toDouble() * 25.4 / 72); };
    return QSizeF(mm(m.captured(1)), mm(m.captured(2)));
}

// The barcodes zbar reads on page `page` rasterised at 300 dpi, as a thermal printer would print it.
QString pdfBarcodes(const QString &pdf, int page, const QString &workDir) {
    const QString stem = workDir + QStringLiteral("/scan");
    // pdftoppm renders the one page in grey at 300 dpi; -singlefile makes it write stem.png with
    // no page number added, the name zbarimg is then given.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), pdf, stem});
    QProcess p;
    // --raw prints only the decoded data and -q drops the summary, so the output is the code
    // itself. The wait is capped at 60 s, and trimmed removes the line end.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), stem + QStringLiteral(".png")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// ---- the program around the print service

struct Sent {
    // The printer name the service chose; empty stands for the default printer.
    QString printer;
    // Whether the service asked for the printer dialog.
    bool ask = false;
    QString pdf; // what was sent, written as a PDF
};

// A bare program around the print service: a fake host, a print shop of test data, and a
// PrintService whose printer list and sending are replaced. Members are built in declaration
// order, so the install exists before the session and the shop that use its database.
struct App {
    test::TempInstall inst;
    QTemporaryDir out;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    test::FakeHost host{test::FakeHost::Arrange::Loose, QSize(1200, 760)};
    PrintShop shop{inst.db(), inst.folder()};
    PrintService *service = nullptr;
    QStringList installed{QStringLiteral("BUREAU"), QStringLiteral("ZEBRA")};
    std::vector<Sent> sent;

    App() {
        DS::activate();
        DS::reset();
        // The user and its permissions are set before the printing module is installed.
        session.CurrentUser = 1;
        session.reloadPermissions();
        printing::ui::install(ctx, host);
        service = host.window()->findChild<PrintService *>(QStringLiteral("PrintService"));
        // The installed printers are read on every call, so a test changes them by assigning
        // installed. The first name counts as the system default, and an empty list gives an empty
        // default.
        service->printers.names = [this] { return installed; };
        service->printers.defaultName = [this] { return installed.value(0); };
        // Sending writes the document to a numbered PDF in the temporary folder and records it,
        // always reporting success; sent-0.pdf, sent-1.pdf and so on keep earlier sends readable.
        service->printers.send = [this](const ReportDocument &doc, const QString &printer, bool ask, QWidget *) {
            Sent s{printer, ask, out.filePath(QStringLiteral("sent-%1.pdf").arg(sent.size()))};
            EXPECT_TRUE(writePdf(doc, s.pdf));
            sent.push_back(s);
            return true;
        };
    }
    // Checked when each test's App goes out of scope, still inside the test body, so the failure
    // is charged to that test.
    ~App() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    storage::Connection &db() { return inst.db(); }
    // Prints at once (no preview, no dialog) and returns the PDF sent, empty when nothing was.
    QString printNow(qint64 idBonR, ReceptionDoc doc, qint64 machine = 0) {
        // The count is compared before and after, so a refused or silent print returns an empty
        // name rather than the previous send's file.
        const size_t before = sent.size();
        // A default PrintMode means no preview and no printer dialog; no parent widget is given.
        ctx.actions.printReception(nullptr, idBonR, doc, machine, PrintMode{});
        return sent.size() > before ? sent.back().pdf : QString();
    }
};

} // namespace

// Each machine of the voucher gets one A6 page, carrying only its own serial number and a barcode
// zbar can read.
TEST(PrintedDocuments, A6SheetsArePagesOfOneMachineWithItsScannableBarcode) {
    App app;
    // Voucher 7 with three machines numbered from 40, so page p shows machine 39 + p: 40, 41, 42.
    app.shop.receptionVoucher(7, 3, 40);
    const QString pdf = app.printNow(7, ReceptionDoc::SheetA6);
    ASSERT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(app.sent.back().printer, QString()); // the default printer
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        const qint64 machine = 39 + page;
        EXPECT_EQ(pdfPageMm(pdf, page), QSizeF(105, 148));
        EXPECT_TRUE(text.contains(QStringLiteral("SN-%1").arg(machine))) << text.toStdString();
        // The next machine's serial must not appear; for 42 the check wraps round to 40.
        EXPECT_FALSE(text.contains(QStringLiteral("SN-%1").arg(machine == 42 ? 40 : machine + 1)));
        for (const char *t : {"BON DE RECEPTION", "N° BON", "CLIENT :", "BENALI AHMED", "TEL :", "0550123456",
                              "Machine :", "Désignation :", "SAMSUNG UE40 X1",
                              "N° série :", "Pannes déclarés :", "Remarques :", "ATELIER ZED", "14/03/2026"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    }
    // Only page 2 is scanned; its code must equal the one the print shop gives machine 41.
    EXPECT_EQ(pdfBarcodes(pdf, 2, app.out.path()), PrintShop::barcodeOf(41));

    // From the workshop: the selected machine only.
    const QString one = app.printNow(7, ReceptionDoc::SheetA6, 42);
    // Given a machine, only that machine's sheet is printed.
    ASSERT_EQ(pdfPages(one), 1);
    EXPECT_TRUE(pdfText(one, 1).contains(QStringLiteral("SN-42")));
}

// Labels go to the printer chosen for labels, in the chosen label size, one label per machine.
TEST(PrintedDocuments, LabelsGoToTheLabelPrinterInTheChosenSize) {
    App app;
    app.shop.receptionVoucher(7, 2, 40);
    // Size 3 gives 45 x 35 mm pages, as checked below; the printer is saved both by position (1)
    // and by name.
    saveLabelSize(app.db(), 3);
    saveLabelPrinter(app.db(), 1, QStringLiteral("ZEBRA"));
    const QString pdf = app.printNow(7, ReceptionDoc::Labels);
    EXPECT_EQ(app.sent.back().printer, QStringLiteral("ZEBRA"));
    ASSERT_EQ(pdfPages(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(pdfPageMm(pdf, page), QSizeF(45, 35));
        EXPECT_TRUE(pdfText(pdf, page).contains(QStringLiteral("BENALI AHMED")));
        EXPECT_EQ(pdfBarcodes(pdf, page, app.out.path()), PrintShop::barcodeOf(39 + page));
    }

    // The printer keeps its name when the system lists it elsewhere.
    app.installed = {QStringLiteral("ZEBRA"), QStringLiteral("BUREAU")};
    // ZEBRA is now first and BUREAU holds position 1, yet the label still goes to ZEBRA: the
    // stored name wins over the stored position.
    app.printNow(7, ReceptionDoc::Labels, 41);
    EXPECT_EQ(app.sent.back().printer, QStringLiteral("ZEBRA"));
    // Removed: said, and nothing falls on the office printer.
    app.installed = {QStringLiteral("BUREAU")};
    // With ZEBRA gone nothing is sent, not even to the default printer, and exactly one message
    // names the missing printer.
    EXPECT_TRUE(app.printNow(7, ReceptionDoc::Labels).isEmpty());
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("« ZEBRA » n'est plus installée")));

    // The default label sheet: one 105 x 50 mm label per machine, each with its own code.
    saveLabelSize(app.db(), 0);
    // Size 0 with no label printer (-1 and no name) gives the default sheet on the default
    // printer.
    saveLabelPrinter(app.db(), -1, QString());
    const QString sheet = app.printNow(7, ReceptionDoc::Labels);
    ASSERT_EQ(pdfPages(sheet), 2);
    EXPECT_EQ(pdfPageMm(sheet, 2), QSizeF(105, 50));
    // The barcode on page 2 belongs to machine 41, so each label carries its own code.
    EXPECT_EQ(pdfBarcodes(sheet, 2, app.out.path()), PrintShop::barcodeOf(41));
}

// The shop name typed on the settings page replaces the default "ATELIER ZED" on printed vouchers.
TEST(PrintedDocuments, ShopIdentityTypedOnItsPageIsPrinted) {
    App app;
    settings::ui::install(app.ctx, app.host);
    app.host.showConfig(zud::ui::ConfigEntry::Shop);
    auto *page = app.host.configPage<settings::ui::ShopPage>(zud::ui::ConfigEntry::Shop);
    ASSERT_TRUE(page);
    // Field 0 holds the shop name; selecting all first makes the typing replace it.
    QLineEdit *name = page->field(0);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Reparations Kader"));
    // The field capitalises what is typed.
    EXPECT_EQ(name->text(), QStringLiteral("REPARATIONS KADER"));
    QTest::keyClick(page->field(1), Qt::Key_Return); // Enter in any field posts
    // The page no longer counting as modified after Enter shows it saved its fields.
    EXPECT_FALSE(page->isModified());
    app.shop.receptionVoucher(7, 1, 40);
    // The voucher is created after the save, and the first page of the A4 voucher is read.
    const QString text = pdfText(app.printNow(7, ReceptionDoc::VoucherA4), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("REPARATIONS KADER"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ATELIER ZED")));
}

// A voucher too long for one A4 page repeats the machine column titles on each page and numbers
// the pages as "n / total". It prints the title once at the top and the conditions once at the
// end.
TEST(PrintedDocuments, LongReceptionVoucherRepeatsItsColumnTitlesAndCountsItsPages) {
    App app;
    // Seventy machines numbered 100 to 169, which take at least two pages.
    app.shop.receptionVoucher(7, 70, 100);
    const QString pdf = app.printNow(7, ReceptionDoc::VoucherA4);
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 2);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page);
        EXPECT_EQ(pdfPageMm(pdf, page), QSizeF(210, 297));
        // The counter at the top right ("1 / 2"; the text reader drops the narrow spaces).
        const QString firstLine = text.trimmed().section(u'\n', 0, 0).remove(u' ');
        // The first line, with its spaces removed, must read "1/2" on page 1 of two, and so on.
        EXPECT_EQ(firstLine, QStringLiteral("%1/%2").arg(page).arg(pages)) << page;
        for (const char *title : {"Machine", "Désignation", "N° série", "Pannes déclarés", "Remarques"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << page << title;
        // The conditions once, after the last machine.
        EXPECT_EQ(text.contains(QStringLiteral("CONDITIONS GENERALES :")), page == pages) << page;
        // The pages are joined so each serial can be counted over the whole document.
        all += text;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Merci de presenter ce bon.")));
    // Each serial appears once, so no machine is lost or repeated across a page break; the
    // trailing space keeps one serial from matching the start of a longer one.
    for (int m = 100; m < 170; ++m)
        EXPECT_EQ(all.count(QStringLiteral("SN-%1 ").arg(m)), 1) << m;
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("BON DE RECEPTION")));
    // The title shows on page 1 only.
    EXPECT_FALSE(pdfText(pdf, 2).contains(QStringLiteral("BON DE RECEPTION")));
}

// The exit voucher works out the rest to pay from its lines and payment, ignoring the stored rest,
// and its balance section adds the client's opening balance.
TEST(PrintedDocuments, ExitVoucherComputesTheRestToPay) {
    App app;
    // 3 x 2 500,00 = 7 500,00 of which 5 000,00 paid; the stored rest says 999,99.
    app.shop.exitVoucher(3, 250000, 3, 500000, 99999);
    // Every client gets an opening balance of 100000 cents, sales of 750000 and payments of
    // 500000, so the expected balance is 100000 + 750000 - 500000 = 350000.
    app.db().exec("UPDATE Clients SET SoldeIinital = 100000, TotalVente = 750000, Versment = 500000");
    // Printed both without and with the balance section; the lines and totals must be there either
    // way.
    for (bool balance : {false, true}) {
        app.ctx.actions.printExit(nullptr, 3, balance, {});
        const QString text = pdfText(app.sent.back().pdf, 1);
        for (const char *t : {"BON DE SORTIE", "N° BON :", "CLIENT :", "Désignation", "Montant", "QTE", "Montant Total",
                              "* CABLE SECTEUR", "Montant Total :", "Versement :", "Reste a payer :"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
        EXPECT_TRUE(text.contains(onPaper(250000)));
        EXPECT_TRUE(text.contains(onPaper(750000)));
        // The stored rest of 99999 never appears; the rest printed is 750000 - 500000 = 250000,
        // worked out for the paper.
        EXPECT_FALSE(text.contains(onPaper(99999)));
        // The balance: 1 000,00 + 7 500,00 - 5 000,00.
        EXPECT_EQ(text.contains(QStringLiteral("SITUATION DU COMPTE")), balance);
        // 350000 appears only when the balance section is printed.
        EXPECT_EQ(text.contains(onPaper(350000)), balance);
    }

    // Paid beyond the total: what goes back, never a negative rest.
    app.shop.exitVoucher(5, 87200, 1, 100000, 0);
    // One line of 87200 with 100000 paid: 12800 is shown under "À rendre :", with no rest to pay
    // and no negative figure.
    for (bool balance : {false, true}) {
        app.ctx.actions.printExit(nullptr, 5, balance, {});
        const QString text = pdfText(app.sent.back().pdf, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("À rendre :"))) << text.toStdString();
        EXPECT_TRUE(text.contains(onPaper(12800)));
        EXPECT_FALSE(text.contains(QStringLiteral("Reste a payer")));
        EXPECT_FALSE(text.contains(onPaper(-12800)));
    }
}

// An unvalidated exit voucher carries a draft mark, and with the balance section it shows the
// balance the client will have once validated. After validation the mark and that wording go, and
// the same figure is still printed with the balance.
TEST(PrintedDocuments, ExitVoucherDraftIsMarkedAndShowsTheBalanceItWillLeave) {
    App app;
    // A draft of 3 x 2 500,00 with 4 000,00 paid, for a client who opened at 1 000,00.
    app.shop.exitVoucher(3, 250000, 3, 400000, 0);
    // Only the opening balance is set; the sale and payment come from the draft voucher itself.
    app.db().exec("UPDATE Clients SET SoldeIinital = 100000");
    // 100000 + 750000 - 400000 = 450000 cents.
    const QString after = onPaper(450000); // 1 000 + 7 500 - 4 000
    auto printed = [&](bool balance) {
        app.ctx.actions.printExit(nullptr, 3, balance, {});
        return pdfText(app.sent.back().pdf, 1);
    };
    for (bool balance : {false, true}) {
        const QString text = printed(balance);
        // The draft mark shows whether or not the balance section is asked for.
        EXPECT_TRUE(text.contains(QStringLiteral("NON VALIDÉ"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Solde après validation :")), balance);
        EXPECT_EQ(text.contains(after), balance);
    }
    // Validating the voucher as user 1 must succeed before the second round means anything.
    ASSERT_EQ(delivery::toggleValidation(app.db(), 3, 1), delivery::Toggle::Validated);
    for (bool balance : {false, true}) {
        const QString text = printed(balance);
        EXPECT_FALSE(text.contains(QStringLiteral("NON VALIDÉ"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Solde après validation")));
        // 450000 still appears exactly when the balance section is printed.
        EXPECT_EQ(text.contains(after), balance);
    }
}

TEST(PrintedDocuments, MissingTemplatePrintsNothingSilentlyAndADamagedOneIsReported) {
    App app;
    app.shop.receptionVoucher(7, 1, 40);
    // With the A4 voucher template removed, printing sends nothing and says nothing.
    QFile::remove(app.shop.reportFile(QStringLiteral("bonr.html")));
    EXPECT_TRUE(app.printNow(7, ReceptionDoc::VoucherA4).isEmpty());
    int previewPages = -1;
    // Asked with preview ({true, false}), the preview still opens on zero pages and is cancelled.
    DS::onNextForm([&](QDialog *d) {
        previewPages = qobject_cast<PreviewWindow *>(d)->pageCount();
        return zud::ui::mrCancel;
    });
    app.ctx.actions.printReception(nullptr, 7, ReceptionDoc::VoucherA4, 0, {true, false});
    EXPECT_EQ(previewPages, 0);
    // No message at any point for the missing template.
    EXPECT_TRUE(DS::messages().isEmpty());

    QFile f(app.shop.reportFile(QStringLiteral("bonrA6machine.html")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The template is overwritten with a section opened by {{#...}} and never closed.
    f.write("<p>{{#Bon de reception details}}{{serial_n}}</p>");
    f.close();
    // The damaged template sends nothing and raises one message naming the file and calling it
    // damaged.
    EXPECT_TRUE(app.printNow(7, ReceptionDoc::SheetA6).isEmpty());
    ASSERT_EQ(DS::messages().size(), 1);
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("bonrA6machine.html")));
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("endommagé")));

    // A voucher no longer stored.
    EXPECT_TRUE(app.printNow(8, ReceptionDoc::SheetA6).isEmpty());
    // Only voucher 7 exists, so for 8 there is nothing to print and the list-empty message shows.
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Liste est vide"));
}

TEST(PrintedDocuments, PrinterDialogAndPdfCopyFolder) {
    App app;
    app.shop.receptionVoucher(7, 1, 40);
    // A PrintMode of {false, true} asks for the printer, and the send records ask as true.
    app.ctx.actions.printReception(nullptr, 7, ReceptionDoc::VoucherA4, 0, {false, true});
    ASSERT_EQ(app.sent.size(), 1u);
    EXPECT_TRUE(app.sent.back().ask);

    const QString folder = app.out.filePath(QStringLiteral("copies"));
    QDir().mkpath(folder);
    // With a copy folder saved, each print also leaves a PDF there, named after the document and
    // voucher number.
    savePdfFolder(app.db(), folder);
    app.printNow(7, ReceptionDoc::VoucherA4);
    const QString copy = folder + QStringLiteral("/Bon de reception 7.pdf");
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(pdfText(copy, 1).contains(QStringLiteral("SN-40")));

    // No printer on the computer: nothing printed, the copy kept all the same, and both said.
    QFile::remove(copy);
    // With no printer installed nothing is sent, yet the copy is written again, and one message
    // says both, naming the copy's path with the platform's separators.
    app.installed.clear();
    EXPECT_TRUE(app.printNow(7, ReceptionDoc::VoucherA4).isEmpty());
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(pdfText(copy, 1).contains(QStringLiteral("SN-40")));
    EXPECT_TRUE(DS::lastMessage().startsWith(QStringLiteral("Aucune imprimante n'est installée")));
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("n'a pas été imprimé")));
    EXPECT_TRUE(DS::lastMessage().contains(QDir::toNativeSeparators(copy))) << DS::lastMessage().toStdString();
    // Without a copy folder: how to get a PDF anyway.
    savePdfFolder(app.db(), QString());
    // With no copy folder either, the message tells how to get a PDF through the preview.
    EXPECT_TRUE(app.printNow(7, ReceptionDoc::VoucherA4).isEmpty());
    EXPECT_TRUE(DS::lastMessage().contains(QStringLiteral("Cochez « Aperçu » pour l'enregistrer en PDF.")));
}

// The preview shows one page per machine, moves between pages, zooms, searches, saves a PDF and
// prints through the printer dialog.
TEST(PrintPreview, PagesZoomNavigationPrintAndPdf) {
    App app;
    app.shop.receptionVoucher(7, 3, 40);
    const QString saved = app.out.filePath(QStringLiteral("enregistre.pdf"));
    // The file dialog of the PDF button is answered with this path in advance.
    DS::answerFile(saved);
    DS::onNextForm([&](QDialog *d) {
        auto *w = qobject_cast<PreviewWindow *>(d);
        EXPECT_EQ(w->pageCount(), 3);
        // The view counts pages from 0; goToPage(2) reaches the last of three, which disables the
        // next-page button.
        EXPECT_EQ(w->view()->currentPage(), 0);
        w->goToPage(2);
        EXPECT_EQ(w->view()->currentPage(), 2);
        EXPECT_FALSE(w->findChild<QToolButton *>(QStringLiteral("btn_ApercuSuivante"))->isEnabled());
        const double z = w->view()->zoom();
        // zoomIn only has to enlarge, whatever its step.
        w->zoomIn();
        EXPECT_GT(w->view()->zoom(), z);
        // "Rechercher": the page of the machine found.
        EXPECT_TRUE(w->findNext(QStringLiteral("sn-41")));
        // Lowercase "sn-41" finds SN-41 on page 1. "PANNE 40" is then found back on page 0, and a
        // serial not on the voucher returns false.
        EXPECT_EQ(w->view()->currentPage(), 1);
        EXPECT_TRUE(w->findNext(QStringLiteral("PANNE 40")));
        EXPECT_EQ(w->view()->currentPage(), 0);
        EXPECT_FALSE(w->findNext(QStringLiteral("SN-99")));
        // PDF writes the preview to the answered path, and Imprimer sends it once with the printer
        // dialog asked; returning mrCancel then closes the preview without another send.
        w->findChild<QPushButton *>(QStringLiteral("btn_ApercuPDF"))->click();
        w->findChild<QPushButton *>(QStringLiteral("btn_ApercuImprimer"))->click();
        return zud::ui::mrCancel;
    });
    app.ctx.actions.printReception(nullptr, 7, ReceptionDoc::SheetA6, 0, {true, false});
    // The saved PDF has the preview's three pages.
    EXPECT_EQ(pdfPages(saved), 3);
    ASSERT_EQ(app.sent.size(), 1u); // "Imprimer..." asks for the printer
    EXPECT_TRUE(app.sent.back().ask);
    // The queued file answer was consumed.
    EXPECT_EQ(DS::pendingAnswers(), 0);
}

// The printer dialog is a form the script answers like any other, and askPrinter returns the
// script's answer.
TEST(PrintDialog, IsScriptedLikeAForm) {
    DS::activate();
    DS::reset();
    QPrinter printer;
    QString seen;
    // The dialog's object name tells the test which form it got.
    DS::onNextForm([&](QDialog *d) {
        seen = d->objectName();
        return zud::ui::mrOk;
    });
    EXPECT_EQ(zud::ui::askPrinter(&printer), zud::ui::mrOk);
    EXPECT_EQ(seen, QStringLiteral("PrinterDialog"));
    // A cancelled dialog gives mrCancel back.
    DS::onNextForm([](QDialog *) { return zud::ui::mrCancel; });
    EXPECT_EQ(zud::ui::askPrinter(&printer), zud::ui::mrCancel);
    EXPECT_TRUE(DS::errors().isEmpty());
}

// The label size and label printer on the reports page are stored the moment they are chosen, with
// no save step.
TEST(PrintSettingsPage, LabelSizeAndPrinterAreSavedAtOnce) {
    App app;
    auto *page = app.host.configPage<ReportsPage>(zud::ui::ConfigEntry::Reports);
    ASSERT_TRUE(page);
    page->load();
    QComboBox *size = page->labelSizeBox();
    // Six label sizes; the item texts, trailing space included, are the ones the program shows.
    ASSERT_EQ(size->count(), 6);
    EXPECT_EQ(size->itemText(0), QStringLiteral("Tremaline Codebarre 50x100mm"));
    EXPECT_EQ(size->itemText(1), QStringLiteral("40x20mm "));
    page->chooseLabelSize(3);
    // Read straight from the database after choosing, so the choice was stored without a save.
    EXPECT_EQ(readPrintSettings(app.db()).labelSize, 3);

    QComboBox *printer = page->labelPrinterBox();
    // The default printer entry comes first, then BUREAU and ZEBRA from the installed list.
    ASSERT_EQ(printer->count(), 3); // the default printer, then the installed ones
    page->chooseLabelPrinter(printer->findText(QStringLiteral("ZEBRA")));
    PrintSettings s = readPrintSettings(app.db());
    // Saved as position 1, its place in the installed list, one less than its place in the box
    // after the default entry; the name is saved beside it.
    EXPECT_EQ(s.labelPrinterPos, 1);
    EXPECT_EQ(s.labelPrinterName, QStringLiteral("ZEBRA"));

    app.installed = {QStringLiteral("BUREAU")};
    // With ZEBRA uninstalled, the reloaded page shows its warning and keeps ZEBRA as the choice,
    // and the size chosen earlier is still 3.
    page->load();
    EXPECT_TRUE(page->printerWarning()->isVisibleTo(page));
    EXPECT_TRUE(printer->currentText().startsWith(QStringLiteral("ZEBRA")));
    EXPECT_EQ(size->currentIndex(), 3);
}

// ---- the print commands of the lists

namespace {

// One recorded request to print a reception document.
struct Call {
    QWidget *parent;
    qint64 idBonR;
    ReceptionDoc doc;
    qint64 machine;
    bool preview;
    // The parent widget is left out of the comparison: the expected calls give nullptr whatever
    // widget a page passes.
    bool operator==(const Call &o) const {
        return idBonR == o.idBonR && doc == o.doc && machine == o.machine && preview == o.preview;
    }
};

// The reception and workshop pages on a fake host, over one client with voucher 7 and its machines
// 40 and 41, with the print action replaced by a recorder.
struct Lists {
    test::TempInstall inst;
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    test::FakeHost host{test::FakeHost::Arrange::Loose, QSize(1200, 760)};
    test::WorkshopFixture f{inst.db()};
    std::vector<Call> calls;

    // `printing`: the print action is set before the pages are made, as the program does.
    explicit Lists(bool printing) {
        // When asked, the recorder is installed before the modules, so the pages find the print
        // action when they are made.
        if (printing)
            installPrinting();
        DS::activate();
        DS::reset();
        session.CurrentUser = 1;
        session.reloadPermissions();
        f.client(5, QStringLiteral("BENALI AHMED"), 0, QStringLiteral("0550"));
        f.voucher(7, 5);
        f.machine(7, 40);
        f.machine(7, 41);
        // The data is stored before the pages are installed.
        reception::ui::install(ctx, host);
        workshop::ui::install(ctx, host);
        host.win.show();
    }
    ~Lists() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }
    void installPrinting() {
        // Records each print request, keeping only preview from the print mode.
        ctx.actions.printReception = [this](QWidget *p, qint64 id, ReceptionDoc doc, qint64 machine, PrintMode m) {
            calls.push_back({p, id, doc, machine, m.preview});
        };
    }
    reception::ui::ReceptionListPage *receptions() {
        return host.page<reception::ui::ReceptionListPage>(zud::ui::Page::Reception);
    }
    workshop::ui::AtelierPage *atelier() { return host.page<workshop::ui::AtelierPage>(zud::ui::Page::Atelier); }
    workshop::ui::MesTachesPanel *tasks() { return host.panel<workshop::ui::MesTachesPanel>(zud::ui::DashboardPanel::Tasks); }
};

// Finds a menu action by object name among the menu's own actions. When it is missing, the failure
// names it and a static empty action stands in, so trigger and isEnabled still act on an object
// and the test goes on.
QAction *action(QMenu *m, const char *name) {
    for (QAction *a : m->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    ADD_FAILURE() << name;
    static QAction none;
    return &none;
}

} // namespace

TEST(PrintCommands, AreDisabledWithoutPrintingAndPrintTheirScope) {
    Lists app(false);
    auto *rec = app.receptions();
    auto *atl = app.atelier();
    rec->show();
    atl->show();
    // Built without the print action, every print command of both pages is disabled, as is the
    // workshop's preview option.
    for (const char *name : {"MenuItem24", "MenuItem25", "MenuItem26"})
        EXPECT_FALSE(action(rec->printMenu(), name)->isEnabled()) << name;
    for (const char *name : {"BonNBON1", "BonFormatA6Nmachine1", "Imprimerltiquette1"})
        EXPECT_FALSE(action(atl->printMenu(), name)->isEnabled()) << name;
    EXPECT_FALSE(atl->previewOption()->isEnabled());

    // Once the action exists, hiding and showing each page again is enough to enable its commands.
    app.installPrinting();
    rec->hide();
    rec->show();
    atl->hide();
    atl->show();
    EXPECT_TRUE(action(rec->printMenu(), "MenuItem25")->isEnabled());
    EXPECT_TRUE(action(atl->printMenu(), "BonFormatA6Nmachine1")->isEnabled());
    EXPECT_EQ(action(rec->printMenu(), "MenuItem25")->text(), QStringLiteral("Les bons Format \"A6\" (N°machine)"));
    // The shortcuts are checked on the actions themselves.
    EXPECT_EQ(action(atl->printMenu(), "BonNBON1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(action(atl->printMenu(), "BonFormatA6Nmachine1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+P")));

    // Reception list: the whole voucher, with the list's "Aperçu" (ticked at start).
    ASSERT_TRUE(rec->locate(7));
    // The A6 sheets of the whole voucher (machine 0) go with the preview ticked at start; the
    // labels, after unticking it, go without preview.
    action(rec->printMenu(), "MenuItem25")->trigger();
    rec->previewOption()->setChecked(false);
    action(rec->printMenu(), "MenuItem26")->trigger();
    // Workshop: the voucher of the current machine, its sheet and its label only.
    ASSERT_TRUE(atl->locate(41));
    // In the workshop the A4 voucher covers the whole voucher of the machine (machine 0), while
    // the sheet and the label take machine 41 only.
    action(atl->printMenu(), "BonNBON1")->trigger();
    action(atl->printMenu(), "BonFormatA6Nmachine1")->trigger();
    atl->previewOption()->setChecked(false);
    action(atl->printMenu(), "Imprimerltiquette1")->trigger();
    // Five calls in the order triggered, all for voucher 7.
    EXPECT_EQ(app.calls, (std::vector<Call>{{nullptr, 7, ReceptionDoc::SheetA6, 0, true},
                                            {nullptr, 7, ReceptionDoc::Labels, 0, false},
                                            {nullptr, 7, ReceptionDoc::VoucherA4, 0, true},
                                            {nullptr, 7, ReceptionDoc::SheetA6, 41, true},
                                            {nullptr, 7, ReceptionDoc::Labels, 41, false}}));

    // Task list: the task's machine, found in the workshop list.
    app.calls.clear();
    auto *tasks = app.tasks();
    tasks->show();
    // The tasks are loaded and the popup prepared before the menu is read, so its state is the one
    // the popup sets.
    tasks->Load_MesTaches();
    ASSERT_TRUE(tasks->locate(40));
    tasks->PM_MESTAchesPopup();
    EXPECT_TRUE(action(tasks->printMenu(), "MenuItem58")->isEnabled());
    action(tasks->printMenu(), "MenuItem58")->trigger();
    tasks->PM_MESTAchesClose();
    // The task's machine 40 is printed as an A6 sheet without preview, and no message is shown.
    EXPECT_EQ(app.calls, (std::vector<Call>{{nullptr, 7, ReceptionDoc::SheetA6, 40, false}}));
    EXPECT_TRUE(DS::messages().isEmpty());
}

// When a search leaves a grid empty while the lists still hold data, each print command shows a
// message and no print request is made.
TEST(PrintCommands, EmptyListsSaySoAndPrintNothing) {
    Lists app(true);
    auto *rec = app.receptions();
    auto *atl = app.atelier();
    rec->show();
    atl->show();
    // A search that finds nothing: the lists hold vouchers and machines, the grids show none.
    rec->searchBox()->setText(QStringLiteral("ZZZ"));
    action(rec->printMenu(), "MenuItem24")->trigger();
    // The reception list's message differs from the workshop's, whose text keeps the spacing the
    // program shows.
    EXPECT_EQ(DS::lastMessage(), QStringLiteral("Liste est vide"));
    atl->searchBox()->setText(QStringLiteral("ZZZ"));
    for (const char *name : {"BonNBON1", "BonFormatA6Nmachine1", "Imprimerltiquette1"}) {
        // Emptied before each command, so each command must show exactly one message.
        DS::reset();
        action(atl->printMenu(), name)->trigger();
        EXPECT_EQ(DS::messages(), QStringList{QStringLiteral("La liste est vide  , Vérifier le filtre ")}) << name;
    }
    // No request reached the recorder.
    EXPECT_TRUE(app.calls.empty());
}
