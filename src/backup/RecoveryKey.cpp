/*
 * Turns the installation's key into a printable recovery code and back, and writes key files. A
 * code is the 64 hexadecimal digits of the key followed by four check digits taken from a
 * libsodium hash of the key bytes. On reading, spaces and dashes are dropped, case is ignored, and
 * the count and check digits are verified. Key files are written and read through
 * storage::InstallConfig.
 */
#include "backup/RecoveryKey.h"

#include "storage/InstallConfig.h"
#include "storage/Sql.h"

#include <QDir>
#include <QFileInfo>

#include <sodium.h>

namespace zud::backup {

namespace {

constexpr int kKeyDigits = 64;
constexpr int kCheckDigits = 4;

// Four hexadecimal digits drawn from the key's bytes by a hash: a mistyped digit changes them.
QByteArray checkDigits(const QByteArray &keyBytes) {
    // libsodium must be initialised before hashing; a failure is raised as DbError.
    if (sodium_init() < 0)
        throw storage::DbError(-1, QStringLiteral("Initialisation de libsodium impossible"));
    unsigned char hash[crypto_generichash_BYTES_MIN];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(keyBytes.constData()), size_t(keyBytes.size()),
                       nullptr, 0);
    // The first 2 of the 16 hash bytes give 4 capital hexadecimal digits.
    return QByteArray(reinterpret_cast<const char *>(hash), 2).toHex().toUpper();
}

} // namespace

QString recoveryCode(const QByteArray &hexKey) {
    // The check is computed on the key's bytes, so the case of `hexKey` does not change it. 64 + 4
    // = 68 digits give 17 groups "XXXX-…-XXXX".
    const QByteArray digits = hexKey.toUpper() + checkDigits(QByteArray::fromHex(hexKey));
    QStringList groups;
    for (int i = 0; i < digits.size(); i += 4)
        groups << QString::fromLatin1(digits.mid(i, 4));
    return groups.join(u'-');
}

QByteArray keyFromRecoveryCode(const QString &typed, QString *error) {
    QByteArray digits;
    for (const QChar c : typed) {
        if (c.isSpace() || c == u'-')
            continue;
        // Non-ASCII characters are refused even when Qt treats them as digits, and the message
        // quotes the offending character.
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F) {
            if (error)
                *error = QStringLiteral("Le code de récupération ne contient que des chiffres et les lettres A à F : « %1 » "
                                        "n'en fait pas partie.")
                             .arg(c);
            return {};
        }
        digits += char(c.toUpper().toLatin1());
    }
    // After spaces and dashes are removed, exactly 68 digits are required.
    if (digits.size() != kKeyDigits + kCheckDigits) {
        if (error)
            *error = QStringLiteral("Le code de récupération compte 17 groupes de 4 caractères (68 en tout) ; celui-ci en "
                                    "a %1.")
                         .arg(digits.size());
        return {};
    }
    const QByteArray key = digits.left(kKeyDigits);
    // Both sides are capitals: the typed digits are uppercased above, and checkDigits returns
    // capitals.
    if (checkDigits(QByteArray::fromHex(key)) != digits.mid(kKeyDigits)) {
        if (error)
            *error = QStringLiteral("Le code de récupération est mal recopié (un caractère au moins est faux) : "
                                    "vérifiez-le groupe par groupe.");
        return {};
    }
    // Lower-case hexadecimal, whatever case was typed.
    return key.toLower();
}

QString writeRecoveryKeyFile(const QString &appPath, const QString &folder) {
    const storage::InstallConfig keys = storage::InstallConfig::load(appPath);
    if (!QFileInfo(folder).isDir())
        throw storage::DbError(-1, QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);
    QString path = dir.absoluteFilePath(QStringLiteral("zudmantel-cles.conf"));
    // Takes the first free name: zudmantel-cles.conf, then -2, -3 and so on. An existing file is
    // never overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.absoluteFilePath(QStringLiteral("zudmantel-cles-%1.conf").arg(n));
    keys.writeKeyFile(path);
    return path;
}

QByteArray keyFromKeyFile(const QString &path) { return storage::InstallConfig::readKeyFile(path).mainKey; }

} // namespace zud::backup
