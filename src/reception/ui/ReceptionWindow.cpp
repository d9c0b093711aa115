#include "reception/ui/ReceptionWindow.h"
#include "shell/ui/Palette.h"

#include "reception/ui/LineEditorDialog.h"
#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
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
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLabel *caption(const QString &t, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setStyleSheet(zud::ui::css(QStringLiteral("color:$textHint;")));
    return l;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tfrm_Bon_de_Reception::Tfrm_Bon_de_Reception(zud::ui::AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Bon_de_Reception"));
    setAccessibleName(QStringLiteral("Bon de réception"));
    setStyleSheet(zud::ui::css(QStringLiteral(
        "QDialog#Tfrm_Bon_de_Reception{background:$window;border:1px solid $accent;}"
        "QFrame#VoucherPanel{background:$surface;border:1px solid $borderSoft;border-radius:4px;}"
        "QLabel#lbl_Bon{color:$textHint;font-weight:bold;}"
        "QLabel#lbl_idBonR{color:$accent;font-size:20pt;font-weight:bold;}"
        "QLabel#Client{font-size:12pt;font-weight:bold;color:$text;}"
        "QLabel#img_Client{background:$header;border-radius:4px;}"
        "QDateEdit{padding:5px;border:1px solid $borderInput;border-radius:3px;background:$surface;}"
        "QPushButton{padding:7px 14px;}"
        "QPushButton#btn_Save{background:$accent;color:$onAccent;border:none;border-radius:3px;font-weight:bold;padding:8px 24px;}"
        "QPushButton#btn_Save:hover{background:$accentHover;}"
        "QPushButton#btn_Insert{font-weight:bold;}"
        "QLabel#lbl_count{color:$accent;font-weight:bold;}"
        "QGroupBox{background:$surface;border:1px solid $borderSoft;border-radius:4px;margin-top:16px;padding:8px;font-weight:bold;color:$accent;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 4px;}")));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 12);
    lay->setSpacing(10);
    title_ = newTitleBar(QStringLiteral("Label5"), this);
    connect(title_, &TitleBar::closeRequested, this, &Tfrm_Bon_de_Reception::closeClick);
    lay->addWidget(title_);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(12, 0, 12, 0);
    top->setSpacing(12);
    // Voucher panel: number and date.
    auto *voucherPanel = new QFrame(this);
    voucherPanel->setObjectName(QStringLiteral("VoucherPanel"));
    auto *vp = new QVBoxLayout(voucherPanel);
    vp->setContentsMargins(16, 10, 16, 10);
    auto *bon = new QLabel(QStringLiteral("BON"), voucherPanel);
    bon->setObjectName(QStringLiteral("lbl_Bon"));
    number_ = new QLabel(voucherPanel);
    number_->setObjectName(QStringLiteral("lbl_idBonR"));
    number_->setAccessibleName(QStringLiteral("Numéro du bon"));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Date :"), voucherPanel));
    date_ = new QDateEdit(voucherPanel);
    date_->setObjectName(QStringLiteral("Date_entre"));
    date_->setAccessibleName(QStringLiteral("Date du bon"));
    date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_->setCalendarPopup(true);
    dateRow->addWidget(date_, 1);
    vp->addWidget(bon);
    vp->addWidget(number_);
    vp->addStretch();
    vp->addLayout(dateRow);
    voucherPanel->setFixedWidth(230);
    top->addWidget(voucherPanel);

    // Client panel.
    clientPanel_ = new QFrame(this);
    clientPanel_->setObjectName(QStringLiteral("SmoothP1"));
    clientPanel_->setAccessibleName(QStringLiteral("Client"));
    auto *cp = new QHBoxLayout(clientPanel_);
    cp->setContentsMargins(12, 10, 12, 10);
    cp->setSpacing(14);
    picture_ = new QLabel(clientPanel_);
    picture_->setObjectName(QStringLiteral("img_Client"));
    picture_->setAccessibleName(QStringLiteral("Photo du client"));
    picture_->setFixedSize(84, 84);
    picture_->setAlignment(Qt::AlignCenter);
    cp->addWidget(picture_);
    auto *info = new QGridLayout;
    info->setVerticalSpacing(3);
    client_ = new QLabel(clientPanel_);
    client_->setObjectName(QStringLiteral("Client"));
    tel_ = new QLabel(clientPanel_);
    tel_->setObjectName(QStringLiteral("tel"));
    ville_ = new QLabel(clientPanel_);
    ville_->setObjectName(QStringLiteral("ville"));
    region_ = new QLabel(clientPanel_);
    region_->setObjectName(QStringLiteral("Region"));
    info->addWidget(client_, 0, 0, 1, 2);
    info->addWidget(caption(QStringLiteral("Tél : "), clientPanel_), 1, 0);
    info->addWidget(tel_, 1, 1);
    info->addWidget(caption(QStringLiteral("Ville  : "), clientPanel_), 2, 0);
    info->addWidget(ville_, 2, 1);
    info->addWidget(caption(QStringLiteral("Région : "), clientPanel_), 3, 0);
    info->addWidget(region_, 3, 1);
    info->setColumnStretch(1, 1);
    cp->addLayout(info, 1);
    btnSelect_ = button(QStringLiteral("Selectioner un client   [F1]  "), QStringLiteral("Btn_Select"), clientPanel_);
    cp->addWidget(btnSelect_, 0, Qt::AlignVCenter);
    clientPanel_->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(picture_), static_cast<QWidget *>(client_), static_cast<QWidget *>(tel_),
                       static_cast<QWidget *>(ville_), static_cast<QWidget *>(region_)})
        w->installEventFilter(this);
    top->addWidget(clientPanel_, 1);
    lay->addLayout(top);

    // Line tools and list.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 0);
    btnInsert_ = button(QStringLiteral("+ Ajouter  [F2] "), QStringLiteral("btn_Insert"), this);
    btnInsert_->setToolTip(QStringLiteral("Ctrl+Enter"));
    btnModify_ = button(QStringLiteral("* Modifier "), QStringLiteral("btn_DesignationModifier"), this);
    btnDelete_ = button(QStringLiteral("- Supprimer"), QStringLiteral("btn_delete"), this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    tools->addWidget(btnInsert_);
    tools->addWidget(btnModify_);
    tools->addWidget(btnDelete_);
    tools->addStretch();
    tools->addWidget(count_);
    lay->addLayout(tools);

    lineModel_ = new QStandardItemModel(0, 8, this);
    lineModel_->setHorizontalHeaderLabels({QStringLiteral("CM"), QStringLiteral("Machine (Famille)"),
                                           QStringLiteral("Désignation"), QStringLiteral("N° serie"),
                                           QStringLiteral("Remarque"), QStringLiteral("MARQUE"), QStringLiteral("MODELE"),
                                           QStringLiteral("REFERENCE")});
    lineModel_->horizontalHeaderItem(0)->setToolTip(QStringLiteral("CODE MACHINE"));
    lines_ = new ListView(this);
    lines_->setObjectName(QStringLiteral("Bon_DetailGridTV1"));
    lines_->setAccessibleName(QStringLiteral("Machines du bon"));
    lines_->setModel(lineModel_);
    lines_->setEmptyText(QStringLiteral("Double-clic pour ajouter "));
    for (int c = 5; c < 8; ++c)
        lines_->setColumnHidden(c, true);
    lines_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lines_->setColumnWidth(0, 70);
    lines_->setColumnWidth(1, 170);
    lines_->setColumnWidth(3, 150);
    lines_->setColumnWidth(4, 200);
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
    for (QCheckBox *c : {cbFormatA4_, cbFormatA6_, cbCodeBarre_, cbApercu_, cbPrinterOptions_}) {
        c->setStyleSheet(zud::ui::css(QStringLiteral("font-weight:normal;color:$text;")));
        pl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &Tfrm_Bon_de_Reception::updatePrintOptions);
    }
    bottom->addWidget(print, 1);
    btnSave_ = button(QStringLiteral("Sauvegarder "), QStringLiteral("btn_Save"), this);
    btnCancel_ = button(QStringLiteral("Annuler"), QStringLiteral("Annuler_btn"), this);
    bottom->addWidget(btnSave_, 0, Qt::AlignBottom);
    bottom->addWidget(btnCancel_, 0, Qt::AlignBottom);
    lay->addLayout(bottom);
    updatePrintOptions();

    editor_ = new TFrm_Bon_R_detailsEdt(ctx_, this);

    connect(btnSelect_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::Btn_SelectClick);
    connect(btnInsert_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_InsertClick);
    connect(btnModify_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_DesignationModifierClick);
    connect(btnDelete_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_deleteClick);
    connect(btnSave_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::btn_SaveClick);
    connect(btnCancel_, &QPushButton::clicked, this, &Tfrm_Bon_de_Reception::Annuler_btnClick);
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!voucher_ || !d.isValid())
            return;
        if (zud::ui::guarded(this, [&] { voucher_->setDate(d); }))
            setModified();
    });
    resize(1040, 640);
}

