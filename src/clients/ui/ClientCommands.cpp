/*
 * Runs the add and modify commands for client accounts. Each command checks the session's
 * permission, fills the one shared editor dialog and shows it modally. Only when the dialog
 * returns OK does it write, through createClient or clients::modifyClient. The editor is built on
 * first use and then reused, so each command resets it with prepareNew or prepareModify before
 * showing it.
 */
#include "clients/ui/ClientCommands.h"

#include "clients/Clients.h"
#include "clients/ui/ClientEditor.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Guard.h"

namespace zud::clients::ui {

ClientCommands::ClientCommands(zud::ui::AppContext &ctx, QObject *parent) : QObject(parent), ctx_(ctx) {}

ClientCommands::~ClientCommands() { delete editor_; }

TFrm_ajt_Client *ClientCommands::editor(QWidget *parent) {
    // Created once and parented to the first caller's top-level window; later calls reuse it
    // whatever parent they pass.
    if (!editor_)
        editor_ = new TFrm_ajt_Client(ctx_.session, parent ? parent->window() : nullptr);
    return editor_;
}

qint64 ClientCommands::addClient(QWidget *parent, const QString &presetName) {
    shell::Session &s = ctx_.session;
    // A refused permission returns 0 before the editor or the database is touched.
    if (zud::ui::refused(s, shell::Perm::Client_Ajouter, parent))
        return 0;
    // An empty result from guarded becomes 0, the same value as a refusal or a cancel.
    return zud::ui::guarded(parent,
                            [&]() -> qint64 {
                                Client c = startNewClient(s.db(), s.CurrentUser);
                                c.RaisonSocial = presetName;
                                TFrm_ajt_Client *ed = editor(parent);
                                ed->prepareNew(c);
                                if (zud::ui::ShowFFform(ed, parent) != zud::ui::mrOk)
                                    return 0;
                                Client saved = ed->client();
                                // saved is a local copy; createClient sets its id_client and
                                // returns the stored id.
                                return createClient(s.db(), saved, s.CurrentUser);
                            })
        .value_or(0);
}

bool ClientCommands::modifyClient(QWidget *parent, qint64 id) {
    shell::Session &s = ctx_.session;
    if (zud::ui::refused(s, shell::Perm::Client_Modifier, parent))
        return false;
    return zud::ui::guarded(parent,
                            [&] {
                                std::optional<Client> c = loadClient(s.db(), id);
                                if (!c) {
                                    // An id with no stored client shows the empty-list message and
                                    // no editor opens.
                                    zud::ui::As_MSG(shell::emptyListText(), true, parent);
                                    return false;
                                }
                                TFrm_ajt_Client *ed = editor(parent);
                                ed->prepareModify(*c);
                                if (zud::ui::ShowFFform(ed, parent) != zud::ui::mrOk)
                                    return false;
                                // Qualified because, inside this method, the member modifyClient
                                // hides the namespace function of the same name.
                                clients::modifyClient(s.db(), ed->client(), s.CurrentUser);
                                return true;
                            })
        .value_or(false);
}

} // namespace zud::clients::ui
