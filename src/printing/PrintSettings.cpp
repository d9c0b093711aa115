/*
 * Reads and writes the print settings as text values in the parameter table, under four fixed
 * titles. It also resolves which installed printer labels go to. Reading turns missing or
 * non-numeric values into defaults, and each save wraps its writes in one transaction.
 */
#include "printing/PrintSettings.h"

#include "printing/Templates.h"
#include "storage/DataServices.h"

namespace zud::printing {

using storage::Connection;

namespace {
const QString kLabelSize = QStringLiteral("ETT_CODEBARRE");
const QString kPrinterPos = QStringLiteral("IMP_DEF_FORMAT_ETIQ");
const QString kPrinterName = QStringLiteral("IMP_ETIQ_NOM");
const QString kPdfFolder = QStringLiteral("IMP_DOSSIER_PDF");

std::optional<QString> param(Connection &db, const QString &title) { return storage::readParam(db, title); }
void setParam(Connection &db, const QString &title, const QString &value) { storage::writeParam(db, title, value); }

// A whole number written as text (surrounding blanks allowed); nullopt otherwise.
std::optional<int> wholeNumber(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    // toInt rejects decimals and any other text, so "3.0" or "abc" read as missing.
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

PrintSettings readPrintSettings(Connection &db) {
    PrintSettings s;
    // A missing, non-numeric or out-of-range size reads as 0, the first size.
    s.labelSize = normalizedLabelSize(wholeNumber(param(db, kLabelSize)).value_or(0));
    // Any negative stored position becomes -1, none chosen; "-7" reads as -1. A position beyond
    // the list is kept here and rejected by labelPrinter.
    s.labelPrinterPos = std::max(-1, wholeNumber(param(db, kPrinterPos)).value_or(-1));
    s.labelPrinterName = param(db, kPrinterName).value_or(QString());
    s.pdfFolder = param(db, kPdfFolder).value_or(QString()).trimmed();
    return s;
}

void saveLabelSize(Connection &db, int position) {
    storage::Transaction t(db);
    setParam(db, kLabelSize, QString::number(position));
    t.commit();
}

void saveLabelPrinter(Connection &db, int position, const QString &name) {
    storage::Transaction t(db);
    // Position and name are written together, so they are saved as one pair.
    setParam(db, kPrinterPos, QString::number(position));
    setParam(db, kPrinterName, name);
    t.commit();
}

void savePdfFolder(Connection &db, const QString &folder) {
    storage::Transaction t(db);
    setParam(db, kPdfFolder, folder);
    t.commit();
}

LabelPrinter labelPrinter(const PrintSettings &s, const QStringList &installed) {
    if (!s.labelPrinterName.isEmpty()) {
        if (installed.contains(s.labelPrinterName))
            return {s.labelPrinterName, false};
        return {s.labelPrinterName, true};
    }
    // The position is used only when no name is stored. With three printers installed, position 2
    // gives installed[2], while position 5 falls through to an empty name, the default printer.
    if (s.labelPrinterPos >= 0 && s.labelPrinterPos < installed.size())
        return {installed.at(s.labelPrinterPos), false};
    return {};
}

} // namespace zud::printing
