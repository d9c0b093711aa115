/*
 * Gives the machine states and priorities their on-screen look: a colour per state, a round icon
 * per state, a red colour for urgent priorities, and the "Etat" and "PERORITE" list columns. Each
 * column pairs a text callback with a role callback that answers the icon and foreground roles,
 * and sorts by the raw integer in its column. The state icons are built once per state value and
 * kept in a static cache. The icons repaint themselves from the palette they are given.
 */
#include "shell/ui/MachineLook.h"
#include "shell/ui/Look.h"

#include "shell/Machines.h"
#include "shell/ui/ListColumns.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace zud::ui {

namespace etat = machines::etat;
using storage::RowSet;

// Any value outside the listed states, such as a corrupt cell, falls to stateUnknown. EnCours
// takes the palette's accentHover rather than a colour of its own.
QColor stateColor(const Palette &p, int e) {
    switch (e) {
    case etat::EnAttente:
        return QColor(p.stateWaiting);
    case etat::EnCours:
        return QColor(p.accentHover);
    case etat::Repare:
        return QColor(p.stateRepaired);
    case etat::NonRepare:
        return QColor(p.stateNotRepaired);
    case etat::Endommage:
        return QColor(p.stateDamaged);
    case etat::Sortie:
        return QColor(p.stateOut);
    case etat::Annule:
        return QColor(p.stateCancelled);
    default:
        return QColor(p.stateUnknown);
    }
}

// Reads the palette at each call, so a colour fetched after a palette change follows the new
// palette.
QColor stateColor(int e) { return stateColor(Palette::current(), e); }

QIcon stateIcon(int e) {
    // Keyed by state value and never emptied, so each state's icon is built once. Later calls
    // return that same icon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(e);
    if (it != cache.end())
        return *it;
    // A dot in the state's colour, drawn again when the palette changes.
    const QIcon icon = paletteIcon([e](const Palette &palette) {
        QIcon dots;
        // Two sizes let the icon pick the closer pixmap for 16-pixel rows and for denser screens.
        for (int size : {16, 32}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(stateColor(palette, e));
            // A 15% margin on each side: at 16 pixels m is 2.4, so the dot is 11.2 pixels wide.
            const qreal m = size * 0.15;
            p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
            dots.addPixmap(pm);
        }
        return dots;
    });
    cache.insert(e, icon);
    return icon;
}

QColor priorityColor(int p) { return p == machines::priorite::Urgent ? QColor(Palette::current().urgent) : QColor(); }

// An empty cell reads as NonChoisie instead of the 0 that integer() would give for a null.
int priorityAt(const RowSet &rs, int r, int col) {
    return rs.isNull(r, col) ? machines::priorite::NonChoisie : int(rs.integer(r, col));
}

RowSetModel::Column stateColumn(int etatColumn) {
    RowSetModel::Column c = listColumn(
        QStringLiteral("Etat"),
        [etatColumn](const RowSet &rs, int r) -> QVariant { return machines::stateText(int(rs.integer(r, etatColumn))); },
        Qt::AlignLeft | Qt::AlignVCenter,
        [etatColumn](const RowSet &rs, int r, int role) -> QVariant {
            // The state is read once and serves both roles below; any other role gets an empty
            // variant.
            const int e = int(rs.integer(r, etatColumn));
            if (role == Qt::DecorationRole)
                return stateIcon(e);
            if (role == Qt::ForegroundRole)
                return stateColor(e).darker(120);
            return {};
        });
    c.sort.value = integerSort(etatColumn); // the states' order, "EN ATTENTE" first
    return c;
}

RowSetModel::Column priorityColumn(int perioriteColumn) {
    RowSetModel::Column c = listColumn(
        QStringLiteral("PERORITE"),
        [perioriteColumn](const RowSet &rs, int r) -> QVariant {
            return machines::priorityText(priorityAt(rs, r, perioriteColumn));
        },
        Qt::AlignLeft | Qt::AlignVCenter,
        [perioriteColumn](const RowSet &rs, int r, int role) -> QVariant {
            if (role != Qt::ForegroundRole)
                return {};
            // An invalid colour, which is every priority but Urgent, becomes an empty variant so
            // the view keeps its own text colour.
            const QColor c = priorityColor(priorityAt(rs, r, perioriteColumn));
            return c.isValid() ? QVariant(c) : QVariant();
        });
    c.sort.value = integerSort(perioriteColumn); // urgent first
    return c;
}

} // namespace zud::ui
