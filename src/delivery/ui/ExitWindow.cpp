/*
 * Runs the exit voucher editing window over the ExitVoucher the caller passes to begin(). Each
 * user action writes straight to the voucher through guarded calls: client, date, payment, line
 * prices and quantities, and added or removed lines. The lines are then re-read into
 * ExitLinesModel, and the totals are recomputed from the model's lines. setModified marks each
 * change for the save-or-discard question. The machine picker and the free-line dialog call back
 * into addMachine and addFreeLine, and the payment dialog appears on save when no payment was
 * written. The read-only state comes from the voucher's Valider flag and gates the editing paths.
 */
#include "delivery/ui/ExitWindow.h"

#include "shell/ui/MoneyEdit.h"
#include "clients/Clients.h"
#include "clients/ui/ClientWidgets.h"
#include "delivery/ExitDefaults.h"
#include "delivery/ui/ExitLinesModel.h"
#include "delivery/ui/ExitMachinePicker.h"
#include "delivery/ui/FreeLineDialog.h"
#include "delivery/ui/PaymentConfirmDialog.h"
#include "shell/Plural.h"
#include "shell/ui/DialogWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListView.h"
#include "shell/ui/Look.h"
#include "shell/ui/TitleBar.h"
#include "shell/ui/VoucherHead.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace zud::delivery::ui {

namespace {
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Buttons are not auto-default, so Enter in the window reaches keyPressEvent instead of pressing
// the focused button.
QPushButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString machineUnavailableText() {
    return QStringLiteral("Cette machine ne peut plus être ajoutée : elle n'est plus libre dans l'atelier.");
}

// The editors of the line grid: an amount field for "Montant U", a spin box for "Qte".
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the price and quantity columns get an editor; nullptr leaves every other column without
    // one.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        if (index.column() == ExitLinesModel::MontantU) {
            auto *e = new zud::ui::MoneyEdit(parent);
            e->setObjectName(QStringLiteral("edt_MontantU"));
            e->setAccessibleName(QStringLiteral("Montant unitaire"));
            e->setMaximumWidth(QWIDGETSIZE_MAX);
            return e;
        }
        if (index.column() == ExitLinesModel::Qte) {
            auto *s = new QSpinBox(parent);
            s->setObjectName(QStringLiteral("edt_Qte"));
            s->setAccessibleName(QStringLiteral("Quantité"));
            // The spin box never goes below 1, so a quantity of 0 cannot be entered. The top of
            // the range is Money's quantity cap.
            s->setRange(1, Money::kMaxQuantity);
            s->setAlignment(Qt::AlignCenter);
            return s;
        }
        return nullptr;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        // The price's edit data is in cents, so 12550 fills the field with 125.50.
        if (auto *e = qobject_cast<zud::ui::MoneyEdit *>(editor))
            e->setValue(Money::fromCents(index.data(Qt::EditRole).toLongLong()));
        else if (auto *s = qobject_cast<QSpinBox *>(editor))
            s->setValue(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *e = qobject_cast<zud::ui::MoneyEdit *>(editor)) {
            // An emptied field keeps the price the line had.
            if (const std::optional<Money> v = e->value())
                model->setData(index, v->cents(), Qt::EditRole);
        } else if (auto *s = qobject_cast<QSpinBox *>(editor)) {
            // interpretText takes in digits typed but not yet parsed, so a quantity typed and
            // confirmed at once is not lost.
            s->interpretText();
            model->setData(index, s->value(), Qt::EditRole);
        }
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        // Enter on a price that does not read keeps the cell open and says why under it.
        if (e->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(e)))
            if (auto *m = qobject_cast<zud::ui::MoneyEdit *>(o); m && !m->check())
                return true;
        // Other events, and Enter on a price that reads, go to the base filter, which commits and
        // closes the editor.
        return QStyledItemDelegate::eventFilter(o, e);
    }
};
} // namespace

