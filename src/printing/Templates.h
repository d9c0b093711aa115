#pragma once
// The report templates: which file prints which document, how a template is read and filled
// with its data sets, and how a filled template gives its page setup and its page bands.
//
// A template is an HTML file with mustache placeholders ({{Client}}, sections
// {{#Bon de reception details}}...{{/Bon de reception details}}), laid out by Qt's rich text
// engine. Its page comes from a CSS rule "@page { size: 105mm 148mm; margin: 5mm 5mm 6.4mm; }";
// <header>...</header> and <footer>...</footer> are repeated at the top and bottom of every page,
// where "[PAGE#]" and "[TOTALPAGES#]" become the page number and the page count. An image whose
// source is "barcode:VALUE" is drawn as the Code 128 barcode of VALUE. docs/templates.md is the
// shop's guide.
#include "printing/PrintData.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace zud::printing {

// The printed documents.
enum class Document { ReceptionA4, MachineA6, Label, Exit, ExitWithBalance };

// Label sizes of the setting "Etiquette Codebarre (par défaut)", by position (0 to 5).
inline constexpr int kLabelSizeCount = 6;
QStringList labelSizeTexts();
// A stored position outside 0..5 (or no setting at all) means the default labels, 0.
int normalizedLabelSize(int position);

// The template file of `doc`, relative to the program's folder ("Reports/bonr.html").
// `wholeVoucher` matters for labels only: size 0 has its own sheet template for a whole
// voucher; sizes 1 to 5 print their one-label template once per machine.
QString templateFile(Document doc, int labelSize, bool wholeVoucher);
// True when the document is printed once per machine for a whole voucher (A6 sheets, labels
// of sizes 1 to 5); false when one filling of the template covers every machine.
bool repeatsPerMachine(Document doc, int labelSize);

// A template file's text. Empty when the file is missing (a missing template prints an empty
// document, silently); `unreadable` is set when it exists but cannot be read.
QString readTemplate(const QString &path, bool *unreadable = nullptr);

// A data set record: named texts, flags, records and lists of records, as the templates use
// them ({{name}}, {{#flag}}..{{/flag}}, {{#record}}..{{/record}} or {{record.name}},
// {{#list}}..{{/list}}).
struct NamedRecord;
struct Record {
    std::vector<std::pair<QString, QString>> texts;
    std::vector<std::pair<QString, bool>> flags;
    // A record of records: NamedRecord is defined below, once Record is complete (a pair holding
    // a Record, named inside Record, would need Record complete before its end).
    std::vector<NamedRecord> records;
    std::vector<std::pair<QString, std::vector<Record>>> lists;
    Record &set(const QString &name, const QString &value);
    Record &flag(const QString &name, bool value);
    Record &record(const QString &name, Record value);
    Record &list(const QString &name, std::vector<Record> rows);
};
struct NamedRecord {
    QString name;
    Record value;
};

// The data sets of a reception voucher print: "Bon de reception", "Bon de reception details"
// (the machines given, each with its "PANNES DECLARE"), "SocieteDATA".
Record receptionDataSets(const ReceptionPrint &voucher, const std::vector<const ReceptionMachine *> &machines, const Shop &shop);
// The data sets of an exit voucher print: "Bon de sortie", "Bon de sortie  details" (also
// reachable as "Bon de sortie details"), "fClients", "SocieteDATA". Amounts are formatted
// with `locale` (formatMoney).
Record exitDataSets(const ExitPrint &voucher, const Shop &shop, const QLocale &locale);

// Fills a template. On a damaged template (unbalanced section, bad tag) returns an empty
// text and sets `error`.
QString fillTemplate(const QString &text, const Record &data, QString *error);

// The page of a filled template: size and margins in millimetres.
struct PageSetup {
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10}; // left, top, right, bottom
    bool operator==(const PageSetup &) const = default;
};
// Reads the @page rule ("size: A4 | A5 | A6 | <w>mm <h>mm", "margin: 1 to 4 lengths in mm",
// "margin-top" ...); missing values keep the defaults.
PageSetup pageSetupOf(const QString &html);

// A filled template cut into what is laid out once (the body) and what is repeated on every
// page (header, footer). Each part is a whole HTML document carrying the template's <head>
// (its styles).
struct PageParts {
    QString body, header, footer;
};
PageParts splitPageParts(const QString &html);

// The page counter of the bands.
QString withPageNumbers(QString bandHtml, int page, int pageCount);

} // namespace zud::printing
