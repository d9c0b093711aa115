#pragma once
// The "Rapports" settings page: the label size, the label printer (from the printers installed
// on the computer), the folder that keeps a PDF copy of every printed document, and where the
// templates are. Each choice is saved at once.
#include "shell/ui/AppContext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zud::printing::ui {

class PrintService;

class ReportsPage : public QWidget {
    Q_OBJECT
public:
    ReportsPage(zud::ui::AppContext &ctx, PrintService *service, QWidget *parent = nullptr);

    // Load_Myparam for this page: the printers installed now, then the stored choices.
    void load();

    QComboBox *labelSizeBox() const { return size_; }
    QComboBox *labelPrinterBox() const { return printer_; }
    QCheckBox *pdfCopyBox() const { return pdfCopy_; }
    QLabel *printerWarning() const { return printerWarning_; }

    // Commands (also the controls' signals).
    void chooseLabelSize(int position);
    void chooseLabelPrinter(int index); // index in the list shown
    void choosePdfFolder();
    void setPdfCopy(bool on);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPdfFolder(const QString &folder);

    zud::ui::AppContext &ctx_;
    PrintService *service_;
    bool loading_ = false;
    QString folder_; // the PDF folder shown
    QComboBox *size_, *printer_;
    QLabel *printerWarning_, *pdfFolder_, *reports_;
    QCheckBox *pdfCopy_;
    QPushButton *choose_;
};

} // namespace zud::printing::ui
