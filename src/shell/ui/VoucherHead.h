#pragma once
// The top of a voucher window (reception and exit vouchers): the voucher panel ("BON", the
// number, "Date :" with its date picker) and the client panel `SmoothP1` (picture, name,
// "Tél : ", "Ville  : ", "Région : " and the client button). The client panel has a red border
// two pixels wide while the voucher has no client; a double-click anywhere in it but on the
// button asks for the client selection (selectRequested).
#include <QPixmap>
#include <QWidget>

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

namespace zud::ui {

class VoucherHead : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString number; // the number label, e.g. "lbl_idBonR"
        QString date;   // the date picker, e.g. "Date_entre"
    };
    // What the client panel shows.
    struct Client {
        bool chosen = false; // the voucher has a client (id >= 1)
        bool found = false;  // and it was read
        QString name, tel, ville, region;
        QPixmap picture;
    };

    VoucherHead(const Names &names, const QString &selectText, QWidget *parent);

    void setNumber(qint64 n);
    void showClient(const Client &c);
    QDateEdit *dateEdit() const { return date_; }
    QPushButton *selectButton() const { return select_; }
    QFrame *clientPanel() const { return clientPanel_; }

signals:
    void selectRequested();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLabel *number_;
    QDateEdit *date_;
    QFrame *clientPanel_;
    QLabel *picture_, *client_, *tel_, *ville_, *region_;
    QPushButton *select_;
};

} // namespace zud::ui
