/*
 * Shows the users in a three-column table and runs a shared user form to add or modify one. The
 * columns are the picture, the name (which carries the user code in UserRole) and an edit button.
 * The page registers its reload, current-row, locate and select-first callbacks with the context's
 * refresh hub and removes them on destruction. Each successful add or modify, and each showing of
 * the page, rebuilds the table from the database and reselects a user by code.
 */
#include "shell/ui/UsersPage.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/Icons.h"
#include "shell/ui/UserForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::ui {

UsersPage::UsersPage(AppContext &ctx, QWidget *parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Config_Utilisateurs"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 20);
    lay->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Utilisateurs / Réparateurs "), this);
    title->setObjectName(QStringLiteral("PageTitle"));
    head->addWidget(title);
    head->addStretch();
    auto *add = new QPushButton(QStringLiteral("Ajouter"), this);
    add->setObjectName(QStringLiteral("Config_Btn_Ajt_Utilisateur"));
    add->setProperty("role", QStringLiteral("primary"));
    add->setIcon(lineIcon(QStringLiteral("plus"), &Palette::onAccent));
    head->addWidget(add);
    lay->addLayout(head);
    connect(add, &QPushButton::clicked, this, &UsersPage::Config_Btn_Ajt_UtilisateurClick);

    // The table has no rows until reload fills it; the picture and button columns have blank
    // headers.
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("Grid_Utilisateurs"));
    grid_->setAccessibleName(QStringLiteral("Utilisateurs"));
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Nom et Prénom"), QString()});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->verticalHeader()->setDefaultSectionSize(52);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    grid_->setColumnWidth(0, 64);
    grid_->setColumnWidth(2, 64);
    grid_->setIconSize(QSize(38, 38));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are selected whole, one at a time, and the cells are read-only, so the table serves
    // only for choosing.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(false);
    grid_->setFocusPolicy(Qt::StrongFocus);
    lay->addWidget(grid_, 1);
    // The code comes from the name cell of the clicked row, whichever column was hit.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (QTableWidgetItem *it = grid_->item(row, 1))
            ModifierUtilisateurExecute(it->data(Qt::UserRole).toLongLong());
    });

    // The page owns one form and reuses it; openForAdd or openForModify resets it before each
    // showing.
    form_ = new TFrm_Ajt_Utilisateur(this);

    shell::RefreshHub::List list;
    list.name = lists::UsersConfig;
    list.reload = [this] { reload(); };
    list.currentId = [this] { return currentUser(); };
    list.locate = [this](qint64 id) { return locate(id); };
    list.selectFirst = [this] {
        if (grid_->rowCount() > 0)
            grid_->selectRow(0);
    };
    list.isShown = [this] { return isVisible(); };
    // The callbacks capture this, which is why the destructor removes them by this handle.
    hubHandle_ = ctx_.refresh.add(std::move(list));
}

UsersPage::~UsersPage() { ctx_.refresh.remove(hubHandle_); }

void UsersPage::reload() {
    // The current user is taken before the rows are replaced, so the same user can be selected
    // again afterwards.
    const qint64 keep = currentUser();
    const QList<shell::UserRecord> users = shell::listUsers(ctx_.db());
    // Resizing keeps the existing rows; setItem and setCellWidget then replace each row's
    // contents.
    grid_->setRowCount(int(users.size()));
    for (int r = 0; r < users.size(); ++r) {
        const auto &u = users[r];
        auto *pic = new QTableWidgetItem(avatarIcon(u.ImageProfil, 76), QString());
        auto *name = new QTableWidgetItem(u.FullName);
        name->setData(Qt::UserRole, u.Utilisateur_Code);
        grid_->setItem(r, 0, pic);
        grid_->setItem(r, 1, name);
        auto *edit = new QToolButton(grid_);
        edit->setObjectName(QStringLiteral("btn_ModifierUtilisateur_%1").arg(u.Utilisateur_Code));
        edit->setIcon(lineIcon(QStringLiteral("edit"), &Palette::iconMuted));
        edit->setIconSize(QSize(20, 20));
        edit->setToolTip(QStringLiteral("Modifier"));
        edit->setAccessibleName(QStringLiteral("Modifier ") + u.FullName);
        edit->setAutoRaise(true);
        const qint64 code = u.Utilisateur_Code;
        // The code is captured by value, so the button opens its own user whatever row it sits in.
        connect(edit, &QToolButton::clicked, this, [this, code] { ModifierUtilisateurExecute(code); });
        grid_->setCellWidget(r, 2, edit);
    }
    // Falls back to the first row when the kept user is gone or nothing was current (code 0).
    if (!locate(keep) && grid_->rowCount() > 0)
        grid_->selectRow(0);
}

qint64 UsersPage::currentUser() const {
    const int r = grid_->currentRow();
    const QTableWidgetItem *it = r >= 0 ? grid_->item(r, 1) : nullptr;
    // 0 means no user: there is no current row or no name item.
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

bool UsersPage::locate(qint64 code) {
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 1)->data(Qt::UserRole).toLongLong() == code) {
            grid_->selectRow(r);
            return true;
        }
    // When the code is not found, the selection stays as it was.
    return false;
}

void UsersPage::Config_Btn_Ajt_UtilisateurClick() {
    const std::optional<qint64> code = guarded(this, [&]() -> qint64 {
        // The new code is fixed before the form opens and comes back through record().
        form_->openForAdd(shell::nextUserCode(ctx_.db()), ctx_.session.AppPath());
        // Cancel returns 0, the same value that the check below treats as nothing added.
        if (ShowFFform(form_) != mrOk)
            return 0;
        shell::UserRecord user = form_->record();
        user.Stylish_ID = ctx_.session.CurrentStylish; // a new user starts with the theme in use
        return shell::addUser(ctx_.db(), user, form_->permissions(), form_->passwordChange());
    });
    // Both a guarded call with no value and a cancel (0) end here.
    if (code.value_or(0) == 0)
        return;
    guardedRead(this, [&] { reload(); });
    // The code returned by addUser is the one selected.
    locate(*code);
}

void UsersPage::ModifierUtilisateurExecute(qint64 code) {
    const bool saved = guarded(this, [&] {
                           const shell::UserRecord user = shell::loadUser(ctx_.db(), code);
                           // Code 0 from loadUser means there is no such user, so nothing opens.
                           if (user.Utilisateur_Code == 0)
                               return false;
                           // The person logged in, not the user being edited, decides whether the
                           // password-removal box is offered.
                           const bool admin = shell::loadUser(ctx_.db(), ctx_.session.CurrentUser).isAdministrator();
                           form_->openForModify(user, shell::Permissions::load(ctx_.db(), code), ctx_.session.AppPath(), admin);
                           if (ShowFFform(form_) != mrOk)
                               return false;
                           shell::updateUser(ctx_.db(), form_->record(), form_->permissions(), form_->passwordChange());
                           return true;
                       }).value_or(false);
    if (!saved)
        return;
    guardedRead(this, [&] { reload(); });
    locate(code);
}

void UsersPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The table reloads at every showing, so changes made while the page was hidden appear.
    guardedRead(this, [&] { reload(); });
}

} // namespace zud::ui