Tfrm_Bon_de_sortie::Tfrm_Bon_de_sortie(zud::ui::AppContext &ctx, QWidget *parent)
    : VoucherDialog(text::askSaveChanges(), parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Tfrm_Bon_de_sortie"));
    setAccessibleName(QStringLiteral("Bon de sortie"));
    setProperty("role", QStringLiteral("voucher"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 12);
    lay->setSpacing(10);
    title_ = zud::ui::newTitleBar(QStringLiteral("lbl_Title"), this);
    connect(title_, &zud::ui::TitleBar::closeRequested, this, &Tfrm_Bon_de_sortie::closeClick);
    lay->addWidget(title_);

    head_ = new zud::ui::VoucherHead({QStringLiteral("lbl_idBonS"), QStringLiteral("Date_sortie")},
                                     QStringLiteral("Selectioner un client [ F1 ]"), this);
    head_->layout()->setContentsMargins(12, 0, 12, 0);
    lay->addWidget(head_);

    // Line commands, the validated stamp and the line counter.
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 0);
    btnAddMachine_ = button(QStringLiteral("+ Ajouter [Réparation]  [ F2 ]"), QStringLiteral("btn_AjouterReparation"), this);
    btnAddMachine_->setToolTip(QStringLiteral("F2 ou Ctrl+Entrée : une machine du client"));
    btnAddMachine_->setProperty("role", QStringLiteral("strong"));
    btnAddOther_ = button(QStringLiteral("+ Ajouter (* Autres)  [ F3 ]"), QStringLiteral("btn_AjouterAutres"), this);
    btnAddOther_->setToolTip(QStringLiteral("F3 : une pièce, un service..."));
    validStamp_ = new QLabel(QStringLiteral("✔ BON VALIDÉ"), this);
    validStamp_->setObjectName(QStringLiteral("img_Valide"));
    validStamp_->setProperty("role", QStringLiteral("validStamp"));
    validStamp_->setAccessibleName(QStringLiteral("Bon validé"));
    validStamp_->setToolTip(
        QStringLiteral("Un bon validé ne se modifie pas : cochez « Dévalider » et sauvegardez pour le dévalider."));
    validStamp_->hide();
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    count_->setProperty("role", QStringLiteral("count"));
    tools->addWidget(btnAddMachine_);
    tools->addWidget(btnAddOther_);
    tools->addStretch();
    tools->addWidget(validStamp_);
    tools->addSpacing(12);
    tools->addWidget(count_);
    lay->addLayout(tools);

    // The lines and their footer.
    model_ = new ExitLinesModel(this);
    grid_ = new zud::ui::ListView(this);
    grid_->setObjectName(QStringLiteral("BonS_DetailGrid"));
    grid_->setAccessibleName(QStringLiteral("Lignes du bon"));
    grid_->setModel(model_);
    grid_->setItemDelegate(new LineDelegate(grid_));
    grid_->setEmptyText(QStringLiteral("Double-clic pour ajouter"));
    grid_->horizontalHeader()->setSectionResizeMode(ExitLinesModel::Designation, QHeaderView::Stretch);
    // Only Designation stretches. The other widths are fixed so that the footer total lines up
    // under Montant Total.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setColumnWidth(ExitLinesModel::MontantU, 150);
    grid_->setColumnWidth(ExitLinesModel::Qte, 70);
    grid_->setColumnWidth(ExitLinesModel::MontantTotal, 150);
    grid_->setColumnWidth(ExitLinesModel::Delete, 110);
    // The viewport receives the double-clicks and the grid receives the Delete key; eventFilter
    // handles both.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("GridFooter"));
    footer->setProperty("role", QStringLiteral("totalsBar"));
    auto *fl = new QHBoxLayout(footer);
    fl->setContentsMargins(10, 6, 10, 6);
    fl->addStretch();
    fl->addWidget(new QLabel(QStringLiteral("Montant total"), footer));
    total_ = new QLabel(footer);
    total_->setObjectName(QStringLiteral("lbl_MontantTotal"));
    total_->setProperty("role", QStringLiteral("total"));
    total_->setAccessibleName(QStringLiteral("Montant total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setMinimumWidth(150);
    fl->addWidget(total_);
    fl->addSpacing(104); // the delete column, less the cells' own margin: the total sits under its column
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(12, 0, 12, 0);
    gridBox->setSpacing(0);
    gridBox->addWidget(grid_, 1);
    gridBox->addWidget(footer);
    lay->addLayout(gridBox, 1);

    // Payment, options, save and cancel.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    bottom->setSpacing(12);
    auto *pay = new QGroupBox(QStringLiteral("Paiement"), this);
    auto *pg = new QGridLayout(pay);
    auto *payLabel = new QLabel(QStringLiteral("Versement :"), pay);
    versement_ = new zud::ui::MoneyEdit(pay);
    versement_->setObjectName(QStringLiteral("edt_Versement"));
    versement_->setProperty("role", QStringLiteral("payment"));
    versement_->setAccessibleName(QStringLiteral("Versement"));
    versement_->setMinimumWidth(130);
    payLabel->setBuddy(versement_);
    btnFill_ = button(QStringLiteral("= Montant total"), QStringLiteral("btn_VersementTotal"), pay);
    btnFill_->setToolTip(QStringLiteral("Versement égal au montant total du bon"));
    rest_ = new QLabel(pay);
    rest_->setObjectName(QStringLiteral("lbl_Reste"));
    rest_->setProperty("role", QStringLiteral("rest"));
    rest_->setAccessibleName(QStringLiteral("Reste à payer"));
    pg->addWidget(payLabel, 0, 0);
    pg->addWidget(versement_, 0, 1);
    pg->addWidget(btnFill_, 0, 2);
    restCaption_ = new QLabel(pay);
    restCaption_->setObjectName(QStringLiteral("lbl_ResteTitre"));
    pg->addWidget(restCaption_, 1, 0);
    pg->addWidget(rest_, 1, 1, Qt::AlignRight);
    bottom->addWidget(pay);

    auto *options = new QGroupBox(QStringLiteral("Après sauvegarde"), this);
    auto *og = new QGridLayout(options);
    cbValider_ = new QCheckBox(QStringLiteral("Valider"), options);
    cbValider_->setObjectName(QStringLiteral("cb_Valider"));
    cbFormatA4_ = new QCheckBox(QStringLiteral("Imprimer le bon Format A4"), options);
    cbFormatA4_->setObjectName(QStringLiteral("cbFormatA4"));
    cbAvecSolde_ = new QCheckBox(QStringLiteral("Avec ( Solde Total )"), options);
    cbAvecSolde_->setObjectName(QStringLiteral("cbAvecSolde"));
    cbApercu_ = new QCheckBox(QStringLiteral("Aperçu"), options);
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbPrinterOptions_ = new QCheckBox(QStringLiteral("Paramètres de l'imprimante"), options);
    cbPrinterOptions_->setObjectName(QStringLiteral("cbPrinterOptions"));
    og->addWidget(cbValider_, 0, 0);
    og->addWidget(cbFormatA4_, 0, 1);
    og->addWidget(cbAvecSolde_, 0, 2);
    og->addWidget(cbApercu_, 1, 1);
    og->addWidget(cbPrinterOptions_, 1, 2);
    // Only the print options re-run updateOptions, since Valider enables nothing else.
    for (QCheckBox *c : {cbFormatA4_, cbAvecSolde_, cbApercu_, cbPrinterOptions_})
        connect(c, &QCheckBox::toggled, this, &Tfrm_Bon_de_sortie::updateOptions);
    bottom->addWidget(options, 1);
    btnSave_ = button(QStringLiteral("Sauvegarder "), QStringLiteral("btn_Save"), this);
    btnSave_->setToolTip(QStringLiteral("Entrée"));
    btnSave_->setProperty("role", QStringLiteral("primary"));
    btnCancel_ = button(QStringLiteral("Annuler"), QStringLiteral("Annuler_btn"), this);
    btnCancel_->setToolTip(QStringLiteral("Échap"));
    bottom->addWidget(btnSave_, 0, Qt::AlignBottom);
    bottom->addWidget(btnCancel_, 0, Qt::AlignBottom);
    lay->addLayout(bottom);

    // The picker and the dialogs are created once and reused for each voucher. begin() hides the
    // picker, and btn_AjouterReparationClick aims it at the current client.
    picker_ = new Tfrm_Client_machines_BonSortie(ctx_, this);
    picker_->setAddMachine([this](qint64 id) { return addMachine(id); });
    freeLine_ = new Tfrm_Ajt_BS_Autres(this);
    freeLine_->setAddLine([this](const QString &d, Money m, int q) { return addFreeLine(d, m, q); });
    confirm_ = new TFrm_BS_confirmVersement(this);

    connect(head_->selectButton(), &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::Btn_SelectClick);
    connect(head_, &zud::ui::VoucherHead::selectRequested, this, &Tfrm_Bon_de_sortie::Btn_SelectClick);
    connect(btnAddMachine_, &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::btn_AjouterReparationClick);
    connect(btnAddOther_, &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::btn_AjouterAutresClick);
    connect(btnFill_, &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::btn_VersementTotalClick);
    connect(btnSave_, &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::btn_SaveClick);
    connect(btnCancel_, &QPushButton::clicked, this, &Tfrm_Bon_de_sortie::Annuler_btnClick);
    // textEdited comes only from typing, not from setValue. The rest therefore follows each key,
    // while the payment itself is written once editing finishes, through commitPayment.
    connect(versement_, &QLineEdit::textEdited, this, [this] {
        setModified();
        showTotals();
    });
    connect(versement_, &QLineEdit::editingFinished, this, &Tfrm_Bon_de_sortie::commitPayment);
    // begin() sets the date under a signal blocker, so only a user change reaches this handler,
    // and the date is written at once.
    connect(head_->dateEdit(), &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!voucher_ || readOnly_ || !d.isValid())
            return;
        if (zud::ui::guarded(this, [&] { voucher_->setDate(d); }))
            setModified();
    });
    // After a refused price the model still shows the typed value, so the lines are re-read. The
    // re-read is queued so it runs after the model's setData and the delegate have returned, and
    // it passes the line id so that line stays current.
    connect(model_, &ExitLinesModel::priceEdited, this, [this](qint64 id, Money m) {
        if (zud::ui::guarded(this, [&] { voucher_->setLinePrice(id, m); }))
            setModified();
        else
            QMetaObject::invokeMethod(
                this, [this, id] { refreshLines(id); }, Qt::QueuedConnection);
        showTotals();
    });
    // setLineQuantity returns whether it took the quantity. A false result is handled like a
    // failed write.
    connect(model_, &ExitLinesModel::quantityEdited, this, [this](qint64 id, int q) {
        const auto ok = zud::ui::guarded(this, [&] { return voucher_->setLineQuantity(id, q); });
        if (ok && *ok)
            setModified();
        else
            QMetaObject::invokeMethod(
                this, [this, id] { refreshLines(id); }, Qt::QueuedConnection);
        showTotals();
    });
    resize(1060, 680);
}

