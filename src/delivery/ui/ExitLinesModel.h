#pragma once
// The lines of the exit voucher window: "Designation", "Montant U" (editable), "Qte"
// (editable on free lines), "Montant Total" and a last column for the line's delete button.
// The model shows the lines it is given; an edit changes the shown line and is handed to the
// window (priceEdited, quantityEdited), which writes it to the voucher.
#include "delivery/ExitVoucher.h"

#include <QAbstractTableModel>
#include <vector>

namespace zud::delivery::ui {

class ExitLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Designation = 0, MontantU, Qte, MontantTotal, Delete, ColumnCount };

    explicit ExitLinesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setLines(std::vector<ExitLine> lines);
    const std::vector<ExitLine> &lines() const { return lines_; }
    // A validated voucher: nothing is editable.
    void setReadOnly(bool on);
    int rowOf(qint64 idBondetail) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void priceEdited(qint64 idBondetail, zud::Money montant);
    void quantityEdited(qint64 idBondetail, int quantity);

private:
    std::vector<ExitLine> lines_;
    bool readOnly_ = false;
};

} // namespace zud::delivery::ui
