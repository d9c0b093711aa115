/*
 * Copies files with raw descriptors so that a copy either ends complete and flushed or leaves
 * nothing behind. copyFileDurably moves the data in blocks of kCopyBlock. It first lets the kernel
 * copy each block, and falls back to its own reads and writes when the kernel cannot. Each block's
 * write-back starts as soon as it is copied. publish flushes a written temporary file, renames it
 * over the target and flushes the folder, so a copy made with Flush::ByCaller is flushed there.
 * Every failure throws storage::DbError carrying the file at fault and the system's error number.
 */
#include "backup/FileCopy.h"

#include "storage/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zud::backup {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Code -1 with the system's own wording of `error` appended, e.g. "Impossible de lire X : No such
// file or directory".
[[noreturn]] void fail(const QString &what, const QString &file, int error) {
    throw storage::DbError(-1, QStringLiteral("%1 : %2").arg(what, systemText(error)), file, error);
}

// Closes the descriptor on every exit, including each throw, so no path leaks one.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Errors of a write: the destination is at fault (no room, the size limit, a read-only disk).
bool writeError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS || error == EIO; }

// Errors that only say the kernel cannot copy between these two files: plain reads and writes
// take over.
bool cannotCopyInKernel(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

} // namespace

void removeWithJournals(const QString &path) {
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

bool copyFileDurably(const QString &from, const QString &to, const ByteProgress &progress, Flush flush) {
    Fd in, out;
    in.fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        fail(QStringLiteral("Impossible de lire %1").arg(shown(from)), from, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        fail(QStringLiteral("Impossible de lire %1").arg(shown(from)), from, errno);
    const qint64 total = st.st_size;
    out.fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out.fd < 0)
        fail(QStringLiteral("Impossible de créer %1").arg(shown(to)), to, errno);
    // Deletes `to` on every exit before `keep` is set: a throw, or a stop asked by `progress`,
    // leaves no partial file.
    struct Removal {
        QString path;
        bool keep = false;
        ~Removal() {
            if (!keep)
                QFile::remove(path);
        }
    } removal{to};
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // Once false it stays false, and the read buffer is allocated only then. Copies the kernel can
    // handle never allocate the 8 MiB buffer.
    bool inKernel = true;
    std::unique_ptr<char[]> buffer;
    qint64 done = 0;
    // Progress is reported once before any byte moves, so a caller can stop before `to` receives
    // data.
    if (progress && !progress(0, total))
        return false;
    for (;;) {
        ssize_t n = -1;
        if (inKernel) {
            // Null offsets make the kernel use and advance both files' own positions, so the
            // read/write path resumes where the kernel stopped.
            n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, size_t(kCopyBlock), 0);
            if (n < 0 && cannotCopyInKernel(errno)) {
                inKernel = false;
                continue;
            }
            // A write-side error such as ENOSPC or EROFS names `to`; any other error names `from`.
            if (n < 0)
                fail(QStringLiteral("La copie de %1 vers %2 a échoué").arg(shown(from), shown(to)), writeError(errno) ? to : from,
                     errno);
        } else {
            if (!buffer)
                buffer = std::make_unique<char[]>(size_t(kCopyBlock));
            n = ::read(in.fd, buffer.get(), size_t(kCopyBlock));
            // A read interrupted by a signal is retried rather than treated as a failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(QStringLiteral("Impossible de lire %1").arg(shown(from)), from, errno);
            // write may accept fewer bytes than asked, so the loop repeats until the whole block
            // is out.
            for (ssize_t written = 0; written < n;) {
                const ssize_t w = ::write(out.fd, buffer.get() + written, size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    fail(QStringLiteral("Impossible d'écrire %1").arg(shown(to)), to, errno);
                written += w;
            }
        }
        // Zero bytes from either path means end of file; the sync and progress below are skipped
        // for it.
        if (n == 0)
            break;
        // The disk starts writing this block now, while the next one is copied: the final
        // flush then waits only for the last blocks.
        ::sync_file_range(out.fd, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
        // Example: a file of 10 MiB at fstat time that has grown to 16 MiB reports (16 MiB, 16
        // MiB) instead of a done count above the total.
        if (progress && !progress(done, std::max(done, total))) // a file that grew meanwhile: its new size
            return false;
    }
    if (flush == Flush::Now && ::fsync(out.fd) != 0)
        fail(QStringLiteral("Impossible d'écrire %1 sur le disque").arg(shown(to)), to, errno);
    // The descriptor is taken from Fd so its destructor does not close it a second time, and
    // close's own failure can be reported.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        fail(QStringLiteral("Impossible d'écrire %1").arg(shown(to)), to, errno);
    removal.keep = true;
    return true;
}

// A failed open and a failed fsync both raise the same error with errno.
void syncFile(const QString &path) {
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0 || ::fsync(f.fd) != 0)
        fail(QStringLiteral("Impossible d'écrire %1 sur le disque").arg(shown(path)), path, errno);
}

// Errors are ignored here: opening or flushing the folder may fail without throwing.
void syncFolder(const QString &folder) {
    Fd f;
    f.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.fd >= 0)
        ::fsync(f.fd);
}

// syncFile comes first so the data is on disk before the name points to it. A failed rename throws
// and leaves `temp` in place.
void publish(const QString &temp, const QString &target) {
    syncFile(temp);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("Impossible de nommer %1").arg(shown(target)), target, errno);
    syncFolder(QFileInfo(target).absolutePath());
}

} // namespace zud::backup
