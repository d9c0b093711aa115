/*
 * Lays out each copy of a print job as a QTextDocument measured at 96 dpi. The page margins plus
 * the header and footer heights are reserved in the root frame, so Qt's pagination leaves room for
 * the bands. The constructor does all the layout once and records, for each copy, its first global
 * page and its page count. paintPage finds the copy that owns a global index, draws that page's
 * slice of its body, then rebuilds the bands with the page number. find maps text matches back to
 * a page and a position on the sheet. setUpPage, paintAll and writePdf carry the pages to paged
 * devices.
 */
#include "printing/ui/ReportDocument.h"

#include "printing/Barcode.h"
#include "storage/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QUrl>

namespace zud::printing::ui {

namespace {

// The documents are laid out in CSS pixels of 96 per inch, whatever the screen: a template's
// "width=378" is 100 mm on paper.
constexpr double kPxPerMm = 96.0 / 25.4;
// A custom object type above QTextFormat::UserObject, so it cannot clash with Qt's own types.
// makeDocument registers BarcodeObject as the handler for it.
constexpr int kBarcodeObject = QTextFormat::UserObject + 1;
const QString kBarcodeScheme = QStringLiteral("barcode:");

// The device the layout measures fonts on: 96 dots per inch.
QPaintDevice *layoutDevice() {
    // Built once on first use. A 1x1 image is enough because only its metrics matter; 96 / 0.0254
    // gives about 3780 dots per metre.
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(96 / 0.0254));
        i.setDotsPerMeterY(qRound(96 / 0.0254));
        return i;
    }();
    return &device;
}

// Draws <img src="barcode:VALUE" width=.. height=..> as the bars of VALUE's Code 128.
class BarcodeObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override {
        const QTextImageFormat f = format.toImageFormat();
        // Sizes come from the img width and height in CSS pixels. When either is missing, the
        // default is 48 by 12 mm, about 181 by 45 pixels.
        return QSizeF(f.width() > 0 ? f.width() : 48 * kPxPerMm, f.height() > 0 ? f.height() : 12 * kPxPerMm);
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override {
        // Strips the scheme from the image name. Example: "barcode:AB12" gives "AB12".
        const QString value = format.toImageFormat().name().mid(kBarcodeScheme.size());
        const BarcodeBars &b = bars(value);
        if (!b.isValid() || b.size.isEmpty())
            return;
        // The bars are in the barcode's own units and are scaled into rect. Example: a barcode 100
        // units wide drawn in a 200-pixel rect gives sx 2.
        const double sx = rect.width() / b.size.width();
        const double sy = rect.height() / b.size.height();
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(Palette::current().ink));
        // Antialiasing is turned off so bar edges are not blended into grey, which would blur the
        // gaps between bars.
        painter->setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF &bar : b.bars)
            painter->drawRect(QRectF(rect.x() + bar.x() * sx, rect.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
        painter->restore();
    }

private:
    // Each value is encoded once. Because the object is shared, the encoded result is reused by
    // every document that shows the same value.
    const BarcodeBars &bars(const QString &value) {
        auto it = cache_.find(value);
        if (it == cache_.end())
            it = cache_.insert(value, code128(value));
        return *it;
    }
    QHash<QString, BarcodeBars> cache_;
};

BarcodeObject *barcodeObject() {
    // One instance, created on first use and kept for the rest of the process, so every document
    // registers the same handler.
    static BarcodeObject *o = new BarcodeObject;
    return o;
}

// A rich text document over `html`, laid out at `width` pixels; barcode images become bars.
std::unique_ptr<QTextDocument> makeDocument(const QString &html, const QUrl &base, double width) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    // Design metrics are used so that text widths follow the font itself rather than the hinting
    // of a screen.
    doc->setUseDesignMetrics(true);
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->documentLayout()->registerHandler(kBarcodeObject, barcodeObject());
    doc->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc->setBaseUrl(base);
    doc->setHtml(html);
    // Barcode pictures: drawn by BarcodeObject instead of being loaded.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat cf = f.charFormat();
            if (!cf.isImageFormat() || !cf.toImageFormat().name().startsWith(kBarcodeScheme))
                continue;
            cf.setObjectType(kBarcodeObject);
            QTextCursor c(doc.get());
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(cf);
        }
    }
    // The margin is 0 because the constructor puts the page margins on the root frame instead. The
    // width is set after the formats change.
    doc->setDocumentMargin(0);
    doc->setTextWidth(width);
    return doc;
}

