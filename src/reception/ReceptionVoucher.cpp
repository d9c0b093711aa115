/*
 * Edits one reception voucher through scratch tables (BonEntreTemp, BonEntreDetailsTemp,
 * panes_dclareTemp, historique_etatTemp) and writes it back on save. The order of calls is:
 * startNew or openExisting fills the scratch tables; header, lines and line read them; setClient,
 * setDate, addLine, modifyLine and removeLine change them; then either save copies the voucher
 * through ReceptionScratch::SaveBon and records history, or cancel clears the scratch tables.
 * Voucher, machine and history numbers are taken with peekNext, which does not advance the
 * counters. addLine and save check that their number is still the next one before using it, and
 * only addLine advances its counters. The file also builds a client's card and picture paths.
 */
#include "reception/ReceptionVoucher.h"

#include "shell/History.h"
#include "storage/Counters.h"
#include "storage/DataServices.h"
#include "storage/Scratch.h"
#include "storage/TextWidth.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace zud::reception {

using storage::Connection;
using storage::Counter;
using storage::Counters;
using storage::DbError;
using storage::fitWidth;
using storage::Statement;
using storage::Transaction;

// Puts the decimal text of r in front of idMachine, reads the result back as a number and
// left-pads it to nine digits after a leading 6. For example, r 42 and machine 1234 give 421234,
// then "6000421234". A longer number keeps all its digits; one too large for a 64-bit integer
// fails toLongLong and throws.
QString machineBarcode(int r, qint64 idMachine) {
    bool ok = false;
    const qint64 v = (QString::number(r) + QString::number(idMachine)).toLongLong(&ok);
    if (!ok)
        throw DbError(-1, QStringLiteral("Numéro de machine trop grand pour le code barre"));
    return QStringLiteral("6") + QStringLiteral("%1").arg(v, 9, 10, QLatin1Char('0'));
}

QString mPannesText(const QStringList &faults) {
    QString out = QStringLiteral(""); // stored as an empty text, not as a missing one
    for (const QString &f : faults)
        out += QStringLiteral(" -") + f;
    return out;
}

// ------------------------------------------------------------------ FaultList

bool FaultList::contains(qint64 idPanne) const {
    // Linear scan by fault id.
    for (const auto &r : rows_)
        if (r.id_panne == idPanne)
            return true;
    return false;
}

bool FaultList::add(const DeclaredFault &f) {
    // A fault already in the list is refused and false returned, so each id appears once; added
    // faults keep their order.
    if (contains(f.id_panne))
        return false;
    rows_.push_back(f);
    return true;
}

void FaultList::removeAt(int i) {
    // An index out of range is ignored.
    if (i >= 0 && i < size())
        rows_.erase(rows_.begin() + i);
}

QString FaultList::mPannes() const {
    QStringList texts;
    // Texts in list order, the same order SavePannes inserts the rows.
    for (const auto &r : rows_)
        texts << r.panne;
    return mPannesText(texts);
}

LineDefaults readLineDefaults(Connection &db) {
    LineDefaults d;
    // Only the first ZevConfig row is read; a missing row, a null or a negative value gives 0,
    // meaning no default.
    Statement st = db.prepare(QStringLiteral("SELECT BonR_Def_famille, DefReparateur FROM ZevConfig LIMIT 1"));
    if (st.step()) {
        d.famille = st.isNull(0) ? 0 : std::max<qint64>(0, st.integer(0));
        d.reparateur = st.isNull(1) ? 0 : std::max<qint64>(0, st.integer(1));
    }
    return d;
}

// ------------------------------------------------------------------ voucher

ReceptionVoucher::ReceptionVoucher(Connection &db, qint64 currentUser)
    : db_(db), user_(currentUser), random_([] { return int(QRandomGenerator::global()->bounded(999)); }) {}