void Tfrm_Bon_de_sortie::begin(ExitVoucher *voucher, const QString &title) {
    // Starting a voucher means nothing is saved or modified yet, and a picker left open for the
    // previous voucher is hidden.
    voucher_ = voucher;
    savedId_ = 0;
    clearModified();
    picker_->hide();
    title_->setTitle(title);
    ExitHeader h;
    // An unreadable header is replaced by a default one so the window still opens; its invalid
    // date is then replaced by today's.
    if (!zud::ui::guardedRead(this, [&] { h = voucher_->header(); }))
        h = {};
    readOnly_ = h.Valider;
    head_->setNumber(h.id_bonS);
    {
        QSignalBlocker b(head_->dateEdit());
        head_->dateEdit()->setDate(h.Date_sortie.isValid() ? h.Date_sortie : QDate::currentDate());
    }
    // payment_ keeps the last value written to the voucher. commitPayment compares the field
    // against it to skip unchanged writes.
    payment_ = h.versement;
    versement_->setValue(h.versement);
    // A draft starts ticked for validation when the shop validates on saving and the user may
    // validate; a validated voucher offers its devalidation, unticked.
    const bool mayValidate = ctx_.session.can(shell::Perm::BonS_validerNonV);
    cbValider_->setText(readOnly_ ? QStringLiteral("Dévalider") : QStringLiteral("Valider"));
    cbValider_->setEnabled(mayValidate);
    cbValider_->setToolTip(mayValidate ? QString() : QStringLiteral("Vous n'avez pas l'autorisation de valider les bons"));
    // Validation is pre-ticked only for a draft the user may validate, and only when
    // autoValidateDefault reads true. A failed read leaves the box unticked.
    bool autoValidate = false;
    if (!readOnly_ && mayValidate)
        zud::ui::guardedRead(this, [&] { autoValidate = autoValidateDefault(ctx_.db()); });
    cbValider_->setChecked(autoValidate);
    // applyReadOnly must come before refreshLines, which adds delete buttons only when the voucher
    // is not read-only.
    applyReadOnly();
    updateOptions();
    showClient();
    refreshLines();
    btnSave_->setFocus();
}

