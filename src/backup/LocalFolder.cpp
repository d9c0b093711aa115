/*
 * Decides whether a folder may receive the automatic backups, giving an empty string when it may
 * and a French reason when it may not. parseMountInfo turns the kernel's mount table into Mount
 * records. folderRefusal resolves the folder's existing part through links, picks the mount with
 * the longest mount point covering it, and refuses network, in-memory, removable and read-only
 * mounts, in that order. localFolderRefusal runs this on the live table and /sys. When the table
 * is unreadable it falls back to statfs's file-system type, then checks the read-only flag and
 * this account's write and search rights on the nearest existing folder.
 */
#include "backup/LocalFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zud::backup {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// "\040" and the other octal escapes of mountinfo fields.
QString unescape(const QByteArray &field) {
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        bool ok = false;
        // The bound ensures all three digits exist before they are read.
        const int code = field[i] == '\\' && i + 3 < field.size() ? field.mid(i + 1, 3).toInt(&ok, 8) : 0;
        if (ok) {
            out += char(code);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return QString::fromUtf8(out);
}

// File systems reached over a network.
bool networkType(const QString &type) {
    static const QSet<QString> types = {
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("ncpfs"),
        QStringLiteral("9p"),
        QStringLiteral("afs"),
        QStringLiteral("coda"),
        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),
        QStringLiteral("lustre"),
        QStringLiteral("davfs"),
        QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.curlftpfs"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.ceph-fuse"),
        QStringLiteral("fuse.smbnetfs"),
    };
    return types.contains(type);
}

// A source that names another computer: "server:/export", "user@server:dir", "//server/share".
bool networkSource(const QString &source) {
    // Examples: "server:/export" has its colon at 6 and no '/' before it, so it is network.
    // "/dev/sda1" has no colon and is not. A colon at 0, or a '/' before the colon, is not
    // network.
    if (source.startsWith(QLatin1String("//")))
        return true;
    const int colon = source.indexOf(u':');
    return colon > 0 && !source.left(colon).contains(u'/');
}

// File systems kept in memory, or that are no disk at all.
bool memoryType(const QString &type) {
    static const QSet<QString> types = {
        QStringLiteral("tmpfs"),   QStringLiteral("ramfs"),    QStringLiteral("devtmpfs"),   QStringLiteral("proc"),
        QStringLiteral("sysfs"),   QStringLiteral("devpts"),   QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
        QStringLiteral("debugfs"), QStringLiteral("tracefs"),  QStringLiteral("securityfs"), QStringLiteral("pstore"),
        QStringLiteral("bpf"),     QStringLiteral("configfs"), QStringLiteral("efivarfs"),   QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),  QStringLiteral("fusectl"),  QStringLiteral("autofs"),     QStringLiteral("nsfs"),
    };
    return types.contains(type);
}

// Whether the disk behind device major:minor says it is removable. A partition's flag is its
// disk's; a device the kernel does not list (a virtual file system) is not removable.
bool removableDevice(const QString &sysRoot, int major, int minor) {
    // Major 0 is the kernel's number for devices with no disk behind them, so no /sys lookup is
    // tried.
    if (major == 0)
        return false;
    // /sys/dev/block/M:m is a link to the device's folder. An unknown device gives an empty
    // canonical path.
    QString dev = QFileInfo(QStringLiteral("%1/dev/block/%2:%3").arg(sysRoot).arg(major).arg(minor)).canonicalFilePath();
    if (dev.isEmpty())
        return false;
    // A partition's folder lies inside its disk's folder and has a "partition" file; the disk
    // folder one level up carries the flag, e.g. .../sda/sda1 becomes .../sda.
    if (QFileInfo::exists(dev + QStringLiteral("/partition")))
        dev = QFileInfo(dev).absolutePath();
    QFile flag(dev + QStringLiteral("/removable"));
    // The flag file ends with a newline, hence the trim. An unreadable flag counts as not
    // removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

// The folder itself when it exists, otherwise the nearest of its parents that does.
QString nearestExisting(const QString &folder) {
    QString p = QDir::cleanPath(folder);
    // Climbs one level at a time and stops at "/" at the latest, e.g. /home/a/Sauv/new gives
    // /home/a/Sauv when only that exists.
    while (!QFileInfo::exists(p) && p != QLatin1String("/"))
        p = QFileInfo(p).absolutePath();
    return p;
}

// The path with its existing part's links resolved, so that the mount it lies on is found.
QString resolved(const QString &folder) {
    // Example: /data/link/new where /data/link leads to /mnt/disk. The existing part is
    // /data/link, its canonical path is /mnt/disk, and the result is /mnt/disk/new.
    const QString clean = QDir::cleanPath(folder);
    const QString existing = nearestExisting(clean);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return clean;
    return QDir::cleanPath(canonical + clean.mid(existing.size()));
}

bool under(const QString &path, const QString &mountPoint) {
    // Appending '/' keeps /mnt/disk from covering /mnt/disk2. "/" covers every path.
    return mountPoint == QLatin1String("/") || path == mountPoint || path.startsWith(mountPoint + u'/');
}

const Mount *mountOf(const QString &path, const QList<Mount> &mounts) {
    const Mount *best = nullptr;
    // The longest covering mount point wins, e.g. /home over / for /home/a.
    for (const Mount &m : mounts) // the last of equal mount points is the one on top
        if (under(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    return best;
}

QString notHere(const QString &folder, const QString &why) {
    return QStringLiteral("Le dossier de sauvegarde %1 %2 : la sauvegarde automatique n'écrit que dans un dossier d'un "
                          "disque fixe de cet ordinateur.")
        .arg(shown(folder), why);
}

} // namespace

// Mountinfo fields are: 2 major:minor, 4 mount point, 5 mount options, then optional fields up to
// a lone "-", followed by type, source and super options. Lines with fewer fields, such as the
// final empty line, are skipped.
QList<Mount> parseMountInfo(const QByteArray &text) {
    QList<Mount> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const int dash = f.indexOf("-");
        if (f.size() < 10 || dash < 6 || dash + 2 >= f.size())
            continue;
        Mount m;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() == 2) {
            m.major = dev[0].toInt();
            m.minor = dev[1].toInt();
        }
        m.mountPoint = unescape(f[4]);
        // Read-only under either the mount's own options or the file system's super options;
        // value() yields an empty field when the super options are missing.
        m.readOnly = f[5].split(',').contains("ro") || f.value(dash + 3).split(',').contains("ro");
        m.fsType = unescape(f[dash + 1]);
        m.source = unescape(f[dash + 2]);
        mounts << m;
    }
    return mounts;
}

