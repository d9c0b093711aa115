#pragma once
// The client selection dialog the voucher windows use to pick a client; a new
// client can be added from it. Its result is the modal result plus selectedId().
#include "clients/Clients.h"
#include "shell/ui/AppContext.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zud::ui {
class RowSetModel;
}

namespace zud::ui {
class TitleBar;
}

namespace zud::clients::ui {

class ClientCommands;
class ErrorPanel;

class TFrm_Load_Select_Client : public QDialog {
    Q_OBJECT
public:
    TFrm_Load_Select_Client(zud::ui::AppContext &ctx, ClientCommands &commands, QWidget *parent = nullptr);

    // Loads the clients and clears the search (on every show).
    void prepare();

    void Select_btnClick();
    void btn_AjtClientClick();
    qint64 currentId() const;
    // The client chosen with "Sélectionner" (or just added); 0 none. prepare() resets it.
    qint64 selectedId() const { return selected_; }
    zud::ui::RowSetModel *model() const { return model_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void searchChanged(const QString &text);
    void ensureCurrentRow();

    zud::ui::AppContext &ctx_;
    ClientCommands &commands_;
    std::shared_ptr<ClientSearch> search_;
    zud::ui::RowSetModel *model_;
    zud::ui::TitleBar *title_;
    QLineEdit *search_edit_;
    QTableView *grid_;
    ErrorPanel *error_;
    QPushButton *select_, *close_, *add_;
    qint64 selected_ = 0;
};

} // namespace zud::clients::ui