void Tfrm_Bon_de_Reception::begin(ReceptionVoucher *voucher, const QString &title, qint64 clientId) {
    voucher_ = voucher;
    savedId_ = 0;
    saved_ = {};
    title_->setTitle(title);
    FormShow(clientId);
}

void Tfrm_Bon_de_Reception::FormShow(qint64 clientId) {
    modified_ = false;
    if (clientId > 0)
        zud::ui::guarded(this, [&] { voucher_->setClient(clientId); });
    const VoucherHeader h = voucher_->header();
    number_->setText(QString::number(h.id_bonR));
    {
        QSignalBlocker b(date_);
        date_->setDate(h.Date_entre.isValid() ? h.Date_entre : QDate::currentDate());
    }
    showClient();
    btnSelect_->setEnabled(bool(ctx_.actions.selectClient));
    updatePrintOptions();
    refreshLines();
    btnSave_->setFocus();
}

void Tfrm_Bon_de_Reception::showClient() {
    const qint64 id = voucher_ ? voucher_->header().id_client : 0;
    const ClientCard c = loadClientCard(ctx_.db(), id);
    client_->setText(c.found ? c.RaisonSocial : QStringLiteral("Aucun client choisi"));
    client_->setStyleSheet(zud::ui::css(c.found ? QString() : QStringLiteral("color:$dangerStrong;")));
    tel_->setText(c.Telephone);
    ville_->setText(c.Ville);
    region_->setText(c.Region);
    picture_->clear();
    if (c.found) {
        for (const QString &f : clientPictureCandidates(ctx_.session.AppPath(), c)) {
            QPixmap p(f);
            if (!p.isNull()) {
                picture_->setPixmap(p.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                break;
            }
        }
    }
    // Red, thicker border while the voucher has no client.
    clientPanel_->setStyleSheet(zud::ui::css(id < 1 ? QStringLiteral("QFrame#SmoothP1{background:$surface;border:2px solid $dangerStrong;border-radius:4px;}")
                                       : QStringLiteral("QFrame#SmoothP1{background:$surface;border:1px solid $borderSoft;border-radius:4px;}")));
}

void Tfrm_Bon_de_Reception::refreshLines(qint64 selectMachine) {
    lineModel_->removeRows(0, lineModel_->rowCount());
    if (voucher_) {
        for (const MachineLine &l : voucher_->lines()) {
            QList<QStandardItem *> row;
            auto *cm = new QStandardItem(QString::number(l.Id_machine));
            cm->setData(l.Id_machine, Qt::UserRole);
            cm->setTextAlignment(Qt::AlignCenter);
            if (l.sortie)
                cm->setToolTip(QStringLiteral("Machine sortie"));
            row << cm << new QStandardItem(l.Famille) << new QStandardItem(l.designation().trimmed())
                << new QStandardItem(l.serial_n) << new QStandardItem(l.remarques) << new QStandardItem(l.Marque)
                << new QStandardItem(l.Modele) << new QStandardItem(l.reference_ent);
            if (l.sortie)
                for (QStandardItem *i : row)
                    i->setForeground(QColor(zud::ui::Palette::current().textEmpty));
            lineModel_->appendRow(row);
        }
    }
    if (!(selectMachine && selectLine(selectMachine)) && lineModel_->rowCount() > 0 && !lines_->currentIndex().isValid())
        lines_->setCurrentIndex(lineModel_->index(0, 0));
    const qint64 n = voucher_ ? voucher_->lineCount() : 0;
    count_->setText(QString::number(n) + QStringLiteral(" Machine"));
}

bool Tfrm_Bon_de_Reception::selectLine(qint64 idMachine) {
    for (int r = 0; r < lineModel_->rowCount(); ++r)
        if (lineModel_->item(r, 0)->data(Qt::UserRole).toLongLong() == idMachine) {
            lines_->setCurrentIndex(lineModel_->index(r, 0));
            return true;
        }
    return false;
}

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
    const bool doc = can && (cbFormatA4_->isChecked() || cbFormatA6_->isChecked() || cbCodeBarre_->isChecked());
    cbApercu_->setEnabled(doc);
    cbPrinterOptions_->setEnabled(doc && !cbApercu_->isChecked());
}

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
        if (chosen && *chosen > 0 && zud::ui::guarded(this, [&] { voucher_->setClient(*chosen); }))
            setModified();
    }
    showClient();
}

