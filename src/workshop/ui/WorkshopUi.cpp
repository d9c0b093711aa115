#include "workshop/ui/WorkshopUi.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"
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
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace zud::workshop::ui {

QColor stateColor(int e) {
    switch (e) {
    case etat::EnAttente: return QColor(0xF0, 0xA2, 0x02);
    case etat::EnCours: return QColor(0x2B, 0x8C, 0xDB);
    case etat::Repare: return QColor(0x2E, 0xA0, 0x4B);
    case etat::NonRepare: return QColor(0xD9, 0x4B, 0x4B);
    case etat::Endommage: return QColor(0x8E, 0x44, 0xAD);
    case etat::Sortie: return QColor(0x5D, 0x6D, 0x7E);
    case etat::Annule: return QColor(0x9A, 0xA5, 0xB1);
    default: return QColor(0xC8, 0xCE, 0xD4);
    }
}

QIcon stateIcon(int e) {
    static QHash<int, QIcon> cache;
    auto it = cache.find(e);
    if (it != cache.end())
        return *it;
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(stateColor(e));
        const qreal m = size * 0.15;
        p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
        icon.addPixmap(pm);
    }
    cache.insert(e, icon);
    return icon;
}

QString workshopStyleSheet() {
    return QStringLiteral(
        "QLabel[role=\"caption\"]{color:#5B6B7B;font-size:8pt;font-weight:bold;}"
        "QLabel[role=\"value\"]{color:#1B2733;font-size:10pt;}"
        "QFrame[role=\"panel\"]{background:#FFFFFF;border:1px solid #D5DDE5;border-radius:4px;}"
        "QFrame[role=\"panel\"] QLabel{border:none;background:transparent;}"
        "QLabel[role=\"title\"]{color:#1F6FB2;font-size:10pt;font-weight:bold;}"
        "QTableView{gridline-color:#E3E8EE;selection-background-color:#2B8CDB;selection-color:white;"
        "alternate-background-color:#F5F8FB;}"
        "QHeaderView::section{background:#E8EEF5;color:#1B2733;border:none;border-right:1px solid #D5DDE5;"
        "padding:4px 6px;font-weight:bold;}");
}

namespace {
// The title bar of a frameless workshop window.
class TitleBar : public QWidget {
public:
    explicit TitleBar(QDialog *dialog) : QWidget(dialog), dialog_(dialog) {
        setObjectName(QStringLiteral("TitleBar"));
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("QWidget#TitleBar{background:#1F6FB2;}"
                                     "QLabel{color:white;font-size:11pt;font-weight:bold;}"
                                     "QPushButton{color:white;background:transparent;border:none;font-weight:bold;"
                                     "font-size:11pt;padding:2px 10px;}"
                                     "QPushButton:hover{background:#E81123;}"));
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(14, 6, 4, 6);
        auto *title = new QLabel(dialog->windowTitle(), this);
        title->setObjectName(QStringLiteral("lbl_Title"));
        QObject::connect(dialog, &QWidget::windowTitleChanged, title, &QLabel::setText);
        auto *close = new QPushButton(QStringLiteral("X"), this);
        close->setObjectName(QStringLiteral("btn_Close"));
        close->setAccessibleName(QStringLiteral("Fermer"));
        close->setToolTip(QStringLiteral("Fermer"));
        close->setAutoDefault(false);
        close->setFocusPolicy(Qt::NoFocus);
        QObject::connect(close, &QPushButton::clicked, dialog, &QWidget::close);
        lay->addWidget(title, 1);
        lay->addWidget(close);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton)
            offset_ = e->globalPosition().toPoint() - dialog_->frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton)
            dialog_->move(e->globalPosition().toPoint() - offset_);
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { dialog_->close(); }

private:
    QDialog *dialog_;
    QPoint offset_;
};
} // namespace

QVBoxLayout *withTitleBar(QDialog *dialog) {
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->setStyleSheet(dialog->styleSheet() + QStringLiteral("QDialog#%1{border:1px solid #1F6FB2;}")
                                                     .arg(dialog->objectName()));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(new TitleBar(dialog));
    auto *content = new QVBoxLayout;
    content->setContentsMargins(11, 11, 11, 11);
    outer->addLayout(content, 1);
    return content;
}

