#pragma once
// A small shop for the printing tests: its identity, a client, reception vouchers with as many
// machines as a test needs, exit vouchers, and the program's templates copied beside it.
#include "support/WorkshopFixture.h"

#include <QDir>
#include <QFile>

namespace zud::test {

inline const QDate kPrintDate(2026, 3, 14);

class PrintShop {
public:
    PrintShop(storage::Connection &db, const QString &appPath) : db_(db), appPath_(appPath), fx_(db) {
        db.exec(QStringLiteral(
            "DELETE FROM societe;"
            "INSERT INTO societe (raisonsocial, InfoLine1, InfoLine2, InfoLine3, CondiLine1, CondiLine2, CondiLine3, "
            "CondiLine4) VALUES ('ATELIER ZED', '12 RUE DES FRERES, ORAN', 'TEL 041 00 00 00', 'RC 31/00-123', "
            "'Les machines non retirees apres 90 jours ne sont plus garanties.', 'Tout devis refuse est du.', "
            "'La garantie couvre la seule panne reparee.', 'Merci de presenter ce bon.');"));
        fx_.client(5, QStringLiteral("BENALI AHMED"), 0, QStringLiteral("0550123456"));
        fx_.catalogue(1, QStringLiteral("SAMSUNG"), QStringLiteral("UE40"), QStringLiteral("X1"));
        copyTemplates();
    }

    // The program's templates (assets/Reports) into the shop's Reports folder.
    void copyTemplates() {
        const QDir src(QStringLiteral(ZUD_SOURCE_DIR "/assets/Reports"));
        QDir(appPath_).mkpath(QStringLiteral("Reports"));
        for (const QString &f : src.entryList(QDir::Files)) {
            const QString to = QDir(appPath_).filePath(QStringLiteral("Reports/") + f);
            QFile::remove(to);
            QFile::copy(src.filePath(f), to);
        }
    }
    QString reportFile(const QString &name) const { return QDir(appPath_).filePath(QStringLiteral("Reports/") + name); }

    // Reception voucher `idBonR` of client 5 with `machines` machines numbered from `first`:
    // serial "SN-<n>", faults "PANNE <n>", remark "REM <n>", barcode 6000000 + n.
    void receptionVoucher(qint64 idBonR, int machines, qint64 first) {
        fx_.voucher(idBonR, 5, kPrintDate);
        for (int i = 0; i < machines; ++i) {
            const qint64 id = first + i;
            MachineRow row;
            row.serial = QStringLiteral("SN-%1").arg(id);
            row.mPannes = QStringLiteral("PANNE %1").arg(id);
            row.codeBarre = barcodeOf(id);
            fx_.machine(idBonR, id, row, 1);
            storage::Statement st = db_.prepare(QStringLiteral("UPDATE BonEntreDetails SET remarques = ? WHERE Id_machine = ?"));
            st.bindText(1, QStringLiteral("REM %1").arg(id)).bindInt(2, id).exec();
        }
    }
    static QString barcodeOf(qint64 machine) { return QString::number(600000000 + machine); }

    // Exit voucher `idBonS` of client 5: a free line of `amountCents` x `qty`; the header's
    // total, payment and stored rest as given (the stored rest may be stale).
    void exitVoucher(qint64 idBonS, qint64 amountCents, qint64 qty, qint64 versementCents, qint64 storedReste) {
        storage::Statement h = db_.prepare(
            QStringLiteral("INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, versement, resteapayer, "
                           "Utilisateur_Code, Time_ent, Valider) VALUES (?, 5, ?, ?, ?, ?, 1, '10:00:00', 0)"));
        h.bindInt(1, idBonS).bindDate(2, kPrintDate).bindInt(3, amountCents * qty).bindInt(4, versementCents);
        h.bindInt(5, storedReste).exec();
        storage::Statement l = db_.prepare(
            QStringLiteral("INSERT INTO BonSortieDetails (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, "
                           "Id_reference, id_model, Montant, article_Qte, TYPE_Details, AutresDesignation) "
                           "VALUES (?, -2, ?, -1, -1, -1, -1, -1, ?, ?, 0, 'CABLE SECTEUR')"));
        l.bindInt(1, idBonS).bindInt(2, idBonS * 10).bindInt(3, amountCents).bindInt(4, qty).exec();
    }

    WorkshopFixture &fixture() { return fx_; }

private:
    storage::Connection &db_;
    QString appPath_;
    WorkshopFixture fx_;
};

} // namespace zud::test
