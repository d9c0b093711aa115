/*
 * Builds the two-step login card and drives it. A QStackedWidget holds step 1, a user list that
 * reload fills from the database, and step 2, a password box. LoginNextClick goes from the
 * selected user to step 2; when that user has no password, it instead calls onLogin, after
 * passwordChosen may have asked for a first password. LoginButtonClick checks the typed password,
 * then either calls onLogin or shows an error that hides itself after a delay. An event filter
 * maps Enter and Escape on the list and password box to these steps, and the Outils link toggles a
 * repair button that calls onRepair.
 */
#include "shell/ui/LoginPage.h"
#include "shell/ui/Kit.h"

#include <algorithm>

#include "shell/Passwords.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FirstPasswordDialog.h"
#include "shell/ui/Guard.h"
#include "shell/ui/Icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zud::ui {

namespace {
QLabel *label(const QString &text, const char *name, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    // Each label gets an object name, so the style sheet can target it.
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

LoginPage::LoginPage(shell::Session &session, QWidget *parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("TabUser"));
    auto *outer = new QVBoxLayout(this);
    // Stretch 2 above and 3 below, with stretches on both sides, puts the fixed 420-wide card
    // slightly above the middle of the page.
    outer->addStretch(2);
    auto *center = new QHBoxLayout;
    outer->addLayout(center);
    center->addStretch();

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("LoginCard"));
    card->setFixedWidth(420);
    center->addWidget(card);
    center->addStretch();
    auto *cardLay = new QVBoxLayout(card);
    cardLay->setContentsMargins(32, 28, 32, 24);
    cardLay->setSpacing(10);

    auto *brand = label(QStringLiteral("TREMALINE - Zudmantel 2018"), "LoginBrand", card);
    brand->setAlignment(Qt::AlignCenter);
    cardLay->addWidget(brand);

    // Step 1 must be page 0 and step 2 page 1: isPasswordStep and showStep1 rely on that order.
    steps_ = new QStackedWidget(card);
    steps_->setObjectName(QStringLiteral("LoginSteps"));
    cardLay->addWidget(steps_);

