#pragma once
// The print settings of the "Rapports" page, kept in `MyParams`: the label size
// ("ETT_CODEBARRE", its position in labelSizeTexts()), the label printer ("IMP_DEF_FORMAT_ETIQ",
// its position in the list of installed printers, and "IMP_ETIQ_NOM", its name) and the folder
// that receives a PDF copy of every printed document ("IMP_DOSSIER_PDF", empty: none).
#include "storage/Sql.h"

#include <QStringList>

namespace zud::printing {

struct PrintSettings {
    int labelSize = 0;        // 0..5; a missing or foreign value reads as 0
    int labelPrinterPos = -1; // -1: none chosen
    QString labelPrinterName; // empty: chosen by position only (or none)
    QString pdfFolder;
};
PrintSettings readPrintSettings(storage::Connection &db);

// Each writes its keys in one transaction (updated when the row exists, inserted otherwise).
void saveLabelSize(storage::Connection &db, int position);
// `position` -1 and an empty name: no label printer chosen.
void saveLabelPrinter(storage::Connection &db, int position, const QString &name);
void savePdfFolder(storage::Connection &db, const QString &folder);

// The printer labels go to, among the printers installed now. The stored name wins when that
// printer is installed, wherever it now stands in the list; a stored name that is no longer
// installed is `missing` (printing must not fall on another printer); without a name the
// position picks; with neither, `name` is empty: the computer's default printer.
struct LabelPrinter {
    QString name;
    bool missing = false;
};
LabelPrinter labelPrinter(const PrintSettings &s, const QStringList &installed);

} // namespace zud::printing
