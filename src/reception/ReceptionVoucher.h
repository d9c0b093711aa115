#pragma once
// Reception vouchers: a voucher is edited in the reception scratch tables
// (BonEntreTemp, BonEntreDetailsTemp, panes_dclareTemp, historique_etatTemp) and
// written back to the stored tables only when it is saved. Every method that
// writes runs in one transaction.
#include "shell/Changes.h"
#include "storage/Sql.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

namespace zud::reception {

// Texts shown by the voucher window.
namespace text {
inline QString titleNew() { return QStringLiteral("NOUVEAU | BON DE RECEPTION"); }
inline QString titleModify() { return QStringLiteral("MODIFICATION | BON DE RECEPTION"); }
inline QString exitedNoModify() { return QStringLiteral("Imposible de modifier , la machine est sortie  "); }
inline QString exitedNoRemove() { return QStringLiteral("Imposible de supprimer , la machine est sortie  "); }
inline QString listEmpty() { return QStringLiteral("La liste est vide"); }
inline QString listEmptyShort() { return QStringLiteral("Liste est vide"); }
inline QString confirmRemoveMachine() { return QStringLiteral("Êtes vous sûr de sûpprimer la machine selectionné"); }
inline QString saveWithoutClient() { return QStringLiteral("Oops , Selectioner un client pour sauvegarder "); }
inline QString askSaveChanges() { return QStringLiteral("Voulez vous enregistrer les modifications apportées ? "); }
inline QString lineEditorAddTitle() { return QStringLiteral("AJOUTER UNE MACHINE"); }
inline QString lineEditorAddButton() { return QStringLiteral("Ajouter à la liste"); }
inline QString lineEditorModifyTitle() { return QStringLiteral("Modifier une ligne de bon "); }
inline QString lineEditorModifyButton() { return QStringLiteral("Sauvegarder"); }
inline QString mandatoryFields() { return QStringLiteral("Oops, Remplir les champs obligatoires !"); }
inline QString faultAlreadyDeclared() { return QStringLiteral("la panne deja déclare"); }
inline QString confirmRemoveFault() { return QStringLiteral("Êtes vous sûr de supprimer la panne ?"); }
inline QString confirmRemoveAllFaults() { return QStringLiteral("Êtes vous sûr de supprimer tout ?"); }
inline QString pickerEmpty() {
    return QStringLiteral(" Oops , La liste est vide ! . Vérifiez le filtre.ou bien ajouter une nouvelle panne ");
}
} // namespace text

// Machine barcode: "6" followed by v left-padded with zeros to at least 9 digits, v being the
// decimal text of r followed by the decimal text of the machine number, read as an integer.
// Computed on 64 bits: a three-digit r with a seven-digit machine number is exact.
QString machineBarcode(int r, qint64 idMachine);

// The machine text of the declared faults: " -" + fault, for each fault in order.
QString mPannesText(const QStringList &faults);

struct VoucherHeader {
    qint64 id_bonR = 0;
    qint64 id_client = 0;
    QDate Date_entre;
    QTime Time_ent;
    qint64 Utilisateur_Code = 0;
};

// Widths of a machine line's stored texts: the line editor's limits, and what addLine and
// modifyLine cut each text to (storage::fitWidth).
namespace width {
inline constexpr int serial_n = 100, remarques = 255, Code_barre = 30;
}

// One machine line as the line editor sees it. Workshop columns (state, amounts, exit
// voucher, SMS count) are not carried: a modification never writes them.
struct MachineLine {
    qint64 id_bonR = 0;
    qint64 Id_machine = 0;
    qint64 Id_famille = 0;
    qint64 id_marque = 0;
    qint64 id_model = 0;
    qint64 Id_reference = 0;
    QString serial_n;
    QString remarques;
    qint64 Reparateur = 0;
    std::optional<int> Periorite; // empty until chosen
    QString Code_barre;
    QString mPannes;
    bool sortie = false;
    // Catalogue texts (lookups of the keys above).
    QString Famille, Marque, Modele, reference_ent;
    QString designation() const { return Marque + u' ' + Modele + u' ' + reference_ent; }
};

// One row of the editor's memory fault list.
struct DeclaredFault {
    qint64 id_machine = 0;
    qint64 id_BonR = 0;
    qint64 id_panne = 0;
    QString panne;
};

// The memory fault list of the line editor: a fault is at most once in it.
class FaultList {
public:
    const std::vector<DeclaredFault> &rows() const { return rows_; }
    int size() const { return int(rows_.size()); }
    bool contains(qint64 idPanne) const;
    // Appends; false (and nothing added) when the fault is already declared.
    bool add(const DeclaredFault &f);
    void removeAt(int i);
    void clear() { rows_.clear(); }
    void assign(std::vector<DeclaredFault> rows) { rows_ = std::move(rows); }
    QString mPannes() const;

private:
    std::vector<DeclaredFault> rows_;
};

enum class LineRefusal { None, NoLine, Exited };

// Defaults of a new line, from ZevConfig.
struct LineDefaults {
    qint64 famille = 0;
    qint64 reparateur = 0;
};
LineDefaults readLineDefaults(storage::Connection &db);

class ReceptionVoucher {
public:
    // `currentUser`: Utilisateur_Code of the logged-in user.
    ReceptionVoucher(storage::Connection &db, qint64 currentUser);

