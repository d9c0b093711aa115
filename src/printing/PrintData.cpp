/*
 * Reads the shop row, a reception voucher and an exit voucher into the plain print structures.
 * Each voucher loader runs a header query first and returns empty when that row is missing. It
 * then reads the detail rows through LEFT JOINs, so a line whose family, brand, model or reference
 * row is gone still appears, with blank texts. Reception faults are attached afterwards to the
 * machines already read, and exit amounts are read as cents into Money.
 */
#include "printing/PrintData.h"

#include "delivery/ExitVoucher.h"

namespace zud::printing {

using storage::Connection;
using storage::Statement;

namespace {
// Keeps only the non-blank parts, trimmed, and joins them with single spaces: {"HP", "", "
// LaserJet "} gives "HP LaserJet". When every part is blank the result is an empty string.
QString joined(std::initializer_list<QString> parts) {
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(u' ');
}
} // namespace

Shop loadShop(Connection &db) {
    Shop s;
    Statement st = db.prepare(QStringLiteral("SELECT raisonsocial, InfoLine1, InfoLine2, InfoLine3, CondiLine1, "
                                             "CondiLine2, CondiLine3, CondiLine4 FROM societe LIMIT 1"));
    // With no row in societe, every text stays empty. With several rows, LIMIT 1 without ORDER BY
    // takes whichever row the database returns first.
    if (st.step()) {
        s.raisonsocial = st.text(0);
        s.InfoLine1 = st.text(1);
        s.InfoLine2 = st.text(2);
        s.InfoLine3 = st.text(3);
        s.CondiLine1 = st.text(4);
        s.CondiLine2 = st.text(5);
        s.CondiLine3 = st.text(6);
        s.CondiLine4 = st.text(7);
    }
    return s;
}

// Linear search by machine number. The pointer points into `machines`, so it is valid only while
// that vector is neither changed nor destroyed. The result is null when the number is not on this
// voucher.
const ReceptionMachine *ReceptionPrint::machine(qint64 idMachine) const {
    for (const ReceptionMachine &m : machines)
        if (m.Id_machine == idMachine)
            return &m;
    return nullptr;
}

std::optional<ReceptionPrint> loadReceptionPrint(Connection &db, qint64 idBonR) {
    Statement head = db.prepare(QStringLiteral("SELECT br.id_bonR, br.Date_entre, c.RaisonSocial, c.Telephone FROM BonEntre br "
                                               "LEFT JOIN Clients c ON c.id_client = br.id_client WHERE br.id_bonR = ?"));
    head.bindInt(1, idBonR);
    // No header row means no voucher; the detail queries are never run.
    if (!head.step())
        return std::nullopt;
    ReceptionPrint r;
    r.id_bonR = head.integer(0);
    r.Date_entre = head.date(1);
    r.Client = head.text(2);
    r.tel = head.text(3);

    Statement lines = db.prepare(
        QStringLiteral("SELECT brd.Id_machine, fam.famille, mrq.marque, modl.Model_ent, refr.Reference_ent, brd.serial_n, "
                       "brd.mPannes, brd.remarques, brd.Code_barre FROM BonEntreDetails brd "
                       "LEFT JOIN familles fam ON fam.id_famille = brd.Id_famille "
                       "LEFT JOIN Marques mrq ON mrq.id_marque = brd.id_marque "
                       "LEFT JOIN Models modl ON modl.id_model = brd.id_model "
                       "LEFT JOIN References_list refr ON refr.id_reference = brd.Id_reference "
                       "WHERE brd.id_bonR = ? ORDER BY brd.Id_machine"));
    lines.bindInt(1, idBonR);
    // Rows come ordered by Id_machine, and the prints keep that order.
    while (lines.step()) {
        ReceptionMachine m;
        m.Id_machine = lines.integer(0);
        m.famille = lines.text(1);
        m.designation = joined({lines.text(2), lines.text(3), lines.text(4)});
        m.serial_n = lines.text(5);
        m.mPannes = lines.text(6);
        m.remarques = lines.text(7);
        m.Code_barre = lines.text(8);
        r.machines.push_back(std::move(m));
    }

    Statement faults = db.prepare(QStringLiteral("SELECT pd.Id_machine, pd.id_pane, lp.Pane_ent FROM panes_dclare pd "
                                                 "LEFT JOIN Liste_panes lp ON lp.id_panes = pd.id_pane WHERE pd.Id_bonR = ?"));
    faults.bindInt(1, idBonR);
    // Each fault goes to the first machine with the same number, and a fault whose machine is not
    // among the lines read is dropped. The inner loop makes this cost faults times machines.
    while (faults.step()) {
        for (ReceptionMachine &m : r.machines)
            if (m.Id_machine == faults.integer(0)) {
                m.faults.push_back({faults.integer(1), faults.text(2)});
                break;
            }
    }
    return r;
}

std::optional<ExitPrint> loadExitPrint(Connection &db, qint64 idBonS) {
    Statement head = db.prepare(
        QStringLiteral("SELECT bs.id_bonS, bs.id_client, bs.Date_sortie, bs.MontantTotal, bs.versement, c.id_client, "
                       "c.RaisonSocial, c.Telephone, c.Versment, c.TotalVente, c.SoldeIinital, coalesce(bs.Valider, 0) "
                       "FROM BonSortie bs LEFT JOIN Clients c ON c.id_client = bs.id_client WHERE bs.id_bonS = ?"));
    head.bindInt(1, idBonS);
    if (!head.step())
        return std::nullopt;
    ExitPrint e;
    e.id_bonS = head.integer(0);
    e.id_client = head.integer(1);
    e.Date_sortie = head.date(2);
    e.MontantTotal = Money::fromCents(head.integer(3));
    e.versement = Money::fromCents(head.integer(4));
    // This tests c.id_client from the join, not bs.id_client. A voucher can name a client whose
    // row no longer exists, and then the joined columns are NULL.
    e.clientFound = !head.isNull(5);
    e.Client = head.text(6);
    e.tel = head.text(7);
    e.Versment = Money::fromCents(head.integer(8));
    e.TotalVente = Money::fromCents(head.integer(9));
    e.SoldeIinital = Money::fromCents(head.integer(10));
    // coalesce makes a NULL Valider read as 0, which is a draft.
    e.Valider = head.integer(11) != 0;
    // This must come after the three account figures are set, because the fallback Solde() is
    // computed from them. The balance once validated is used when balanceOnceValidated returns a
    // value; otherwise the current balance is used.
    if (e.clientFound)
        e.soldeApresValidation = delivery::balanceOnceValidated(db, idBonS).value_or(e.Solde());

    Statement lines = db.prepare(
        QStringLiteral("SELECT d.Id_Bondetail, d.id_bonR, d.Id_machine, d.TYPE_Details, d.article_Qte, d.Montant, "
                       "d.AutresDesignation, fam.famille, mrq.marque, modl.Model_ent, refr.Reference_ent "
                       "FROM BonSortieDetails d "
                       "LEFT JOIN familles fam ON fam.id_famille = d.Id_famille "
                       "LEFT JOIN Marques mrq ON mrq.id_marque = d.id_marque "
                       "LEFT JOIN Models modl ON modl.id_model = d.id_model "
                       "LEFT JOIN References_list refr ON refr.id_reference = d.Id_reference "
                       "WHERE d.id_bonS = ? ORDER BY d.Id_Bondetail"));
    lines.bindInt(1, idBonS);
    while (lines.step()) {
        ExitLine l;
        l.Id_Bondetail = lines.integer(0);
        l.id_bonR = lines.integer(1);
        l.Id_machine = lines.integer(2);
        l.TYPE_Details = lines.integer(3);
        l.article_Qte = lines.integer(4);
        l.Montant = Money::fromCents(lines.integer(5));
        l.AutresDesignation = lines.text(6);
        l.famille = lines.text(7);
        l.marque = lines.text(8);
        l.Model_ent = lines.text(9);
        l.Reference_ent = lines.text(10);
        // TYPE_Details 1 is a machine line, described by its joined family, brand, model and
        // reference. Any other type is a free line shown as "* " followed by its own text.
        l.Designation = l.TYPE_Details == 1 ? joined({l.famille, l.marque, l.Model_ent, l.Reference_ent})
                                            : QStringLiteral("* ") + l.AutresDesignation;
        e.lines.push_back(std::move(l));
    }
    return e;
}

} // namespace zud::printing
