#pragma once
// Places where writing fails for real: a small tmpfs filled up, a tmpfs with no inode left for a
// new file (both need root), and a file-size limit on this process. Each says why it could not
// be had, for the test to skip with that reason.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

class TmpfsVolume
{
public:
    // options as mount(8) takes them for tmpfs, e.g. "size=64k" or "nr_inodes=2".
    explicit TmpfsVolume(const char *options)
    {
#ifdef Q_OS_LINUX
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder to mount on");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options) != 0) {
            m_whyNot = QStringLiteral("mounting a tmpfs failed (%1); it needs root").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
#else
        Q_UNUSED(options);
        m_whyNot = QStringLiteral("tmpfs is Linux's");
#endif
    }
    ~TmpfsVolume()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    TmpfsVolume(const TmpfsVolume &) = delete;
    TmpfsVolume &operator=(const TmpfsVolume &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }

    // Mounts the volume again, read-only.
    bool makeReadOnly() const
    {
#ifdef Q_OS_LINUX
        return m_mounted
               && ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
        return false;
#endif
    }

    // Takes every free byte but leaveFree (whole 4 KiB pages), so that any larger write fails.
    bool fill(qint64 leaveFree = 0) const
    {
        QFile filler(path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        return leaveFree == 0 || (filler.size() >= leaveFree && filler.resize(filler.size() - leaveFree));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// A volume that takes the space for written data only when it goes to the disk, as thinly
// provisioned and network volumes do: an ext4 file system in a sparse image on a small tmpfs.
// Once the tmpfs is full, writes still succeed and only fsync says that the data is lost.
// Needs root, losetup and mkfs.ext4.
class ThinVolume
{
public:
    ThinVolume() : m_backing("size=8m")
    {
#ifdef Q_OS_LINUX
        if (!m_backing.isMounted()) {
            m_whyNot = m_backing.whyNot();
            return;
        }
        const QString image = m_backing.path() + QStringLiteral("/image");
        QFile sparse(image);
        if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(64) << 20)) {
            m_whyNot = QStringLiteral("no sparse image");
            return;
        }
        sparse.close();
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-O"),
                                                QStringLiteral("^has_journal"), image})
            || !run(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image}, &m_device)) {
            m_whyNot = QStringLiteral("mkfs.ext4 or losetup failed (%1)").arg(m_error);
            return;
        }
        if (::mount(QFile::encodeName(m_device).constData(), QFile::encodeName(m_dir.path()).constData(), "ext4", 0,
                    "errors=continue")
            != 0) {
            m_whyNot = QStringLiteral("mounting the image failed (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
#else
        m_whyNot = QStringLiteral("loop devices are Linux's");
#endif
    }
    ~ThinVolume()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        if (!m_device.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
#endif
    }
    ThinVolume(const ThinVolume &) = delete;
    ThinVolume &operator=(const ThinVolume &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }

    // Puts what is written so far on the disk, then fills the space behind it.
    bool exhaust() const
    {
#ifdef Q_OS_LINUX
        ::sync();
#endif
        return m_backing.fill();
    }

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            m_error = program + QLatin1Char(' ') + QString::fromLocal8Bit(process.readAllStandardError()).trimmed()
                      + process.errorString();
            return false;
        }
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return true;
    }

    TmpfsVolume m_backing;
    QTemporaryDir m_dir;
    QString m_device;
    QString m_error;
    QString m_whyNot;
    bool m_mounted = false;
};

// No file of this process may grow past limit bytes while this lives (as `ulimit -f`); the
// signal the kernel sends for it is ignored, so the write fails with EFBIG instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(quint64 limit)
    {
#ifdef Q_OS_LINUX
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0) {
            m_whyNot = QStringLiteral("getrlimit failed");
            return;
        }
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
        if (!m_active)
            m_whyNot = QStringLiteral("setrlimit failed");
#else
        Q_UNUSED(limit);
        m_whyNot = QStringLiteral("no file-size limit here");
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_LINUX
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }
    QString whyNot() const { return m_whyNot; }

private:
    bool m_active = false;
    QString m_whyNot;
#ifdef Q_OS_LINUX
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
#endif
};

// File-system rights checked as another user for this thread while this lives, so that a
// folder's rights hold for root too (root only; a test run by anyone else is that user already).
class FileSystemUser
{
public:
    explicit FileSystemUser(uint uid)
    {
#ifdef Q_OS_LINUX
        if (::geteuid() == 0) {
            ::setfsuid(uid);
            m_active = static_cast<uint>(::setfsuid(uid)) == uid; // returns the one in force
        }
#else
        Q_UNUSED(uid);
#endif
    }
    ~FileSystemUser()
    {
#ifdef Q_OS_LINUX
        if (m_active)
            ::setfsuid(0);
#endif
    }
    FileSystemUser(const FileSystemUser &) = delete;
    FileSystemUser &operator=(const FileSystemUser &) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

// The names in a folder, to see that a failed write left nothing behind.
inline QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}
