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
    if (sodium_init() < 0)
        throw DbError(-1, QStringLiteral("Initialisation de libsodium impossible"));
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, buf, sizeof buf);
    sodium_memzero(buf, sizeof buf);
    return QByteArray(hex, 64);
}

InstallConfig InstallConfig::generate() { return {randomHexKey(), randomHexKey()}; }

InstallConfig InstallConfig::load(const QString &appPath) {
    QFile f(appPath + fileName());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw InstallFileError(fileName(),
                               QStringLiteral("Le fichier des clés %1 est introuvable. Il contient les clés de "
                                              "chiffrement de la base de données : sans lui, les données ne peuvent "
                                              "pas être lues. Remettez-le en place depuis une sauvegarde de "
                                              "l'installation.")
                                   .arg(QDir::toNativeSeparators(f.fileName())));
    InstallConfig cfg;
    while (!f.atEnd()) {
        QByteArray line = f.readLine().trimmed();
        int eq = line.indexOf('=');
        if (line.startsWith('#') || eq < 0)
            continue;
        QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == "data_key")
            cfg.mainKey = value;
        else if (key == "backup_key")
            cfg.backupKey = value;
    }
    if (!validKey(cfg.mainKey) || !validKey(cfg.backupKey))
        throw InstallFileError(fileName(),
                               QStringLiteral("Clés de chiffrement absentes ou invalides dans %1 : sans elles, les "
                                              "données ne peuvent pas être lues. Remettez le fichier en place depuis "
                                              "une sauvegarde de l'installation.")
                                   .arg(QDir::toNativeSeparators(f.fileName())));
    return cfg;
}

void InstallConfig::save(const QString &appPath) const {
    const QString path = appPath + fileName();
    if (QFileInfo::exists(path))
        throw DbError(-1, QStringLiteral("Le fichier %1 existe déjà").arg(path));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw DbError(-1, QStringLiteral("Impossible d'écrire %1 : %2").arg(path, f.errorString()));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("# Zudmantel installation settings: database keys. Keep this file private.\n");
    f.write("data_key=" + mainKey + "\n");
    f.write("backup_key=" + backupKey + "\n");
    if (!f.commit())
        throw DbError(-1, QStringLiteral("Impossible d'écrire %1 : %2").arg(path, f.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace zud::storage
