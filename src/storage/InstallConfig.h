#pragma once
// Installation settings kept beside the program in zudmantel.conf (mode 0600):
// the encryption keys of data.db and bdd.dll. Written once by the creation tool.
#include <QByteArray>
#include <QString>

namespace zud::storage {

struct InstallConfig {
    QByteArray mainKey;   // 64 hex characters
    QByteArray backupKey; // 64 hex characters

    static QString fileName() { return QStringLiteral("zudmantel.conf"); }
    // Reads the file; throws DbError with a French message when it is missing or incomplete.
    static InstallConfig load(const QString &appPath);
    // Writes the file with owner-only permissions; refuses to overwrite.
    void save(const QString &appPath) const;
    static InstallConfig generate();
    static QByteArray randomHexKey();
};

} // namespace zud::storage