void Tfrm_Bon_de_sortie::applyReadOnly() {
    const bool edit = !readOnly_;
    // Client selection needs both an editable voucher and the selectClient hook, but the tooltip
    // reflects only the hook.
    head_->selectButton()->setEnabled(edit && bool(ctx_.actions.selectClient));
    head_->selectButton()->setToolTip(ctx_.actions.selectClient
                                          ? QStringLiteral("F1 ou Alt+Entrée")
                                          : QStringLiteral("La sélection des clients n'est pas disponible"));
    btnAddMachine_->setEnabled(edit);
    btnAddOther_->setEnabled(edit);
    head_->dateEdit()->setEnabled(edit);
    versement_->setEnabled(edit);
    btnFill_->setEnabled(edit);
    validStamp_->setVisible(readOnly_);
    model_->setReadOnly(readOnly_);
    // A validated voucher also loses the delete column, selection and every edit trigger, on top
    // of the model's own read-only state.
    grid_->setColumnHidden(ExitLinesModel::Delete, readOnly_);
    grid_->setSelectionMode(readOnly_ ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(readOnly_ ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                           QAbstractItemView::AnyKeyPressed);
    grid_->setEmptyText(readOnly_ ? QStringLiteral("Le bon est vide") : QStringLiteral("Double-clic pour ajouter"));
}

void Tfrm_Bon_de_sortie::updateOptions() {
    // Printing happens after the save, through the printing hook; every user may print.
    const bool canPrint = bool(ctx_.actions.printExit);
    const QString why = canPrint ? QString() : QStringLiteral("L'impression n'est pas disponible");
    // The A4 box drives the rest: with it unticked, balance, preview and printer options are
    // greyed. Printer options are also greyed while preview is ticked.
    const bool doc = canPrint && cbFormatA4_->isChecked();
    cbFormatA4_->setEnabled(canPrint);
    cbAvecSolde_->setEnabled(doc);
    cbApercu_->setEnabled(doc);
    cbPrinterOptions_->setEnabled(doc && !cbApercu_->isChecked());
    for (QCheckBox *c : {cbFormatA4_, cbAvecSolde_, cbApercu_, cbPrinterOptions_})
        c->setToolTip(why);
}

ExitWindowChoice Tfrm_Bon_de_sortie::choice() const {
    ExitWindowChoice c;
    // Each option counts only when its box is both ticked and enabled, so a box left ticked while
    // greyed is ignored. For example, A4 unticked with Avec Solde ticked gives withBalance false.
    c.validate = cbValider_->isEnabled() && cbValider_->isChecked();
    c.printA4 = cbFormatA4_->isEnabled() && cbFormatA4_->isChecked();
    c.withBalance = c.printA4 && cbAvecSolde_->isChecked();
    c.preview = c.printA4 && cbApercu_->isChecked();
    c.printerOptions = c.printA4 && cbPrinterOptions_->isEnabled() && cbPrinterOptions_->isChecked();
    return c;
}

void Tfrm_Bon_de_sortie::showClient() {
    qint64 id = 0;
    std::optional<clients::Client> c;
    zud::ui::guardedRead(this, [&] {
        // No voucher, or a header without a client, gives id 0 and no load. The first two fields
        // tell VoucherHead whether a client is set and whether it could be loaded.
        id = voucher_ ? voucher_->header().id_client : 0;
        if (id > 0)
            c = clients::loadClient(ctx_.db(), id);
    });
    zud::ui::VoucherHead::Client shown{id >= 1, c.has_value(), {}, {}, {}, {}, {}};
    if (c) {
        shown.name = c->RaisonSocial;
        shown.tel = c->Telephone;
        shown.ville = c->Ville;
        shown.region = c->Region;
        shown.picture = clients::ui::clientPicture(ctx_.session.AppPath(), c->ImgUrl, c->Sexe);
    }
    head_->showClient(shown);
}

void Tfrm_Bon_de_sortie::refreshLines(qint64 selectLine) {
    std::vector<ExitLine> lines;
    if (voucher_)
        zud::ui::guardedRead(this, [&] { lines = voucher_->lines(); });
    // setLines replaces the model's content, so every delete button below is created again on each
    // refresh.
    model_->setLines(std::move(lines));
    if (!readOnly_) {
        for (int r = 0; r < model_->rowCount(); ++r) {
            const ExitLine &l = model_->lines()[r];
            auto *del = button(QStringLiteral("Supprimer"), QStringLiteral("btn_SupprimerLigne"), grid_);
            del->setProperty("role", QStringLiteral("lineDelete"));
            del->setAccessibleName(QStringLiteral("Supprimer la ligne ") + l.designation);
            del->setToolTip(QStringLiteral("Supprimer la ligne"));
            del->setFocusPolicy(Qt::NoFocus);
            // Each delete button carries its line's Id_Bondetail rather than its row, so it
            // removes the right line even after rows move.
            connect(del, &QPushButton::clicked, this, [this, id = l.Id_Bondetail] { deleteLineClick(id); });
            grid_->setIndexWidget(model_->index(r, ExitLinesModel::Delete), del);
        }
        // A selectLine of 0 means no request. The requested line becomes current if rowOf still
        // finds it; otherwise the last line does.
        const int row = selectLine ? model_->rowOf(selectLine) : -1;
        if (row >= 0)
            grid_->setCurrentIndex(model_->index(row, ExitLinesModel::MontantU));
        else if (model_->rowCount() > 0)
            grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, ExitLinesModel::MontantU));
    }
    // The line count and the totals follow every refresh.
    count_->setText(shell::counted(model_->rowCount(), QStringLiteral("ligne")));
    showTotals();
}