    // Empties the scratch set and starts a header numbered Code_BonReception + 1 (the
    // number is consumed only by save()). Returns the voucher number.
    qint64 startNew(const QDate &today = QDate::currentDate(), const QTime &now = QTime::currentTime());
    // Loads stored voucher N into the scratch set; false when there is no such voucher.
    bool openExisting(qint64 N);
    bool isNew() const { return isNew_; }

    VoucherHeader header();
    void setClient(qint64 idClient);
    void setDate(const QDate &d);

    // Lines of the scratch voucher, by machine number, with their catalogue texts.
    std::vector<MachineLine> lines();
    std::optional<MachineLine> line(qint64 idMachine);
    // Lines counted as the window shows them (rows with a voucher number).
    qint64 lineCount();

    // A new line, not stored yet: next machine number, defaults, barcode.
    MachineLine newLine(const LineDefaults &defaults);
    // Stores a new line with its declared faults and its first state-history row
    // (state 0, with the voucher number); consumes the machine and history numbers.
    void addLine(const MachineLine &line, const FaultList &faults, const QDate &today = QDate::currentDate(),
                 const QTime &now = QTime::currentTime());
    // Checks that a line may be modified / removed.
    LineRefusal canChange(qint64 idMachine);
    // Writes the line editor's fields and faults; the workshop's columns stay as they are.
    LineRefusal modifyLine(const MachineLine &line, const FaultList &faults, const QDate &today = QDate::currentDate());
    // Removes a line with its declared faults and its reception history row.
    LineRefusal removeLine(qint64 idMachine);

    // The declared faults of a line, in table order, with their texts.
    std::vector<DeclaredFault> LoadPannes(qint64 idMachine);

    // Writes the voucher to the stored tables and journals it (3/1 new, 2/1 modified),
    // in one transaction. Requires a client; returns the voucher number and records it on
    // the transaction (receptions). The line edits above write only the scratch tables,
    // which no list shows: they record nothing.
    qint64 save();
    // Drops the scratch copy.
    void cancel();

    // Source of r for the barcode (0..998); the default is the program's generator.
    void setRandomSource(std::function<int()> r) { random_ = std::move(r); }

private:
    void SavePannes(const MachineLine &line, const FaultList &faults);
    storage::Connection &db_;
    qint64 user_;
    bool isNew_ = true;
    std::function<int()> random_;
};

// Client shown on a voucher (lookups of id_client).
struct ClientCard {
    bool found = false;
    QString RaisonSocial, Telephone, Ville, Region, ImgUrl;
    int Sexe = 0;
};
ClientCard loadClientCard(storage::Connection &db, qint64 idClient);
// The picture files to try for a client, in order: AppPath + "contents/cust.data/" + ImgUrl,
// then the default picture for its sex ("m.jpg", "f.jpg"). The name never leaves that folder.
QStringList clientPictureCandidates(const QString &appPath, const ClientCard &c);

} // namespace zud::reception
