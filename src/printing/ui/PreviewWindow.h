#pragma once
// The preview of a printed document: its pages as they come out of the printer, with print,
// "Enregistrer en PDF", zoom and page navigation.
#include <QAbstractScrollArea>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace zud::printing::ui {

class ReportDocument;

// The pages one below the other on a grey desk, drawn at the zoom chosen.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PageView(const ReportDocument &doc, QWidget *parent = nullptr);

    // Zoom 1.0: the page at its real size on a 96 dpi screen.
    double zoom() const { return zoom_; }
    void setZoom(double z);
    double fitWidthZoom() const;
    double fitPageZoom() const;
    // The page at the top of the view (from 0); scrolls to a page.
    int currentPage() const;
    void showPage(int index);
    QSize pageSizePx() const; // at the current zoom
    // A found text marked on its page (`rect` in CSS pixels of the sheet); page -1: none.
    void setMark(int page, const QRectF &rect);

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    QRect pageRect(int index) const; // in content coordinates
    const QImage &pageImage(int index);

    const ReportDocument &doc_;
    double zoom_ = 1.0;
    int lastReportedPage_ = -1;
    int markPage_ = -1;
    QRectF markRect_;
    QHash<int, QImage> cache_; // pages drawn at the current zoom
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const ReportDocument &doc, QWidget *parent = nullptr);

    PageView *view() const { return view_; }
    int pageCount() const;
    void goToPage(int index);
    void zoomIn();
    void zoomOut();
    // "Page entière" / "Largeur de la page".
    void fitPage();
    void fitWidth();
    // "Rechercher": the next place of `text` after the one shown (from the start for a new
    // text), its page shown and the text marked; false when the document does not hold it.
    bool findNext(const QString &text);

    // "Imprimer..." and "Enregistrer en PDF": set by the print module.
    std::function<void()> onPrint;
    std::function<void()> onSavePdf;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void applyZoom(double z);
    void updatePageControls(int index);

    const ReportDocument &doc_;
    PageView *view_;
    QPushButton *print_, *pdf_;
    QToolButton *zoomOut_, *zoomIn_, *first_, *prev_, *next_, *last_;
    QComboBox *zoomBox_;
    QSpinBox *pageBox_;
    QLabel *pageTotal_;
    QLineEdit *find_;
    QLabel *found_;
    QString lastFind_;
    int lastHit_ = -1;
    bool fitOnShow_ = true;
};

} // namespace zud::printing::ui