bool Tfrm_Bon_de_sortie::editingCell() const {
    // The cell editors live in the grid's viewport (so do the delete buttons, which take no focus).
    const QWidget *f = QApplication::focusWidget();
    return f && grid_->viewport()->isAncestorOf(f) && !qobject_cast<const QPushButton *>(f);
}

Money Tfrm_Bon_de_sortie::linesTotal() const {
    Money sum;
    // The total is summed from the model's lines, so it matches the grid before any save; each
    // line's amount comes from ExitLine::total().
    for (const ExitLine &l : model_->lines())
        sum += l.total();
    return sum;
}

void Tfrm_Bon_de_sortie::showTotals() {
    const Money total = linesTotal();
    total_->setText(formatMoney(total));
    // A payment field whose text is refused leaves the rest empty rather than computing it from a
    // wrong value.
    if (!versement_->refusal().isEmpty()) {
        rest_->clear(); // no rest for a payment that does not read
        return;
    }
    // Paid more than the total: the difference is handed back to the client.
    const Money rest = total - versement_->value().value_or(Money());
    // An empty field reads as no payment, so the rest is then the whole total.
    restCaption_->setText(text::restCaption(rest) + QStringLiteral(" :"));
    rest_->setAccessibleName(text::restCaption(rest));
    rest_->setText(formatMoney(text::restShown(rest)));
    // The sign picks the style: a total of 120.00 with 150.00 paid gives -30.00 and "back", 100.00
    // paid gives 20.00 and "true", and 120.00 paid gives "false".
    zud::ui::setStyleProperty(rest_, "owing",
                              rest > Money()   ? QStringLiteral("true")
                              : rest < Money() ? QStringLiteral("back")
                                               : QStringLiteral("false"));
}

