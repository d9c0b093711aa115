/*
 * Builds the Reports settings page: the label size and label printer, an optional folder for PDF
 * copies, and where the templates are read from. The widgets are built once in the constructor.
 * load refills them from the database and the service's printer list each time the page is shown,
 * with loading_ set so the signals it triggers save nothing. Each user choice writes one setting
 * through a guarded call. The label printer and PDF folder handlers then refresh what the page
 * shows.
 */
#include "printing/ui/ReportsPage.h"

#include "printing/PrintSettings.h"
#include "printing/Templates.h"
#include "printing/ui/PrintService.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zud::printing::ui {

namespace {
// A framed section of the page with its title.
QFrame *section(const QString &title, QVBoxLayout *page, QWidget *parent) {
    // The card goes into the page at once and is returned, so the caller can add rows to its
    // QVBoxLayout.
    auto *card = new QFrame(parent);
    card->setProperty("card", true);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 12, 16, 14);
    l->setSpacing(8);
    auto *t = new QLabel(title, card);
    t->setProperty("role", QStringLiteral("sectionTitle"));
    l->addWidget(t);
    page->addWidget(card);
    return card;
}
} // namespace

ReportsPage::ReportsPage(zud::ui::AppContext &ctx, PrintService *service, QWidget *parent)
    : QWidget(parent), ctx_(ctx), service_(service) {
    setObjectName(QStringLiteral("Config_Rapports"));
    setAccessibleName(QStringLiteral("Rapports"));
    setProperty("role", QStringLiteral("reportsPage"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 14, 18, 12);
    lay->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Rapports"), this);
    title->setProperty("role", QStringLiteral("pageTitle"));
    lay->addWidget(title);

    // Labels.
    QFrame *labels = section(QStringLiteral("ÉTIQUETTES CODE BARRE"), lay, this);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    size_ = new QComboBox(labels);
    size_->setObjectName(QStringLiteral("ETT_Codebarre_liste"));
    size_->setAccessibleName(QStringLiteral("Etiquette Codebarre (par défaut)"));
    size_->addItems(labelSizeTexts());
    form->addRow(QStringLiteral("Etiquette Codebarre (par défaut)"), size_);
    printer_ = new QComboBox(labels);
    printer_->setObjectName(QStringLiteral("Ett_Printer"));
    printer_->setAccessibleName(QStringLiteral("Imprimante etiquette  (par défaut)"));
    form->addRow(QStringLiteral("Imprimante etiquette  (par défaut)"), printer_);
    // The cast holds because section gives every card a QVBoxLayout.
    static_cast<QVBoxLayout *>(labels->layout())->addLayout(form);
    printerWarning_ = new QLabel(labels);
    printerWarning_->setObjectName(QStringLiteral("lbl_ImprimanteAbsente"));
    printerWarning_->setProperty("role", QStringLiteral("alert"));
    printerWarning_->setWordWrap(true);
    printerWarning_->hide();
    labels->layout()->addWidget(printerWarning_);
    auto *hint = new QLabel(QStringLiteral("Les étiquettes sont toujours imprimées sur cette imprimante, "
                                           "quel que soit l'endroit d'où elles sont demandées."),
                            labels);
    hint->setProperty("role", QStringLiteral("hint"));
    hint->setWordWrap(true);
    labels->layout()->addWidget(hint);

    // PDF copies.
    QFrame *pdf = section(QStringLiteral("COPIE PDF DES DOCUMENTS IMPRIMÉS"), lay, this);
    pdfCopy_ = new QCheckBox(QStringLiteral("Enregistrer aussi chaque document imprimé en PDF dans ce dossier :"), pdf);
    pdfCopy_->setObjectName(QStringLiteral("cb_CopiePDF"));
    pdf->layout()->addWidget(pdfCopy_);
    auto *folderRow = new QHBoxLayout;
    pdfFolder_ = new QLabel(pdf);
    pdfFolder_->setObjectName(QStringLiteral("lbl_DossierPDF"));
    pdfFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    choose_ = new QPushButton(QStringLiteral("Choisir le dossier..."), pdf);
    choose_->setObjectName(QStringLiteral("btn_DossierPDF"));
    folderRow->addWidget(pdfFolder_, 1);
    folderRow->addWidget(choose_);
    static_cast<QVBoxLayout *>(pdf->layout())->addLayout(folderRow);
    auto *pdfHint = new QLabel(QStringLiteral("Pratique pour envoyer un bon par e-mail. L'aperçu propose aussi "
                                              "« Enregistrer en PDF »."),
                               pdf);
    pdfHint->setProperty("role", QStringLiteral("hint"));
    pdf->layout()->addWidget(pdfHint);

    // Templates.
    QFrame *models = section(QStringLiteral("MODÈLES DES DOCUMENTS"), lay, this);
    reports_ = new QLabel(models);
    reports_->setObjectName(QStringLiteral("lbl_DossierModeles"));
    reports_->setWordWrap(true);
    reports_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    models->layout()->addWidget(reports_);
    auto *open = new QPushButton(QStringLiteral("Ouvrir le dossier des modèles"), models);
    open->setObjectName(QStringLiteral("btn_OuvrirModeles"));
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(open);
    openRow->addStretch();
    static_cast<QVBoxLayout *>(models->layout())->addLayout(openRow);
    lay->addStretch();

    // activated fires only on a user's choice, not on setCurrentIndex. toggled also fires on
    // setChecked, which is why setPdfCopy checks loading_.
    connect(size_, &QComboBox::activated, this, &ReportsPage::chooseLabelSize);
    connect(printer_, &QComboBox::activated, this, &ReportsPage::chooseLabelPrinter);
    connect(pdfCopy_, &QCheckBox::toggled, this, &ReportsPage::setPdfCopy);
    connect(choose_, &QPushButton::clicked, this, &ReportsPage::choosePdfFolder);
    connect(open, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(service_->reportsFolder())); });
}