qint64 ReceptionVoucher::startNew(const QDate &today, const QTime &now) {
    // One transaction covers clearing the scratch tables and writing the new header, so a failure
    // leaves neither done.
    Transaction tx(db_);
    storage::ReceptionScratch(db_).Clear_table_BonTemp();
    // Read without advancing the counter; save checks later that the number is still free.
    const qint64 id = Counters(db_).peekNext(Counter::Code_BonReception);
    Statement st = db_.prepare(QStringLiteral(
        "INSERT INTO BonEntreTemp (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent) VALUES (?, 0, ?, ?, ?)"));
    st.bindInt(1, id).bindDate(2, today).bindInt(3, user_).bindTime(4, now);
    st.exec();
    tx.commit();
    // Set only after the commit, so a failed start leaves the previous mode in place.
    isNew_ = true;
    return id;
}

bool ReceptionVoucher::openExisting(qint64 N) {
    const QVariant exists = db_.scalar(QStringLiteral("SELECT 1 FROM BonEntre WHERE id_bonR=?"), {N});
    // An unknown number returns false before the scratch tables are touched.
    if (!exists.isValid())
        return false;
    storage::ReceptionScratch(db_).EditBon(N);
    isNew_ = false;
    return true;
}

VoucherHeader ReceptionVoucher::header() {
    VoucherHeader h;
    Statement st = db_.prepare(
        QStringLiteral("SELECT id_bonR, id_client, Date_entre, Time_ent, Utilisateur_Code FROM BonEntreTemp LIMIT 1"));
    // With no header row, the default-constructed header is returned; save treats an id_bonR of 0
    // or less as no voucher in edit.
    if (st.step()) {
        h.id_bonR = st.integer(0);
        h.id_client = st.integer(1);
        h.Date_entre = st.date(2);
        h.Time_ent = st.time(3);
        h.Utilisateur_Code = st.integer(4);
    }
    return h;
}

void ReceptionVoucher::setClient(qint64 idClient) {
    Transaction tx(db_);
    // No WHERE clause: every row of BonEntreTemp is updated, that is, the header of the voucher
    // being edited.
    Statement st = db_.prepare(QStringLiteral("UPDATE BonEntreTemp SET id_client=?"));
    st.bindInt(1, idClient).exec();
    tx.commit();
}

void ReceptionVoucher::setDate(const QDate &d) {
    Transaction tx(db_);
    Statement st = db_.prepare(QStringLiteral("UPDATE BonEntreTemp SET Date_entre=?"));
    st.bindDate(1, d).exec();
    tx.commit();
}

namespace {
// Ends with a space so that either ORDER BY or WHERE can be appended. The column order is the
// positional contract readLine reads by.
const char *kLineSelect = "SELECT d.id_bonR, d.Id_machine, d.Id_famille, d.id_marque, d.id_model, d.Id_reference, d.serial_n, "
                          "d.remarques, d.Reparateur, d.Periorite, d.Code_barre, d.mPannes, d.sortie, "
                          "f.famille, m.marque, mo.Model_ent, r.Reference_ent "
                          "FROM BonEntreDetailsTemp d "
                          "LEFT JOIN familles f ON f.id_famille = d.Id_famille "
                          "LEFT JOIN Marques m ON m.id_marque = d.id_marque "
                          "LEFT JOIN Models mo ON mo.id_model = d.id_model "
                          "LEFT JOIN References_list r ON r.id_reference = d.Id_reference ";

MachineLine readLine(Statement &st) {
    MachineLine l;
    l.id_bonR = st.integer(0);
    l.Id_machine = st.integer(1);
    l.Id_famille = st.integer(2);
    l.id_marque = st.integer(3);
    l.id_model = st.integer(4);
    l.Id_reference = st.integer(5);
    l.serial_n = st.text(6);
    l.remarques = st.text(7);
    l.Reparateur = st.integer(8);
    // A null priority leaves Periorite empty, which bindPeriorite writes back as NULL.
    if (!st.isNull(9))
        l.Periorite = int(st.integer(9));
    l.Code_barre = st.text(10);
    l.mPannes = st.text(11);
    // Any nonzero value means the machine has left.
    l.sortie = st.integer(12) != 0;
    l.Famille = st.text(13);
    l.Marque = st.text(14);
    l.Modele = st.text(15);
    l.reference_ent = st.text(16);
    return l;
}

QString lookupText(Connection &db, const char *sql, qint64 id) {
    // Ids 0 or below give empty text without a query; a missing row also gives empty text.
    if (id <= 0)
        return {};
    QVariant v = db.scalar(QString::fromLatin1(sql), {id});
    return v.isValid() ? v.toString() : QString();
}
} // namespace

