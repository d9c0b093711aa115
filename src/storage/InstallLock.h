#pragma once
// The installation lock: `zudmantel.lock` in the program's folder. The program holds
// it from its first instant to its end; the creation tool holds it while it writes
// (create, repair, demo). Whoever finds it held leaves the files alone.
#include <QString>

#include <memory>

class QLockFile;

namespace zud::storage {

class InstallLock {
public:
    // `folder`: the installation folder (it must exist to take the lock).
    explicit InstallLock(const QString &folder);
    ~InstallLock(); // releases the lock when held
    InstallLock(const InstallLock &) = delete;
    InstallLock &operator=(const InstallLock &) = delete;

    static QString fileName() { return QStringLiteral("zudmantel.lock"); }
    QString path() const { return path_; }

    // Takes the lock at once, never waiting. A lock left by a process that no longer
    // runs (a program that crashed) is taken over. False when a running process holds
    // it, or when the lock file cannot be written (see refusal texts).
    bool tryLock();
    bool isLocked() const;
    // After a failed tryLock: whether another process holds the lock (rather than the lock
    // file not being writable).
    bool heldByAnother() const { return heldByAnother_; }

    // After a failed tryLock: who holds the lock, "zudmantel (processus 1234)", or
    // an empty text when it is not held by a running process (the folder cannot be written).
    QString holder() const;
    // French refusals after a failed tryLock: for the creation tool (nothing was
    // written) and for the program at start-up.
    QString toolRefusalText() const;
    QString programRefusalText() const;

    // Whether this very process holds the lock of `folder` (the program, which holds it from
    // its start, or the tool during a command).
    static bool heldByThisProcess(const QString &folder);

private:
    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> file_;
    QString holder_;
    bool cannotWrite_ = false;
    bool heldByAnother_ = false;
    QString cannotWriteWhy_; // a read-only folder or a full disk, in French; empty when not known
};

// For the creation tool: takes the lock of `folder`; throws DbError with
// InstallLock::toolRefusalText when it is held (nothing written). A missing folder is
// created when `createFolder`, refused otherwise.
std::unique_ptr<InstallLock> lockForMaintenance(const QString &folder, bool createFolder);

} // namespace zud::storage