bool Tfrm_Bon_de_sortie::commitPayment() {
    // Having nothing to write counts as success, so a save can go on for a validated voucher.
    if (!voucher_ || readOnly_)
        return true;
    // A payment that does not read stops here, and through btn_SaveClick it also blocks the save.
    if (!versement_->check())
        return false;
    const Money v = versement_->value().value_or(Money());
    // An unchanged payment gets no write and no modified mark.
    if (v == payment_)
        return true;
    const bool written = zud::ui::guarded(this, [&] { voucher_->setPayment(v); });
    if (written) {
        payment_ = v;
        setModified();
    } else {
        // On a failed write the field goes back to the last written value, so the field and the
        // voucher agree.
        versement_->setValue(payment_);
    }
    showTotals();
    return written;
}

void Tfrm_Bon_de_sortie::btn_VersementTotalClick() {
    if (readOnly_)
        return;
    // The total is taken from the lines shown, and commitPayment then writes it like a typed
    // payment.
    versement_->setValue(linesTotal());
    commitPayment();
}

void Tfrm_Bon_de_sortie::Btn_SelectClick() {
    if (!voucher_ || readOnly_ || !ctx_.actions.selectClient)
        return;
    // With lines on the voucher, the selector is not opened. The same message shows when setClient
    // itself refuses the client.
    if (model_->rowCount() > 0) {
        zud::ui::As_MSG(text::clientLocked(), true, this);
        return;
    }
    const std::optional<qint64> chosen = ctx_.actions.selectClient(this);
    // A cancelled or non-positive choice changes nothing, but showClient still refreshes the head.
    if (chosen && *chosen > 0) {
        const auto ok = zud::ui::guarded(this, [&] { return voucher_->setClient(*chosen); });
        if (ok && *ok)
            setModified();
        else if (ok)
            zud::ui::As_MSG(text::clientLocked(), true, this);
    }
    showClient();
}

