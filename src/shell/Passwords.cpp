/*
 * Hashes passwords into libsodium's crypto_pwhash_str strings at the interactive limits, and
 * checks a typed password against a stored string. Both paths initialise libsodium once and throw
 * if that failed.
 */
#include "shell/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace zud::shell {

namespace {
void ensureSodium() {
    // sodium_init returns -1 on failure and 0 or 1 otherwise. The result is kept, so later calls
    // throw without trying again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}
} // namespace

QString hashPassword(const QString &password) {
    // The length limit counts UTF-16 code units, not UTF-8 bytes.
    if (password.isEmpty() || password.size() > kMaxPasswordLength)
        throw std::runtime_error("password empty or too long");
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing failed");
    // crypto_pwhash_str writes a NUL-terminated ASCII string.
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &stored, const QString &typed) {
    if (stored.isEmpty())
        return true;
    if (typed.isEmpty() || typed.size() > kMaxPasswordLength)
        return false;
    const QByteArray hash = stored.toLatin1();
    // The stored string must start with "$argon2" and be shorter than STRBYTES before it is
    // verified.
    if (!hash.startsWith("$argon2") || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    ensureSodium();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace zud::shell
