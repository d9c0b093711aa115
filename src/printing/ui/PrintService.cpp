/*
 * Turns a voucher or table request into a PrintJob read from the database, checks it, lays it out
 * as a ReportDocument, then previews it, prints it or writes it as a PDF. printReception,
 * printExit and printTable read the job under a guard; run and savePdf reject it through usable.
 * print picks the printer with printerFor, hands the pages to printers.send and then keeps a PDF
 * copy with keepPdfCopy. The print settings are read again at each step that needs them. Real
 * printing goes only through the Printers functions, which systemPrinters fills with Qt's printer
 * calls.
 */
#include "printing/ui/PrintService.h"
#include "shell/MessageText.h"

#include "printing/ui/PreviewWindow.h"
#include "printing/ui/ReportDocument.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace zud::printing::ui {

using zud::ui::As_MSG;
using zud::ui::PrintMode;
using zud::ui::ReceptionDoc;

namespace {
Document documentOf(ReceptionDoc d) {
    switch (d) {
    case ReceptionDoc::VoucherA4:
        return Document::ReceptionA4;
    case ReceptionDoc::SheetA6:
        return Document::MachineA6;
    case ReceptionDoc::Labels:
        return Document::Label;
    }
    // Reached only for a value outside the three enumerators; such a value falls back to the A4
    // voucher.
    return Document::ReceptionA4;
}

QString nativePath(const QString &p) { return QDir::toNativeSeparators(p); }

// Paints pages from..to (from 1; 0, 0: all) of `doc` on a printer already set up.
bool paintRange(const ReportDocument &doc, QPrinter &printer) {
    int from = printer.fromPage(), to = printer.toPage();
    // fromPage and toPage count from 1, and both are 0 when no range was chosen. A zero, negative
    // or reversed range means the whole document.
    if (from <= 0 || to <= 0 || from > to) {
        from = 1;
        to = doc.pageCount();
    }
    // The printer's range may run past the document. Example: from 2, to 5 on a 3-page document
    // paints pages 2 and 3, which are indices 1 and 2.
    to = std::min(to, doc.pageCount());
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // i counts from 0 while from and to count from 1. newPage is only called between sheets, so no
    // blank sheet comes first.
    for (int i = from - 1; i < to; ++i) {
        if (i > from - 1)
            printer.newPage();
        // The target is the whole printable area in device dots, and paintPage scales the 96 dpi
        // sheet up to it.
        doc.paintPage(p, i, QRectF(0, 0, printer.width(), printer.height()));
    }
    return p.end();
}
} // namespace

PrintService::Printers systemPrinters() {
    PrintService::Printers p;
    p.names = [] { return QPrinterInfo::availablePrinterNames(); };
    p.defaultName = [] { return QPrinterInfo::defaultPrinterName(); };
    // False means the dialog was cancelled or the painter could not begin or end. Only the second
    // case shows a message here.
    p.send = [](const ReportDocument &doc, const QString &name, bool ask, QWidget *parent) {
        // At high resolution the painter works in printer dots; paintPage scales to them, so the
        // pages stay vectors at any resolution.
        QPrinter printer(QPrinter::HighResolution);
        if (!name.isEmpty())
            printer.setPrinterName(name);
        printer.setDocName(doc.title());
        printer.setCreator(QStringLiteral("Zudmantel"));
        // Set before the dialog, so the dialog opens on the document's own sheet.
        setUpPage(printer, doc);
        if (ask) {
            // The dialog offers pages 1..pageCount. paintRange reads back whatever range the user
            // leaves there.
            printer.setFromTo(1, doc.pageCount());
            if (zud::ui::askPrinter(&printer, parent) != zud::ui::mrOk)
                return false;
            // The document decides its sheet; the dialog chose the printer, pages and copies.
            setUpPage(printer, doc);
        }
        if (!paintRange(doc, printer)) {
            As_MSG(QStringLiteral("L'impression a échoué : l'imprimante « %1 » n'a pas accepté le document.")
                       .arg(zud::shell::literal(printer.printerName())),
                   true, parent);
            return false;
        }
        return true;
    };
    return p;
}

// printers is filled from systemPrinters here. It is a public member, so a test can overwrite it
// after construction.
PrintService::PrintService(zud::ui::AppContext &ctx, QObject *parent) : QObject(parent), printers(systemPrinters()), ctx_(ctx) {}

// The templates folder is "Reports" under the session's AppPath.
QString PrintService::reportsFolder() const { return QDir(ctx_.session.AppPath()).filePath(QStringLiteral("Reports")); }

