#include "shell/ui/MachineLook.h"

#include "shell/Machines.h"
#include "shell/ui/ListColumns.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace zud::ui {

namespace etat = machines::etat;
using storage::RowSet;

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

QColor priorityColor(int p) { return p == machines::priorite::Urgent ? QColor(0xC0, 0x39, 0x2B) : QColor(); }

RowSetModel::Column stateColumn(int etatColumn) {
    return listColumn(
        QStringLiteral("Etat"),
        [etatColumn](const RowSet &rs, int r) -> QVariant { return machines::stateText(int(rs.integer(r, etatColumn))); },
        Qt::AlignLeft | Qt::AlignVCenter, [etatColumn](const RowSet &rs, int r, int role) -> QVariant {
            const int e = int(rs.integer(r, etatColumn));
            if (role == Qt::DecorationRole)
                return stateIcon(e);
            if (role == Qt::ForegroundRole)
                return stateColor(e).darker(120);
            return {};
        });
}

RowSetModel::Column priorityColumn(int perioriteColumn) {
    return listColumn(
        QStringLiteral("PERORITE"),
        [perioriteColumn](const RowSet &rs, int r) -> QVariant {
            return machines::priorityText(int(rs.integer(r, perioriteColumn)));
        },
        Qt::AlignLeft | Qt::AlignVCenter, [perioriteColumn](const RowSet &rs, int r, int role) -> QVariant {
            if (role != Qt::ForegroundRole)
                return {};
            const QColor c = priorityColor(int(rs.integer(r, perioriteColumn)));
            return c.isValid() ? QVariant(c) : QVariant();
        });
}

} // namespace zud::ui
