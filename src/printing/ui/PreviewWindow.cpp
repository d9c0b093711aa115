/*
 * A print preview in two parts: PageView, a scroll area that stacks the pages of a ReportDocument
 * one under another on a coloured desk and draws each one from an image cached at the current
 * zoom, and PreviewWindow, a frameless dialog whose tool bar (print, PDF, zoom, page navigation,
 * search) drives that view. The view reports the page in the upper third of its viewport through
 * currentPageChanged, and the window keeps its page box and arrow buttons in step from that
 * signal. Changing the zoom clears the cache and scrolls back to the page that was current.
 * Printing and PDF saving are handed to the onPrint and onSavePdf callbacks when they are set.
 */
#include "printing/ui/PreviewWindow.h"

#include "printing/ui/ReportDocument.h"
#include "shell/ui/Look.h"
#include "shell/ui/TitleBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zud::printing::ui {

namespace {
// Screen pixels per millimetre at zoom 1 (96 px per inch, 25.4 mm per inch): an A6 width of 105 mm
// gives 105 × 3.78 ≈ 397 px.
constexpr double kPxPerMm = 96.0 / 25.4;
constexpr int kDeskMargin = 24; // around the pages
constexpr int kPageGap = 18;    // between two pages
constexpr double kMinZoom = 0.2, kMaxZoom = 5.0;
// At most this many rendered page images are kept; pageImage evicts the one farthest from the
// requested page.
constexpr int kCachedPages = 12;
// Must stay in ascending order: zoomIn takes the first step above the zoom and zoomOut the last
// step below it.
const double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 5.0};
} // namespace

// ---------------------------------------------------------------------------------------------
// PageView