void PrintService::printReception(QWidget *parent, qint64 idBonR, ReceptionDoc doc, qint64 machineId, PrintMode mode) {
    // An empty optional means the read gave no job, and then nothing else happens. The label size
    // from the settings goes into the job.
    const std::optional<PrintJob> job = zud::ui::guardedRead(parent, [&] {
        const PrintSettings settings = readPrintSettings(ctx_.db());
        return receptionJob(ctx_.db(), ctx_.session.AppPath(), idBonR, documentOf(doc), machineId, settings.labelSize);
    });
    if (job)
        run(*job, mode, parent);
}

void PrintService::printExit(QWidget *parent, qint64 idBonS, bool withBalance, PrintMode mode) {
    const std::optional<PrintJob> job = zud::ui::guardedRead(
        parent, [&] { return exitJob(ctx_.db(), ctx_.session.AppPath(), idBonS, withBalance, moneyLocale()); });
    if (job)
        run(*job, mode, parent);
}

void PrintService::printTable(QWidget *parent, const shell::PrintedTable &table, zud::ui::TableOutput output) {
    const std::optional<PrintJob> job = zud::ui::guardedRead(
        parent, [&] { return statisticsJob(ctx_.db(), ctx_.session.AppPath(), table, QDate::currentDate()); });
    if (!job)
        return;
    // PDF output skips the print path altogether. Any other output runs the job with the PrintMode
    // built here.
    if (output == zud::ui::TableOutput::Pdf)
        savePdf(*job, parent);
    else
        run(*job, PrintMode{false, true}, parent);
}

// Only Ready lets a job through. VoucherMissing and TemplateDamaged tell the user why;
// MachineMissing stops without a message.
bool PrintService::usable(const PrintJob &job, QWidget *parent) {
    switch (job.status) {
    case PrintJob::Status::VoucherMissing:
        As_MSG(QStringLiteral("Liste est vide"), true, parent);
        return false;
    case PrintJob::Status::MachineMissing:
        return false;
    case PrintJob::Status::TemplateDamaged:
        As_MSG(QStringLiteral("Le modèle d'impression « %1 » est endommagé, rien n'a été imprimé :<br>%2")
                   .arg(zud::shell::literal(nativePath(job.templatePath)), zud::shell::literal(job.error)),
               true, parent);
        return false;
    case PrintJob::Status::Ready:
        break;
    }
    return true;
}

void PrintService::savePdf(const PrintJob &job, QWidget *parent) {
    if (!usable(job, parent))
        return;
    // A job with no copies produces no pages. savePdf refuses to write it, whereas run still opens
    // the preview for it.
    if (job.copies.empty()) {
        As_MSG(QStringLiteral("Le modèle d'impression « %1 » est introuvable : rien n'a été enregistré.")
                   .arg(zud::shell::literal(nativePath(job.templatePath))),
               true, parent);
        return;
    }
    // The file first: laying out a long table takes a while, the user should not wait for the question.
    const QString path = askPdfPath(job, parent);
    if (path.isEmpty())
        return;
    // The wait cursor covers both the layout in the constructor and the PDF writing. The inner
    // block destroys the document before the cursor is restored.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool written = false;
    {
        const ReportDocument doc(job, reportsFolder());
        written = writePdf(doc, path, &error);
    }
    QGuiApplication::restoreOverrideCursor();
    if (!written)
        As_MSG(zud::shell::literal(error), true, parent);
}

void PrintService::run(const PrintJob &job, PrintMode mode, QWidget *parent) {
    if (!usable(job, parent))
        return;
    // The document is laid out once here, and both the preview and a direct print use this same
    // layout.
    const ReportDocument doc(job, reportsFolder());
    if (mode.preview) {
        PreviewWindow preview(doc, parent);
        // These lambdas capture doc, job and preview by reference. They are valid only until this
        // function returns, that is, while ShowFFform is still running. Printing from the preview
        // always passes true, so it always shows the printer dialog.
        preview.onPrint = [&] { print(doc, job, true, &preview); };
        preview.onSavePdf = [&] { savePdfAs(doc, job, &preview); };
        zud::ui::ShowFFform(&preview, parent);
        return;
    }
    // A missing template gives an empty document: nothing goes to the printer.
    if (doc.isEmpty())
        return;
    print(doc, job, mode.printerDialog, parent);
}

bool PrintService::printerFor(const ReportDocument &doc, QString *printer, QWidget *parent) {
    // The out-value is cleared first, so every non-label document leaves it empty, which means the
    // default printer.
    printer->clear();
    if (!doc.isLabel())
        return true;
    const std::optional<PrintSettings> s = zud::ui::guardedRead(parent, [this] { return readPrintSettings(ctx_.db()); });
    if (!s)
        return false;
    // labelPrinter compares the label printer in the settings with the installed names. Its
    // missing flag marks a chosen printer that is no longer in the list.
    const LabelPrinter lp = labelPrinter(*s, printers.names());
    if (lp.missing) {
        As_MSG(QStringLiteral("L'imprimante d'étiquettes « %1 » n'est plus installée sur cet ordinateur : les étiquettes "
                              "n'ont pas été imprimées.<br>Choisissez l'imprimante d'étiquettes dans Paramètres, "
                              "page « Rapports ».")
                   .arg(zud::shell::literal(lp.name)),
               true, parent);
        return false;
    }
    *printer = lp.name;
    return true;
}