std::vector<MachineLine> ReceptionVoucher::lines() {
    std::vector<MachineLine> out;
    // Lines in ascending machine number.
    Statement st = db_.prepare(QString::fromLatin1(kLineSelect) + QStringLiteral("ORDER BY d.Id_machine"));
    while (st.step())
        out.push_back(readLine(st));
    return out;
}

std::optional<MachineLine> ReceptionVoucher::line(qint64 idMachine) {
    Statement st = db_.prepare(QString::fromLatin1(kLineSelect) + QStringLiteral("WHERE d.Id_machine=?"));
    st.bindInt(1, idMachine);
    // No line with that number gives nullopt.
    if (!st.step())
        return std::nullopt;
    return readLine(st);
}

qint64 ReceptionVoucher::lineCount() {
    return storage::Count_Table(db_, QStringLiteral("BonEntreDetailsTemp"), QStringLiteral("Id_bonR"));
}

MachineLine ReceptionVoucher::newLine(const LineDefaults &defaults) {
    MachineLine l;
    l.id_bonR = header().id_bonR;
    // Read without advancing the counter; addLine refuses the line if another line has taken the
    // number in the meantime.
    l.Id_machine = Counters(db_).peekNext(Counter::Code_Machine);
    l.sortie = false;
    // Defaults below 1 mean none and become 0.
    l.Id_famille = defaults.famille >= 1 ? defaults.famille : 0;
    l.Famille = lookupText(db_, "SELECT famille FROM familles WHERE id_famille=?", l.Id_famille);
    if (l.Famille.isEmpty())
        l.Id_famille = 0; // a default family that no longer exists is no family
    l.id_marque = 0;
    l.Id_reference = 0;
    l.Reparateur = defaults.reparateur >= 1 ? defaults.reparateur : 0;
    // random_ returns 0 to 998, so two lines with the same machine number can still get different
    // barcodes.
    l.Code_barre = machineBarcode(random_(), l.Id_machine);
    return l;
}

void ReceptionVoucher::SavePannes(const MachineLine &line, const FaultList &faults) {
    // Replaces the declared faults of one machine: first delete its old rows, then rewrite
    // mPannes, then insert one row per fault in list order. There is no transaction here, so the
    // caller's transaction covers all three steps.
    Statement del = db_.prepare(QStringLiteral(" delete from panes_dclareTemp where Id_machine=?;"));
    del.bindInt(1, line.Id_machine).exec();
    Statement upd = db_.prepare(QStringLiteral("UPDATE BonEntreDetailsTemp SET mPannes=? WHERE Id_machine=?"));
    upd.bindText(1, faults.mPannes()).bindInt(2, line.Id_machine).exec();
    Statement ins = db_.prepare(QStringLiteral("INSERT INTO panes_dclareTemp (Id_machine, Id_bonR, id_pane) VALUES (?, ?, ?)"));
    for (const DeclaredFault &f : faults.rows()) {
        // Resets the prepared insert before each rebind so one statement serves every fault.
        ins.reset();
        ins.bindInt(1, line.Id_machine).bindInt(2, line.id_bonR).bindInt(3, f.id_panne).exec();
    }
}

namespace {
void bindPeriorite(Statement &st, int index, const std::optional<int> &p) {
    // An empty optional is stored as NULL, not as 0.
    if (p)
        st.bindInt(index, *p);
    else
        st.bindNull(index);
}
} // namespace

