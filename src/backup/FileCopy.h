#pragma once
// Copying files so that a crash or a full disk never leaves a cut-short file under a final
// name: the bytes go to a temporary name, are flushed to the disk, and the file is renamed.
#include <QString>

#include <functional>

namespace zud::backup {

// Progress of a copy in bytes; answering false stops it.
using ByteProgress = std::function<bool(qint64 done, qint64 total)>;

// The copies advance (and report their progress) by blocks of this size.
inline constexpr qint64 kCopyBlock = 8 * 1024 * 1024;

// When a copy is flushed to the disk: before copyFileDurably returns, or later by its caller
// (publish), so that the disk writes the end of the copy while the caller checks it.
enum class Flush { Now, ByCaller };

// Copies `from` to `to` (created, or emptied when it exists; owner-only permissions), the
// kernel copying the blocks where the file system allows it, the disk's writing started as
// the blocks go, and everything flushed to the disk before it returns (Flush::Now). False when
// `progress` stopped it. Throws storage::DbError naming the file at fault and the system's
// error number (a full disk, the file-size limit…). A stopped or failed copy removes `to`.
bool copyFileDurably(const QString &from, const QString &to, const ByteProgress &progress, Flush flush = Flush::Now);

// Flushes a file's content to the disk. Throws storage::DbError.
void syncFile(const QString &path);
// Makes the names of a folder (a file created, renamed) durable.
void syncFolder(const QString &folder);
// Gives the flushed file `temp` its final name `target` in one rename (replacing a file there),
// and makes the rename durable. Throws storage::DbError; `temp` is then left as it was.
void publish(const QString &temp, const QString &target);

// The temporary name a file is written under before it gets `target`.
inline QString partialName(const QString &target) { return target + QStringLiteral(".partiel"); }
// Removes a database file with its journal files (-wal, -shm, -journal).
void removeWithJournals(const QString &path);

} // namespace zud::backup
