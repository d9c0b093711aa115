/*
 * Builds and drives the reception voucher window: a head with number, date and client, the list of
 * machine lines, and the print options read after a save. begin points the window at a
 * ReceptionVoucher owned by the caller and refills every field through FormShow. Each line command
 * changes that voucher through the one shared line editor, rebuilds the list with refreshLines and
 * marks the window modified. Calls into the voucher go through guarded, and the command stops when
 * one reports failure. A successful save keeps the new id for savedId and closes the window as
 * saved.
 */
#include "reception/ui/ReceptionWindow.h"
#include "shell/Plural.h"
#include "shell/ui/Look.h"

#include "reception/ui/LineEditorDialog.h"
#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/VoucherHead.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace zud::reception::ui {

namespace {

// autoDefault is off so Enter in a field never triggers these buttons implicitly.
QPushButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tfrm_Bon_de_Reception::Tfrm_Bon_de_Reception(zud::ui::AppContext &ctx, QWidget *parent)
    : VoucherDialog(text::askSaveChanges(), parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Bon_de_Reception"));
    setAccessibleName(QStringLiteral("Bon de réception"));
    setProperty("role", QStringLiteral("voucher"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 12);
    lay->setSpacing(10);
    title_ = newTitleBar(QStringLiteral("Label5"), this);
    // Closing from the title bar goes through closeClick, like the window's own close handling,
    // not a plain reject.
    connect(title_, &TitleBar::closeRequested, this, &Tfrm_Bon_de_Reception::closeClick);
    lay->addWidget(title_);

    head_ = new zud::ui::VoucherHead({QStringLiteral("lbl_idBonR"), QStringLiteral("Date_entre")},
                                     QStringLiteral("Selectioner un client   [F1]  "), this);
    head_->layout()->setContentsMargins(12, 0, 12, 0);
    lay->addWidget(head_);

    // Line tools and list.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 0);
    btnInsert_ = button(QStringLiteral("+ Ajouter  [F2] "), QStringLiteral("btn_Insert"), this);
    btnInsert_->setToolTip(QStringLiteral("Ctrl+Enter"));
    btnInsert_->setProperty("role", QStringLiteral("strong"));
    btnModify_ = button(QStringLiteral("* Modifier "), QStringLiteral("btn_DesignationModifier"), this);
    btnDelete_ = button(QStringLiteral("- Supprimer"), QStringLiteral("btn_delete"), this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    count_->setProperty("role", QStringLiteral("count"));
    tools->addWidget(btnInsert_);
    tools->addWidget(btnModify_);
    tools->addWidget(btnDelete_);
    tools->addStretch();
    tools->addWidget(count_);
    lay->addLayout(tools);

    // The model has eight columns, and columns 5 to 7 (brand, model, reference) stay in the model
    // but are hidden below. Column 0 also carries the machine id in Qt::UserRole, which selectLine
    // and currentMachine read back.
    lineModel_ = new QStandardItemModel(0, 8, this);
    lineModel_->setHorizontalHeaderLabels({QStringLiteral("CM"), QStringLiteral("Machine (Famille)"),
                                           QStringLiteral("Désignation"), QStringLiteral("N° serie"), QStringLiteral("Remarque"),
                                           QStringLiteral("MARQUE"), QStringLiteral("MODELE"), QStringLiteral("REFERENCE")});
    lineModel_->horizontalHeaderItem(0)->setToolTip(QStringLiteral("CODE MACHINE"));
    lines_ = new ListView(this);
    lines_->setObjectName(QStringLiteral("Bon_DetailGridTV1"));
    lines_->setAccessibleName(QStringLiteral("Machines du bon"));
    lines_->setModel(lineModel_);
    lines_->setEmptyText(QStringLiteral("Double-clic pour ajouter "));
    for (int c = 5; c < 8; ++c)
        lines_->setColumnHidden(c, true);
    // The designation column takes the spare width; the others get fixed starting widths.
    lines_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lines_->setColumnWidth(0, 70);
    lines_->setColumnWidth(1, 170);
    lines_->setColumnWidth(3, 150);
    lines_->setColumnWidth(4, 200);
    // The viewport filter catches double clicks, which eventFilter turns into modify or add.
    lines_->viewport()->installEventFilter(this);
    auto *listBox = new QHBoxLayout;
    listBox->setContentsMargins(12, 0, 12, 0);
    listBox->addWidget(lines_);
    lay->addLayout(listBox, 1);

    // Print options, save and cancel.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    auto *print = new QGroupBox(QStringLiteral("Impression après sauvegarde"), this);
    auto *pl = new QHBoxLayout(print);
    cbFormatA4_ = new QCheckBox(QStringLiteral("Imprimer Format A4"), print);
    cbFormatA4_->setObjectName(QStringLiteral("cbFormatA4"));
    cbFormatA6_ = new QCheckBox(QStringLiteral("Imprimer Format A6 "), print);
    cbFormatA6_->setObjectName(QStringLiteral("cbFormatA6"));
    cbCodeBarre_ = new QCheckBox(QStringLiteral("Imprimer les étiquettes"), print);
    cbCodeBarre_->setObjectName(QStringLiteral("cbCodeBarre"));
    cbApercu_ = new QCheckBox(QStringLiteral("Aperçu"), print);
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbPrinterOptions_ = new QCheckBox(QStringLiteral("Paramètres de l'imprimante"), print);
    cbPrinterOptions_->setObjectName(QStringLiteral("cbPrinterOptions"));
    // Every toggle re-runs updatePrintOptions, so preview and printer options follow the document
    // boxes.
    for (QCheckBox *c : {cbFormatA4_, cbFormatA6_, cbCodeBarre_, cbApercu_, cbPrinterOptions_}) {
        pl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &Tfrm_Bon_de_Reception::updatePrintOptions);
    }
    bottom->addWidget(print, 1);
    btnSave_ = button(QStringLiteral("Sauvegarder "), QStringLiteral("btn_Save"), this);
    btnSave_->setProperty("role", QStringLiteral("primary"));
    btnCancel_ = button(QStringLiteral("Annuler"), QStringLiteral("Annuler_btn"), this);
    bottom->addWidget(btnSave_, 0, Qt::AlignBottom);
    bottom->addWidget(btnCancel_, 0, Qt::AlignBottom);
    lay->addLayout(bottom);
    // This runs once before any voucher is set, so the boxes start in a consistent enabled state.
    updatePrintOptions();

    // One line editor is built here and reused for every add and modify.
    editor_ = new TFrm_Bon_R_detailsEdt(ctx_, this);

    connect(head_->selectButton(), &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::Btn_SelectClick);
    connect(head_, &zud::ui::VoucherHead::selectRequested, this, &Tfrm_Bon_de_Reception::Btn_SelectClick);
    connect(btnInsert_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_InsertClick);
    connect(btnModify_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_DesignationModifierClick);
    connect(btnDelete_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_deleteClick);
    connect(btnSave_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_SaveClick);
    connect(btnCancel_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::Annuler_btnClick);
    // The date is written only when a voucher is set and the date is valid. FormShow blocks this
    // signal while it fills the date, so loading a voucher never marks the window modified.
    connect(head_->dateEdit(), &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!voucher_ || !d.isValid())
            return;
        if (zud::ui::guarded(this, [&] { voucher_->setDate(d); }))
            setModified();
    });
    resize(1040, 640);
}