void ReceptionVoucher::addLine(const MachineLine &line, const FaultList &faults, const QDate &today, const QTime &now) {
    // Everything below runs in one transaction. The two counters are advanced last, after every
    // insert has succeeded.
    Transaction tx(db_);
    Counters counters(db_);
    // If another voucher used this machine number after newLine read it, the add is refused with
    // an error instead of a duplicate number.
    if (counters.peekNext(Counter::Code_Machine) != line.Id_machine)
        throw DbError(-1, QStringLiteral("Le numéro de machine %1 n'est plus libre").arg(line.Id_machine));
    Statement st = db_.prepare(QStringLiteral(
        "INSERT INTO BonEntreDetailsTemp (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, "
        "serial_n, sortie, etat_ent, remarques, Reparateur, Periorite, LastModifdata, LastTravauxModif, Code_barre) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)"));
    st.bindInt(1, line.id_bonR).bindInt(2, line.Id_machine).bindInt(3, line.Id_famille).bindInt(4, line.id_marque);
    st.bindInt(5, line.Id_reference).bindInt(6, line.id_model);
    // Text is cut to the column widths before binding.
    st.bindText(7, fitWidth(line.serial_n, width::serial_n)).bindText(8, fitWidth(line.remarques, width::remarques));
    st.bindInt(9, line.Reparateur);
    bindPeriorite(st, 10, line.Periorite);
    st.bindDate(11, today).bindDate(12, today).bindText(13, fitWidth(line.Code_barre, width::Code_barre));
    st.exec();
    SavePannes(line, faults);
    // First state-history row of the machine: state 0, with the voucher number.
    const qint64 idHist = counters.peekNext(Counter::Id_historique);
    Statement h = db_.prepare(QStringLiteral(
        "INSERT INTO historique_etatTemp (Id_machine, Id_historique, date_entre, Time_ent, etat, ID_User, Id_bonR) "
        "VALUES (?, ?, ?, ?, 0, ?, ?)"));
    h.bindInt(1, line.Id_machine).bindInt(2, idHist).bindDate(3, today).bindTime(4, now).bindInt(5, user_);
    h.bindInt(6, line.id_bonR);
    h.exec();
    counters.advance(Counter::Id_historique);
    counters.advance(Counter::Code_Machine);
    tx.commit();
}

LineRefusal ReceptionVoucher::canChange(qint64 idMachine) {
    // coalesce makes a null sortie count as not exited; a missing row gives an invalid QVariant.
    QVariant s = db_.scalar(QStringLiteral("SELECT coalesce(sortie, 0) FROM BonEntreDetailsTemp WHERE Id_machine=?"),
                            {idMachine});
    if (!s.isValid())
        return LineRefusal::NoLine;
    return s.toLongLong() != 0 ? LineRefusal::Exited : LineRefusal::None;
}

LineRefusal ReceptionVoucher::modifyLine(const MachineLine &line, const FaultList &faults, const QDate &today) {
    Transaction tx(db_);
    // A refusal returns before any write; the transaction is then left uncommitted.
    const LineRefusal r = canChange(line.Id_machine);
    if (r != LineRefusal::None)
        return r;
    Statement st = db_.prepare(
        QStringLiteral("UPDATE BonEntreDetailsTemp SET Id_famille=?, id_marque=?, id_model=?, Id_reference=?, serial_n=?, "
                       "remarques=?, Reparateur=?, Periorite=?, LastModifdata=? WHERE Id_machine=?"));
    st.bindInt(1, line.Id_famille).bindInt(2, line.id_marque).bindInt(3, line.id_model).bindInt(4, line.Id_reference);
    st.bindText(5, fitWidth(line.serial_n, width::serial_n)).bindText(6, fitWidth(line.remarques, width::remarques));
    st.bindInt(7, line.Reparateur);
    bindPeriorite(st, 8, line.Periorite);
    st.bindDate(9, today).bindInt(10, line.Id_machine);
    st.exec();
    SavePannes(line, faults);
    tx.commit();
    return LineRefusal::None;
}

