/*
 * Edits the stored list of remarks in a one-column grid whose last row is a placeholder line for
 * adding a new remark. reload rebuilds every row from loadRemarks and tags each item with its row
 * id under Qt::UserRole, using 0 on the placeholder. cellChanged turns a finished edit into
 * addRemark or updateRemark, then queues a reload. The filling_ flag is raised around every text
 * change made by code, so those changes are not taken for user edits. The navigator buttons all
 * end in go(), which ignores rows outside the grid.
 */
#include "workshop/ui/EdtRemarques.h"
#include "shell/ui/Look.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "workshop/Works.h"
#include "workshop/ui/WorkshopUi.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zud::workshop::ui {

namespace {
// Text of the placeholder row; whatever is typed over it becomes a new remark.
const QString kNewLine = QStringLiteral("Cliquer ici pour ajouter une nouvelle");
}

TFrm_EdtRemarques::TFrm_EdtRemarques(zud::ui::AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TFrm_EdtRemarques"));
    setWindowTitle(QStringLiteral("Liste des remarques"));
    setProperty("role", QStringLiteral("workshop"));
    resize(460, 420);
    QVBoxLayout *lay = withTitleBar(this);
    auto *title = new QLabel(QStringLiteral("Liste des remarques"), this);
    title->setProperty("role", QStringLiteral("title"));
    lay->addWidget(title);

    grid_ = new QTableWidget(0, 1, this);
    grid_->setObjectName(QStringLiteral("Grid_Remarques"));
    grid_->setAccessibleName(QStringLiteral("Liste des remarques"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("REMARQUE")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(grid_, &QTableWidget::itemChanged, this, &TFrm_EdtRemarques::cellChanged);
    // Only a click on the placeholder row does something here: insertRow empties it and opens its
    // editor.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int r) {
        if (r == newRow())
            insertRow();
    });
    lay->addWidget(grid_, 1);
    // The label is a child of the viewport, so it sits over the rows. It lets mouse events
    // through, so a click still reaches the placeholder row under it.
    empty_ = new QLabel(QStringLiteral("<Liste est vide>"), grid_->viewport());
    empty_->setProperty("role", QStringLiteral("placeholderText"));
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    empty_->move(12, 40);

    auto *nav = new QHBoxLayout;
    struct B {
        const char *text, *name, *accessible;
        void (TFrm_EdtRemarques::*fn)();
    };
    // Each entry ties a button's glyph, object name and accessible name to the member function it
    // runs.
    const B buttons[] = {{"|◀", "nav_Premier", "Premier", &TFrm_EdtRemarques::first},
                         {"◀", "nav_Precedent", "Précédent", &TFrm_EdtRemarques::prior},
                         {"▶", "nav_Suivant", "Suivant", &TFrm_EdtRemarques::next},
                         {"▶|", "nav_Dernier", "Dernier", &TFrm_EdtRemarques::last},
                         {"+", "nav_Inserer", "Insérer", &TFrm_EdtRemarques::insertRow},
                         {"−", "nav_Supprimer", "Supprimer", &TFrm_EdtRemarques::deleteRow},
                         {"✎", "nav_Modifier", "Modifier", &TFrm_EdtRemarques::editRow},
                         {"✔", "nav_Enregistrer", "Enregistrer", &TFrm_EdtRemarques::post},
                         {"✖", "nav_Annuler", "Annuler", &TFrm_EdtRemarques::cancel}};
    for (const B &b : buttons) {
        auto *t = new QToolButton(this);
        t->setText(QString::fromUtf8(b.text));
        t->setObjectName(QString::fromLatin1(b.name));
        t->setAccessibleName(QString::fromUtf8(b.accessible));
        t->setToolTip(QString::fromUtf8(b.accessible));
        t->setMinimumWidth(30);
        auto fn = b.fn;
        // The member pointer is copied into the lambda because the array `b` refers to ends with
        // the constructor.
        connect(t, &QToolButton::clicked, this, [this, fn] { (this->*fn)(); });
        nav->addWidget(t);
    }
    nav->addStretch();
    auto *close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("btn_Fermer"));
    close->setAutoDefault(false);
    // Fermer accepts, but no saving happens on closing: each edit is already written by
    // cellChanged.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    nav->addWidget(close);
    lay->addLayout(nav);
}

// The placeholder is always the last row, so this is rowCount - 1. Before the first reload the
// grid has no rows and this gives -1.
int TFrm_EdtRemarques::newRow() const { return grid_->rowCount() - 1; }