void Tfrm_Bon_de_Reception::begin(ReceptionVoucher *voucher, const QString &title, qint64 clientId) {
    voucher_ = voucher;
    // savedId is reset so a cancelled run does not report the id of a previous save.
    savedId_ = 0;
    title_->setTitle(title);
    FormShow(clientId);
}

void Tfrm_Bon_de_Reception::FormShow(qint64 clientId) {
    // The modified flag is cleared first, and the client set for clientId is not marked, so the
    // window always opens unmodified. If setClient fails, the window still opens without that
    // client.
    clearModified();
    if (clientId > 0)
        zud::ui::guarded(this, [&] { voucher_->setClient(clientId); });
    const VoucherHeader h = voucher_->header();
    head_->setNumber(h.id_bonR);
    {
        QSignalBlocker b(head_->dateEdit());
        // A voucher with no valid entry date shows today, but the voucher keeps no date until the
        // user changes it.
        head_->dateEdit()->setDate(h.Date_entre.isValid() ? h.Date_entre : QDate::currentDate());
    }
    showClient();
    // Picking a client is possible only when some module provides selectClient.
    head_->selectButton()->setEnabled(bool(ctx_.actions.selectClient));
    updatePrintOptions();
    refreshLines();
    btnSave_->setFocus();
}

void Tfrm_Bon_de_Reception::showClient() {
    const qint64 id = voucher_ ? voucher_->header().id_client : 0;
    const ClientCard c = loadClientCard(ctx_.db(), id);
    // An id below 1 counts as no client. The first flag tells the head a client is set, and the
    // second tells it the card was found.
    zud::ui::VoucherHead::Client shown{id >= 1, c.found, c.RaisonSocial, c.Telephone, c.Ville, c.Region, {}};
    if (c.found) {
        // Candidates are tried in order and the first picture that loads is kept; for example, if
        // the first file fails and the second loads, the second is shown.
        for (const QString &f : clientPictureCandidates(ctx_.session.AppPath(), c)) {
            shown.picture = QPixmap(f);
            if (!shown.picture.isNull())
                break;
        }
    }
    head_->showClient(shown);
}