LineRefusal ReceptionVoucher::removeLine(qint64 idMachine) {
    Transaction tx(db_);
    const LineRefusal r = canChange(idMachine);
    if (r != LineRefusal::None)
        return r;
    // The fault and history rows of the machine are deleted before the line itself.
    for (const char *sql :
         {"delete from panes_dclareTemp where Id_machine=?", "delete from historique_etatTemp where Id_machine=?",
          "delete from BonEntreDetailsTemp where Id_machine=?"}) {
        Statement st = db_.prepare(QString::fromLatin1(sql));
        st.bindInt(1, idMachine).exec();
    }
    tx.commit();
    return LineRefusal::None;
}

std::vector<DeclaredFault> ReceptionVoucher::LoadPannes(qint64 idMachine) {
    std::vector<DeclaredFault> out;
    Statement st = db_.prepare(
        QStringLiteral("SELECT p.Id_machine, p.Id_bonR, p.id_pane, l.Pane_ent FROM panes_dclareTemp p "
                       "LEFT JOIN Liste_panes l ON l.id_panes = p.id_pane WHERE p.Id_machine=? ORDER BY p.rowid"));
    st.bindInt(1, idMachine);
    while (st.step())
        out.push_back({st.integer(0), st.integer(1), st.integer(2), st.text(3)});
    return out;
}

qint64 ReceptionVoucher::save() {
    Transaction tx(db_);
    const VoucherHeader h = header();
    // Checks run in order: a voucher is in edit, a client is chosen, and for a new voucher its
    // number is still the next one. Any failure throws before SaveBon.
    if (h.id_bonR <= 0)
        throw DbError(-1, QStringLiteral("Aucun bon de réception en cours d'édition"));
    if (h.id_client <= 0)
        throw DbError(-1, text::saveWithoutClient());
    if (isNew_ && Counters(db_).peekNext(Counter::Code_BonReception) != h.id_bonR)
        throw DbError(-1, QStringLiteral("Le numéro de bon %1 n'est plus libre").arg(h.id_bonR));
    // SaveBon returns the voucher number, which is used for the history row and returned to the
    // caller.
    const qint64 N = storage::ReceptionScratch(db_).SaveBon(isNew_);
    shell::AddHistory(db_, user_, isNew_ ? shell::hist::Cree : shell::hist::Modifie, shell::hist::BonReception, N);
    // The voucher stands for its lines: the lists find its machines and its client from it.
    tx.touched(shell::kind::Receptions, N);
    tx.commit();
    return N;
}

// Clears the scratch tables without writing to BonEntre, outside any transaction here.
void ReceptionVoucher::cancel() { storage::ReceptionScratch(db_).Clear_table_BonTemp(); }

// ------------------------------------------------------------------ clients

ClientCard loadClientCard(Connection &db, qint64 idClient) {
    ClientCard c;
    // A client id below 1 returns the card with no query; found stays as default-constructed, as
    // it does when no row matches.
    if (idClient < 1)
        return c;
    Statement st = db.prepare(QStringLiteral(
        "SELECT RaisonSocial, Telephone, Ville, Region, coalesce(Sexe, 0), ImgUrl FROM Clients WHERE id_client=?"));
    st.bindInt(1, idClient);
    if (st.step()) {
        c.found = true;
        c.RaisonSocial = st.text(0);
        c.Telephone = st.text(1);
        c.Ville = st.text(2);
        c.Region = st.text(3);
        c.Sexe = int(st.integer(4));
        c.ImgUrl = st.text(5);
    }
    return c;
}

QStringList clientPictureCandidates(const QString &appPath, const ClientCard &c) {
    // Adds a slash only when appPath lacks one, so "/app" and "/app/" both give
    // "/app/contents/cust.data/".
    QString base = appPath;
    if (!base.endsWith(u'/'))
        base += u'/';
    base += QStringLiteral("contents/cust.data/");
    QStringList out;
    // Only the file name of the stored picture is kept; a folder in ImgUrl is dropped.
    const QString name = QFileInfo(c.ImgUrl).fileName();
    if (!name.isEmpty())
        out << base + name;
    // The stored picture comes first and the default second; Sexe 1 picks f.jpg, any other value
    // m.jpg.
    out << base + (c.Sexe == 1 ? QStringLiteral("f.jpg") : QStringLiteral("m.jpg"));
    return out;
}

} // namespace zud::reception