    // Step 1: the user list.
    auto *step1 = new QWidget(steps_);
    step1->setObjectName(QStringLiteral("LoginStep1"));
    auto *s1 = new QVBoxLayout(step1);
    s1->setContentsMargins(0, 0, 0, 0);
    s1->addWidget(label(QStringLiteral("Connexion"), "LoginTitle", step1));
    s1->addWidget(label(QStringLiteral("Séléctionner un compte"), "LoginSubtitle", step1));
    list_ = new QListWidget(step1);
    list_->setObjectName(QStringLiteral("LoginUserList"));
    list_->setAccessibleName(QStringLiteral("Comptes"));
    list_->setIconSize(QSize(34, 34));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(240);
    // The filter turns Enter on the list into LoginNextClick.
    list_->installEventFilter(this);
    s1->addWidget(list_);
    auto *next = new QPushButton(QStringLiteral("Suivant >"), step1);
    next->setObjectName(QStringLiteral("LoginNext"));
    next->setProperty("role", QStringLiteral("primary"));
    // Enter is handled by the event filter, so no button takes it as the default.
    next->setAutoDefault(false);
    s1->addWidget(next, 0, Qt::AlignRight);
    connect(next, &QPushButton::clicked, this, &LoginPage::LoginNextClick);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { LoginNextClick(); });
    steps_->addWidget(step1);

    // Step 2: the password.
    auto *step2 = new QWidget(steps_);
    step2->setObjectName(QStringLiteral("LoginStep2"));
    auto *s2 = new QVBoxLayout(step2);
    s2->setContentsMargins(0, 0, 0, 0);
    s2->addWidget(label(QStringLiteral("Connexion"), "LoginTitle", step2));
    s2->addWidget(label(QStringLiteral("Saisissez votre mot de passe "), "LoginSubtitle", step2));
    stepPicture_ = label(QString(), "LoginPicture", step2);
    stepPicture_->setAlignment(Qt::AlignCenter);
    s2->addSpacing(8);
    s2->addWidget(stepPicture_);
    stepName_ = label(QString(), "LoginName", step2);
    stepName_->setAlignment(Qt::AlignCenter);
    s2->addWidget(stepName_);
    pass_ = new QLineEdit(step2);
    pass_->setObjectName(QStringLiteral("E_LogPass"));
    pass_->setAccessibleName(QStringLiteral("Mot de passe"));
    pass_->setEchoMode(QLineEdit::Password);
    pass_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    pass_->setPlaceholderText(QStringLiteral("Mot de passe "));
    limitWidth(pass_, shell::kMaxPasswordLength);
    pass_->installEventFilter(this);
    s2->addSpacing(6);
    s2->addWidget(pass_);

    // The error frame stays hidden until a wrong password. It hides again via its X button, the
    // timer, or any step change that calls hideError.
    error_ = new QFrame(step2);
    error_->setObjectName(QStringLiteral("LoginError"));
    auto *errLay = new QHBoxLayout(error_);
    errLay->setContentsMargins(10, 4, 4, 4);
    errLay->addWidget(label(QStringLiteral(" MOT DE PASSE INCORRECT !"), "LoginErrorText", error_), 1);
    auto *errClose = new QPushButton(QStringLiteral("X"), error_);
    errClose->setObjectName(QStringLiteral("LoginErrorClose"));
    errClose->setAccessibleName(QStringLiteral("Fermer le message"));
    errClose->setFlat(true);
    errClose->setAutoDefault(false);
    errLay->addWidget(errClose);
    connect(errClose, &QPushButton::clicked, this, &LoginPage::hideError);
    error_->hide();
    s2->addWidget(error_);

    auto *row = new QHBoxLayout;
    auto *change = new QPushButton(QStringLiteral("Changer l'Utilisateur"), step2);
    change->setObjectName(QStringLiteral("LoginChangeUser"));
    change->setProperty("role", QStringLiteral("link"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &LoginPage::showStep1);
    auto *go = new QPushButton(QStringLiteral("Se connecter"), step2);
    go->setObjectName(QStringLiteral("LoginButton"));
    go->setProperty("role", QStringLiteral("primary"));
    go->setAutoDefault(false);
    connect(go, &QPushButton::clicked, this, &LoginPage::LoginButtonClick);
    row->addWidget(change);
    row->addStretch();
    row->addWidget(go);
    s2->addStretch();
    s2->addLayout(row);
    steps_->addWidget(step2);

    // Tools.
    auto *tools = new QHBoxLayout;
    auto *outils = new QPushButton(QStringLiteral("Outils"), card);
    outils->setObjectName(QStringLiteral("btn_Outils"));
    outils->setProperty("role", QStringLiteral("link"));
    outils->setIcon(lineIcon(QStringLiteral("tools"), &Palette::textMuted));
    outils->setAutoDefault(false);
    repair_ = new QPushButton(QStringLiteral("Réparer la Base de Données"), card);
    repair_->setObjectName(QStringLiteral("btn_ReparerBase"));
    repair_->setProperty("role", QStringLiteral("link"));
    repair_->setIcon(lineIcon(QStringLiteral("database"), &Palette::textMuted));
    repair_->setAutoDefault(false);
    // Outils toggles this button. A click hides it again before calling onRepair, which may be
    // unset.
    repair_->hide();
    tools->addWidget(outils);
    tools->addWidget(repair_);
    tools->addStretch();
    cardLay->addSpacing(6);
    cardLay->addLayout(tools);
    connect(outils, &QPushButton::clicked, this, [this] { repair_->setVisible(!repair_->isVisible()); });
    connect(repair_, &QPushButton::clicked, this, [this] {
        repair_->hide();
        if (onRepair)
            onRepair();
    });

    outer->addStretch(3);

    // The error disappears 10 seconds after the last failed attempt; each failure restarts the
    // count.
    errorTimer_.setInterval(10000);
    errorTimer_.setSingleShot(true);
    connect(&errorTimer_, &QTimer::timeout, this, &LoginPage::hideError);
}

void LoginPage::reload() {
    // The selected user is kept by user code (0 when nothing is selected). If that code is not in
    // the new list, row 0 is selected.
    const qint64 keep = selectedUser();
    users_.clear();
    // After a failed repair the database is closed (the repair has said so): nobody can log in.
    if (session_.database().isOpen())
        zud::ui::guardedRead(this, [this] { users_ = shell::listUsers(session_.db()); });
    list_->clear();
    int row = 0;
    for (int i = 0; i < users_.size(); ++i) {
        const auto &u = users_[i];
        auto *item = new QListWidgetItem(avatarIcon(u.ImageProfil, 68), u.FullName, list_);
        item->setData(Qt::UserRole, u.Utilisateur_Code);
        // Width 0 leaves the width to the view; each row asks for 45 pixels.
        item->setSizeHint(QSize(0, 45));
        if (u.Utilisateur_Code == keep)
            row = i;
    }
    // With no users there is no current row, so LoginNextClick does nothing.
    if (!users_.isEmpty())
        list_->setCurrentRow(row);
    // Runs after the list is filled, because it measures the rows.
    fitListHeight();
    showStep1();
}