// Reloading on every show picks up printers installed or removed since, and settings changed
// elsewhere.
void ReportsPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    load();
}

void ReportsPage::load() {
    loading_ = true;
    QStringList installed;
    try {
        // If reading the names throws, the list stays empty and only the default-printer entry is
        // offered.
        installed = service_->printers.names();
    } catch (...) {
        // The printer list is only an offer: without it the page still shows the settings.
    }
    const std::optional<PrintSettings> s = zud::ui::guardedRead(this, [this] { return readPrintSettings(ctx_.db()); });
    // The saved label size is used directly as the combo index. It is 0 when the settings could
    // not be read.
    size_->setCurrentIndex(s ? s->labelSize : 0);

    printer_->clear();
    // The item data encodes the choice: -1 is the default printer, 0 and up are positions in the
    // installed list, and -2 is a printer that is no longer installed.
    printer_->addItem(QStringLiteral("Imprimante par défaut de l'ordinateur"), -1);
    for (int i = 0; i < installed.size(); ++i)
        printer_->addItem(installed.at(i), i);
    printerWarning_->hide();
    int current = 0;
    if (s) {
        const LabelPrinter lp = labelPrinter(*s, installed);
        if (lp.missing) {
            // Shown as chosen, marked absent: nothing silently falls on another printer.
            printer_->addItem(QStringLiteral("%1 (non installée)").arg(lp.name), -2);
            // The absent printer's entry was just appended, so it is the last item.
            current = printer_->count() - 1;
            printerWarning_->setText(QStringLiteral("L'imprimante « %1 » n'est plus installée : choisissez "
                                                    "l'imprimante des étiquettes.")
                                         .arg(lp.name));
            printerWarning_->show();
        } else if (!lp.name.isEmpty()) {
            // findText returns -1 when the name is not listed; the max below then falls back to
            // the default entry.
            current = printer_->findText(lp.name, Qt::MatchExactly);
        }
    }
    printer_->setCurrentIndex(std::max(0, current));

    const QString folder = s ? s->pdfFolder : QString();
    // The box is checked when a folder is saved. The toggled signal this fires is ignored because
    // loading_ is still set.
    pdfCopy_->setChecked(!folder.isEmpty());
    showPdfFolder(folder);
    reports_->setText(QStringLiteral("Les modèles sont les fichiers HTML du dossier « %1 » : le programme les relit à "
                                     "chaque impression.")
                          .arg(QDir::toNativeSeparators(service_->reportsFolder())));
    loading_ = false;
}

void ReportsPage::showPdfFolder(const QString &folder) {
    // The folder is remembered as the starting folder for choosePdfFolder.
    folder_ = folder;
    pdfFolder_->setText(folder.isEmpty() ? QStringLiteral("Aucun dossier choisi") : QDir::toNativeSeparators(folder));
    // The folder button and label are enabled only while the box is checked.
    choose_->setEnabled(pdfCopy_->isChecked());
    pdfFolder_->setEnabled(pdfCopy_->isChecked());
}

void ReportsPage::chooseLabelSize(int position) {
    // A negative position means no item, so nothing is saved.
    if (loading_ || position < 0)
        return;
    zud::ui::guarded(this, [&] { saveLabelSize(ctx_.db(), position); });
}

void ReportsPage::chooseLabelPrinter(int index) {
    if (loading_ || index < 0)
        return;
    // The item's data, not its row, tells the entry's kind. An entry of -1 saves an empty name,
    // which means the default printer.
    const int position = printer_->itemData(index).toInt();
    if (position == -2)
        return; // the absent printer stays as it was
    const QString name = position >= 0 ? printer_->itemText(index) : QString();
    // After saving, the page reloads so the list and the warning match the stored choice.
    if (zud::ui::guarded(this, [&] { saveLabelPrinter(ctx_.db(), position, name); }))
        load();
}

void ReportsPage::choosePdfFolder() {
    const QString folder = zud::ui::getExistingDirectory(this, QStringLiteral("Dossier des copies PDF"), folder_);
    // An empty result means the dialog was cancelled, and the saved folder stays unchanged.
    if (folder.isEmpty())
        return;
    if (zud::ui::guarded(this, [&] { savePdfFolder(ctx_.db(), folder); }))
        showPdfFolder(folder);
}

void ReportsPage::setPdfCopy(bool on) {
    if (loading_)
        return;
    if (on) {
        // Clears the shown folder; the box is already checked, so the choose button is enabled.
        showPdfFolder(QString());
        choosePdfFolder();
        // No folder chosen: no copy.
        const std::optional<PrintSettings> s = zud::ui::guardedRead(this, [this] { return readPrintSettings(ctx_.db()); });
        // Reading the settings back tells whether a folder was really saved, whether the dialog
        // was cancelled or the save failed.
        if (!s || s->pdfFolder.isEmpty()) {
            // The blocker stops this unchecking from calling setPdfCopy again, which would save an
            // empty folder.
            QSignalBlocker b(pdfCopy_);
            pdfCopy_->setChecked(false);
            showPdfFolder(QString());
        }
        return;
    }
    // Turning the copy off saves an empty folder. keepPdfCopy treats that as NoFolder.
    if (zud::ui::guarded(this, [&] { savePdfFolder(ctx_.db(), QString()); }))
        showPdfFolder(QString());
}

} // namespace zud::printing::ui