void TFrm_EdtRemarques::reload() {
    // filling_ stays set while items are created, so the itemChanged signals from setItem and
    // setText are ignored by cellChanged.
    filling_ = true;
    // Keeps the row index, not the remark, and clamps it below. For example, row 3 with 2 remarks
    // left becomes clamp(3, 0, 2) = 2, the placeholder. No current row (-1) becomes 0.
    const int keep = grid_->currentRow();
    const auto list = loadRemarks(ctx_.db());
    grid_->setRowCount(0);
    grid_->setRowCount(int(list.size()) + 1);
    for (int r = 0; r < list.size(); ++r) {
        auto *it = new QTableWidgetItem(list[r].text);
        it->setData(Qt::UserRole, list[r].rowId);
        grid_->setItem(r, 0, it);
    }
    // The placeholder item carries id 0, which cellChanged reads as "add".
    auto *add = new zud::ui::PaletteTextItem<QTableWidgetItem>(kNewLine, &Palette::textPlaceholder);
    add->setData(Qt::UserRole, 0);
    QFont f = add->font();
    f.setItalic(true);
    add->setFont(f);
    grid_->setItem(newRow(), 0, add);
    // Shows the empty-list label only when there are no remarks; the placeholder row exists either
    // way.
    empty_->setVisible(list.isEmpty());
    filling_ = false;
    go(std::clamp(keep, 0, newRow()));
}

void TFrm_EdtRemarques::go(int row) {
    if (row >= 0 && row < grid_->rowCount())
        grid_->setCurrentCell(row, 0);
}

void TFrm_EdtRemarques::first() { go(0); }
// At the top, stays on row 0; with no current row (-1) it also lands on 0.
void TFrm_EdtRemarques::prior() { go(std::max(0, grid_->currentRow() - 1)); }
// Can reach the placeholder row but never goes past it.
void TFrm_EdtRemarques::next() { go(std::min(newRow(), grid_->currentRow() + 1)); }
// Goes to the last remark. With 4 remarks newRow is 4, so this is row 3. With none it is row 0,
// the placeholder.
void TFrm_EdtRemarques::last() { go(std::max(0, newRow() - 1)); }

void TFrm_EdtRemarques::insertRow() {
    go(newRow());
    filling_ = true;
    // The placeholder text is cleared under filling_, so the clearing is not saved as an empty
    // remark. What is typed next reaches cellChanged with id 0.
    grid_->item(newRow(), 0)->setText(QString());
    filling_ = false;
    grid_->editItem(grid_->item(newRow(), 0));
}

void TFrm_EdtRemarques::editRow() {
    const int r = grid_->currentRow();
    if (r >= 0)
        grid_->editItem(grid_->item(r, 0));
}

void TFrm_EdtRemarques::post() {
    // Moving the current cell commits an open editor.
    const int r = grid_->currentRow();
    // If r was the placeholder, the commit adds a remark, and the queued reload then moves to the
    // new remark.
    grid_->setCurrentItem(nullptr);
    go(r);
}

void TFrm_EdtRemarques::cancel() {
    const int r = grid_->currentRow();
    grid_->closePersistentEditor(grid_->currentItem());
    // Rebuilding from the stored list drops the typed text. go(r) then brings back the original
    // row, which go ignores if r is now out of range.
    reload();
    go(r);
}

void TFrm_EdtRemarques::deleteRow() {
    const int r = grid_->currentRow();
    // Only rows 0 to newRow-1 are remarks. No current row, or the placeholder, gets the empty-list
    // message instead.
    if (r < 0 || r >= newRow()) {
        zud::ui::As_MSG(shell::emptyListText(), true, this);
        return;
    }
    QTableWidgetItem *it = grid_->item(r, 0);
    if (zud::ui::asDestructiveConfirmation(QStringLiteral("Êtes vous sûr de supprimer ? "), it->text(), this) != zud::ui::mrYes)
        return;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    zud::ui::guarded(this, [&] { deleteRemark(ctx_.db(), id); });
    // The grid is reread whether or not the deletion went through.
    reload();
}

void TFrm_EdtRemarques::cellChanged(QTableWidgetItem *item) {
    if (filling_ || !item)
        return;
    const int r = item->row();
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    // The placeholder row, or any item without a stored id, means a new remark.
    if (r == newRow() || id == 0) {
        qint64 added = 0;
        zud::ui::guarded(this, [&] { added = addRemark(ctx_.db(), item->text()); });
        // The reload is queued because it deletes the item whose signal is being handled. If the
        // add failed, `added` is 0, and the loop stops before the placeholder, so no row matches
        // and the row chosen by reload stays.
        QMetaObject::invokeMethod(
            this,
            [this, added] {
                reload();
                for (int i = 0; i < newRow(); ++i)
                    if (grid_->item(i, 0)->data(Qt::UserRole).toLongLong() == added)
                        go(i);
            },
            Qt::QueuedConnection);
        return;
    }
    bool updated = false;
    // The message is shown only when the call ran without error but updateRemark returned false.
    // The queued reload then puts the stored text back in the cell.
    if (zud::ui::guarded(this, [&] { updated = updateRemark(ctx_.db(), id, item->text()); }) && !updated)
        zud::ui::As_MSG(QStringLiteral("La remarque ne peut pas être vide"), true, this);
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

// The dialog lives on the stack and is filled before it is shown. The result of ShowFFform is not
// used.
void showRemarksList(zud::ui::AppContext &ctx, QWidget *parent) {
    TFrm_EdtRemarques form(ctx, parent);
    form.reload();
    zud::ui::ShowFFform(&form, parent);
}

} // namespace zud::workshop::ui
