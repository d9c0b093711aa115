/*
 * The window listing one client's payments. It has the client's panel, a filtered grid of
 * loadClientPayments rows, the total of the rows shown, and the add, modify and delete commands,
 * which are handed to PaymentCommands. openFor reads the client and the rows and must succeed
 * before the window is shown. It also sets client_, the client that every later reload and
 * addition uses. After a command succeeds, reload reads the rows again and places the cursor.
 * Every way of closing the window accepts it.
 */
#include "payments/ui/Tfrm_Versements.h"

#include "clients/Clients.h"
#include "clients/ui/ClientWidgets.h"
#include "payments/Payments.h"
#include "payments/ui/PaymentCommands.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FilteredGrid.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "storage/Palette.h"
#include "shell/ui/TitleBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zud::payments::ui {

using storage::RowSet;
using zud::ui::RowSetModel;

namespace {

// For example, id_BonS 17 names voucher N° 17. A row marked not deletable that has no voucher
// number gets the general wording.
QString voucherPaymentTip(const RowSet &rs, int r) {
    const qint64 bon = rs.integer(r, pc::id_BonS);
    return bon > 0 ? QStringLiteral("Versement du bon de sortie N° %1 : il suit la validation de son bon").arg(bon)
                   : QStringLiteral("Versement d'un bon de sortie : il suit la validation de son bon");
}

// Voucher payments are written in the muted colour, with a tip saying why they stay as they are.
QVariant voucherLook(const RowSet &rs, int r, int role) {
    // Free payments get an empty QVariant, so the model falls back to the normal look for them.
    if (!rowIsVoucherPayment(rs, r))
        return {};
    if (role == Qt::ToolTipRole)
        return voucherPaymentTip(rs, r);
    if (role == Qt::ForegroundRole)
        return QColor(zud::Palette::current().textMuted);
    return {};
}

// Command buttons are not auto-default. Enter is left to keyPressEvent, which presses the focused
// button or closes the window.
QPushButton *commandButton(const QString &text, const QString &objectName, const QString &role, const QString &tip,
                           QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setProperty("role", role);
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace

Tfrm_Versements::Tfrm_Versements(zud::ui::AppContext &ctx, PaymentCommands &commands, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx), commands_(commands) {
    setObjectName(QStringLiteral("Tfrm_Versements"));
    setWindowTitle(QStringLiteral("Paiements / Versements "));
    setAccessibleName(QStringLiteral("Paiements / Versements"));
    setModal(true);
    setProperty("role", QStringLiteral("editor"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    title_ = new zud::ui::TitleBar(this);
    title_->followWindowTitle(this);
    // The cross and a double-click on the title accept the window, like Fermer. Closing this
    // window is never a cancellation.
    connect(title_, &zud::ui::TitleBar::closeRequested, this, &QDialog::accept);
    connect(title_, &zud::ui::TitleBar::doubleClicked, this, &QDialog::accept);
    outer->addWidget(title_);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(14, 12, 14, 12);
    content->setSpacing(10);
    outer->addLayout(content, 1);

    // The client.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl_Client"));
    panel->setProperty("role", QStringLiteral("clientPanel"));
    auto *panelLay = new QHBoxLayout(panel);
    panelLay->setContentsMargins(10, 8, 10, 8);
    panelLay->setSpacing(14);
    picture_ = new QLabel(panel);
    picture_->setObjectName(QStringLiteral("img_Client"));
    picture_->setProperty("role", QStringLiteral("photo"));
    picture_->setAccessibleName(QStringLiteral("Photo du client"));
    // The picture has a fixed 84-pixel square. fillClient scales the photo to 80 by 80 inside it.
    picture_->setFixedSize(84, 84);
    picture_->setAlignment(Qt::AlignCenter);
    panelLay->addWidget(picture_);
    auto *ident = new QVBoxLayout;
    ident->setSpacing(2);
    name_ = new QLabel(panel);
    name_->setObjectName(QStringLiteral("lbl_RaisonSocial"));
    name_->setProperty("role", QStringLiteral("clientName"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phone_ = new QLabel(panel);
    phone_->setObjectName(QStringLiteral("lbl_Telephone"));
    phone_->setProperty("role", QStringLiteral("caption"));
    ville_ = new QLabel(panel);
    ville_->setObjectName(QStringLiteral("lbl_Ville"));
    ville_->setProperty("role", QStringLiteral("caption"));
    region_ = new QLabel(panel);
    region_->setObjectName(QStringLiteral("lbl_Region"));
    region_->setProperty("role", QStringLiteral("caption"));
    ident->addWidget(name_);
    ident->addWidget(phone_);
    ident->addWidget(ville_);
    ident->addWidget(region_);
    ident->addStretch();
    panelLay->addLayout(ident, 1);
    selectClient_ = commandButton(QStringLiteral("Selectioner un client "), QStringLiteral("btn_SelectClient"),
                                  QStringLiteral("secondary"), QStringLiteral("Les versements d'un autre client"), panel);
    panelLay->addWidget(selectClient_, 0, Qt::AlignTop);
    content->addWidget(panel);

    // The payments.
    grid_ = new zud::ui::FilteredGrid(QStringLiteral("Grid_Versements"), this);
    grid_->view()->setAccessibleName(QStringLiteral("Versements du client"));
    // The columns must be set before any rows arrive through openFor.
    buildColumns();
    grid_->view()->setEmptyText(QStringLiteral("<Double-clic pour ajouter>"));
    // The viewport's events pass through eventFilter, which turns a double-click on an empty list
    // into an addition.
    grid_->view()->viewport()->installEventFilter(this);
    // Right-clicks raise customContextMenuRequested, and the menu opens at the clicked point,
    // mapped from viewport coordinates to the screen.
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    content->addWidget(grid_, 1);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbl_TotalVersements"));
    total_->setProperty("role", QStringLiteral("total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content->addWidget(total_);

    // The commands.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    add_ = commandButton(QStringLiteral("+Nouveau paiement/versement"), QStringLiteral("btn_Versements_Ajouter"),
                         QStringLiteral("primary"), QStringLiteral("F1"), this);
    modify_ = commandButton(QStringLiteral("* Modifier "), QStringLiteral("btn_Versements_Modifier"), QStringLiteral("secondary"),
                            QStringLiteral("F4"), this);
    remove_ = commandButton(QStringLiteral("- Supprimer"), QStringLiteral("btn_Versements_Supprimer"), QStringLiteral("danger"),
                            QString(), this);
    close_ = commandButton(QStringLiteral("Fermer"), QStringLiteral("btn_Versements_Fermer"), QStringLiteral("secondary"),
                           QStringLiteral("Échap"), this);
    buttons->addWidget(add_);
    buttons->addWidget(modify_);
    buttons->addWidget(remove_);
    buttons->addStretch();
    buttons->addWidget(close_);
    content->addLayout(buttons);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PM_Versements"));
    auto action = [this](const QString &text, const QString &name, const QKeySequence &key, void (Tfrm_Versements::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // With this shortcut context, F1 and F4 fire while the focus is anywhere inside this
            // window, and not from other windows. Supprimer passes an empty key, so it gets no
            // shortcut.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        addAction(a); // the keys work wherever the focus is in the window
        menu_->addAction(a);
        return a;
    };
    addAction_ = action(QStringLiteral("Nouveau paiement..."), QStringLiteral("mi_Versements_Ajouter"), QKeySequence(Qt::Key_F1),
                        &Tfrm_Versements::btn_AjouterClick);
    modifyAction_ = action(QStringLiteral("Modifier..."), QStringLiteral("mi_Versements_Modifier"), QKeySequence(Qt::Key_F4),
                           &Tfrm_Versements::btn_ModifierClick);
    removeAction_ = action(QStringLiteral("Supprimer"), QStringLiteral("mi_Versements_Supprimer"), QKeySequence(),
                           &Tfrm_Versements::btn_SupprimerClick);

    connect(add_, &QPushButton::clicked, this, &Tfrm_Versements::btn_AjouterClick);
    connect(modify_, &QPushButton::clicked, this, &Tfrm_Versements::btn_ModifierClick);
    connect(remove_, &QPushButton::clicked, this, &Tfrm_Versements::btn_SupprimerClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(selectClient_, &QPushButton::clicked, this, &Tfrm_Versements::btn_SelectClientClick);
    // Activating a row opens its modification. The id sent by the signal is ignored because
    // btn_ModifierClick reads the current row itself.
    connect(grid_, &zud::ui::FilteredGrid::activated, this, [this](qint64) { btn_ModifierClick(); });
    // Each filter change recomputes the total, so it always matches the rows shown.
    connect(grid_, &zud::ui::FilteredGrid::filtered, this, [this](int) { updateTotal(); });
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(grid_->view()->viewport()->mapToGlobal(at)); });

    setTabOrder(grid_->view(), add_);
    setTabOrder(add_, modify_);
    setTabOrder(modify_, remove_);
    setTabOrder(remove_, close_);
    setTabOrder(close_, selectClient_);
    resize(820, 580);
}

void Tfrm_Versements::buildColumns() {
    // Each column gets voucherLook, so a whole voucher-payment row is muted and carries the tip,
    // not just one cell.
    auto withLook = [](RowSetModel::Column c) {
        c.extra = voucherLook;
        return c;
    };
    RowSetModel::Column montant = zud::ui::listColumn(
        QStringLiteral("Montant"),
        [](const RowSet &rs, int r) -> QVariant { return formatMoney(Money::fromCents(rs.integer(r, pc::Montant))); },
        Qt::AlignRight | Qt::AlignVCenter);
    // The Montant column sorts on the stored cents, not on the formatted text. As text, "9" would
    // sort after "10".
    montant.sort.value = zud::ui::integerSort(pc::Montant);
    grid_->setColumns({withLook(zud::ui::dateColumn(QStringLiteral("Date"), pc::date_ent)),
                       withLook(zud::ui::textColumn(QStringLiteral("Heure"), pc::Time_ent)),
                       withLook(zud::ui::textColumn(QStringLiteral("Details"), pc::Details_ent)), withLook(std::move(montant))});
    // Column 2 is Details (Date 0, Heure 1, Details 2, Montant 3), and it takes the spare width.
    grid_->view()->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

bool Tfrm_Versements::openFor(qint64 client, qint64 payment) {
    std::optional<clients::Client> c;
    RowSet rows;
    // The payments are read only when the client exists.
    const bool read = zud::ui::guardedRead(this, [&] {
        c = clients::loadClient(ctx_.db(), client);
        if (c)
            rows = loadClientPayments(ctx_.db(), client);
    });
    // If the read fails, client_, the panel and the grid keep what they showed before.
    if (!read)
        return false;
    if (!c) {
        // Before the window's first showing it is not on screen, so the message goes over the
        // parent instead.
        zud::ui::As_MSG(outcomeText(Outcome::NoClient), true, isVisible() ? this : parentWidget());
        return false;
    }
    // client_ changes only after the client is found. A failed switch from btn_SelectClientClick
    // leaves the previous client's list in place.
    client_ = client;
    fillClient(*c);
    grid_->setRows(std::move(rows), pc::Id_versement);
    locateOrLatest(payment);
    updateTotal();
    // The select button is enabled only when the shell has provided a client chooser.
    selectClient_->setEnabled(bool(ctx_.actions.selectClient));
    return true;
}

void Tfrm_Versements::fillClient(const clients::Client &c) {
    const QPixmap pm = clients::ui::clientPicture(ctx_.session.AppPath(), c.ImgUrl, c.Sexe);
    if (pm.isNull())
        picture_->clear();
    else
        picture_->setPixmap(pm.scaled(picture_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    name_->setText(c.RaisonSocial);
    phone_->setText(QStringLiteral("Tél : ") + c.Telephone);
    ville_->setText(QStringLiteral("Ville  : ") + c.Ville);
    region_->setText(QStringLiteral("Région : ") + c.Region);
}

void Tfrm_Versements::reload(qint64 payment) {
    // If this read fails, the grid keeps its previous rows, and the cursor and total are still set
    // from them.
    zud::ui::guardedRead(this, [&] { grid_->setRows(loadClientPayments(ctx_.db(), client_), pc::Id_versement); });
    locateOrLatest(payment);
    updateTotal();
}

void Tfrm_Versements::locateOrLatest(qint64 payment) {
    // A payment of 0, or one the grid cannot locate (for instance, one hidden by the filter),
    // falls through to the latest payment.
    if (payment > 0 && grid_->locate(payment))
        return;
    // The payments are read oldest first: the latest is the last row read.
    const RowSet &rows = grid_->model()->rows();
    // The last row is taken from the source RowSet, which is in read order. So it is the latest by
    // date, time and number, whatever sort the view shows. If that row cannot be located either,
    // the first row is selected.
    if (!(rows.rowCount() > 0 && grid_->locate(rows.integer(rows.rowCount() - 1, pc::Id_versement))))
        grid_->selectFirst();
}

void Tfrm_Versements::updateTotal() {
    const zud::ui::RowSetModel *m = grid_->model();
    // Only the rows that the filter lets through are summed. For example, a filter that shows 3 of
    // 10 payments gives the total of those 3, mapped back to their source rows.
    std::vector<int> shown;
    shown.reserve(size_t(m->rowCount()));
    for (int i = 0; i < m->rowCount(); ++i)
        shown.push_back(m->sourceRow(i));
    total_->setText(QStringLiteral("Total versements :  ") + formatMoney(paymentsTotal(m->rows(), shown)));
}

qint64 Tfrm_Versements::currentPaymentId() const { return grid_->currentId(); }

// client_ stays 0 until an openFor succeeds, so there is no client to add for before that.
void Tfrm_Versements::btn_AjouterClick() {
    if (client_ <= 0)
        return;
    // add returns 0 when nothing was saved, and the list is then left as it is.
    if (const qint64 id = commands_.add(this, client_))
        reload(id);
}

void Tfrm_Versements::btn_ModifierClick() {
    const qint64 id = currentPaymentId();
    // An id of 0 from an empty list is still passed on. modify shows the empty-list message
    // itself.
    if (commands_.modify(this, id))
        reload(id);
}

void Tfrm_Versements::btn_SupprimerClick() {
    const qint64 id = currentPaymentId();
    // The position is taken before reload replaces the rows, because the deleted row's index is
    // needed afterwards.
    const QModelIndex at = grid_->view()->currentIndex();
    if (!commands_.remove(this, id))
        return;
    reload(0);
    // The list stays where the deleted payment was: on the one that followed it.
    const int rows = grid_->model()->rowCount();
    if (at.isValid() && rows > 0)
        grid_->view()->setCurrentIndex(grid_->model()->index(std::min(at.row(), rows - 1), 0));
}

void Tfrm_Versements::btn_SelectClientClick() {
    if (!ctx_.actions.selectClient)
        return;
    const std::optional<qint64> chosen = ctx_.actions.selectClient(this);
    // An empty result means the chooser was cancelled, and the current client stays.
    if (!chosen || *chosen <= 0)
        return;
    // The client list is moved to the chosen client as well, when the shell provides that action.
    if (ctx_.actions.locateClient)
        ctx_.actions.locateClient(*chosen);
    // With payment 0, the new client's list opens on their latest payment.
    openFor(*chosen, 0);
}

// Every close path, including the one Qt uses for Escape, reports acceptance.
void Tfrm_Versements::reject() { accept(); }

void Tfrm_Versements::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button, Enter presses it; elsewhere it closes the window.
        if (!zud::ui::pressFocusedButton(this))
            accept();
        return;
    case Qt::Key_Escape:
        accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool Tfrm_Versements::eventFilter(QObject *o, QEvent *e) {
    // A double-click on the empty list adds a payment.
    if (o == grid_->view()->viewport() && e->type() == QEvent::MouseButtonDblClick && grid_->model()->rowCount() == 0 &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        btn_AjouterClick();
        // The double-click is consumed, so the grid does not also handle it.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Tfrm_Versements::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The grid takes the focus when the window appears, so arrows and Enter act on the list at
    // once.
    grid_->view()->setFocus();
}

} // namespace zud::payments::ui
