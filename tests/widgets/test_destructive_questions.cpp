// Every question whose "Oui" deletes something or takes money back starts on "Non": each command
// that asks one, run over a small shop and answered "Non", asked it that way and left everything
// as it was.
#include "catalogue/ui/CatalogueActions.h"
#include "delivery/ExitVoucher.h"
#include "delivery/ui/DeliveryModule.h"
#include "delivery/ui/ExitListPage.h"
#include "delivery/ui/ExitWindow.h"
#include "payments/ui/PaymentCommands.h"
#include "reception/ReceptionVoucher.h"
#include "reception/ui/LineEditorDialog.h"
#include "reception/ui/ReceptionWindow.h"
#include "shell/Users.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListView.h"
#include "shell/ui/UserForm.h"
#include "support/FakeHost.h"
#include "support/TempInstall.h"
#include "support/WorkshopFixture.h"
#include "workshop/Works.h"
#include "workshop/ui/EdtRemarques.h"
#include "workshop/ui/MachineEnAtelier.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace zud;
namespace DS = zud::ui::DialogScript;

namespace {

// Client 5 with reception voucher 40 (machine 401 and its priced work, machine 402), a remark,
// a free payment, and exit voucher 12, validated, whose payment of 5 000,00 is on the account.
struct Shop {
    test::TempInstall inst;
    storage::Connection &db = inst.db();
    test::WorkshopFixture f{db};
    shell::Session session{inst.database()};
    shell::RefreshHub hub;
    zud::ui::AppContext ctx{session, hub};
    QWidget host;
    qint64 entry = 0, payment = 0;

    Shop() {
        DS::activate();
        DS::reset();
        session.CurrentUser = 1;
        session.reloadPermissions();
        f.client(5, QStringLiteral("BENALI AHMED"), 0);
        f.catalogue(1, QStringLiteral("BOSCH"), QStringLiteral("GSB"), QStringLiteral("13RE"));
        f.voucher(40, 5, QDate(2026, 1, 2));
        f.machine(40, 401, {}, 1);
        f.machine(40, 402, {}, 1);
        entry = f.priceEntry(QStringLiteral("DIAGNOSTIC"), 50000, 0, 0, 1000);
        EXPECT_GT(workshop::addWork(db, 1, 401, entry), 0);
        db.exec(QStringLiteral(
            "INSERT INTO Remarques (Remarque_ent) VALUES ('SANS CHARGEUR');"
            "INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, Utilisateur) "
            "VALUES (5, '2026-02-01', '09:00:00', -1, 'ACOMPTE', 20000, 1, 1),"
            "       (5, '2026-03-04', '10:15:00', 12, 'Versement du bon = 12', 500000, 0, 1);"
            "INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, Time_ent, MontantTotal, versement, resteapayer, "
            "Utilisateur_Code, Valider, PrixFraisTotal) "
            "VALUES (12, 5, '2026-03-04', '10:15:00', 710000, 500000, 210000, 1, 1, 0);"
            "INSERT INTO BonSortieDetails (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, Id_reference, "
            "id_model, Montant, article_Qte, TYPE_Details, AutresDesignation, PrixFraisTotal) VALUES "
            "(12, -2, 1, -1, -1, -1, -1, -1, 710000, 1, 0, 'CABLE', 0);"
            "UPDATE COMPTER SET Code_BonSortie=12, bonS_details=1;"));
        payment = db.scalar(QStringLiteral("SELECT Id_versement FROM VersementListe WHERE pSupprimer=1")).toLongLong();
        host.resize(1200, 700);
        host.show();
    }
    ~Shop() { EXPECT_TRUE(DS::errors().isEmpty()) << DS::errors().join(u'\n').toStdString(); }

