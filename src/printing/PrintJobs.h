#pragma once
// A print job: the template of a document filled with the data of one voucher, once or once
// per machine, ready to be laid out (ui/ReportDocument) and printed, previewed or saved.
#include "printing/Templates.h"

namespace zud::printing {

struct PrintJob {
    enum class Status {
        Ready,           // `copies` may still be empty: a missing template prints nothing
        VoucherMissing,  // the voucher is not stored
        MachineMissing,  // the machine is not on that voucher
        TemplateDamaged, // `error` says why
    };
    Status status = Status::Ready;
    Document document = Document::ReceptionA4;
    QString title;        // "Bon de réception N° 12", for the preview and the PDF
    QString fileName;     // "Bon de reception 12.pdf"
    QString templatePath; // the file read (absolute)
    QString error;
    PageSetup page;
    std::vector<PageParts> copies; // each copy starts on a new page
    bool isLabel() const { return document == Document::Label; }
};

// A document of reception voucher `idBonR` from the templates of the program's folder
// `appPath`: `machineId` > 0 prints that machine only (A6 sheet, label); 0 every machine
// (one A6 sheet each, labels of the whole voucher). `labelSize` chooses the label template.
PrintJob receptionJob(storage::Connection &db, const QString &appPath, qint64 idBonR, Document doc, qint64 machineId,
                      int labelSize);
// Exit voucher `idBonS`, with the client's balance when `withBalance`; amounts in `locale`.
PrintJob exitJob(storage::Connection &db, const QString &appPath, qint64 idBonS, bool withBalance, const QLocale &locale);

} // namespace zud::printing