PageView::PageView(const ReportDocument &doc, QWidget *parent) : QAbstractScrollArea(parent), doc_(doc) {
    setObjectName(QStringLiteral("PreviewPages"));
    setAccessibleName(QStringLiteral("Pages du document"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Pages are drawn in the palette's paper and ink: drawn again after it changes.
    zud::ui::onPaletteChange(this, [this] {
        cache_.clear();
        viewport()->update();
    });
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Rounded to whole pixels and at least 1 px, so page images and rectangles are never empty even at
// the smallest zoom.
QSize PageView::pageSizePx() const {
    const QSizeF mm = doc_.pageSizeMm();
    return QSize(std::max(1, int(std::lround(mm.width() * kPxPerMm * zoom_))),
                 std::max(1, int(std::lround(mm.height() * kPxPerMm * zoom_))));
}

void PageView::setMark(int page, const QRectF &rect) {
    markPage_ = page;
    markRect_ = rect;
    viewport()->update();
}

// The current page is read before zoom_ changes, because currentPage divides by the page height at
// the old zoom. The scroll ranges are updated before showPage, so its scroll value is not clamped
// to the old range.
void PageView::setZoom(double z) {
    z = std::clamp(z, kMinZoom, kMaxZoom);
    if (std::abs(z - zoom_) < 1e-6)
        return;
    const int page = currentPage();
    zoom_ = z;
    cache_.clear();
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

// Viewport width, less the desk margin on both sides, over the page width at zoom 1: a viewport
// 842 px wide and an A4 page (≈794 px) give (842 − 48) / 794 ≈ 1.0.
double PageView::fitWidthZoom() const {
    const double w = doc_.pageSizeMm().width() * kPxPerMm;
    return std::clamp((viewport()->width() - 2.0 * kDeskMargin) / w, kMinZoom, kMaxZoom);
}

// Takes the smaller of the width and height ratios, so the whole page fits in both directions.
double PageView::fitPageZoom() const {
    const QSizeF mm = doc_.pageSizeMm() * kPxPerMm;
    return std::clamp(std::min((viewport()->width() - 2.0 * kDeskMargin) / mm.width(),
                               (viewport()->height() - 2.0 * kDeskMargin) / mm.height()),
                      kMinZoom, kMaxZoom);
}

// Content coordinates, not viewport ones. The page is centred in whichever is wider, the page plus
// its margins or the viewport, and pages are stacked with kPageGap between them: page 2 of 559 px
// tall pages starts at 24 + 2 × (559 + 18) = 1178.
QRect PageView::pageRect(int index) const {
    const QSize s = pageSizePx();
    const int contentWidth = std::max(s.width() + 2 * kDeskMargin, viewport()->width());
    return QRect((contentWidth - s.width()) / 2, kDeskMargin + index * (s.height() + kPageGap), s.width(), s.height());
}

// Returns 0 when there are no pages, so callers get a usable index either way.
int PageView::currentPage() const {
    if (doc_.pageCount() == 0)
        return 0;
    const int step = pageSizePx().height() + kPageGap;
    // The page that fills the upper part of the view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3 - kDeskMargin;
    return std::clamp(y / step, 0, doc_.pageCount() - 1);
}

// Puts the page top kDeskMargin below the viewport top. The setValue call can already emit through
// scrollContentsBy; lastReportedPage_, shared by both paths, keeps one change from being reported
// twice.
void PageView::showPage(int index) {
    if (doc_.pageCount() == 0)
        return;
    index = std::clamp(index, 0, doc_.pageCount() - 1);
    verticalScrollBar()->setValue(pageRect(index).top() - kDeskMargin);
    viewport()->update();
    if (index != lastReportedPage_) {
        lastReportedPage_ = index;
        emit currentPageChanged(index);
    }
}

void PageView::updateScrollBars() {
    const QSize s = pageSizePx();
    const int n = doc_.pageCount();
    // Margins above and below, n pages and n − 1 gaps: three A6 pages of 559 px give 48 + 1677 +
    // 36 = 1761 px.
    const int contentHeight = n == 0 ? 0 : 2 * kDeskMargin + n * s.height() + (n - 1) * kPageGap;
    const int contentWidth = s.width() + 2 * kDeskMargin;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// Only the ranges depend on the viewport size; the page images depend on zoom alone and are kept.
void PageView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

// Nothing is moved pixel by pixel: paintEvent draws from the scroll bar values, so a full repaint
// is enough.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    const int page = currentPage();
    if (page != lastReportedPage_) {
        lastReportedPage_ = page;
        emit currentPageChanged(page);
    }
}

// The reference points into the cache; paintEvent uses it at once, before any later call can
// change the cache.
const QImage &PageView::pageImage(int index) {
    auto it = cache_.find(index);
    if (it != cache_.end())
        return *it;
    // With pages 0 to 11 cached, a request for page 12 evicts page 0.
    if (cache_.size() >= kCachedPages) {
        // Forget the page farthest from this one.
        int far = cache_.begin().key();
        for (auto c = cache_.begin(); c != cache_.end(); ++c)
            if (std::abs(c.key() - index) > std::abs(far - index))
                far = c.key();
        cache_.remove(far);
    }
    // Rendered at the device pixel ratio so pages stay sharp on high-density screens while keeping
    // the logical size of pageSizePx.
    const qreal dpr = devicePixelRatioF();
    QImage img(pageSizePx() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    // Filled with the palette's paper colour first, because the document paints only its content
    // onto the page.
    img.fill(QColor(Palette::current().paper));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The document gets the target rectangle in logical pixels at the current zoom and scales its
    // page into it.
    doc_.paintPage(p, index, QRectF(QPointF(0, 0), QSizeF(pageSizePx())));
    p.end();
    return *cache_.insert(index, img);
}

void PageView::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const zud::Palette &pal = zud::Palette::current();
    p.fillRect(viewport()->rect(), QColor(pal.previewDesk));
    if (doc_.pageCount() == 0) {
        p.setPen(QColor(pal.onAccent));
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Aucune page à afficher"));
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(offset, viewport()->size());
    for (int i = 0; i < doc_.pageCount(); ++i) {
        const QRect r = pageRect(i);
        // Pages are in top-to-bottom order, so the first page below the visible area ends the
        // loop.
        if (r.top() > visible.bottom())
            break;
        // The 8 px slack keeps a page whose shadow alone is in view from being skipped.
        if (!r.intersects(visible.adjusted(0, -8, 0, 8)))
            continue;
        const QRect on = r.translated(-offset);
        // The shadow is the page rectangle shifted by (3, 4), drawn first so the page image covers
        // all of it but the offset edge.
        p.fillRect(on.translated(3, 4), QColor(pal.pageShadow));
        p.drawImage(on.topLeft(), pageImage(i));
        if (i == markPage_) {
            // markRect_ is scaled by zoom_ alone, so it is taken in page pixels at zoom 1; it is
            // widened by 2 px and 1 px and filled in a translucent colour so the text under it
            // stays readable.
            const QRectF m(on.left() + markRect_.left() * zoom_, on.top() + markRect_.top() * zoom_, markRect_.width() * zoom_,
                           markRect_.height() * zoom_);
            QColor found(pal.stateWaiting);
            found.setAlpha(90);
            p.fillRect(m.adjusted(-2, -1, 2, 1), found);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PreviewWindow

namespace {
QToolButton *toolButton(const QString &text, const QString &name, const QString &tip, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    // The tool buttons take no focus, so keyboard input stays with the view and keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

PreviewWindow::PreviewWindow(const ReportDocument &doc, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), doc_(doc) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Aperçu — ") + doc.title());
    setAccessibleName(windowTitle());
    zud::ui::makeFrameless(this);
    setProperty("role", QStringLiteral("preview"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *title = new zud::ui::TitleBar(this);
    title->followWindowTitle(this);
    connect(title, &zud::ui::TitleBar::closeRequested, this, &QDialog::reject);
    outer->addWidget(title);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setProperty("role", QStringLiteral("toolBar"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 6, 10, 6);
    h->setSpacing(6);
    print_ = new QPushButton(QStringLiteral("Imprimer..."), bar);
    print_->setObjectName(QStringLiteral("btn_ApercuImprimer"));
    print_->setProperty("role", QStringLiteral("primary"));
    print_->setToolTip(QStringLiteral("Imprimer le document (Ctrl+P)"));
    pdf_ = new QPushButton(QStringLiteral("Enregistrer en PDF"), bar);
    pdf_->setObjectName(QStringLiteral("btn_ApercuPDF"));
    pdf_->setToolTip(QStringLiteral("Enregistrer le document dans un fichier PDF (Ctrl+S)"));
    for (QPushButton *b : {print_, pdf_}) {
        // Without auto-default, Return in the search field or the page box does not press Print.
        b->setAutoDefault(false);
        b->setEnabled(!doc.isEmpty());
    }
    h->addWidget(print_);
    h->addWidget(pdf_);
    h->addSpacing(10);

    zoomOut_ = toolButton(QStringLiteral("−"), QStringLiteral("btn_ApercuZoomMoins"), QStringLiteral("Zoom arrière (Ctrl+-)"),
                          bar);
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("cb_ApercuZoom"));
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    zoomBox_->setFocusPolicy(Qt::NoFocus);
    // The negative values mark the two fit modes; every other item carries its zoom factor.
    zoomBox_->addItem(QStringLiteral("Page entière"), -1.0);
    zoomBox_->addItem(QStringLiteral("Largeur de la page"), -2.0);
    for (int pct : {50, 75, 100, 150, 200, 300})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(pct), pct / 100.0);
    zoomIn_ = toolButton(QStringLiteral("+"), QStringLiteral("btn_ApercuZoomPlus"), QStringLiteral("Zoom avant (Ctrl++)"), bar);
    h->addWidget(zoomOut_);
    h->addWidget(zoomBox_);
    h->addWidget(zoomIn_);
    h->addSpacing(10);

    first_ = toolButton(QStringLiteral("«"), QStringLiteral("btn_ApercuPremiere"), QStringLiteral("Première page (Début)"), bar);
    prev_ = toolButton(QStringLiteral("‹"), QStringLiteral("btn_ApercuPrecedente"),
                       QStringLiteral("Page précédente (Page préc.)"), bar);
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("sp_ApercuPage"));
    pageBox_->setAccessibleName(QStringLiteral("Page affichée"));
    // An empty document gets a 0..1 range, so the box can show 0; otherwise pages are numbered
    // from 1.
    pageBox_->setRange(doc.isEmpty() ? 0 : 1, std::max(1, doc.pageCount()));
    pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageBox_->setAlignment(Qt::AlignCenter);
    pageBox_->setMinimumWidth(48);
    pageTotal_ = new QLabel(QStringLiteral("/ %1").arg(doc.pageCount()), bar);
    pageTotal_->setObjectName(QStringLiteral("lbl_ApercuPages"));
    pageTotal_->setProperty("role", QStringLiteral("hint"));
    next_ = toolButton(QStringLiteral("›"), QStringLiteral("btn_ApercuSuivante"), QStringLiteral("Page suivante (Page suiv.)"),
                       bar);
    last_ = toolButton(QStringLiteral("»"), QStringLiteral("btn_ApercuDerniere"), QStringLiteral("Dernière page (Fin)"), bar);
    h->addWidget(first_);
    h->addWidget(prev_);
    h->addWidget(new QLabel(QStringLiteral("Page"), bar));
    h->addWidget(pageBox_);
    h->addWidget(pageTotal_);
    h->addWidget(next_);
    h->addWidget(last_);
    h->addStretch();
    find_ = new QLineEdit(bar);
    find_->setObjectName(QStringLiteral("ed_ApercuRechercher"));
    find_->setPlaceholderText(QStringLiteral("Rechercher (Ctrl+F)"));
    find_->setAccessibleName(QStringLiteral("Rechercher dans le document"));
    find_->setClearButtonEnabled(true);
    find_->setMinimumWidth(150);
    find_->setEnabled(!doc.isEmpty());
    found_ = new QLabel(bar);
    found_->setObjectName(QStringLiteral("lbl_ApercuTrouve"));
    found_->setProperty("role", QStringLiteral("hint"));
    h->addWidget(find_);
    h->addWidget(found_);
    h->addSpacing(8);
    auto *close = new QPushButton(QStringLiteral("Fermer"), bar);
    close->setObjectName(QStringLiteral("btn_ApercuFermer"));
    close->setAutoDefault(false);
    h->addWidget(close);
    outer->addWidget(bar);

    view_ = new PageView(doc, this);
    outer->addWidget(view_, 1);

    connect(print_, &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint();
    });
    connect(pdf_, &QPushButton::clicked, this, [this] {
        if (onSavePdf)
            onSavePdf();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(zoomOut_, &QToolButton::clicked, this, &PreviewWindow::zoomOut);
    connect(zoomIn_, &QToolButton::clicked, this, &PreviewWindow::zoomIn);
    // activated fires only on a user choice, not on the setCurrentIndex calls that applyZoom and
    // the fit methods make.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
        const double z = zoomBox_->itemData(i).toDouble();
        if (z == -1.0)
            fitPage();
        else if (z == -2.0)
            fitWidth();
        else
            applyZoom(z);
    });
    connect(first_, &QToolButton::clicked, this, [this] { goToPage(0); });
    connect(prev_, &QToolButton::clicked, this, [this] { goToPage(view_->currentPage() - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { goToPage(view_->currentPage() + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { goToPage(doc_.pageCount() - 1); });
    // The box counts from 1 and the view from 0.
    connect(pageBox_, &QSpinBox::editingFinished, this, [this] { goToPage(pageBox_->value() - 1); });
    connect(view_, &PageView::currentPageChanged, this, &PreviewWindow::updatePageControls);
    connect(find_, &QLineEdit::returnPressed, this, [this] { findNext(find_->text()); });
    // Editing the text clears the count and the mark; the next Return then starts at the first
    // hit, since the text no longer equals lastFind_.
    connect(find_, &QLineEdit::textChanged, this, [this] {
        found_->clear();
        view_->setMark(-1, {});
    });
    // Sets the page controls for page 0 before any scroll has been reported.
    updatePageControls(0);

    // Tall enough for an A4 page to be read whole, within the screen.
    QSize size = doc.pageSizeMm().height() > 200 ? QSize(1040, 980) : QSize(1040, 680);
    if (const QScreen *screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())) {
        const QRect avail = screen->availableGeometry();
        size = size.boundedTo(QSize(avail.width() * 94 / 100, avail.height() * 94 / 100));
    }
    resize(size);
}

int PreviewWindow::pageCount() const { return doc_.pageCount(); }

// The controls follow the view's own current page rather than the index asked for: near the end
// the scroll range may not bring the page to the top, and out-of-range indexes are clamped.
void PreviewWindow::goToPage(int index) {
    view_->showPage(index);
    updatePageControls(view_->currentPage());
}

// Searches the whole document on every call. The same text again moves to the next hit and wraps
// around: three hits give 1 / 3, 2 / 3, 3 / 3, 1 / 3. Text that is empty or blank shows no
// message.
bool PreviewWindow::findNext(const QString &text) {
    const std::vector<ReportDocument::Hit> hits = doc_.find(text);
    if (hits.empty()) {
        found_->setText(text.trimmed().isEmpty() ? QString() : QStringLiteral("Aucun résultat"));
        view_->setMark(-1, {});
        lastFind_.clear();
        return false;
    }
    lastHit_ = text == lastFind_ ? (lastHit_ + 1) % int(hits.size()) : 0;
    lastFind_ = text;
    const ReportDocument::Hit &hit = hits[size_t(lastHit_)];
    goToPage(hit.page);
    view_->setMark(hit.page, hit.rect);
    found_->setText(QStringLiteral("%1 / %2").arg(lastHit_ + 1).arg(hits.size()));
    return true;
}

void PreviewWindow::updatePageControls(int index) {
    const int n = doc_.pageCount();
    {
        // Signals are blocked only while the box is set to the reported page, so the change
        // reaches no listener of the box.
        QSignalBlocker b(pageBox_);
        pageBox_->setValue(n == 0 ? 0 : index + 1);
    }
    first_->setEnabled(index > 0);
    prev_->setEnabled(index > 0);
    next_->setEnabled(index + 1 < n);
    last_->setEnabled(index + 1 < n);
    // With one page or none, there is nothing to type into the page box.
    pageBox_->setEnabled(n > 1);
}

void PreviewWindow::applyZoom(double z) {
    // Any explicit zoom, even one chosen before the first showing, stops showEvent from fitting
    // the page.
    fitOnShow_ = false;
    view_->setZoom(z);
    // The view's zoom is read back because setZoom clamps it. Only exact percentages in the list
    // are selected: 1.25 gives 125, which is not an item, so no item is selected and "125 %" shows
    // as the placeholder.
    const int pct = int(std::lround(view_->zoom() * 100));
    const int i = zoomBox_->findData(pct / 100.0);
    QSignalBlocker b(zoomBox_);
    if (i >= 0) {
        zoomBox_->setCurrentIndex(i);
    } else {
        zoomBox_->setEditable(false);
        zoomBox_->setCurrentIndex(-1);
        zoomBox_->setPlaceholderText(QStringLiteral("%1 %").arg(pct));
    }
}

void PreviewWindow::zoomIn() {
    const double z = view_->zoom();
    for (double s : kZoomSteps)
        if (s > z + 1e-3) {
            applyZoom(s);
            return;
        }
}

void PreviewWindow::zoomOut() {
    const double z = view_->zoom();
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < z - 1e-3) {
            applyZoom(*it);
            return;
        }
}

void PreviewWindow::fitPage() {
    applyZoom(view_->fitPageZoom());
    QSignalBlocker b(zoomBox_);
    // Set after applyZoom, which may have matched a percentage item (a fit of exactly 1.0 would
    // select "100 %"), so the combo shows the fit mode instead.
    zoomBox_->setCurrentIndex(0);
}

void PreviewWindow::fitWidth() {
    applyZoom(view_->fitWidthZoom());
    QSignalBlocker b(zoomBox_);
    zoomBox_->setCurrentIndex(1);
}

void PreviewWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // First showing: the whole page in view (the window has its size now).
    if (fitOnShow_)
        fitPage();
    // The view takes focus so scrolling keys work at once.
    view_->setFocus();
}

void PreviewWindow::keyPressEvent(QKeyEvent *e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_P:
        if (ctrl && print_->isEnabled()) {
            print_->click();
            return;
        }
        break;
    case Qt::Key_F:
        if (ctrl && find_->isEnabled()) {
            find_->setFocus();
            find_->selectAll();
            return;
        }
        break;
    case Qt::Key_S:
        if (ctrl && pdf_->isEnabled()) {
            pdf_->click();
            return;
        }
        break;
    case Qt::Key_Plus:
    // Ctrl+= also zooms in, because on many keyboards "+" needs Shift.
    case Qt::Key_Equal:
        if (ctrl) {
            zoomIn();
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            zoomOut();
            return;
        }
        break;
    // The page keys need no modifier and go through goToPage, which clamps at both ends.
    case Qt::Key_PageDown:
        goToPage(view_->currentPage() + 1);
        return;
    case Qt::Key_PageUp:
        goToPage(view_->currentPage() - 1);
        return;
    case Qt::Key_Home:
        goToPage(0);
        return;
    case Qt::Key_End:
        goToPage(doc_.pageCount() - 1);
        return;
    default:
        break;
    }
    // Keys not handled here, such as Escape, go to QDialog.
    QDialog::keyPressEvent(e);
}

} // namespace zud::printing::ui