    // Everything a "Non" must leave alone.
    QString stored() {
        QStringList parts;
        for (const char *sql :
             {"SELECT count(*) FROM VersementListe", "SELECT count(*) FROM Trav_effect", "SELECT count(*) FROM Remarques",
              "SELECT count(*) FROM Liste_traveaux", "SELECT group_concat(Valider) FROM BonSortie",
              "SELECT count(*) FROM BonEntreDetails", "SELECT count(*) FROM User_Historique"})
            parts << db.scalar(QString::fromLatin1(sql)).toString();
        return parts.join(u'|');
    }
};

TEST(DestructiveQuestions, StartOnNonAndNonChangesNothing) {
    struct Case {
        const char *what;
        // Runs the command; false when it took away what a window holds and the database does not
        // yet (a line not saved, a declared fault, a picture).
        std::function<bool(Shop &)> run;
    } cases[] = {
        {"a payment",
         [](Shop &s) {
             payments::ui::PaymentCommands commands(s.ctx, &s.host);
             EXPECT_FALSE(commands.remove(&s.host, s.payment));
             return true;
         }},
        {"a line of an exit voucher",
         [](Shop &s) {
             delivery::ui::Tfrm_Bon_de_sortie win(s.ctx, &s.host);
             delivery::ExitVoucher v(s.db, 1);
             v.startNew(QDate(2026, 3, 15), QTime(10, 0));
             v.setClient(5);
             v.addFreeLine(QStringLiteral("CABLE"), Money::fromCents(30000), 1);
             win.begin(&v, delivery::text::titleNew());
             win.show();
             QTest::keyClick(win.lineGrid(), Qt::Key_Delete);
             return v.lineCount() == 1;
         }},
        {"a machine of a reception voucher",
         [](Shop &s) {
             reception::ui::Tfrm_Bon_de_Reception win(s.ctx, &s.host);
             reception::ReceptionVoucher v(s.db, 1);
             EXPECT_TRUE(v.openExisting(40));
             win.begin(&v, QStringLiteral("MODIFICATION"));
             win.show();
             win.btn_deleteClick();
             return v.lines().size() == 2;
         }},
        {"a declared fault",
         [](Shop &s) {
             reception::ui::TFrm_Bon_R_detailsEdt editor(s.ctx, &s.host);
             editor.LoadPannes({{401, 40, 1, QStringLiteral("PAS DE SON")}});
             editor.panne_supp(0);
             return editor.faults().size() == 1;
         }},
        {"every declared fault",
         [](Shop &s) {
             reception::ui::TFrm_Bon_R_detailsEdt editor(s.ctx, &s.host);
             editor.LoadPannes({{401, 40, 1, QStringLiteral("PAS DE SON")}});
             editor.btn_deleteClick();
             return editor.faults().size() == 1;
         }},
        {"a user's picture",
         [](Shop &s) {
             zud::ui::TFrm_Ajt_Utilisateur form(&s.host);
             shell::UserRecord u = shell::loadUser(s.db, 1);
             u.ImageProfil = QByteArray("picture");
             form.openForModify(u, s.session.perms, s.session.AppPath(), true);
             form.show();
             form.findChild<QPushButton *>(QStringLiteral("btn_SupprimerImage"))->click();
             return form.record().ImageProfil == "picture";
         }},
        {"a work done on a machine",
         [](Shop &s) {
             workshop::ui::Tfrm_MachineEnAtelier win(s.ctx, &s.host);
             EXPECT_TRUE(win.openMachine(401, workshop::ui::Tfrm_MachineEnAtelier::TabTravaux));
             win.show();
             win.worksGrid()->setCurrentCell(0, 0);
             win.deleteWork();
             return true;
         }},
        {"a remark",
         [](Shop &s) {
             workshop::ui::TFrm_EdtRemarques form(s.ctx, &s.host);
             form.reload();
             form.show();
             form.first();
             form.deleteRow();
             return true;
         }},
        {"a work of the price list",
         [](Shop &s) {
             EXPECT_FALSE(catalogue::ui::deleteWork(s.ctx, &s.host, s.entry));
             return true;
         }},
        {"the validation of an exit voucher",
         [](Shop &s) {
             test::FakeHost host;
             delivery::ui::install(s.ctx, host);
             auto *page = host.page<delivery::ui::ExitListPage>(zud::ui::Page::Exits);
             page->reload();
             EXPECT_TRUE(page->locate(12));
             page->findChild<delivery::ui::DeliveryCommands *>()->btn_bonsSortie_ValiderClick();
             EXPECT_EQ(
                 DS::confirmations(),
                 QStringList{"Dévalider le bon N° 12 ? Le versement de 5\u202F000,00\u00A0€ sera retiré du compte du client."});
             return true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Shop s;
        const QString before = s.stored();
        DS::answerConfirmation(zud::ui::mrNo);
        EXPECT_TRUE(c.run(s));
        EXPECT_EQ(DS::confirmationFocus(), QStringList{"Non"});
        EXPECT_EQ(DS::pendingAnswers(), 0) << "no question asked";
        EXPECT_EQ(s.stored(), before);
    }
}

} // namespace
