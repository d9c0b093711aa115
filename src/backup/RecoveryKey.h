#pragma once
// The key of data.db outside the installation, for the day its disk dies: backups are
// encrypted with it and never carry it. The settings page shows it as a recovery code to print
// and keep, or writes it to a key file in a folder the user picks (removable media); the
// restoration of a new installation takes either to open a backup made under that key.
#include <QByteArray>
#include <QString>

namespace zud::backup {

// The 64 hexadecimal digits of `hexKey` in capitals, by groups of four, followed by a group of
// four check digits that catch a mistyped character: 17 groups joined by "-".
QString recoveryCode(const QByteArray &hexKey);
// The key a recovery code stands for (lower-case hexadecimal), from the code as typed (spaces,
// dashes and letter case do not matter). Empty, with `error` set in French, when the text is
// not a recovery code or a character is mistyped.
QByteArray keyFromRecoveryCode(const QString &typed, QString *error);

// Writes the installation's keys (of `appPath`) into a new key file in `folder`,
// "zudmantel-cles.conf" (or "zudmantel-cles-2.conf"… when the name is taken), owner-only, and
// returns its path. The file has the format of zudmantel.conf. Throws storage::DbError.
QString writeRecoveryKeyFile(const QString &appPath, const QString &folder);
// The data key held by a key file (zudmantel.conf, or a file written by writeRecoveryKeyFile
// or move-keys). Throws storage::DbError (French) when it holds none.
QByteArray keyFromKeyFile(const QString &path);

} // namespace zud::backup