void Tfrm_Bon_de_Reception::btn_InsertClick() {
    const qint64 client = voucher_->header().id_client;
    MachineLine fresh;
    if (!zud::ui::guarded(this, [&] { fresh = voucher_->newLine(readLineDefaults(ctx_.db())); }))
        return;
    editor_->setup(text::lineEditorAddTitle(), text::lineEditorAddButton(), fresh, client);
    editor_->LoadPannes({});
    if (zud::ui::ShowFFform(editor_, this) != zud::ui::mrOk)
        return;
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
    if (voucher_->canChange(id) == LineRefusal::Exited) {
        zud::ui::As_MSG(text::exitedNoModify(), true, this);
        return;
    }
    const std::optional<MachineLine> line = voucher_->line(id);
    if (!line)
        return;
    editor_->setup(text::lineEditorModifyTitle(), text::lineEditorModifyButton(), *line, voucher_->header().id_client);
    editor_->LoadPannes(voucher_->LoadPannes(id));
    if (zud::ui::ShowFFform(editor_, this) != zud::ui::mrOk)
        return;
    const auto refusal = zud::ui::guarded(this, [&] { return voucher_->modifyLine(editor_->line(), editor_->faults()); });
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
    const QString object = line ? line->designation().trimmed() : QString();
    if (zud::ui::asConfirmation(text::confirmRemoveMachine(), object, this) != zud::ui::mrYes)
        return;
    if (!zud::ui::guarded(this, [&] { voucher_->removeLine(id); }))
        return;
    refreshLines();
    setModified();
}

