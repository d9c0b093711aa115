#pragma once
// The common print procedure: a document of a voucher is filled from its template, laid out,
// then shown in the preview or sent to the right printer (labels always to the label printer
// of the settings), with or without the printer dialog. A PDF copy of every printed document
// goes to the folder of the settings when one is chosen.
#include "printing/PrintJobs.h"
#include "printing/PrintSettings.h"
#include "shell/ui/AppContext.h"

#include <QObject>
#include <functional>

namespace zud::printing::ui {

class ReportDocument;

class PrintService : public QObject {
    Q_OBJECT
public:
    PrintService(zud::ui::AppContext &ctx, QObject *parent = nullptr);

    // The actions printReception and printExit (see AppContext.h).
    void printReception(QWidget *parent, qint64 idBonR, zud::ui::ReceptionDoc doc, qint64 machineId, zud::ui::PrintMode mode);
    void printExit(QWidget *parent, qint64 idBonS, bool withBalance, zud::ui::PrintMode mode);

    // The folder the templates are read from ("Reports" beside the program).
    QString reportsFolder() const;

    // The computer's printers (CUPS through Qt). Tests replace them.
    struct Printers {
        std::function<QStringList()> names;   // installed printers, in the system's order
        std::function<QString()> defaultName; // empty when there is none
        // Prints `doc` on `printer` (empty: the default printer), after the printer dialog when
        // `ask`. True when the pages went to the printer.
        std::function<bool(const ReportDocument &doc, const QString &printer, bool ask, QWidget *parent)> send;
    };
    Printers printers;

    // Runs a prepared job: preview, or print on the printer the job goes to.
    void run(const PrintJob &job, zud::ui::PrintMode mode, QWidget *parent);

private:
    // The printer `doc` goes to: the label printer for labels, else the default one (empty).
    // False, after saying why, when the chosen label printer is no longer installed.
    bool printerFor(const ReportDocument &doc, QString *printer, QWidget *parent);
    // Prints and keeps the PDF copy; `ask` shows the printer dialog first. With no printer at
    // all, keeps the PDF copy and says where it is.
    void print(const ReportDocument &doc, const PrintJob &job, bool ask, QWidget *parent);
    void savePdfAs(const ReportDocument &doc, const PrintJob &job, QWidget *parent);
    // The PDF copy in the folder of the "Rapports" page; `path` is the file written, or the
    // folder it could not be written to.
    struct PdfCopy {
        enum class State { NoFolder, Written, Failed } state;
        QString path;
    };
    PdfCopy keepPdfCopy(const ReportDocument &doc, const PrintJob &job, QWidget *parent);

    zud::ui::AppContext &ctx_;
};

// The printers of the computer as Qt sees them, and the real printing.
PrintService::Printers systemPrinters();

} // namespace zud::printing::ui
