#pragma once
// Password storage of the user accounts: salted Argon2id hashes (libsodium's
// crypto_pwhash_str format, salt and parameters inside the text). An empty stored
// value means the account has no password. The password itself is never kept.
#include <QString>

namespace zud::shell {

// Longest password accepted when one is set (characters).
inline constexpr int kMaxPasswordLength = 128;

// Hash of `password` for Utilisateurs.Password. Throws std::runtime_error when the
// hash cannot be computed (out of memory) or the password is empty or too long.
QString hashPassword(const QString &password);

// True when `typed` opens an account whose stored value is `stored`: anything opens
// an account without password; otherwise the typed text must verify against the
// stored hash. A stored value that is not a hash of ours never matches.
bool passwordMatches(const QString &stored, const QString &typed);

inline bool hasPassword(const QString &stored) { return !stored.isEmpty(); }

} // namespace zud::shell