bool Tfrm_Bon_de_sortie::ensureClient() {
    // Without a client, the selector opens once. The result tells callers whether a client is now
    // set, so cancelling stops the add.
    if (voucher_->header().id_client >= 1)
        return true;
    Btn_SelectClick();
    return voucher_->header().id_client >= 1;
}

void Tfrm_Bon_de_sortie::btn_AjouterReparationClick() {
    if (!voucher_ || readOnly_ || !ensureClient())
        return;
    QList<qint64> onVoucher, restorable;
    // Only the read of the voucher's machines is guarded, and a failure there opens no picker.
    if (!zud::ui::guardedRead(this, [&] { onVoucher = voucher_->machinesOnVoucher(); }))
        return;
    // savedToRestore becomes the picker's restorable list, the machines it offers again.
    restorable = voucher_->savedToRestore();
    placePicker();
    // placePicker runs before showFor, so the window appears already in place.
    picker_->showFor(voucher_->header().id_client, onVoucher, restorable);
}

void Tfrm_Bon_de_sortie::placePicker() {
    // Over the lower part of the voucher, leaving its first lines and the number of lines in
    // sight, centred on the window and kept on the screen.
    const QPoint lines = grid_->viewport()->mapToGlobal(QPoint(0, 0));
    // The picker is centred horizontally on the voucher window and placed 3 * 26 + 6 = 84 px below
    // the top of the lines' viewport. A viewport at y 300 puts the picker's top at 384.
    QPoint at(geometry().center().x() - picker_->width() / 2, lines.y() + 3 * 26 + 6);
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        // The std::max keeps clamp's upper bound from falling below the lower one when the picker
        // is larger than the screen. On a 1920-wide screen starting at x 0, a 1140-wide picker can
        // go no further right than 780.
        at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - picker_->width())));
        at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - picker_->height())));
    }
    picker_->move(at);
}

bool Tfrm_Bon_de_sortie::addMachine(qint64 idMachine) {
    if (!voucher_ || readOnly_)
        return false;
    // The call is guarded against the picker, so an error shows over it. An empty optional means
    // the write failed, and false is returned without a message of its own.
    const auto added = zud::ui::guarded(picker_, [&] { return voucher_->addMachineLine(idMachine); });
    if (!added)
        return false;
    // false from addMachineLine means the machine is no longer free. The picker reloads on this
    // false.
    if (!*added) {
        zud::ui::As_MSG(machineUnavailableText(), true, picker_);
        return false;
    }
    // refreshLines without an id makes the last line current.
    refreshLines();
    setModified();
    return true;
}

void Tfrm_Bon_de_sortie::btn_AjouterAutresClick() {
    // The client comes first: once the voucher has lines it can no longer change.
    if (!voucher_ || readOnly_ || !ensureClient())
        return;
    // reset clears the dialog before each opening, and the line is added here only on OK.
    freeLine_->reset();
    if (zud::ui::ShowFFform(freeLine_, this) != zud::ui::mrOk)
        return;
    addFreeLine(freeLine_->designation(), freeLine_->amount(), freeLine_->quantity());
}

bool Tfrm_Bon_de_sortie::addFreeLine(const QString &designation, Money amount, int quantity) {
    if (!voucher_ || readOnly_)
        return false;
    // The call is guarded against the free-line dialog, so errors show over it. A false result
    // means the voucher refused the values, which is reported as missing mandatory fields.
    const auto added = zud::ui::guarded(freeLine_, [&] { return voucher_->addFreeLine(designation, amount, quantity); });
    if (!added)
        return false;
    if (!*added) {
        zud::ui::As_MSG(text::mandatoryFields(), true, freeLine_);
        return false;
    }
    refreshLines();
    setModified();
    return true;
}

