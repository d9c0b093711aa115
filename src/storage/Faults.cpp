/*
 * Sorts engine and system failures into FaultKind values and builds French messages that say what
 * happened and then what to do. engineFaultKind maps the system errno first and then the engine's
 * primary result code. describeFault and diagnoseOpenFailure refine that kind by looking at the
 * file on disk: a size that is not a whole number of pages means Truncated, a disk-full error with
 * no errno near the size limit means FileTooLarge, and NOTADB on opening means WrongKey. make()
 * builds a Fault from its kind, the shown path, the text and the repairHelps flag, which is set
 * for Damaged, Truncated and Other. checkFilesUsable runs before anything is opened and reports an
 * unwritable folder or file, or an empty data.db.
 */
#include "storage/Faults.h"

#include "storage/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zud::storage {

namespace {

// A file whose size is not a multiple of this ends in a partial page.
constexpr qint64 kPageSize = 4096; // the cipher page size every file of the installation uses

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString folderOf(const QString &path) { return shown(QFileInfo(path).absolutePath()); }

// The database file a journal file (-wal, -shm, -journal) belongs to.
QString databaseOf(const QString &path) {
    // For example, ".../data.db-wal" gives ".../data.db"; a path without one of these suffixes is
    // returned as is.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        if (path.endsWith(QLatin1String(suffix)))
            return path.chopped(int(qstrlen(suffix)));
    return path;
}

qint64 sizeOf(const QString &path) {
    const QFileInfo info(path);
    // -1 marks a missing file, so it can be told apart from an empty one (0).
    return info.exists() ? info.size() : -1;
}

// A write refused for want of room, when the file or its journal is at the file-size limit.
bool atFileSizeLimit(const QString &dbPath) {
    // With no limit (-1) or no path, there is nothing to compare against.
    const qint64 limit = fileSizeLimit();
    if (limit < 0 || dbPath.isEmpty())
        return false;
    // Being within two pages of the limit counts as reaching it: with a limit of 1,048,576, a WAL
    // of 1,040,384 bytes plus 8,192 already meets the limit.
    for (const QString &p : {dbPath, dbPath + QStringLiteral("-wal"), dbPath + QStringLiteral("-journal")})
        if (sizeOf(p) + 2 * kPageSize >= limit)
            return true;
    return false;
}

// The errno values by which the system refuses a write for lack of rights or a read-only mount.
bool readOnlyErrno(int e) { return e == EROFS || e == EACCES || e == EPERM; }

// The fault of `kind` on `file`; `engine` is the engine's text behind it, kept as a technical
// detail after the explanation (for Other, after the meaning of the engine's `code` when it
// has one, else alone).
Fault make(FaultKind kind, const QString &file, const QString &engine = QString(), int code = -1) {
    Fault f;
    f.kind = kind;
    f.file = file.isEmpty() ? QString() : shown(file);
    f.text = faultText(kind, file, engine);
    // Only an Other fault gets the meaning of the engine code, because every other kind already
    // has its own text from faultText.
    const QString meaning = kind == FaultKind::Other ? engineFailureText(code) : QString();
    if (!meaning.isEmpty()) {
        // The meaning replaces the text from faultText, which for Other is just the engine's text,
        // and that engine text is added back once as the technical detail.
        f.text = file.isEmpty() ? meaning : QStringLiteral("%1\nFichier : %2").arg(meaning, shown(file));
        if (!engine.isEmpty())
            f.text += QStringLiteral("\n(détail technique : %1)").arg(engine);
    } else if (kind != FaultKind::Other && !engine.isEmpty()) {
        f.text += QStringLiteral("\n(détail technique : %1)").arg(engine);
    }
    // Only damage, truncation and unclassified failures are marked as ones the repair can help
    // with; disk, rights, key and file-size faults are not.
    f.repairHelps = kind == FaultKind::Damaged || kind == FaultKind::Truncated || kind == FaultKind::Other;
    return f;
}

} // namespace

// The base DbError carries the fault's text and file, so code that catches only DbError still
// shows the same message.
StorageFault::StorageFault(Fault fault, int code, int systemErrno)
    : DbError(code, fault.text, fault.file, systemErrno), fault_(std::move(fault)) {}

