#pragma once
// Putting a backup back in place of data.db (DoRestoreDB). The database in use is replaced only
// once the chosen file has been copied beside it and checked, and in one rename; the replaced
// file is kept in "$BcpRestore$". Whatever fails, the program is left on a database that opens,
// and the result says which.
#include "backup/Backup.h"

#include <QStringList>

namespace zud::backup {

struct RestoreRequest {
    QString file;        // the chosen backup
    QByteArray otherKey; // the data key of the installation that made it (recovery code, key
                         // file); empty: it was made by this installation
    QDateTime at;        // when the restoration runs: it names the safety copy
    Progress progress;   // Copy, Check, Convert, then SafetyCopy and Open (which cannot be stopped)
};

struct RestoreResult {
    enum class Outcome {
        Restored, // the backup is data.db; the program works on it
        Refused,  // the chosen file is not a backup this installation can restore (see check)
        Failed,   // something went wrong; the database in use is the one from before
        Stopped,  // stopped by the user before anything was replaced
    };
    Outcome outcome = Outcome::Failed;
    FileCheck check;    // the check of the copied file
    QString safetyCopy; // the replaced database, in "$BcpRestore$" (empty when none was kept)
    QString reason;     // French, plain text (Refused, Failed)
    QStringList notes;  // French lines on what was done besides (upgraded, re-encrypted)
    bool restored() const { return outcome == Outcome::Restored; }
};

// Restores `request.file` as data.db of `database` (open or not; it is left as it was found,
// open on the restored file, or on the one from before after a failure):
//  1. holds the installation lock (the program already does; otherwise it is taken, and a
//     lock held by another program refuses the restoration, nothing changed);
//  2. copies the chosen file next to data.db under a temporary name and checks the copy
//     (checkBackupFile: a file of a newer program is refused); a backup of another
//     installation, opened with `otherKey`, is re-encrypted with this installation's key;
//  3. closes the database, keeps the current data.db (its journal written into it first) as
//     safetyCopyName(at) in "$BcpRestore$" (a second name for the same file where the file
//     system allows, a copy otherwise; a free "-2"… when the name is taken);
//  4. renames the checked copy over data.db: data.db exists at every instant;
//  5. opens it as the program does (DbRUN: a backup of an older program is upgraded, its copy
//     kept beside as for any older data.db). When it does not open, the file from before is
//     put back and opened.
// Never throws for a failure of the restoration itself (the result says it); only when even
// the database from before cannot be opened again.
RestoreResult DoRestoreDB(storage::Database &database, const RestoreRequest &request);

// The restoration window's texts.
inline QString restoreCaption() { return QStringLiteral("Restauration"); }
inline QString chooseBackupText() { return QStringLiteral("Choisissez un fichier de sauvegarde"); }
inline QString waitText() { return QStringLiteral("Veuillez patienter ..."); }
inline QString restoredTitle() { return QStringLiteral("Effectué avec succès"); }
inline QString restoredText() { return QStringLiteral("Le fichier selectionné a été restauré "); }

} // namespace zud::backup