void Tfrm_Bon_de_sortie::deleteLineClick(qint64 idBondetail) {
    if (!voucher_ || readOnly_)
        return;
    const int row = model_->rowOf(idBondetail);
    // An id no longer in the model does nothing.
    if (row < 0)
        return;
    // The designation is read before removal so the confirmation can name the line.
    const QString object = model_->lines()[row].designation;
    if (zud::ui::asDestructiveConfirmation(text::confirmRemoveLine(), object, this) != zud::ui::mrYes)
        return;
    if (!zud::ui::guarded(this, [&] { voucher_->removeLine(idBondetail); }))
        return;
    // The line after it becomes current, or the one before when it was the last.
    const auto &lines = model_->lines();
    const qint64 keep = row + 1 < int(lines.size()) ? lines[row + 1].Id_Bondetail : row > 0 ? lines[row - 1].Id_Bondetail : 0;
    refreshLines(keep);
    setModified();
}

void Tfrm_Bon_de_sortie::btn_SaveClick() {
    // The typed payment is committed first, and a field that does not read or a failed write stops
    // the save.
    if (!voucher_ || !commitPayment())
        return;
    const auto h = zud::ui::guardedRead(this, [&] { return voucher_->header(); });
    if (!h)
        return;
    // id_client 0 means no client was chosen and gets a message. A negative id stops the save
    // without one.
    if (h->id_client == 0) {
        zud::ui::As_MSG(text::saveWithoutClient(), true, this);
        return;
    }
    if (h->id_client < 0)
        return;
    // Only a new voucher must have lines; an existing one may be saved empty.
    if (voucher_->isNew() && model_->rowCount() == 0) {
        zud::ui::As_MSG(text::emptyVoucher(), true, this);
        return;
    }
    // A validated voucher skips the payment question, since its payment cannot be edited.
    if (!readOnly_ && payment_.isZero()) {
        // No payment typed: confirm it (or type it) before the voucher is written.
        confirm_->setup(payment_, linesTotal());
        if (zud::ui::ShowFFform(confirm_, this) != zud::ui::mrOk)
            return;
        versement_->setValue(confirm_->payment());
        if (!commitPayment())
            return; // the payment could not be written: nothing is saved
    }
    // save() returns the voucher id, which is kept in savedId_. closeSaved runs only after a
    // successful save.
    if (!zud::ui::guarded(this, [&] { savedId_ = voucher_->save(); }))
        return;
    closeSaved();
}

void Tfrm_Bon_de_sortie::done(int r) {
    // The picker is a window of its own, so it is hidden whichever way the voucher closes.
    picker_->hide();
    VoucherDialog::done(r);
}

bool Tfrm_Bon_de_sortie::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == grid_->viewport()) {
            // Below the lines (or on an empty voucher) a double-click adds a machine line;
            // on a line it edits the cell.
            const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
            // indexAt is invalid on the empty space below the last row and everywhere on an empty
            // grid. The add itself refuses on a validated voucher.
            if (!grid_->indexAt(pos).isValid()) {
                btn_AjouterReparationClick();
                return true;
            }
            return false;
        }
    }
    // Delete acts only on the grid itself, and not while a cell editor has focus, where the key
    // must edit the text.
    if (o == grid_ && e->type() == QEvent::KeyPress && !readOnly_ && !editingCell()) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete) {
            const QModelIndex i = grid_->currentIndex();
            if (i.isValid())
                deleteLineClick(model_->lines()[i.row()].Id_Bondetail);
            // The key is consumed even with no current line, so it has no other effect.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrm_Bon_de_sortie::keyPressEvent(QKeyEvent *e) {
    // Enter while a price or a quantity is being typed confirms that cell only.
    if (isEnter(e) && editingCell())
        return;
    // F3 opens the free-line dialog from anywhere in the window; other keys go on to
    // VoucherDialog.
    if (e->key() == Qt::Key_F3) {
        btn_AjouterAutresClick();
        return;
    }
    VoucherDialog::keyPressEvent(e);
}

} // namespace zud::delivery::ui
