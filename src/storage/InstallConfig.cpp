/*
 * Reads and writes the installation's key file: two random keys of 64 hex characters, one for
 * data.db and one for bdd.dll, kept as "name=value" lines in zudmantel.conf or in a file its
 * key_file line names. Every reader goes through parse, which keeps only the data_key, backup_key
 * and key_file lines. Every writer goes through writePrivateFile, which replaces the target in one
 * step and gives it owner-only permissions. load follows at most one key_file line and needs both
 * keys valid, while readKeyFile needs only the data key. moveKeys writes and rereads the new key
 * file before it rewrites zudmantel.conf, and removes the new file if any later step throws.
 */
#include "storage/InstallConfig.h"

#include "storage/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <sodium.h>

namespace zud::storage {

namespace {
// A key must be exactly 64 hex digits of either case, the text of 32 bytes. A key of 63
// characters, or one with a 'g' anywhere, is refused. The cast to unsigned char keeps bytes above
// 127 from reaching isxdigit as negative values.
bool validKey(const QByteArray &k) {
    if (k.size() != 64)
        return false;
    for (char c : k)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}
} // namespace

QByteArray InstallConfig::randomHexKey() {
    // sodium_init returns a negative value only when it fails; a second call in the same process
    // is harmless.
    if (sodium_init() < 0)
        throw DbError(-1, QStringLiteral("Initialisation de libsodium impossible"));
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    // 65 bytes hold the 64 digits plus the terminating zero that sodium_bin2hex writes; the
    // QByteArray keeps the 64 without it.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, buf, sizeof buf);
    // The raw random bytes are wiped from the stack, so only their hex text leaves the function.
    sodium_memzero(buf, sizeof buf);
    return QByteArray(hex, 64);
}

InstallConfig InstallConfig::generate() { return {randomHexKey(), randomHexKey()}; }

namespace {

// Read and write for the owner and for the current user (Qt has a flag for each), and nothing for
// group or others.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                QFileDevice::WriteUser;

struct ConfLines {
    QByteArray dataKey, backupKey, keyFile;
};

// Each line is trimmed, and a line starting with '#' or without '=' is skipped. Key and value are
// split at the first '=', so "data_key = ab=c" gives the value "ab=c". Unknown names are ignored,
// a repeated name keeps its last value, and an absent name stays empty.
ConfLines parse(QFile &f) {
    ConfLines c;
    while (!f.atEnd()) {
        QByteArray line = f.readLine().trimmed();
        int eq = line.indexOf('=');
        if (line.startsWith('#') || eq < 0)
            continue;
        QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == "data_key")
            c.dataKey = value;
        else if (key == "backup_key")
            c.backupKey = value;
        else if (key == "key_file")
            c.keyFile = value;
    }
    return c;
}

// A relative key_file is taken from the program's folder, not from the current directory. For
// example, "../keys/z.conf" under /opt/zud becomes /opt/keys/z.conf.
QString resolved(const QString &appPath, const QByteArray &keyFile) {
    const QString path = QFile::decodeName(keyFile);
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir(appPath).filePath(path));
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Writes `content` to a new file readable by its owner only.
void writePrivateFile(const QString &path, const QByteArray &content, bool replace) {
    // With `replace` false, any existing file at `path` is refused before anything is written.
    if (!replace && QFileInfo::exists(path))
        throw DbError(-1, QStringLiteral("Le fichier %1 existe déjà").arg(shown(path)));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw DbError(-1, QStringLiteral("Impossible d'écrire %1 : %2").arg(shown(path), f.errorString()));
    // The permissions are set on the temporary file before the keys are written into it.
    f.setPermissions(kOwnerOnly);
    f.write(content);
    // Until commit succeeds, nothing at `path` changes: a failed write leaves the old file, or no
    // file at all.
    if (!f.commit())
        throw DbError(-1, QStringLiteral("Impossible d'écrire %1 : %2").arg(shown(path), f.errorString()));
    QFile::setPermissions(path, kOwnerOnly);
}

// The data_key and backup_key lines written here are exactly what parse reads back.
QByteArray keysContent(const InstallConfig &cfg) {
    return "# Zudmantel installation settings: database keys. Keep this file private.\n"
           "data_key=" +
           cfg.mainKey + "\nbackup_key=" + cfg.backupKey + "\n";
}

} // namespace

// repairHelps is false: rebuilding data.db cannot bring back a key file or bdd.dll.
InstallFileError::InstallFileError(FaultKind kind, const QString &path, const QString &message)
    : StorageFault(Fault{kind, shown(path), message, false}) {}

// A missing or unreadable zudmantel.conf yields its own path, so callers still have a file to
// name. Unlike load, this follows a key_file line even when the file also holds keys.
QString InstallConfig::keyFilePath(const QString &appPath) {
    QString conf = QDir(appPath).filePath(fileName());
    QFile f(conf);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return conf;
    const ConfLines lines = parse(f);
    return lines.keyFile.isEmpty() ? conf : resolved(appPath, lines.keyFile);
}