void Tfrm_Bon_de_Reception::btn_SaveClick() {
    if (voucher_->header().id_client <= 0) {
        zud::ui::As_MSG(text::saveWithoutClient(), true, this);
        return;
    }
    if (!zud::ui::guarded(this, [&] { savedId_ = voucher_->save(&saved_); }))
        return;
    modified_ = false;
    closingByCommand_ = true;
    accept();
}

void Tfrm_Bon_de_Reception::Annuler_btnClick() {
    modified_ = false;
    closingByCommand_ = true;
    reject();
}

void Tfrm_Bon_de_Reception::closeClick() {
    if (!modified_) {
        Annuler_btnClick();
        return;
    }
    switch (zud::ui::asConfirmation(text::askSaveChanges(), QString(), this)) {
    case zud::ui::mrYes:
        // A refused save keeps the window open: the lines entered are not thrown away.
        btn_SaveClick();
        break;
    case zud::ui::mrNo:
        Annuler_btnClick();
        break;
    default:
        break;
    }
}

void Tfrm_Bon_de_Reception::done(int r) {
    closingByCommand_ = false;
    QDialog::done(r);
}

void Tfrm_Bon_de_Reception::closeEvent(QCloseEvent *e) {
    if (closingByCommand_ || !isVisible()) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    closeClick();
}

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
        if (o == clientPanel_ || (static_cast<QWidget *>(o)->parentWidget() == clientPanel_ && o != btnSelect_)) {
            Btn_SelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrm_Bon_de_Reception::keyPressEvent(QKeyEvent *e) {
    const bool enter = isEnter(e);
    if (e->key() == Qt::Key_F1 || (enter && (e->modifiers() & Qt::AltModifier))) {
        Btn_SelectClick();
        return;
    }
    if (e->key() == Qt::Key_F2 || (enter && (e->modifiers() & Qt::ControlModifier))) {
        btn_InsertClick();
        return;
    }
    if (enter) {
        // On a button, Enter presses it ("Annuler" cancels); in the fields it saves.
        if (!zud::ui::pressFocusedButton(this))
            btn_SaveClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // As the "X": a voucher with changes asks before they are thrown away.
        closeClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace zud::reception::ui
