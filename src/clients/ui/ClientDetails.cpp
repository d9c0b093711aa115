/*
 * Builds and drives a frameless tool window for one client account: picture, name, phone, type,
 * sales total, payments, initial balance and current balance, with buttons for payments, new
 * vouchers and stepping through the list. The client shown is the ClientsPage's current one.
 * FormShow asks the page for its id, recomputes and stores the totals with applyBalanceRule, then
 * fill copies the result into the labels. The edit, payment and navigation handlers act through
 * the page first and then call FormShow again, so the window follows the page's current client.
 * The voucher buttons close the window and pass the client id to the application's actions.
 */
#include "clients/ui/ClientDetails.h"

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientWidgets.h"
#include "clients/ui/ClientsPage.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::clients::ui {

Tfrm_UserProper::Tfrm_UserProper(zud::ui::AppContext &ctx, ClientsPage &page, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), ctx_(ctx), page_(page) {
    setObjectName(QStringLiteral("Tfrm_UserProper"));
    setAccessibleName(QStringLiteral("Détails du compte"));
    setWindowTitle(QStringLiteral("Compte Détails"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("role", QStringLiteral("clientForm"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    title_ = newTitleBar(QStringLiteral("Compte Détails "), this);
    outer->addWidget(title_);
    connect(title_, &TitleBar::closeRequested, this, &QWidget::close);
    connect(title_, &TitleBar::doubleClicked, this, &QWidget::close);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(12);
    outer->addLayout(body);

    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("img_Client"));
    picture_->setAccessibleName(QStringLiteral("Photo du client"));
    picture_->setFixedSize(110, 110);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setProperty("role", QStringLiteral("photo"));
    head->addWidget(picture_);
    auto *ident = new QVBoxLayout;
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("lbl_RaisonSocial"));
    name_->setProperty("role", QStringLiteral("clientName"));
    name_->setWordWrap(true);
    phone_ = new QLabel(this);
    phone_->setObjectName(QStringLiteral("lbl_Telephone"));
    phone_->setProperty("role", QStringLiteral("caption"));
    type_ = new QLabel(this);
    type_->setObjectName(QStringLiteral("lbl_Type"));
    type_->setProperty("role", QStringLiteral("caption"));
    modifier_ = new QPushButton(QStringLiteral("Modifier..."), this);
    modifier_->setObjectName(QStringLiteral("lnk_modifier"));
    modifier_->setProperty("role", QStringLiteral("link"));
    modifier_->setCursor(Qt::PointingHandCursor);
    // autoDefault is off on every button here; Enter is dispatched by keyPressEvent instead.
    modifier_->setAutoDefault(false);
    ident->addWidget(name_);
    ident->addWidget(phone_);
    ident->addWidget(type_);
    ident->addWidget(modifier_, 0, Qt::AlignLeft);
    versements_ = new QPushButton(QStringLiteral("Tous les versements..."), this);
    versements_->setObjectName(QStringLiteral("lnk_versements"));
    versements_->setProperty("role", QStringLiteral("link"));
    versements_->setCursor(Qt::PointingHandCursor);
    versements_->setAutoDefault(false);
    ident->addWidget(versements_, 0, Qt::AlignLeft);
    ident->addStretch();
    head->addLayout(ident, 1);
    body->addLayout(head);

    auto *amounts = new QGridLayout;
    amounts->setHorizontalSpacing(16);
    amounts->setVerticalSpacing(6);
    // Puts a caption and a right-aligned value label on one grid row and returns the value label,
    // which fill() later sets.
    auto addAmount = [&](int row, const QString &caption, const char *name) {
        auto *c = new QLabel(caption, this);
        c->setProperty("role", QStringLiteral("caption"));
        auto *v = new QLabel(this);
        v->setObjectName(QLatin1String(name));
        v->setProperty("role", QStringLiteral("amount"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setAccessibleName(caption.trimmed());
        amounts->addWidget(c, row, 0);
        amounts->addWidget(v, row, 1);
        return v;
    };
    totalVente_ = addAmount(0, QStringLiteral("Montant total :"), "lbl_TotalVente");
    versment_ = addAmount(1, QStringLiteral("Versement total :"), "lbl_Versment");
    soldeInitial_ = addAmount(2, QStringLiteral("Solde initial :"), "lbl_SoldeIinital");
    body->addLayout(amounts);

    auto *soldePanel = new QFrame(this);
    soldePanel->setObjectName(QStringLiteral("pnl_SoldeActual"));
    soldePanel->setProperty("role", QStringLiteral("balance"));
    auto *soldeLay = new QHBoxLayout(soldePanel);
    soldeLay->setContentsMargins(12, 8, 12, 8);
    soldeLay->addWidget(new QLabel(QStringLiteral("Solde actual"), soldePanel));
    solde_ = new QLabel(soldePanel);
    solde_->setObjectName(QStringLiteral("lbl_Solde"));
    solde_->setProperty("role", QStringLiteral("balanceAmount"));
    solde_->setAccessibleName(QStringLiteral("Solde actual"));
    solde_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    soldeLay->addWidget(solde_, 1);
    body->addWidget(soldePanel);

    btnv_ = new QPushButton(QStringLiteral("+ VERSEMENT"), this);
    btnv_->setObjectName(QStringLiteral("btnv"));
    btnv_->setAutoDefault(false);
    body->addWidget(btnv_);

    auto *actions = new QHBoxLayout;
    btnr_ = new QPushButton(QStringLiteral("NOUVEAU\nBON DE RECEPTION"), this);
    btnr_->setObjectName(QStringLiteral("btnr"));
    btnr_->setStyleSheet(QStringLiteral("padding:8px 14px;font-weight:bold;"));
    btnr_->setAccessibleName(QStringLiteral("Nouveau bon de réception"));
    btnr_->setAutoDefault(false);
    btns_ = new QPushButton(QStringLiteral("NOUVEAU\nBON DE SORTIE"), this);
    btns_->setObjectName(QStringLiteral("btns"));
    btns_->setStyleSheet(QStringLiteral("padding:8px 14px;font-weight:bold;"));
    btns_->setAccessibleName(QStringLiteral("Nouveau bon de sortie"));
    btns_->setAutoDefault(false);
    actions->addWidget(btnr_);
    actions->addWidget(btns_);
    body->addLayout(actions);

    auto *nav = new QHBoxLayout;
    prev_ = new QToolButton(this);
    prev_->setObjectName(QStringLiteral("nav_Precedent"));
    prev_->setArrowType(Qt::LeftArrow);
    prev_->setAccessibleName(QStringLiteral("Compte précédent"));
    prev_->setToolTip(QStringLiteral("Compte précédent"));
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("nav_Suivant"));
    next_->setArrowType(Qt::RightArrow);
    next_->setAccessibleName(QStringLiteral("Compte suivant"));
    next_->setToolTip(QStringLiteral("Compte suivant"));
    nav->addStretch();
    nav->addWidget(prev_);
    nav->addWidget(next_);
    body->addLayout(nav);

    connect(modifier_, &QPushButton::clicked, this, &Tfrm_UserProper::lnk_modifierClick);
    connect(versements_, &QPushButton::clicked, this, &Tfrm_UserProper::lnk_versementsClick);
    connect(btnv_, &QPushButton::clicked, this, &Tfrm_UserProper::btnvClick);
    connect(btnr_, &QPushButton::clicked, this, &Tfrm_UserProper::btnrClick);
    connect(btns_, &QPushButton::clicked, this, &Tfrm_UserProper::btnsClick);
    // The arrows step the page's current row by one in either direction; navigate refreshes only
    // when the page actually moved.
    connect(prev_, &QToolButton::clicked, this, [this] { navigate(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { navigate(1); });
    setMinimumWidth(420);
}

void Tfrm_UserProper::FormShow() {
    const qint64 id = page_.currentId();
    // An id of 0 means the page has no current client; the window is neither filled nor shown.
    if (id == 0)
        return;
    // applyBalanceRule writes the recomputed totals, so each showing also updates the stored row.
    // The result is doubly optional: the outer value is empty when guarded yields nothing, and the
    // inner one is empty when no client has this id. In either case the window keeps what it
    // showed.
    const auto c = zud::ui::guarded(this, [&] { return applyBalanceRule(ctx_.db(), id); });
    if (!c || !*c)
        return;
    client_ = **c;
    fill();
    // The window is centred over the parent's window only on its first appearance; refreshes while
    // it is visible leave its position unchanged.
    if (!isVisible()) {
        adjustSize();
        if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
            move(w->geometry().center() - rect().center());
    }
    show();
    // raise and activate also bring forward a window that is already shown but covered.
    raise();
    activateWindow();
}

void Tfrm_UserProper::fill() {
    const Client &c = client_;
    // The picture box is 110 px, so the pixmap is scaled to fit 106 × 106 with its aspect ratio
    // kept; a null pixmap clears the box.
    const QPixmap pm = clientPicture(ctx_.session.AppPath(), c.ImgUrl, c.Sexe);
    if (pm.isNull())
        picture_->clear();
    else
        picture_->setPixmap(pm.scaled(picture_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    name_->setText(c.RaisonSocial);
    phone_->setText(c.Telephone.isEmpty() ? QStringLiteral("Pas de téléphone") : QStringLiteral("Tél. : ") + c.Telephone);
    type_->setText(typeText(c.type_client));
    totalVente_->setText(formatMoney(c.TotalVente));
    versment_->setText(formatMoney(c.Versment));
    soldeInitial_->setText(formatMoney(c.SoldeIinital));
    // Solde is SoldeIinital + TotalVente − Versment; for example 1000 + 5000 − 4500 shows 1500
    // owed.
    solde_->setText(formatMoney(c.Solde()));
    // Each button is enabled only when its action callback is set in the context; the click
    // handlers test the same callbacks again before calling them.
    btnr_->setEnabled(bool(ctx_.actions.newReception));
    btns_->setEnabled(bool(ctx_.actions.newExit));
    versements_->setEnabled(bool(ctx_.actions.openPayments));
    btnv_->setEnabled(bool(ctx_.actions.addPayment));
    title_->setTitle(QStringLiteral("Compte Détails  —  N° ") + QString::number(c.id_client));
}

void Tfrm_UserProper::lnk_modifierClick() {
    // Runs the page's modify command, then FormShow re-reads the page's current client and its
    // totals so that saved changes appear.
    page_.Btn_Clients_ModiferClick();
    FormShow();
}

void Tfrm_UserProper::btnrClick() {
    // With no client loaded (id 0) or no reception action set, the click does nothing.
    if (client_.id_client <= 0 || !ctx_.actions.newReception)
        return;
    // The id is kept in a local, and the window closes before the voucher action starts.
    const qint64 client = client_.id_client;
    close();
    ctx_.actions.newReception(client);
}

void Tfrm_UserProper::btnsClick() {
    if (client_.id_client <= 0 || !ctx_.actions.newExit)
        return;
    const qint64 client = client_.id_client;
    close();
    ctx_.actions.newExit(client);
}

void Tfrm_UserProper::lnk_versementsClick() {
    // FormShow would show the window again, so it is called only when the window is still visible
    // after the payments command.
    page_.btn_Clients_VersementsClick();
    if (isVisible())
        FormShow();
}

void Tfrm_UserProper::btnvClick() {
    const qint64 id = client_.id_client;
    if (id <= 0 || !ctx_.actions.addPayment)
        return;
    // When addPayment returns false, the window is left as it is.
    if (!ctx_.actions.addPayment(this, id))
        return; // a saved payment has refreshed the lists
    // FormShow reads page_.currentId(), so the page is first pointed back at this client.
    page_.locateShowingAll(id);
    FormShow(); // the new payment shows in the totals at once
}

void Tfrm_UserProper::navigate(int delta) {
    // When moveCurrent returns false, the window stays on its client.
    if (page_.moveCurrent(delta))
        FormShow();
}

void Tfrm_UserProper::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button, Enter presses it; elsewhere it closes the window, as Escape does.
        if (!zud::ui::pressFocusedButton(this))
            close();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// A double click anywhere on the window closes it, as a double click on the title bar does.
void Tfrm_UserProper::mouseDoubleClickEvent(QMouseEvent *) { close(); }

} // namespace zud::clients::ui
