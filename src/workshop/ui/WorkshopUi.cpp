/*
 * Helpers shared by the workshop screens: framing a dialog with the program's title bar, adding
 * menu entries whose shortcuts act in given list widgets, filling the state menu, and the state
 * change command. ChangeMachine_Etat runs in three steps, each able to stop it: the check, the
 * user's confirmation, then the guarded write.
 */
#include "workshop/ui/WorkshopUi.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
#include "shell/ui/TitleBar.h"
#include "storage/Sql.h"
#include "workshop/MachineStates.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMenu>

namespace zud::workshop::ui {

QVBoxLayout *withTitleBar(QDialog *dialog) {
    zud::ui::makeFrameless(dialog);
    auto *outer = new QVBoxLayout(dialog);
    // A one-pixel margin surrounds the title bar and the content; the content layout adds its own
    // 11-pixel margins.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *bar = new zud::ui::TitleBar(dialog);
    bar->followWindowTitle(dialog);
    QObject::connect(bar, &zud::ui::TitleBar::closeRequested, dialog, &QWidget::close);
    // A double-click on the bar closes the dialog, the same as the close mark.
    QObject::connect(bar, &zud::ui::TitleBar::doubleClicked, dialog, &QWidget::close);
    outer->addWidget(bar);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(11, 11, 11, 11);
    outer->addLayout(content, 1);
    return content;
}

QAction *addListEntry(QMenu *menu, const QString &text, const QKeySequence &key, const char *name,
                      const QList<QWidget *> &lists) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    // Entries without a key are not added to the lists. WidgetWithChildrenShortcut limits the key
    // to focus inside a widget holding the action.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        for (QWidget *w : lists)
            w->addAction(a);
    }
    return a;
}

// Only entries with a shortcut are added to each list.
void giveMenuKeysTo(const QMenu *menu, const QList<QWidget *> &lists) {
    for (QAction *a : menu->actions())
        if (!a->shortcut().isEmpty())
            for (QWidget *w : lists)
                w->addAction(a);
}

bool ChangeMachine_Etat(zud::ui::AppContext &ctx, qint64 Nbon, qint64 MachineID, int Etatent, QWidget *parent) {
    auto &db = ctx.db();
    StateChangeCheck c;
    // If the check does not complete, nothing is asked or written.
    if (!zud::ui::guarded(parent, [&] { c = checkStateChange(db, Nbon, MachineID, Etatent); }))
        return false;
    // SameState shows its message; any kind other than Allowed returns false without a word.
    switch (c.kind) {
    case StateChangeCheck::SameState:
        zud::ui::As_MSG(c.message, true, parent);
        return false;
    case StateChangeCheck::Allowed:
        break;
    default:
        return false; // on an exit voucher, gone, or not a state: nothing to say, nothing written
    }
    // Any answer other than Yes leaves the state as it is.
    if (zud::ui::asConfirmation(c.question, c.objectLine, parent) != zud::ui::mrYes)
        return false;
    qint64 written = 0;
    // True only when the guarded write completed and applyStateChange returned a nonzero count,
    // stamped with the current date and time.
    return zud::ui::guarded(parent,
                            [&] {
                                written = applyStateChange(db, ctx.session.CurrentUser, MachineID, Etatent, QDate::currentDate(),
                                                           QTime::currentTime());
                            }) &&
           written != 0;
}

void fillStateMenu(QMenu *menu, const std::function<void(int)> &pick) {
    struct Entry {
        int etat;
        const char *shortcut;
    };
    // Six entries in menu order; Annule comes last, after a separator, and has no shortcut.
    static const Entry entries[] = {{etat::EnCours, "Ctrl+Alt+C"},   {etat::EnAttente, "Ctrl+Alt+A"},
                                    {etat::Repare, "Ctrl+Alt+R"},    {etat::NonRepare, "Ctrl+Alt+N"},
                                    {etat::Endommage, "Ctrl+Alt+E"}, {etat::Annule, nullptr}};
    for (const Entry &e : entries) {
        if (e.etat == etat::Annule)
            menu->addSeparator();
        QAction *a = menu->addAction(stateIcon(e.etat), stateText(e.etat));
        a->setObjectName(QStringLiteral("act_Etat_%1").arg(e.etat));
        if (e.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        const int target = e.etat;
        // pick and target are copied into the lambda, so it still works after the caller's
        // function is gone; the menu is the connection's context.
        QObject::connect(a, &QAction::triggered, menu, [pick, target] { pick(target); });
    }
}

} // namespace zud::workshop::ui