// The list is tall enough to show every user whole, up to kShownUsers of them; more scroll.
void LoginPage::fitListHeight() {
    constexpr int kShownUsers = 8;
    // Polishing first makes sizeHintForRow, spacing and frameWidth follow the style sheet.
    list_->ensurePolished();
    const int shown = std::min(list_->count(), kShownUsers);
    int rows = 0;
    for (int i = 0; i < shown; ++i)
        rows += list_->sizeHintForRow(i) + 2 * list_->spacing();
    // For example, 5 rows of 45 with spacing 0 and frame 1 need 229, so 240 wins; 8 such rows give
    // 364.
    list_->setMinimumHeight(std::max(240, rows + 2 * list_->frameWidth() + 2));
}

void LoginPage::showStep1() {
    hideError();
    steps_->setCurrentIndex(0);
    // The focus moves only while the page is visible.
    if (isVisible()) // a reload while logged in must not take the focus from the page in use
        list_->setFocus();
}

bool LoginPage::isPasswordStep() const { return steps_->currentIndex() == 1; }

qint64 LoginPage::selectedUser() const {
    const QListWidgetItem *item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool LoginPage::errorShown() const { return !error_->isHidden(); }

void LoginPage::LoginNextClick() {
    const int row = list_->currentRow();
    // The row is -1 when nothing is current. List rows and users_ are in the same order because
    // reload builds one from the other.
    if (row < 0 || row >= users_.size())
        return;
    // chosen_ is what step 2, LoginButtonClick and passwordChosen work on.
    chosen_ = users_[row];
    // A user without a password skips step 2. If passwordChosen returns false, the page stays on
    // step 1.
    if (!shell::hasPassword(chosen_.Password)) {
        if (passwordChosen() && onLogin)
            onLogin(chosen_);
        return;
    }
    hideError();
    pass_->clear();
    setAvatar(stepPicture_, chosen_.ImageProfil, 88);
    stepName_->setText(chosen_.FullName);
    steps_->setCurrentIndex(1);
    pass_->setFocus();
}

void LoginPage::LoginButtonClick() {
    // On step 1, chosen_ may be stale, so nothing is checked.
    if (!isPasswordStep())
        return;
    if (!shell::passwordMatches(chosen_.Password, pass_->text())) {
        error_->show();
        // Restarting the timer makes each new failure keep the error up for another 10 seconds.
        errorTimer_.start();
        // Selecting the text lets the next try replace it by just typing.
        pass_->selectAll();
        pass_->setFocus();
        return;
    }
    // The typed password does not stay in the box after a login.
    pass_->clear();
    hideError();
    if (onLogin)
        onLogin(chosen_);
}

bool LoginPage::passwordChosen() {
    const qint64 code = chosen_.Utilisateur_Code;
    const std::optional<bool> ask = guardedRead(this, [&] { return shell::mustChoosePassword(session_.db(), code); });
    // When guardedRead gives no value, the user does not come in.
    if (!ask)
        return false;
    if (!*ask)
        return true;
    // The dialog is made once, on first need, as a child of the page, and reused after that.
    if (!firstPassword_)
        firstPassword_ = new TFrm_ChoixMotDePasse(this);
    firstPassword_->openFor(chosen_.FullName);
    // Any result other than mrOk counts as a cancel.
    if (ShowFFform(firstPassword_, window()) != mrOk)
        return false;
    const QString password = firstPassword_->password();
    const bool saved = guarded(this, [&] {
        shell::choosePassword(session_.db(), code, password);
        // chosen_.Password is reread from the database, so onLogin gets the stored value.
        chosen_.Password = shell::loadUser(session_.db(), code).Password;
    });
    if (!saved)
        return false;
    // reload selects this same user again and shows step 1; the caller then calls onLogin.
    reload(); // the list holds the new password
    return true;
}

void LoginPage::hideError() {
    errorTimer_.stop();
    error_->hide();
}

void LoginPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Gives the focus to the control of whichever step is current whenever the page is shown.
    if (isPasswordStep())
        pass_->setFocus();
    else
        list_->setFocus();
}

bool LoginPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        // Returning true for these keys stops the list or the line edit from also acting on them;
        // other keys and events go on as usual.
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == list_ && enter) {
            LoginNextClick();
            return true;
        }
        if (o == pass_ && enter) {
            LoginButtonClick();
            return true;
        }
        if (o == pass_ && k->key() == Qt::Key_Escape) {
            showStep1();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace zud::ui
