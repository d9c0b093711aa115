#pragma once
// The add and modify commands of client accounts, shared by the client page, the
// selection dialog and the account details window. One editor instance serves all.
#include "shell/ui/AppContext.h"

#include <QObject>

class QWidget;

namespace zud::clients::ui {

class TFrm_ajt_Client;

class ClientCommands : public QObject {
    Q_OBJECT
public:
    explicit ClientCommands(zud::ui::AppContext &ctx, QObject *parent = nullptr);
    ~ClientCommands() override;

    TFrm_ajt_Client *editor(QWidget *parent);

    // Permission, new record, editor; on OK the client is posted with its journal entry.
    // Returns the new id, 0 when refused or cancelled (nothing written then).
    qint64 addClient(QWidget *parent, const QString &presetName = QString());
    // Permission, editor on client `id`; on OK the changes are posted. True when saved.
    bool modifyClient(QWidget *parent, qint64 id);

private:
    zud::ui::AppContext &ctx_;
    TFrm_ajt_Client *editor_ = nullptr;
};

} // namespace zud::clients::ui