// Rebuilds every row from voucher_->lines(). Lines whose machine is marked sortie use the
// palette's empty-text colour in every cell.
void Tfrm_Bon_de_Reception::refreshLines(qint64 selectMachine) {
    lineModel_->removeRows(0, lineModel_->rowCount());
    if (voucher_) {
        for (const MachineLine &l : voucher_->lines()) {
            QList<QStandardItem *> row;
            // A machine already out is greyed.
            auto item = [&l](const QString &t) -> QStandardItem * {
                return l.sortie ? new zud::ui::PaletteTextItem<QStandardItem>(t, &Palette::textEmpty) : new QStandardItem(t);
            };
            QStandardItem *cm = item(QString::number(l.Id_machine));
            cm->setData(l.Id_machine, Qt::UserRole);
            cm->setTextAlignment(Qt::AlignCenter);
            if (l.sortie)
                cm->setToolTip(QStringLiteral("Machine sortie"));
            row << cm;
            for (const QString &t :
                 {l.Famille, l.designation().trimmed(), l.serial_n, l.remarques, l.Marque, l.Modele, l.reference_ent})
                row << item(t);
            lineModel_->appendRow(row);
        }
    }
    // A nonzero selectMachine that is found becomes current. Otherwise the first row is selected
    // when rows exist and nothing is current. For example, selectMachine 0 with three rows and no
    // current index selects row 0.
    if (!(selectMachine && selectLine(selectMachine)) && lineModel_->rowCount() > 0 && !lines_->currentIndex().isValid())
        lines_->setCurrentIndex(lineModel_->index(0, 0));
    // The counter uses the voucher's lineCount, not the model's row count.
    const qint64 n = voucher_ ? voucher_->lineCount() : 0;
    count_->setText(shell::counted(n, QStringLiteral("machine")));
}

bool Tfrm_Bon_de_Reception::selectLine(qint64 idMachine) {
    // This is a linear scan of the ids stored in column 0.
    for (int r = 0; r < lineModel_->rowCount(); ++r)
        if (lineModel_->item(r, 0)->data(Qt::UserRole).toLongLong() == idMachine) {
            lines_->setCurrentIndex(lineModel_->index(r, 0));
            return true;
        }
    return false;
}

// A return of 0 stands for no current line, and the commands treat it as an empty list.
qint64 Tfrm_Bon_de_Reception::currentMachine() const {
    const QModelIndex i = lines_->currentIndex();
    if (!i.isValid())
        return 0;
    return lineModel_->item(i.row(), 0)->data(Qt::UserRole).toLongLong();
}

void Tfrm_Bon_de_Reception::updatePrintOptions() {
    // Without the printing module nothing would be printed: the options do not offer it.
    const bool can = bool(ctx_.actions.printReception);
    for (QCheckBox *c : {cbFormatA4_, cbFormatA6_, cbCodeBarre_}) {
        c->setEnabled(can);
        c->setToolTip(can ? QString() : QStringLiteral("L'impression n'est pas disponible"));
    }
    // Preview needs printing to be available and at least one document ticked. Printer options
    // also need preview off; for example, with A4 and Aperçu ticked, printer options are disabled.
    const bool doc = can && (cbFormatA4_->isChecked() || cbFormatA6_->isChecked() || cbCodeBarre_->isChecked());
    cbApercu_->setEnabled(doc);
    cbPrinterOptions_->setEnabled(doc && !cbApercu_->isChecked());
}

// A flag counts only when its box is both enabled and checked. A checked but disabled box, such as
// printer options with preview on, asks for nothing.
PrintChoice Tfrm_Bon_de_Reception::printChoice() const {
    PrintChoice p;
    p.formatA4 = cbFormatA4_->isEnabled() && cbFormatA4_->isChecked();
    p.formatA6 = cbFormatA6_->isEnabled() && cbFormatA6_->isChecked();
    p.labels = cbCodeBarre_->isEnabled() && cbCodeBarre_->isChecked();
    p.preview = cbApercu_->isEnabled() && cbApercu_->isChecked();
    p.printerOptions = cbPrinterOptions_->isEnabled() && cbPrinterOptions_->isChecked();
    return p;
}