InstallConfig InstallConfig::load(const QString &appPath) {
    const QString confPath = QDir(appPath).filePath(fileName());
    QFile conf(confPath);
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
        throw InstallFileError(FaultKind::MissingKeyFile, confPath,
                               QStringLiteral("Le fichier des clés %1 est introuvable. Il contient les clés de "
                                              "chiffrement de la base de données : sans lui, les données ne peuvent "
                                              "pas être lues.\nRemettez-le en place depuis une sauvegarde de "
                                              "l'installation.")
                                   .arg(shown(confPath)));
    ConfLines lines = parse(conf);
    QString keysPath = confPath;
    // The named file is used only when zudmantel.conf holds neither key line. A conf with one key
    // and a key_file line is checked as it stands, and fails the check below.
    if (lines.dataKey.isEmpty() && lines.backupKey.isEmpty() && !lines.keyFile.isEmpty()) {
        keysPath = resolved(appPath, lines.keyFile);
        QFile keys(keysPath);
        if (!keys.open(QIODevice::ReadOnly | QIODevice::Text))
            throw InstallFileError(FaultKind::MissingKeyFile, keysPath,
                                   QStringLiteral("Le fichier des clés %1 (indiqué par la ligne key_file de %2) est "
                                                  "introuvable ou illisible.\nS'il se trouve sur un support amovible "
                                                  "(clé USB…), branchez celui-ci, puis relancez Zudmantel. Sans lui, "
                                                  "les données ne peuvent pas être lues.")
                                       .arg(shown(keysPath), shown(confPath)));
        // The key file's own key_file line is parsed but never followed.
        lines = parse(keys);
    }
    InstallConfig cfg{lines.dataKey, lines.backupKey};
    // The error names keysPath, the file the keys were finally read from.
    if (!validKey(cfg.mainKey) || !validKey(cfg.backupKey))
        throw InstallFileError(FaultKind::BadKeyFile, keysPath,
                               QStringLiteral("Clés de chiffrement absentes ou invalides dans %1 : sans elles, les "
                                              "données ne peuvent pas être lues.\nRemettez le fichier en place depuis "
                                              "une sauvegarde de l'installation.")
                                   .arg(shown(keysPath)));
    return cfg;
}

void InstallConfig::save(const QString &appPath) const {
    writePrivateFile(QDir(appPath).filePath(fileName()), keysContent(*this), false);
}

void InstallConfig::moveKeys(const QString &appPath, const QString &keyFile) {
    const InstallConfig cfg = load(appPath);
    // A relative `keyFile` is taken from the program's folder, whatever the current directory is.
    const QString target = QDir::cleanPath(QDir(appPath).absoluteFilePath(keyFile));
    const QString confPath = QDir(appPath).filePath(fileName());
    // QFileInfo equality treats two spellings of the same existing file as one file. Writing the
    // keys onto zudmantel.conf, or onto the file already in use, is refused before anything is
    // written.
    if (QFileInfo(target) == QFileInfo(confPath) || QFileInfo(target) == QFileInfo(keyFilePath(appPath)))
        throw DbError(-1, QStringLiteral("Les clés sont déjà dans %1").arg(shown(target)));
    writePrivateFile(target, keysContent(cfg), false);
    try {
        QFile check(target);
        // zudmantel.conf is rewritten only once the data key reads back from the new file
        // unchanged.
        if (!check.open(QIODevice::ReadOnly | QIODevice::Text) || parse(check).dataKey != cfg.mainKey)
            throw DbError(-1, QStringLiteral("Relecture de %1 impossible").arg(shown(target)));
        writePrivateFile(confPath,
                         "# Zudmantel installation settings. The database keys are in the file named below.\n"
                         "key_file=" +
                             QFile::encodeName(target) + "\n",
                         true);
    } catch (...) {
        // The new file is removed whether the reread or the rewrite of zudmantel.conf failed. The
        // rewrite goes through QSaveFile, so zudmantel.conf still holds what it held before.
        QFile::remove(target);
        throw;
    }
}

InstallConfig InstallConfig::readKeyFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(-1, QStringLiteral("Le fichier des clés %1 ne peut pas être lu : %2").arg(shown(path), f.errorString()));
    const ConfLines lines = parse(f);
    if (!validKey(lines.dataKey))
        throw DbError(-1, QStringLiteral("Le fichier %1 ne contient pas de clé de chiffrement de la base de données "
                                         "(ligne data_key=).")
                              .arg(shown(path)));
    // A missing or malformed backup key becomes an empty key instead of an error; a key_file line
    // is not followed.
    return {lines.dataKey, validKey(lines.backupKey) ? lines.backupKey : QByteArray()};
}

void InstallConfig::writeKeyFile(const QString &path) const { writePrivateFile(path, keysContent(*this), false); }

QString InstallConfig::exposedKeyFile(const QString &appPath) {
    const QString conf = QDir(appPath).filePath(fileName());
    // The permissions are checked only when zudmantel.conf exists and is itself the key file.
    // keyFilePath returns the conf path even when the file is missing, hence the exists test.
    if (keyFilePath(appPath) != conf || !QFileInfo::exists(conf))
        return {};
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther;
    // Any read or write bit for group or others counts as exposed.
    return QFile::permissions(conf) & others ? conf : QString();
}

void InstallConfig::restrictToOwner(const QString &path) {
    // Reading the mode back catches a file system that accepts the change but keeps other bits
    // set.
    if (!QFile::setPermissions(path, kOwnerOnly) || (QFile::permissions(path) & ~kOwnerOnly))
        throw DbError(-1, QStringLiteral("Les droits de %1 n'ont pas pu être changés").arg(shown(path)));
}

} // namespace zud::storage