void drawDocument(QPainter &p, QTextDocument &doc, const QRectF &clip) {
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The clip limits drawing to the visible slice. The text colour comes from the palette's ink.
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, QColor(Palette::current().ink));
    doc.documentLayout()->draw(&p, ctx);
}
} // namespace

// firstPage is the global index of the copy's first page; pages is how many pages its body fills.
struct ReportDocument::Copy {
    std::unique_ptr<QTextDocument> body;
    QString header, footer; // band HTML, page numbers not yet filled in
    double headerHeight = 0, footerHeight = 0;
    int firstPage = 0, pages = 0;
};

ReportDocument::ReportDocument(const PrintJob &job, const QString &baseDir)
    : title_(job.title), label_(job.isLabel()), page_(job.page) {
    // The trailing slash makes relative picture paths resolve inside the folder and not beside it.
    const QUrl base = QUrl::fromLocalFile(QDir(baseDir).absolutePath() + QLatin1Char('/'));
    // Example: for A4, 210 mm times 96/25.4 gives a sheet about 793.7 pixels wide.
    const QSizeF paper = page_.size * kPxPerMm;
    const QMarginsF margins = page_.margins * kPxPerMm;
    const double width = paper.width() - margins.left() - margins.right();
    for (const PageParts &parts : job.copies) {
        auto copy = std::make_unique<Copy>();
        copy->header = parts.header;
        copy->footer = parts.footer;
        // Band heights with the widest page numbers they will show.
        if (!parts.header.isEmpty())
            copy->headerHeight = makeDocument(withPageNumbers(parts.header, 888, 888), base, width)->size().height();
        if (!parts.footer.isEmpty())
            copy->footerHeight = makeDocument(withPageNumbers(parts.footer, 888, 888), base, width)->size().height();
        copy->body = makeDocument(parts.body, base, width);
        // The top and bottom margins include the band heights, so the body text never runs under a
        // header or footer.
        QTextFrameFormat root = copy->body->rootFrame()->frameFormat();
        root.setLeftMargin(margins.left());
        root.setRightMargin(margins.right());
        root.setTopMargin(margins.top() + copy->headerHeight);
        root.setBottomMargin(margins.bottom() + copy->footerHeight);
        copy->body->rootFrame()->setFrameFormat(root);
        // Setting a page size makes the body paged. pageCount then counts sheets of the paper's
        // height.
        copy->body->setPageSize(paper);
        // Pages are numbered across all copies. Example: copies of 2 and 3 pages get firstPage 0
        // and 2, and pageCount_ ends at 5.
        copy->firstPage = pageCount_;
        copy->pages = copy->body->pageCount();
        pageCount_ += copy->pages;
        copies_.push_back(std::move(copy));
    }
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::paintPage(QPainter &p, int index, const QRectF &target) const {
    const Copy *copy = nullptr;
    // An index outside every copy leaves copy null, and then nothing is painted.
    for (const auto &c : copies_)
        if (index >= c->firstPage && index < c->firstPage + c->pages)
            copy = c.get();
    if (!copy)
        return;
    const QSizeF paper = page_.size * kPxPerMm;
    const QMarginsF margins = page_.margins * kPxPerMm;
    const double width = paper.width() - margins.left() - margins.right();
    const int local = index - copy->firstPage;

    p.save();
    p.translate(target.topLeft());
    // Scales the sheet in CSS pixels to the target. Example: a 793.7-pixel A4 width drawn onto
    // 4960 printer dots gives a factor of about 6.25.
    p.scale(target.width() / paper.width(), target.height() / paper.height());
    p.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);

    p.save();
    // The paged body is one tall strip, and page local starts at local times the paper height.
    // Example: local 2 with a height of 1122.5 shifts the strip up by 2245, and the clip keeps
    // only that slice.
    p.translate(0, -local * paper.height());
    drawDocument(p, *copy->body, QRectF(0, local * paper.height(), paper.width(), paper.height()));
    p.restore();

    const QUrl base = copy->body->baseUrl();
    if (!copy->header.isEmpty()) {
        // The band is rebuilt for each page so that it shows this page's number (counted from 1)
        // and the total of the whole job.
        auto band = makeDocument(withPageNumbers(copy->header, index + 1, pageCount_), base, width);
        p.save();
        p.translate(margins.left(), margins.top());
        drawDocument(p, *band, QRectF(0, 0, width, copy->headerHeight));
        p.restore();
    }
    if (!copy->footer.isEmpty()) {
        auto band = makeDocument(withPageNumbers(copy->footer, index + 1, pageCount_), base, width);
        p.save();
        // The footer sits just above the bottom margin, at paper height minus bottom margin minus
        // footer height.
        p.translate(margins.left(), paper.height() - margins.bottom() - copy->footerHeight);
        drawDocument(p, *band, QRectF(0, 0, width, copy->footerHeight));
        p.restore();
    }
    p.restore();
}

