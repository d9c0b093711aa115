/*
 * Builds a PrintJob for a reception or exit voucher in this order: template path, voucher data,
 * title and file name, template text, then one filling per data record. Each step can stop early
 * with a status, and later steps run only after earlier ones succeed. A job for a missing voucher
 * therefore never reads the template file, and a damaged template leaves no copies.
 */
#include "printing/PrintJobs.h"

#include <QDir>

namespace zud::printing {

namespace {
// QDir::filePath returns `relative` unchanged when it is already absolute.
QString absolute(const QString &appPath, const QString &relative) { return QDir(appPath).filePath(relative); }

// Reads the template; false when the job must stop (unreadable file). A missing file leaves
// `text` empty: the job is ready with no copy.
bool readInto(PrintJob &job, QString &text) {
    bool unreadable = false;
    text = readTemplate(job.templatePath, &unreadable);
    if (unreadable) {
        job.status = PrintJob::Status::TemplateDamaged;
        job.error = QStringLiteral("le fichier ne peut pas être lu");
        return false;
    }
    return true;
}

// Fills the template once per data record; the first filling gives the page.
void fill(PrintJob &job, const QString &text, const std::vector<Record> &records) {
    // A missing template file gives empty text, and the job stays Ready with no copies.
    if (text.isEmpty())
        return;
    for (const Record &r : records) {
        QString error;
        const QString html = fillTemplate(text, r, &error);
        // One failing record discards the copies already filled, so a damaged job never holds a
        // partial set.
        if (!error.isEmpty()) {
            job.status = PrintJob::Status::TemplateDamaged;
            job.error = error;
            job.copies.clear();
            return;
        }
        // The page setup comes from the first copy only; @page rules in later copies are not read.
        if (job.copies.empty())
            job.page = pageSetupOf(html);
        job.copies.push_back(splitPageParts(html));
    }
}
} // namespace

PrintJob receptionJob(storage::Connection &db, const QString &appPath, qint64 idBonR, Document doc, qint64 machineId,
                      int labelSize) {
    PrintJob job;
    job.document = doc;
    labelSize = normalizedLabelSize(labelSize);
    // `whole` is true for the A4 voucher and whenever no machine is named. It selects the
    // whole-voucher label template and allows one record per machine further down.
    const bool whole = doc == Document::ReceptionA4 || machineId <= 0;
    job.templatePath = absolute(appPath, templateFile(doc, labelSize, whole));
    const std::optional<ReceptionPrint> v = loadReceptionPrint(db, idBonR);
    if (!v) {
        job.status = PrintJob::Status::VoucherMissing;
        return job;
    }
    const QString n = QString::number(idBonR);
    switch (doc) {
    case Document::MachineA6:
        job.title = QStringLiteral("Bon de réception N° %1 (format A6)").arg(n);
        job.fileName = QStringLiteral("Bon de reception %1 A6.pdf").arg(n);
        break;
    case Document::Label:
        job.title = QStringLiteral("Étiquettes du bon N° %1").arg(n);
        job.fileName = QStringLiteral("Etiquettes bon %1.pdf").arg(n);
        break;
    default:
        job.title = QStringLiteral("Bon de réception N° %1").arg(n);
        job.fileName = QStringLiteral("Bon de reception %1.pdf").arg(n);
        break;
    }
    std::vector<const ReceptionMachine *> machines;
    if (doc != Document::ReceptionA4 && machineId > 0) {
        const ReceptionMachine *m = v->machine(machineId);
        if (!m) {
            job.status = PrintJob::Status::MachineMissing;
            return job;
        }
        machines.push_back(m);
        job.title += QStringLiteral(" — machine %1").arg(machineId);
        // The machine suffix is inserted before the last four characters, ".pdf": "Bon de
        // reception 12.pdf" becomes "Bon de reception 12 machine 3.pdf".
        job.fileName.insert(job.fileName.size() - 4, QStringLiteral(" machine %1").arg(machineId));
    } else {
        for (const ReceptionMachine &m : v->machines)
            machines.push_back(&m);
    }
    QString text;
    if (!readInto(job, text))
        return job;
    const Shop shop = loadShop(db);
    std::vector<Record> records;
    // For example, MachineA6 with machineId 0 on a voucher with three machines gives three records
    // and so three copies, each on its own page. A label size that has a whole-voucher template
    // gives one record listing every machine. A single named machine always gives one record.
    if (whole && repeatsPerMachine(doc, labelSize)) {
        for (const ReceptionMachine *m : machines)
            records.push_back(receptionDataSets(*v, {m}, shop));
    } else {
        records.push_back(receptionDataSets(*v, machines, shop));
    }
    fill(job, text, records);
    return job;
}

PrintJob exitJob(storage::Connection &db, const QString &appPath, qint64 idBonS, bool withBalance, const QLocale &locale) {
    PrintJob job;
    job.document = withBalance ? Document::ExitWithBalance : Document::Exit;
    job.templatePath = absolute(appPath, templateFile(job.document, 0, true));
    const std::optional<ExitPrint> v = loadExitPrint(db, idBonS);
    if (!v) {
        job.status = PrintJob::Status::VoucherMissing;
        return job;
    }
    const QString n = QString::number(idBonS);
    job.title = QStringLiteral("Bon de sortie N° %1").arg(n);
    job.fileName = QStringLiteral("Bon de sortie %1.pdf").arg(n);
    QString text;
    if (!readInto(job, text))
        return job;
    // An exit voucher always gives exactly one record, and so at most one copy.
    fill(job, text, {exitDataSets(*v, loadShop(db), locale)});
    return job;
}

} // namespace zud::printing