// The first reason found is returned, so a read-only network share is reported as a network share.
QString folderRefusal(const QString &folder, const QList<Mount> &mounts, const QString &sysRoot) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Aucun dossier de sauvegarde n'est choisi : choisissez-en un dans les réglages de la "
                              "sauvegarde.");
    if (!trimmed.startsWith(u'/'))
        return QStringLiteral("Le dossier de sauvegarde %1 n'est pas un chemin complet : il doit commencer par « / » "
                              "(par exemple /home/atelier/Sauvegardes).")
            .arg(shown(trimmed));
    const Mount *m = mountOf(resolved(trimmed), mounts);
    // No covering mount, as with an empty table, passes here; localFolderRefusal then checks
    // further.
    if (!m)
        return {};
    // The source test catches network file systems whose type is not listed, e.g. a FUSE mount
    // from "user@host:dir".
    if (networkType(m->fsType) || networkSource(m->source))
        return notHere(trimmed, QStringLiteral("est sur un partage réseau (%1 %2)").arg(m->fsType, m->source));
    if (memoryType(m->fsType))
        return notHere(trimmed, QStringLiteral("n'est pas sur un disque (%1 : son contenu disparaît à l'arrêt de "
                                               "l'ordinateur)")
                                    .arg(m->fsType));
    if (removableDevice(sysRoot, m->major, m->minor))
        return notHere(
            trimmed, QStringLiteral("est sur un support amovible (clé USB, carte mémoire, disque optique : %1)").arg(m->source));
    if (m->readOnly)
        return notHere(trimmed, QStringLiteral("est sur un disque en lecture seule (%1)").arg(m->source));
    return {};
}

QString localFolderRefusal(const QString &folder) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable table gives an empty list, which folderRefusal does not refuse by mount.
    const QList<Mount> mounts = table.open(QIODevice::ReadOnly) ? parseMountInfo(table.readAll()) : QList<Mount>();
    if (QString why = folderRefusal(folder, mounts, QStringLiteral("/sys")); !why.isEmpty())
        return why;
    const QString trimmed = folder.trimmed();
    const QString existing = nearestExisting(trimmed);
    const QByteArray path = QFile::encodeName(existing);
    // statfs is consulted only without a mount table; with one, folderRefusal has already judged
    // the type.
    if (mounts.isEmpty()) {
        // Without the mount table, the kernel's word on the file system's kind.
        struct statfs fs {};
        if (::statfs(path.constData(), &fs) == 0) {
            // The file-system type numbers, compared as long with fs.f_type.
            static const long network[] = {
                0x6969 /*nfs*/, 0x517B /*smb*/,    long(0xFF534D42) /*cifs*/, long(0xFE534D42) /*smb2*/,
                0x564C /*ncp*/, 0x01021997 /*9p*/, 0x73757245 /*coda*/,       0x5346414F /*afs*/,
                0x00C36400 /*ceph*/};
            for (long magic : network)
                if (long(fs.f_type) == magic)
                    return notHere(trimmed, QStringLiteral("est sur un partage réseau"));
            if (long(fs.f_type) == 0x01021994 /*tmpfs*/ || long(fs.f_type) == long(0x858458F6) /*ramfs*/)
                return notHere(trimmed, QStringLiteral("n'est pas sur un disque (en mémoire : son contenu disparaît à "
                                                       "l'arrêt de l'ordinateur)"));
        }
    }
    // Checked on the nearest existing folder even when the mount table was read.
    if (struct statvfs vfs{}; ::statvfs(path.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return notHere(trimmed, QStringLiteral("est sur un disque en lecture seule"));
    // Writing needs W_OK and entering needs X_OK on the folder, or on the parent it would be
    // created in; the message names that existing folder.
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("Le dossier %1 ne peut pas être écrit par ce compte (droits d'accès) : choisissez un "
                              "autre dossier de sauvegarde, ou donnez à ce compte le droit d'y écrire.")
            .arg(shown(existing));
    return {};
}

} // namespace zud::backup
