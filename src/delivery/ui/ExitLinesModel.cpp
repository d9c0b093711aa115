/*
 * Table model over a copy of a voucher's lines, in four columns: designation, unit price, quantity
 * and line total. A machine line priced at zero gets warning colours and its own tooltip. setData
 * changes the copy at once and emits priceEdited or quantityEdited with the line's Id_Bondetail.
 * The window writes that change to the voucher and can put the stored lines back through setLines.
 * Read-only mode drops selection and editing and changes the tooltips.
 */
#include "delivery/ui/ExitLinesModel.h"

#include "storage/Palette.h"

#include <QColor>

namespace zud::delivery::ui {

namespace {
// A machine line at 0,00: the machine had no priced work when it came onto the voucher. Said in
// its price cell, so that it is not handed back for nothing unnoticed.
bool unpricedMachine(const ExitLine &l) { return l.isMachine() && l.Montant.isZero(); }
} // namespace

// A full reset is used because rows are matched to lines only by position; each row's Id_Bondetail
// is exposed under Qt::UserRole.
void ExitLinesModel::setLines(std::vector<ExitLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

// Flags and tooltips depend on readOnly_, so every cell is announced as changed; an empty table
// needs no signal.
void ExitLinesModel::setReadOnly(bool on) {
    if (readOnly_ == on)
        return;
    readOnly_ = on;
    if (!lines_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Linear search by Id_Bondetail; -1 when no row holds that line.
int ExitLinesModel::rowOf(qint64 idBondetail) const {
    for (int r = 0; r < int(lines_.size()); ++r)
        if (lines_[r].Id_Bondetail == idBondetail)
            return r;
    return -1;
}

int ExitLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int ExitLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// In the edit role a price is whole cents, e.g. 12,50 is handed to the editor as 1250. The
// designation and total columns fall back to their display text.
QVariant ExitLinesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(lines_.size()))
        return {};
    const ExitLine &l = lines_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Designation:
            return l.designation;
        case MontantU:
            // e.g. a machine line at 0 shows formatMoney(0) followed by " — aucun travail", while
            // a free line at 0 shows the plain amount.
            return unpricedMachine(l) ? formatMoney(l.Montant) + QStringLiteral(" — aucun travail") : formatMoney(l.Montant);
        case Qte:
            return l.article_Qte;
        case MontantTotal:
            return formatMoney(l.total());
        default:
            return {};
        }
    case Qt::EditRole:
        switch (index.column()) {
        case MontantU:
            return l.Montant.cents();
        case Qte:
            return l.article_Qte;
        default:
            return data(index, Qt::DisplayRole);
        }
    case Qt::TextAlignmentRole:
        if (index.column() == Designation)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        if (index.column() == Qte)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (index.column() == MontantU && unpricedMachine(l))
            return QColor(zud::Palette::current().warningText);
        return {};
    case Qt::BackgroundRole:
        if (index.column() == MontantU && unpricedMachine(l))
            return QColor(zud::Palette::current().warningSoft);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == MontantU && unpricedMachine(l))
            return readOnly_ ? QStringLiteral("Machine sans travail chiffré : rendue pour 0,00")
                             : QStringLiteral("Machine sans travail chiffré : son prix est 0,00. Double-clic pour le saisir");
        if (index.column() == Designation)
            return l.isMachine() ? QStringLiteral("Machine N° %1").arg(l.Id_machine) : QStringLiteral("Autre article");
        if (!readOnly_ && index.column() == MontantU)
            return QStringLiteral("Double-clic pour modifier le prix");
        if (!readOnly_ && index.column() == Qte)
            return l.isMachine() ? QStringLiteral("Une machine compte pour une unité")
                                 : QStringLiteral("Double-clic pour modifier la quantité");
        return {};
    case Qt::UserRole:
        return l.Id_Bondetail;
    default:
        return {};
    }
}

QVariant ExitLinesModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Designation:
            return QStringLiteral("Designation");
        case MontantU:
            return QStringLiteral("Montant U");
        case Qte:
            return QStringLiteral("Qte");
        case MontantTotal:
            return QStringLiteral("Montant Total");
        default:
            return QString();
        }
    }
    // Titles sit over their values: amounts on the right, the quantity centred.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == Designation ? Qt::AlignLeft | Qt::AlignVCenter
                                   : section == Qte       ? Qt::AlignCenter
                                                          : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Read-only cells stay enabled but are neither selectable nor editable. Otherwise the price is
// editable, and the quantity only on a free line, as setLineQuantity accepts.
Qt::ItemFlags ExitLinesModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (readOnly_)
        return f;
    f |= Qt::ItemIsSelectable;
    const ExitLine &l = lines_[index.row()];
    if (index.column() == MontantU || (index.column() == Qte && !l.isMachine()))
        f |= Qt::ItemIsEditable;
    return f;
}

// An unchanged value, a negative price or a quantity below 1 returns true without emitting
// anything, so the editor closes and the old value stays, e.g. a quantity of 0 leaves article_Qte
// as it was.
bool ExitLinesModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    ExitLine &l = lines_[index.row()];
    const qint64 id = l.Id_Bondetail;
    if (index.column() == MontantU) {
        const Money m = Money::fromCents(value.toLongLong());
        if (m == l.Montant || m < Money())
            return true;
        l.Montant = m;
    } else {
        const int q = value.toInt();
        if (q < 1 || q == l.article_Qte)
            return true;
        l.article_Qte = q;
    }
    // Shown at once; the window then writes it to the voucher (and shows the voucher's
    // lines again if that fails).
    emit dataChanged(this->index(index.row(), MontantU), this->index(index.row(), MontantTotal));
    if (index.column() == MontantU)
        emit priceEdited(id, l.Montant);
    else
        emit quantityEdited(id, l.article_Qte);
    return true;
}

} // namespace zud::delivery::ui
