#pragma once
// Backups of data.db: the copy made when the program closes (automatic backup) or by hand,
// the check that tells whether a file is a sound backup of this program, and the texts the
// backup window shows. Each step reports its progress and may be stopped; results carry the
// French reason of a refusal or a failure.
#include "backup/LocalFolder.h"
#include "storage/Database.h"
#include "storage/Faults.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace zud::backup {

// What a backup or a restoration is doing.
enum class Stage {
    Copy,       // copying the file (done / total in bytes)
    Check,      // opening it with its key and running the engine's integrity check (no measure)
    Convert,    // re-encrypting a backup of another installation with this one's key (bytes)
    SafetyCopy, // keeping the replaced database in "$BcpRestore$" (bytes, or at once)
    Open,       // opening the restored database as the program does (no measure)
};
struct Step {
    Stage stage = Stage::Copy;
    qint64 done = 0;
    qint64 total = 0; // 0: no measure (a busy bar)
};
// Called as the work advances (often: a page keeps its display cheap); answering false stops
// the work where it still can be (see each operation).
using Progress = std::function<bool(const Step &)>;

// ----------------------------------------------------------------------- checking a file

enum class Verdict {
    Valid,
    Unreadable, // missing, or cannot be read (rights)
    NotABackup, // not an encrypted database (an empty file, a text, a plain SQLite file…)
    OtherKey,   // encrypted with a key that is not this installation's (nor the one given)
    Damaged,    // opens, but pages are damaged or missing (the integrity check says so)
    Incomplete, // a database without the tables of this program
    Newer,      // written by a newer release of the program
    Stopped,    // the check was stopped
};

struct FileCheck {
    Verdict verdict = Verdict::Unreadable;
    int version = -1;      // the layout version it holds (when it opened)
    bool otherKey = false; // valid under the other installation's key that was given
    QString reason;        // French, plain text: why it is not valid (empty when valid)
    bool valid() const { return verdict == Verdict::Valid; }
    // "VALIDE" or "NON-VALIDE", as the restoration window shows it.
    QString label() const;
};

// Whether `file` is a backup this installation can restore, without writing anything to it or
// beside it: it must open with `key` (or `otherKey`, the data key of the installation that made
// it, when given), not come from a newer program, hold every table of its layout and pass the
// engine's integrity check (PRAGMA quick_check: every page read and decrypted, each page's
// authentication code checked, every b-tree walked). Progress: Stage::Check; stopping gives
// Verdict::Stopped. The reasons name the file `shownAs` (`file` itself when empty).
FileCheck checkBackupFile(const QString &file, const QByteArray &key, const QByteArray &otherKey = {},
                          const Progress &progress = {}, const QString &shownAs = {});

// ----------------------------------------------------------------------- making a backup

struct BackupResult {
    enum class Outcome {
        Done,    // the backup is in place and checked
        Off,     // automatic backup off: nothing done, nothing written
        Refused, // the folder breaks the local-disk rule (the error page)
        Failed,  // nothing is left under the backup's name; `reason` says why
        Stopped, // stopped by the user; nothing left
    };
    Outcome outcome = Outcome::Failed;
    QString file;                                         // the backup's name (written when Done)
    QString reason;                                       // French, plain text (Refused, Failed)
    storage::FaultKind fault = storage::FaultKind::Other; // what failed, when a file did (a full disk…)
    FileCheck check;                                      // the check of the copy (Done, or Failed because of it)
    bool done() const { return outcome == Outcome::Done; }
};

// Copies the database of `db` (its committed state, the write-ahead journal included: the
// journal is first written into the file and the copy is taken from one read snapshot, so that
// no other writer can change the file meanwhile) to `target`: under a temporary name beside
// it first, then checked with `key` (checkBackupFile's checks; it becomes a single file, openable
// read-only anywhere), flushed to the disk and renamed over `target`. The copy keeps the
// database's encryption and key, and its layout version. `db` must not be inside a transaction.
// Progress: Stage::Copy then Stage::Check; stopping is possible throughout. Never throws for a
// failure of the copy: the result says it.
BackupResult writeBackup(storage::Connection &db, const QByteArray &key, const QString &target, const Progress &progress = {});

// Who decides whether a folder may take the automatic backups: a French refusal, or empty.
using FolderRule = std::function<QString(const QString &folder)>;

// The automatic backup, when the program closes: nothing at all when BackupActive is off;
// otherwise AppDb is recorded, the folder checked by `rule` (Refused), created with its parents
// when missing, and data.db copied to automaticBackupName(BackupDir, startedAt) (writeBackup).
// The database stays open; the caller closes it and ends the program.
BackupResult automaticBackup(storage::Database &database, const QDateTime &startedAt, const Progress &progress = {},
                             const FolderRule &rule = localFolderRefusal);
// "Enregistrer sous..." of the backup window: AppDb recorded, then a copy to `chosen` (with
// ".qvd_Backup" when it has no extension; its folder must exist; a file there is replaced).
BackupResult manualBackup(storage::Database &database, const QString &chosen, const Progress &progress = {});

// ----------------------------------------------------------------------- texts

inline QString backupCaption() { return QStringLiteral("Sauvegarde"); }
inline QString runningText() { return QStringLiteral("Sauvegarde de la base des données "); }
inline QString successText() { return QStringLiteral("Sauvegarde a été créé avec succès!"); }
inline QString errorPageText() {
    return QStringLiteral("Opps !! Une erreur est survenue, S'il vous plaît assurez-vous l'adresse ou l'emplacement "
                          "pour enregistrer le fichier");
}
inline QString validText() { return QStringLiteral("VALIDE"); }
inline QString invalidText() { return QStringLiteral("NON-VALIDE"); }

} // namespace zud::backup