zud::ui::RowSetModel::Column listColumn(const QString &header,
                                        std::function<QVariant(const zud::storage::RowSet &, int)> display,
                                        Qt::Alignment align,
                                        std::function<QVariant(const zud::storage::RowSet &, int, int)> extra) {
    zud::ui::RowSetModel::Column c;
    c.header = header;
    c.display = std::move(display);
    c.align = align;
    c.extra = std::move(extra);
    return c;
}

zud::ui::RowSetModel::Column stateColumn(int etatColumn) {
    using zud::storage::RowSet;
    return listColumn(
        QStringLiteral("Etat"),
        [etatColumn](const RowSet &rs, int r) -> QVariant { return stateText(int(rs.integer(r, etatColumn))); },
        Qt::AlignLeft | Qt::AlignVCenter, [etatColumn](const RowSet &rs, int r, int role) -> QVariant {
            const int e = int(rs.integer(r, etatColumn));
            if (role == Qt::DecorationRole)
                return stateIcon(e);
            if (role == Qt::ForegroundRole)
                return stateColor(e).darker(120);
            return {};
        });
}

zud::ui::RowSetModel::Column priorityColumn(int perioriteColumn) {
    using zud::storage::RowSet;
    return listColumn(
        QStringLiteral("PERORITE"),
        [perioriteColumn](const RowSet &rs, int r) -> QVariant {
            return priorityText(int(rs.integer(r, perioriteColumn)));
        },
        Qt::AlignLeft | Qt::AlignVCenter, [perioriteColumn](const RowSet &rs, int r, int role) -> QVariant {
            if (role == Qt::ForegroundRole && rs.integer(r, perioriteColumn) == 0)
                return QColor(0xC0, 0x39, 0x2B);
            return {};
        });
}

void upperCaseAsTyped(QLineEdit *edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = edit->cursorPosition();
            edit->setText(up);
            edit->setCursorPosition(pos);
        }
    });
}

QAction *addListEntry(QMenu *menu, const QString &text, const QKeySequence &key, const char *name,
                      const QList<QWidget *> &lists) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        for (QWidget *w : lists)
            w->addAction(a);
    }
    return a;
}

void giveMenuKeysTo(const QMenu *menu, const QList<QWidget *> &lists) {
    for (QAction *a : menu->actions())
        if (!a->shortcut().isEmpty())
            for (QWidget *w : lists)
                w->addAction(a);
}

bool ChangeMachine_Etat(zud::ui::AppContext &ctx, qint64 Nbon, qint64 MachineID, int Etatent, QWidget *parent) {
    auto &db = ctx.db();
    StateChangeCheck c;
    if (!zud::ui::guarded(parent, [&] { c = checkStateChange(db, Nbon, MachineID, Etatent); }))
        return false;
    switch (c.kind) {
    case StateChangeCheck::SameState:
        zud::ui::As_MSG(c.message, true, parent);
        return false;
    case StateChangeCheck::Allowed:
        break;
    default:
        return false; // on an exit voucher, gone, or not a state: nothing to say, nothing written
    }
    if (zud::ui::asConfirmation(c.question, c.objectLine, parent) != zud::ui::mrYes)
        return false;
    qint64 written = 0;
    shell::Changes changed;
    if (!zud::ui::guarded(parent, [&] {
            written = applyStateChange(db, ctx.session.CurrentUser, MachineID, Etatent, QDate::currentDate(),
                                       QTime::currentTime(), &changed);
        }) ||
        written == 0)
        return false;
    ctx.refresh.RefreshDATABASE(changed);
    return true;
}

void fillStateMenu(QMenu *menu, const std::function<void(int)> &pick) {
    struct Entry {
        int etat;
        const char *shortcut;
    };
    static const Entry entries[] = {{etat::EnCours, "Ctrl+Alt+C"}, {etat::EnAttente, "Ctrl+Alt+A"},
                                    {etat::Repare, "Ctrl+Alt+R"},  {etat::NonRepare, "Ctrl+Alt+N"},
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
        QObject::connect(a, &QAction::triggered, menu, [pick, target] { pick(target); });
    }
}

} // namespace zud::workshop::ui