void Tfrm_Bon_de_Reception::Btn_SelectClick() {
    if (ctx_.actions.selectClient) {
        const std::optional<qint64> chosen = ctx_.actions.selectClient(this);
        // The client changes and the window is marked only for an id above 0 that setClient
        // accepted. The head is redrawn in every case, even with no selectClient action.
        if (chosen && *chosen > 0 && zud::ui::guarded(this, [&] { voucher_->setClient(*chosen); }))
            setModified();
    }
    showClient();
}

void Tfrm_Bon_de_Reception::btn_InsertClick() {
    // voucher_ must be set before this runs.
    const qint64 client = voucher_->header().id_client;
    MachineLine fresh;
    // newLine builds a fresh line from the stored defaults, and the editor then starts with no
    // faults.
    if (!zud::ui::guarded(this, [&] { fresh = voucher_->newLine(readLineDefaults(ctx_.db())); }))
        return;
    editor_->setup(text::lineEditorAddTitle(), text::lineEditorAddButton(), fresh, client);
    editor_->LoadPannes({});
    if (zud::ui::ShowFFform(editor_, this) != zud::ui::mrOk)
        return;
    // The voucher changes only after the editor closes with OK and addLine succeeds. The new line
    // is then made current through its Id_machine.
    if (!zud::ui::guarded(this, [&] { voucher_->addLine(editor_->line(), editor_->faults()); }))
        return;
    refreshLines(fresh.Id_machine);
    setModified();
}

void Tfrm_Bon_de_Reception::btn_DesignationModifierClick() {
    const qint64 id = currentMachine();
    if (id == 0) {
        zud::ui::As_MSG(text::listEmpty(), true, this);
        return;
    }
    // A machine that has already exited cannot be edited; the check happens before the editor
    // opens.
    if (voucher_->canChange(id) == LineRefusal::Exited) {
        zud::ui::As_MSG(text::exitedNoModify(), true, this);
        return;
    }
    const std::optional<MachineLine> line = voucher_->line(id);
    if (!line)
        return;
    editor_->setup(text::lineEditorModifyTitle(), text::lineEditorModifyButton(), *line, voucher_->header().id_client);
    // The editor receives the faults the voucher returns for this machine.
    editor_->LoadPannes(voucher_->LoadPannes(id));
    if (zud::ui::ShowFFform(editor_, this) != zud::ui::mrOk)
        return;
    const auto refusal = zud::ui::guarded(this, [&] { return voucher_->modifyLine(editor_->line(), editor_->faults()); });
    // A failure, or any refusal other than None, leaves the list and the modified flag untouched.
    if (!refusal || *refusal != LineRefusal::None)
        return;
    refreshLines(id);
    setModified();
}

void Tfrm_Bon_de_Reception::btn_deleteClick() {
    const qint64 id = currentMachine();
    if (id == 0) {
        zud::ui::As_MSG(text::listEmptyShort(), true, this);
        return;
    }
    if (voucher_->canChange(id) == LineRefusal::Exited) {
        zud::ui::As_MSG(text::exitedNoRemove(), true, this);
        return;
    }
    const std::optional<MachineLine> line = voucher_->line(id);
    // The confirmation names the line's trimmed designation, or nothing when the line cannot be
    // read.
    const QString object = line ? line->designation().trimmed() : QString();
    if (zud::ui::asDestructiveConfirmation(text::confirmRemoveMachine(), object, this) != zud::ui::mrYes)
        return;
    if (!zud::ui::guarded(this, [&] { voucher_->removeLine(id); }))
        return;
    // No machine is passed, so the selection falls back to the first remaining row.
    refreshLines();
    setModified();
}

void Tfrm_Bon_de_Reception::btn_SaveClick() {
    // A voucher needs a client id above 0 before it can be saved.
    if (voucher_->header().id_client <= 0) {
        zud::ui::As_MSG(text::saveWithoutClient(), true, this);
        return;
    }
    // On a failed save the window stays open and savedId keeps its previous value.
    if (!zud::ui::guarded(this, [&] { savedId_ = voucher_->save(); }))
        return;
    closeSaved();
}

// A double click on a line modifies it. On empty space it adds a line, first offering to pick a
// client when none is set; the add still runs if that pick is abandoned. The event is consumed so
// the view does not react to it too.
bool Tfrm_Bon_de_Reception::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == lines_->viewport()) {
            const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
            if (lines_->indexAt(pos).isValid()) {
                btn_DesignationModifierClick();
            } else {
                if (voucher_->header().id_client < 1)
                    Btn_SelectClick();
                btn_InsertClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace zud::reception::ui
