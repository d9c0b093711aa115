#pragma once
// A print job laid out in pages by Qt's rich text engine: every copy of the filled template
// starts on a new page, its body flows over as many pages as it needs (the column titles of a
// <thead> repeat on each), and its <header> and <footer> bands are drawn on every page with the
// page counter. Pages are painted as vectors on any painter: the preview, a PDF, a printer.
#include "printing/PrintJobs.h"

#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

namespace zud::printing::ui {

class ReportDocument {
public:
    // `baseDir`: where relative pictures of the templates are found (the Reports folder).
    ReportDocument(const PrintJob &job, const QString &baseDir);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    const QString &title() const { return title_; }
    bool isLabel() const { return label_; }
    int pageCount() const { return pageCount_; }
    bool isEmpty() const { return pageCount_ == 0; }
    QSizeF pageSizeMm() const { return page_.size; }

    // Paints page `index` (from 0) so that the whole sheet fills `target`, in the painter's
    // coordinates.
    void paintPage(QPainter &painter, int index, const QRectF &target) const;

    // Where `text` occurs in the pages' bodies (letter case ignored), in the order of the
    // pages: the page and the place on it, in CSS pixels of the sheet (96 per inch).
    struct Hit {
        int page;
        QRectF rect;
    };
    std::vector<Hit> find(const QString &text) const;

private:
    struct Copy;
    std::vector<std::unique_ptr<Copy>> copies_;
    QString title_;
    bool label_ = false;
    PageSetup page_;
    int pageCount_ = 0;
};

// Gives a PDF writer or a printer the document's sheet, whole (no printer margin of its own).
void setUpPage(QPagedPaintDevice &device, const ReportDocument &doc);
// Paints every page on `device` (already set up), one sheet each. False when nothing could be
// painted (the device refused to start).
bool paintAll(const ReportDocument &doc, QPagedPaintDevice &device);
// Writes the document as a PDF file; false with `error` when the file cannot be written.
bool writePdf(const ReportDocument &doc, const QString &path, QString *error = nullptr);

} // namespace zud::printing::ui