qint64 fileSizeLimit() {
    rlimit rl{};
    // -1 when the limit cannot be read or is unlimited.
    if (getrlimit(RLIMIT_FSIZE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(rl.rlim_cur);
}

// By default SIGXFSZ ends the process; with it ignored, a write past the limit fails with EFBIG
// instead, which engineFaultKind maps to FileTooLarge.
void refuseWritesPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

FaultKind engineFaultKind(int code, int systemErrno) {
    // The errno is checked before the engine code, because the engine can report these system
    // conditions under a more general code.
    if (systemErrno == ENOSPC || systemErrno == EDQUOT)
        return FaultKind::DiskFull;
    if (systemErrno == EFBIG)
        return FaultKind::FileTooLarge;
    // The low byte is the primary code: SQLITE_IOERR_WRITE (778) & 0xFF gives SQLITE_IOERR (10).
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return FaultKind::DiskFull;
    case SQLITE_READONLY:
        return FaultKind::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FaultKind::Damaged;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // I/O and open failures count as read-only only when errno shows the write was refused;
        // otherwise they stay unclassified.
        return readOnlyErrno(systemErrno) ? FaultKind::ReadOnly : FaultKind::Other;
    default:
        return FaultKind::Other;
    }
}

QString faultText(FaultKind kind, const QString &path, const QString &detail) {
    // What happened, then (after a line break) what to do.
    const QString file = shown(path);
    const QString folder = path.isEmpty() ? QString() : folderOf(path);
    // Kinds that have no text of their own break out of the switch and return `detail` unchanged.
    switch (kind) {
    case FaultKind::MissingDatabase:
        return QStringLiteral("La base des données non trouvé !! Database: 'data.db' ");
    case FaultKind::DiskFull:
        if (path.isEmpty())
            return QStringLiteral("Le disque est plein (disque plein) : Zudmantel ne peut plus écrire dans la base de "
                                  "données.\nLibérez de la place sur le disque, puis recommencez. Les données déjà "
                                  "enregistrées ne sont pas touchées.");
        return QStringLiteral("Le disque est plein (disque plein) : Zudmantel ne peut plus écrire dans %1.\nLibérez "
                              "de la place sur le disque du dossier %2 (supprimez ou déplacez des fichiers dont vous "
                              "n'avez plus besoin), puis recommencez. Les données déjà enregistrées ne sont pas "
                              "touchées.")
            .arg(file, folder);
    case FaultKind::FileTooLarge: {
        const qint64 limit = fileSizeLimit();
        const QString size = limit >= 0 ? QStringLiteral(" (%1 octets)").arg(QLocale().toString(limit)) : QString();
        return QStringLiteral("L'écriture dans %1 dépasse la taille maximale des fichiers que le système accorde à "
                              "Zudmantel%2 : elle a été refusée.\nDemandez à l'administrateur de l'ordinateur de lever cette "
                              "limite de taille des fichiers (ulimit -f), puis relancez Zudmantel. Les données déjà "
                              "enregistrées ne sont pas touchées.")
            .arg(path.isEmpty() ? QStringLiteral("la base de données") : file, size);
    }
    case FaultKind::ReadOnly:
        if (path.isEmpty())
            return QStringLiteral("La base de données est en lecture seule : Zudmantel ne peut rien y enregistrer.\n"
                                  "Donnez à votre compte le droit d'écrire dans le dossier du programme et dans ses "
                                  "fichiers, puis relancez le programme.");
        // checkFilesUsable passes the folder itself when the folder cannot be written, so a folder
        // gets its own wording.
        if (QFileInfo(path).isDir())
            return QStringLiteral("Le dossier %1 est en lecture seule : Zudmantel doit pouvoir y écrire (la base de "
                                  "données y tient son journal). Rien n'a été modifié.\nDonnez à votre compte le droit "
                                  "d'écrire dans ce dossier, ou installez Zudmantel dans un dossier modifiable, puis "
                                  "relancez le programme.")
                .arg(file);
        return QStringLiteral("Le fichier %1 est en lecture seule : Zudmantel ne peut rien y enregistrer. Rien n'a été "
                              "modifié.\nDonnez à votre compte le droit d'écrire dans ce fichier (ou copiez-le depuis un "
                              "support en lecture seule vers un dossier modifiable), puis relancez le programme.")
            .arg(file);
    case FaultKind::Damaged:
        if (path.isEmpty())
            return QStringLiteral("La base de données est endommagée : une partie de son contenu ne peut plus être "
                                  "lue.\nLa réparation (page de connexion, Outils) recopie tout ce qui est encore "
                                  "lisible dans un nouveau fichier et garde l'ancien à côté.");
        return QStringLiteral("Le fichier %1 est endommagé : une partie de son contenu ne peut plus être lue.\nLa "
                              "réparation (page de connexion, Outils) recopie tout ce qui est encore lisible dans un nouveau "
                              "fichier et garde "
                              "l'ancien à côté ; une sauvegarde récente peut aussi être restaurée.")
            .arg(file);
    case FaultKind::Truncated:
        // Compared with 0 rather than at most 0, so that a missing file (-1) gets the "shorter
        // than its header" text.
        if (sizeOf(path) == 0)
            return QStringLiteral("Le fichier %1 est vide (0 octet) : son contenu a été perdu (copie interrompue, "
                                  "disque plein ou panne).\nRestaurez de préférence une sauvegarde ; la réparation, "
                                  "elle, ne peut que recréer une base vide avec le compte administrateur.")
                .arg(file);
        return QStringLiteral("Le fichier %1 est tronqué : il est plus court que ne l'indique son en-tête (copie "
                              "interrompue, disque plein ou panne).\nLa réparation recopie toutes les lignes encore "
                              "lisibles dans un nouveau fichier et garde l'ancien à côté.")
            .arg(file);
    case FaultKind::WrongKey:
        return QStringLiteral("La clé de chiffrement de l'installation n'ouvre pas %1.\nLe plus souvent, ce fichier "
                              "vient d'une autre installation (copié d'un autre ordinateur) : remettez à côté de lui "
                              "le fichier des clés (zudmantel.conf) de cette installation-là. Sinon, le début du "
                              "fichier est endommagé : restaurez une sauvegarde. La réparation ne peut rien récupérer "
                              "sans la bonne clé.")
            .arg(file);
    // These kinds have their texts built elsewhere; here they return the detail they were given.
    case FaultKind::NewerFile:
    case FaultKind::MissingKeyFile:
    case FaultKind::BadKeyFile:
    case FaultKind::MissingBackupFile:
    case FaultKind::BackupUnreadable:
    case FaultKind::Other:
        break;
    }
    return detail;
}

Fault describeFault(const DbError &e) {
    // An error that already carries a diagnosis is returned as it is.
    if (const auto *fault = dynamic_cast<const StorageFault *>(&e))
        return fault->fault();
    if (dynamic_cast<const NewerFileError *>(&e)) {
        Fault f;
        f.kind = FaultKind::NewerFile;
        f.text = e.message();
        return f;
    }
    // A failure reported on a journal file is judged by the size of its database file.
    const QString dbPath = databaseOf(e.file());
    FaultKind kind = engineFaultKind(e.code(), e.systemErrno());
    // A disk-full error with no errno, seen while a file is near the size limit, is the size limit
    // and not a full disk.
    if (kind == FaultKind::DiskFull && e.systemErrno() == 0 && atFileSizeLimit(dbPath))
        kind = FaultKind::FileTooLarge;
    // For example, 10,000 bytes leaves 10,000 % 4096 = 1,808, so a damaged file of that size is
    // reported as Truncated; an empty or missing file is left as Damaged.
    if (kind == FaultKind::Damaged && sizeOf(dbPath) > 0 && sizeOf(dbPath) % kPageSize != 0)
        kind = FaultKind::Truncated;
    return make(kind, dbPath, e.message(), e.code());
}

Fault diagnoseOpenFailure(const DbError &e, const QString &dataPath, const QByteArray &mainKey, const QString &backupPath,
                          const QByteArray &backupKey) {
    // Errors that were already classified need no look at the files.
    if (dynamic_cast<const StorageFault *>(&e) || dynamic_cast<const NewerFileError *>(&e))
        return describeFault(e);
    FaultKind kind = engineFaultKind(e.code(), e.systemErrno());
    const qint64 size = sizeOf(dataPath);
    if (kind == FaultKind::Damaged) {
        // When the size is not a whole number of pages, the file was cut and this wins over any
        // other reading of the code.
        if (size % kPageSize != 0)
            kind = FaultKind::Truncated;
        else if ((e.code() & 0xFF) == SQLITE_CORRUPT && isCutShort(dataPath, mainKey))
            kind = FaultKind::Truncated; // the rule the repair follows too: it rebuilds such a file
        else if ((e.code() & 0xFF) == SQLITE_NOTADB)
            // Not even its first page decrypts: a key that is not this file's, or a damaged start.
            kind = FaultKind::WrongKey;
    }
    if (kind == FaultKind::DiskFull && e.systemErrno() == 0 && atFileSizeLimit(dataPath))
        kind = FaultKind::FileTooLarge;
    // An unclassified failure keeps the engine code's meaning in its text.
    if (kind == FaultKind::Other)
        return make(kind, dataPath, e.message(), e.code()); // e.g. a missing table: the repair rebuilds it
    // No code is passed here because make() looks up the code's meaning only for Other.
    Fault f = make(kind, dataPath, e.message());
    // If bdd.dll also fails to open with its own key, the key file, not data.db, is the likely
    // cause, and the text says so.
    if (kind == FaultKind::WrongKey && probeFile(backupPath, backupKey) != SQLITE_OK)
        f.text = QStringLiteral("La clé de chiffrement n'ouvre ni %1 ni %2 : le fichier des clés (zudmantel.conf) "
                                "n'est pas celui de cette installation.\nRemettez en place le fichier des clés de "
                                "cette installation, depuis une sauvegarde, puis relancez Zudmantel. La réparation ne "
                                "peut rien récupérer sans la bonne clé.\n(détail technique : %3)")
                     .arg(shown(dataPath), shown(backupPath), e.message());
    return f;
}

void checkFilesUsable(const QString &appPath) {
    const QString dir = QDir(appPath).absolutePath();
    // W_OK asks whether this process may write the path.
    auto writable = [](const QString &p) { return ::access(QFile::encodeName(p).constData(), W_OK) == 0; };
    if (!writable(dir))
        throw StorageFault(make(FaultKind::ReadOnly, dir), SQLITE_READONLY, errno);
    for (const char *name : {"data.db", "bdd.dll"}) {
        const QString file = dir + QLatin1Char('/') + QLatin1String(name);
        // Only the files that exist are checked; a -wal or -shm that is not there yet is not
        // tested.
        for (const QString &p : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            if (QFileInfo::exists(p) && !writable(p))
                throw StorageFault(make(FaultKind::ReadOnly, p), SQLITE_READONLY, errno);
    }
    const QString data = dir + QStringLiteral("/data.db");
    // A zero-byte data.db is reported as lost content before any open is tried.
    if (sizeOf(data) == 0)
        throw StorageFault(lostContentFault(data), SQLITE_CORRUPT);
}

// Returns an empty string for codes with no explanation, and callers then fall back to the
// engine's own text.
QString engineFailureText(int code) {
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
        return QStringLiteral("La clé de chiffrement (zudmantel.conf) ne correspond pas au fichier, ou le fichier est "
                              "endommagé.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Le fichier de la base de données est endommagé.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Le fichier ne peut pas être ouvert (droits d'accès ou fichier absent).");
    case SQLITE_FULL:
        return QStringLiteral("Le disque est plein.");
    case SQLITE_READONLY:
        return QStringLiteral("Le fichier est en lecture seule.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("L'accès au fichier est refusé.");
    case SQLITE_IOERR:
        return QStringLiteral("Le disque a refusé une lecture ou une écriture (support retiré, réseau coupé ou disque "
                              "défectueux).");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("La base de données est occupée par un autre programme.");
    case SQLITE_NOMEM:
        return QStringLiteral("La mémoire de l'ordinateur ne suffit pas.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Une donnée dépasse la taille que la base de données accepte.");
    default:
        return {};
    }
}

// The kind stays Truncated so that repairHelps is true; when the file has bytes but no table, the
// zero-byte wording is replaced by a no-table one.
Fault lostContentFault(const QString &dataPath) {
    Fault f = make(FaultKind::Truncated, dataPath);
    if (sizeOf(dataPath) != 0)
        f.text = QStringLiteral("Le fichier %1 ne contient aucune table : son contenu a été perdu (copie interrompue, "
                                "disque plein ou panne).\nRestaurez de préférence une sauvegarde ; la réparation, "
                                "elle, ne peut que recréer une base vide avec le compte administrateur.")
                     .arg(shown(dataPath));
    return f;
}

} // namespace zud::storage
