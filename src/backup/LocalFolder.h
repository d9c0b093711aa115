#pragma once
// Where the automatic backup may write: a folder on a local disk of this computer that the
// program can write to. Not a network share (NFS, SMB/CIFS, SSHFS and other network file
// systems), not removable media (USB keys, memory cards, optical discs: their disk says
// "removable"), not a file system in memory (tmpfs, whose content goes at shutdown), not a
// read-only one. The rule reads the mount table (/proc/self/mountinfo) and the disks' "removable"
// flag in /sys; see docs/subsystems/backup.md.
#include <QList>
#include <QString>

namespace zud::backup {

// One line of /proc/self/mountinfo.
struct Mount {
    QString mountPoint;
    QString fsType; // "ext4", "nfs4", "fuse.sshfs"…
    QString source; // "/dev/sda1", "server:/export", "//server/share"…
    bool readOnly = false;
    int major = 0, minor = 0; // the device ("major:minor")
};

// The mounts of a mountinfo text (escapes like "\040" for a space decoded).
QList<Mount> parseMountInfo(const QByteArray &text);

// Why `folder` may not take the automatic backups, in French; empty when it may. `mounts` is
// the mount table, `sysRoot` where the kernel's device tree is (normally "/sys"). A folder
// that does not exist yet is judged by the mount it would be created on. Does not look at the
// folder's access rights (see localFolderRefusal).
QString folderRefusal(const QString &folder, const QList<Mount> &mounts, const QString &sysRoot);

// The rule on this computer: folderRefusal with its mount table and /sys, the file system's own
// type as the kernel reports it (statfs) when the mount table cannot be read, and the right of
// this account to write into the folder (or into the folder it would be created in).
QString localFolderRefusal(const QString &folder);

} // namespace zud::backup