void PrintService::print(const ReportDocument &doc, const PrintJob &job, bool ask, QWidget *parent) {
    QString printer;
    if (!printerFor(doc, &printer, parent))
        return;
    // This branch runs only when there is no dialog to choose a printer, no label printer and no
    // default printer. With ask set, the dialog is left to deal with the missing printer.
    if (!ask && printer.isEmpty() && printers.defaultName().isEmpty()) {
        // Nothing can be printed, but the copy of the "Rapports" folder is still kept.
        const QString notPrinted = QStringLiteral(
            "Aucune imprimante n'est installée sur cet ordinateur : le document n'a pas été imprimé.");
        // The copy result can be one of three states: NoFolder tells the user to use the preview
        // instead, Written gives the file path, and Failed gives the folder it could not be
        // written to.
        const PdfCopy copy = keepPdfCopy(doc, job, parent);
        switch (copy.state) {
        case PdfCopy::State::NoFolder:
            As_MSG(notPrinted + QStringLiteral("<br>Cochez « Aperçu » pour l'enregistrer en PDF."), true, parent);
            break;
        case PdfCopy::State::Written:
            As_MSG(
                notPrinted +
                    QStringLiteral("<br>Sa copie PDF est enregistrée : « %1 ».").arg(zud::shell::literal(nativePath(copy.path))),
                true, parent);
            break;
        case PdfCopy::State::Failed:
            As_MSG(notPrinted + QStringLiteral("<br>Sa copie PDF n'a pas pu être enregistrée dans « %1 ».")
                                    .arg(zud::shell::literal(nativePath(copy.path))),
                   true, parent);
            break;
        }
        return;
    }
    // When send fails no PDF copy is kept, because the failure was either a cancelled dialog or a
    // rejected document.
    if (!printers.send(doc, printer, ask, parent))
        return;
    // The copy is kept only after a successful print. NoFolder and Written stay silent, and only a
    // failed copy is reported.
    const PdfCopy copy = keepPdfCopy(doc, job, parent);
    if (copy.state == PdfCopy::State::Failed)
        As_MSG(QStringLiteral("Le document a été imprimé, mais sa copie PDF n'a pas pu être enregistrée dans « %1 ».")
                   .arg(zud::shell::literal(nativePath(copy.path))),
               true, parent);
}

QString PrintService::askPdfPath(const PrintJob &job, QWidget *parent) {
    const std::optional<PrintSettings> s = zud::ui::guardedRead(parent, [this] { return readPrintSettings(ctx_.db()); });
    QString folder = s ? s->pdfFolder : QString();
    // An unset folder, or one that is no longer a directory, falls back to the user's Documents
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = zud::ui::getSaveFileName(parent, QStringLiteral("Enregistrer en PDF"), QDir(folder).filePath(job.fileName),
                                            QStringLiteral("Documents PDF (*.pdf)"));
    // Adds the extension when it is missing; the check ignores case. Example: "bon" becomes
    // "bon.pdf", while "BON.PDF" is kept as it is.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

// Reuses the document already laid out for the preview, so nothing is laid out again and no wait
// cursor is needed.
void PrintService::savePdfAs(const ReportDocument &doc, const PrintJob &job, QWidget *parent) {
    const QString path = askPdfPath(job, parent);
    if (path.isEmpty())
        return;
    QString error;
    if (!writePdf(doc, path, &error))
        As_MSG(zud::shell::literal(error), true, parent);
}

PrintService::PdfCopy PrintService::keepPdfCopy(const ReportDocument &doc, const PrintJob &job, QWidget *parent) {
    const std::optional<PrintSettings> s = zud::ui::guardedRead(parent, [this] { return readPrintSettings(ctx_.db()); });
    if (!s || s->pdfFolder.isEmpty())
        return {PdfCopy::State::NoFolder, {}};
    // The file name comes from the job, so printing the same job again writes to the same path in
    // the folder.
    const QString path = QDir(s->pdfFolder).filePath(job.fileName);
    if (!QFileInfo(s->pdfFolder).isDir() || !writePdf(doc, path))
        return {PdfCopy::State::Failed, s->pdfFolder};
    return {PdfCopy::State::Written, path};
}

} // namespace zud::printing::ui
