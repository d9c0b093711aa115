/*
 * Implements the modal client picker. prepare() loads all client rows into a RowSetModel and
 * builds a ClientSearch over the same rows. Each edit of the search box replaces the model's row
 * filter with one that asks that search. The choice ends in selected_, which callers read through
 * selectedId() after the dialog returns. Adding a client goes through ClientCommands, then reloads
 * rows and search and moves the cursor to the new row. One event filter, on the grid viewport and
 * on every child widget, routes Return, Ctrl+Return, Escape and the arrow keys the same way
 * wherever focus is.
 */
#include "clients/ui/ClientSelect.h"

#include "clients/ui/ClientCommands.h"
#include "clients/ui/ClientWidgets.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/ListColumns.h"
#include "shell/ui/ListView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zud::clients::ui {

using zud::ui::RowSetModel;

namespace {
QString emptySelectionText() {
    return QStringLiteral("Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter un nouveau client");
}
} // namespace

TFrm_Load_Select_Client::TFrm_Load_Select_Client(zud::ui::AppContext &ctx, ClientCommands &commands, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx), commands_(commands) {
    setObjectName(QStringLiteral("TFrm_Load_Select_Client"));
    setAccessibleName(QStringLiteral("Sélectionnez un client"));
    setWindowTitle(QStringLiteral("Sélectionnez un client"));
    setProperty("role", QStringLiteral("clientForm"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    title_ = newTitleBar(QStringLiteral("Sélectionnez un client"), this);
    outer->addWidget(title_);
    connect(title_, &TitleBar::closeRequested, this, &QDialog::reject);
    connect(title_, &TitleBar::doubleClicked, this, &QDialog::reject);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(8);
    outer->addLayout(body);

    search_edit_ = new QLineEdit(this);
    search_edit_->setObjectName(QStringLiteral("edt_Recherche"));
    search_edit_->setPlaceholderText(QStringLiteral("Recherche"));
    search_edit_->setAccessibleName(QStringLiteral("Recherche"));
    search_edit_->setToolTip(QStringLiteral("Compte, nom, prénom, ville, région ou téléphone"));
    search_edit_->setClearButtonEnabled(true);
    search_edit_->setValidator(new UpperCaseValidator(search_edit_));
    body->addWidget(search_edit_);

    error_ = new ErrorPanel(this);
    body->addWidget(error_);

    model_ = new RowSetModel(this);
    model_->setColumns({zud::ui::textColumn(QStringLiteral("Compte"), col::RaisonSocial),
                        zud::ui::textColumn(QStringLiteral("Ville"), col::Ville),
                        zud::ui::phoneColumn(QStringLiteral("Téléphone"), col::Telephone)});
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid_Load_Clients"));
    grid_->setAccessibleName(QStringLiteral("Liste des clients"));
    zud::ui::setUpRowList(grid_, model_);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->setColumnWidth(1, 150);
    grid_->setColumnWidth(2, 130);
    // The filter goes on the viewport, not the table, because mouse events over the rows arrive at
    // the viewport; this lets eventFilter see double-clicks on empty space.
    grid_->viewport()->installEventFilter(this);
    body->addWidget(grid_, 1);
    zud::ui::addEmptyListText(grid_, QStringLiteral("<Aucun résultat>"), QStringLiteral("lbl_empty"))
        ->setStyleSheet(QStringLiteral("font-size:11pt;"));

    auto *addBar = new QFrame(this);
    addBar->setObjectName(QStringLiteral("add_bar"));
    addBar->setProperty("role", QStringLiteral("addBar"));
    auto *addLay = new QHBoxLayout(addBar);
    addLay->setContentsMargins(10, 6, 6, 6);
    addLay->addWidget(new QLabel(QStringLiteral("Vous pouvez ajouter un nouveau client rapidement "), addBar), 1);
    add_ = new QPushButton(QStringLiteral("Ajouter un client"), addBar);
    add_->setObjectName(QStringLiteral("btn_AjtClient"));
    add_->setAutoDefault(false);
    add_->setToolTip(QStringLiteral("Ctrl+Entrée"));
    addLay->addWidget(add_);
    body->addWidget(addBar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    select_ = new QPushButton(QStringLiteral("Sélectionner"), this);
    select_->setObjectName(QStringLiteral("Select_btn"));
    select_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Fermer"), this);
    close_->setObjectName(QStringLiteral("btn_Fermer"));
    close_->setAutoDefault(false);
    buttons->addWidget(select_);
    buttons->addWidget(close_);
    body->addLayout(buttons);

    connect(search_edit_, &QLineEdit::textChanged, this, &TFrm_Load_Select_Client::searchChanged);
    connect(select_, &QPushButton::clicked, this, &TFrm_Load_Select_Client::Select_btnClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &TFrm_Load_Select_Client::btn_AjtClientClick);
    // A double-click on a row selects it at once, the same as pressing Sélectionner.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex &) { Select_btnClick(); });

    // This runs after every child exists, so keys pressed in any widget created above reach
    // eventFilter first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(620, 520);
}

void TFrm_Load_Select_Client::prepare() {
    selected_ = 0;
    storage::RowSet rows = loadClientRows(ctx_.db());
    // The search is built from rows before they are moved into the model, since rows can't be used
    // after the move.
    search_ = std::make_shared<ClientSearch>(rows, ClientSearch::Fields::Selection);
    model_->setFilter(nullptr);
    model_->setRows(std::move(rows), col::id_client);
    error_->hide();
    // Signals are blocked so clear() doesn't call searchChanged. The explicit call below then runs
    // it once with empty text, which drops the filter and picks the first row.
    search_edit_->blockSignals(true);
    search_edit_->clear();
    search_edit_->blockSignals(false);
    searchChanged(QString());
    search_edit_->setFocus();
}

void TFrm_Load_Select_Client::searchChanged(const QString &text) {
    if (text.isEmpty()) {
        model_->setFilter(nullptr);
    } else {
        // The lambda holds its own shared_ptr, so the ClientSearch it queries stays alive even
        // after a reload replaces search_.
        std::shared_ptr<ClientSearch> search = search_;
        const storage::SearchNeedle typed(text);
        model_->setFilter([search, typed](const storage::RowSet &, int row) { return search->matchesText(row, typed); });
    }
    // The error is hidden only when there is something to show; with no rows, a previous message
    // stays up.
    if (model_->rowCount() > 0)
        error_->hide();
    ensureCurrentRow();
}

void TFrm_Load_Select_Client::ensureCurrentRow() {
    // Keeps a current row whenever the list has rows, so Select and the arrow keys always have a
    // row to work from.
    if (model_->rowCount() > 0 && !grid_->currentIndex().isValid())
        grid_->setCurrentIndex(model_->index(0, 0));
}

qint64 TFrm_Load_Select_Client::currentId() const {
    const QModelIndex i = grid_->currentIndex();
    // 0 stands for no current row.
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

void TFrm_Load_Select_Client::Select_btnClick() {
    ensureCurrentRow();
    // After ensureCurrentRow, a non-empty list always has a current row, so this branch takes its
    // id.
    if (model_->rowCount() > 0) {
        selected_ = currentId();
        accept();
        return;
    }
    // With no rows the dialog stays open, the selection is 0, and the message asks the user to
    // check the filter or add a client.
    selected_ = 0;
    error_->showText(emptySelectionText());
    search_edit_->setFocus();
}

void TFrm_Load_Select_Client::btn_AjtClientClick() {
    // The typed search text is handed to addClient. An id of 0 or below leaves the dialog as it
    // was.
    const qint64 id = commands_.addClient(this, search_edit_->text());
    if (id <= 0)
        return;
    // Clearing emits textChanged, so searchChanged drops the filter built over the old rows before
    // the rows change, and the typed text can't hide the new client.
    search_edit_->clear();
    // The new id counts as selected at once, but the dialog stays open until the user confirms.
    selected_ = id;
    // On failure the client is saved all the same; the list shows it at the next opening.
    zud::ui::guardedRead(this, [&] {
        storage::RowSet rows = loadClientRows(ctx_.db());
        search_ = std::make_shared<ClientSearch>(rows, ClientSearch::Fields::Selection);
        model_->setRows(std::move(rows), col::id_client);
    });
    // Only a non-negative row from the visible rows is made current and scrolled to.
    const int row = model_->visibleRowOfId(id);
    if (row >= 0) {
        grid_->setCurrentIndex(model_->index(row, 0));
        grid_->scrollTo(model_->index(row, 0));
    }
    // Focus moves to Sélectionner so the user can confirm the new client next.
    select_->setFocus();
}

void TFrm_Load_Select_Client::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    search_edit_->setFocus();
}

// done() is the common exit of accept() and reject(), so the filter is lifted whichever way the
// dialog closes.
void TFrm_Load_Select_Client::done(int r) {
    // Closing lifts the search filter.
    model_->setFilter(nullptr);
    QDialog::done(r);
}

bool TFrm_Load_Select_Client::eventFilter(QObject *o, QEvent *e) {
    if (o == grid_->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(e);
            // A double-click on empty grid space is always swallowed. It opens the add-client
            // dialog only when the search box is empty and no row is current.
            if (!grid_->indexAt(m->position().toPoint()).isValid()) {
                if (search_edit_->text().isEmpty() && !grid_->currentIndex().isValid())
                    btn_AjtClientClick();
                return true;
            }
        }
    }
    // Keys are left alone while a popup is open, so the popup handles its own Return, Escape and
    // arrows.
    if (e->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Return adds a client. Plain Return goes to pressFocusedButton, and
            // Select_btnClick runs only when that returns false.
            if (k->modifiers() & Qt::ControlModifier)
                btn_AjtClientClick();
            else if (!zud::ui::pressFocusedButton(this))
                Select_btnClick();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down typed in the search box move the grid's current row without leaving the
            // box; in other widgets they fall through to normal handling.
            if (o == search_edit_ && model_->rowCount() > 0) {
                const int cur = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
                // With no current row, cur is -1, so Down gives 0 and Up gives -2, clamped to 0.
                // On the last of 5 rows, Down gives 5, clamped to 4.
                const int next = std::clamp(cur + (k->key() == Qt::Key_Down ? 1 : -1), 0, model_->rowCount() - 1);
                grid_->setCurrentIndex(model_->index(next, 0));
                grid_->scrollTo(model_->index(next, 0));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace zud::clients::ui