std::vector<ReportDocument::Hit> ReportDocument::find(const QString &text) const {
    std::vector<Hit> hits;
    // Text that is empty or only spaces gives no hits.
    if (text.trimmed().isEmpty())
        return hits;
    const double pageHeight = page_.size.height() * kPxPerMm;
    for (const auto &copy : copies_) {
        QTextDocument &doc = *copy->body;
        // QTextDocument::find ignores letter case by default. Passing the previous cursor
        // continues from the end of that match.
        for (QTextCursor c = doc.find(text); !c.isNull(); c = doc.find(text, c)) {
            const QTextBlock block = c.block();
            const QTextLayout *layout = block.layout();
            if (!layout)
                continue;
            const int start = c.selectionStart() - block.position();
            const int end = c.selectionEnd() - block.position();
            const QTextLine line = layout->lineForTextPosition(start);
            if (!line.isValid())
                continue;
            // The block's place in the document, then the line's in the block.
            const QRectF blockRect = doc.documentLayout()->blockBoundingRect(block);
            // min and abs keep the rect's width positive even when x2 is left of x1, as in
            // right-to-left text.
            const double x1 = line.cursorToX(start), x2 = line.cursorToX(end);
            const QRectF r(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(), std::abs(x2 - x1), line.height());
            // The page within the copy comes from the rect's top and is kept within the copy's
            // pages. Example: a top of 1500 on pages 1122.5 high gives local 1, and the rect moves
            // up to 377.5.
            const int local = std::max(0, int(r.top() / pageHeight));
            hits.push_back({copy->firstPage + std::min(local, copy->pages - 1), r.translated(0, -local * pageHeight)});
        }
    }
    return hits;
}

void setUpPage(QPagedPaintDevice &device, const ReportDocument &doc) {
    // Portrait, zero margins and full-page mode make the device's origin the sheet's corner.
    // paintPage draws the document's own margins.
    QPageLayout layout(QPageSize(doc.pageSizeMm(), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool paintAll(const ReportDocument &doc, QPagedPaintDevice &device) {
    QPainter p;
    if (!p.begin(&device))
        return false;
    // newPage is called only between pages, so the first page is not preceded by a blank sheet.
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        doc.paintPage(p, i, QRectF(0, 0, device.width(), device.height()));
    }
    return p.end();
}

bool writePdf(const ReportDocument &doc, const QString &path, QString *error) {
    QPdfWriter writer(path);
    writer.setTitle(doc.title());
    writer.setCreator(QStringLiteral("Zudmantel"));
    setUpPage(writer, doc);
    if (doc.isEmpty()) {
        // An empty document still gives a readable (blank) file.
        QPainter p(&writer);
    } else if (!paintAll(doc, writer)) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être écrit.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace zud::printing::ui

#include "ReportDocument.moc"
