#include "FileFunctions.h"

#include "TextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <QVector>

#ifdef Q_OS_WIN
#include "WinFileReplace.h"

#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

const char kProductName[] = "Velmora";

#ifdef Q_OS_WIN
const Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
const Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool endsWithAny(const QString &name, const char *const *suffixes, Qt::CaseSensitivity cs)
{
    for (const char *const *suffix = suffixes; *suffix; ++suffix) {
        if (name.endsWith(QLatin1String(*suffix), cs))
            return true;
    }
    return false;
}

// --- path identity ---

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with links resolved as far as it exists; the missing tail is kept as written.
QString resolvedPath(const QString &path)
{
    QString existing = cleanAbsolute(path);
    QString tail;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        tail.prepend(existing.mid(slash));
        existing.truncate(slash);
        if (existing.endsWith(QLatin1Char(':'))) // keep "C:/", not the drive-relative "C:"
            existing += QLatin1Char('/');
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return cleanAbsolute(path);
    return QDir::cleanPath(canonical + tail);
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    if (path.compare(folder, kPathCase) == 0)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, kPathCase);
}

bool isLink(const QFileInfo &info)
{
#ifdef Q_OS_WIN
    return info.isSymLink() || info.isJunction();
#else
    return info.isSymLink();
#endif
}

// --- single files ---

#ifndef Q_OS_WIN

// --- replacing a file as it was (POSIX) ---

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes now, for the result: some file systems report a lost write only here.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

// A new file beside target, under a name nothing has yet; -1 when none can be made.
int createBeside(const QByteArray &target, mode_t mode, QByteArray *name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate =
            target + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

struct Attribute
{
    QByteArray name;
    QByteArray value;
};

// Every extended attribute of the file this process can read; ACLs are among them. False when
// they cannot be listed or read (a file system without them has none).
bool readAttributes(const QByteArray &path, QVector<Attribute> *attributes)
{
    const ssize_t listed = ::listxattr(path.constData(), nullptr, 0);
    if (listed < 0)
        return errno == ENOTSUP;
    QByteArray names(static_cast<int>(listed), '\0');
    const ssize_t size = ::listxattr(path.constData(), names.data(), static_cast<size_t>(names.size()));
    if (size < 0)
        return false;
    names.truncate(static_cast<int>(size));
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            return false;
        QByteArray value(static_cast<int>(length), '\0');
        const ssize_t read = ::getxattr(path.constData(), name.constData(), value.data(),
                                        static_cast<size_t>(value.size()));
        if (read < 0)
            return false;
        value.truncate(static_cast<int>(read));
        attributes->append({name, value});
    }
    return true;
}

bool hasAttribute(int fd, const Attribute &attribute)
{
    QByteArray value(attribute.value.size() + 1, '\0');
    const ssize_t read = ::fgetxattr(fd, attribute.name.constData(), value.data(), static_cast<size_t>(value.size()));
    return read >= 0 && value.left(static_cast<int>(read)) == attribute.value;
}

// Gives the new file what the old one was to everyone else. Owner and group first: changing
// them clears set-id bits, which the mode then puts back; the mode last, so that an ACL the
// folder handed down cannot widen it.
bool takeOver(int fd, const struct stat &old, const QVector<Attribute> &attributes)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false; // the owner would lose the file to us
    static const char kAccessAcl[] = "system.posix_acl_access";
    bool hadAcl = false;
    for (const Attribute &attribute : attributes) {
        hadAcl = hadAcl || attribute.name == kAccessAcl;
        if (::fsetxattr(fd, attribute.name.constData(), attribute.value.constData(),
                        static_cast<size_t>(attribute.value.size()), 0)
                != 0
            && !hasAttribute(fd, attribute))
            return false;
    }
    if (!hadAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Some file systems take the space for written data only when it goes to the disk, and say so
// only to fsync.
bool syncedToDisk(int fd)
{
    return ::fsync(fd) == 0;
}

bool replaceKeeping(const QByteArray &target, const QByteArray &bytes)
{
    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    QVector<Attribute> attributes;
    if (exists) {
        // As the profile functions meet it: a file this process may not write stays as it is.
        if (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return false;
        if (!readAttributes(target, &attributes))
            return false;
    }
    QByteArray name;
    // Nobody else may read it before it is the old file's.
    Descriptor file(createBeside(target, exists ? 0600 : 0666, &name));
    if (file.get() < 0)
        return false;
    const bool ready = (!exists || takeOver(file.get(), old, attributes)) && writeAll(file.get(), bytes)
                       && syncedToDisk(file.get()) && file.close();
    if (!ready || ::rename(name.constData(), target.constData()) != 0) {
        ::unlink(name.constData());
        return false;
    }
    return true;
}

#endif

// Replaces an existing destination by a copy of source. The old file is moved aside
// first so that a failed copy can put it back instead of losing it.
bool replaceByCopy(const QString &source, const QString &destination)
{
    const QFileInfo target(destination);
    if (target.isDir() && !isLink(target))
        return false;
#ifdef Q_OS_WIN
    // Windows refuses to delete a read-only file, so a read-only destination stays as it is.
    if (!target.isWritable())
        return false;
#endif
    const QString aside = target.absolutePath() + QLatin1Char('/') + target.fileName()
                          + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!renameFile(destination, aside))
        return false;
    if (QFile::copy(source, destination)) {
        QFile::remove(aside);
        return true;
    }
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        QFile::remove(destination);
    static_cast<void>(renameFile(aside, destination));
    return false;
}

bool copyOneFile(const QString &source, const QString &destination, bool overwrite)
{
    if (isSameFile(source, destination))
        return true; // removing the target would remove the source
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink()) {
        if (!overwrite)
            return false;
        return replaceByCopy(source, destination);
    }
    return QFile::copy(source, destination);
}

// --- deleting ---

// Removes a link itself; a link to a folder on Windows needs the folder call.
void removeLink(const QString &path)
{
    if (!QFile::remove(path))
        QDir().rmdir(path);
}

void removeContents(const QString &folder, bool removeFolders)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString entryPath = folder + QLatin1Char('/') + entry.fileName();
        if (isLink(entry))
            removeLink(entryPath); // never walk into what a link points at
        else if (entry.isDir())
            removeDirectory(entryPath, removeFolders);
        else
            QFile::remove(entryPath);
    }
}

// --- copying ---

struct CopyWalk
{
    bool overwrite = false;
    QStringList openFolders; // resolved source folders being copied, to stop link loops
};

bool copyTree(const QString &source, const QString &destination, CopyWalk &walk, bool strict,
              bool skipConfig)
{
    const QString sourceFolder = resolvedPath(source);
    // Copying a folder into itself would feed on its own output; into the same folder
    // with overwrite it would remove each file before copying it.
    if (isSameOrInside(resolvedPath(destination), sourceFolder))
        return false;
    if (walk.openFolders.contains(sourceFolder, kPathCase))
        return false;

    QDir target(destination);
    if (!target.exists() && !target.mkdir(target.absolutePath()))
        return false;

    walk.openFolders.append(sourceFolder);
    bool ok = true;
    const QFileInfoList entries = QDir(source).entryInfoList();
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (skipConfig && name == QLatin1String("CONFIG"))
            continue;
        const QString from = entry.filePath();
        const QString to = target.filePath(name);
        const bool copied = entry.isDir() ? copyTree(from, to, walk, false, true)
                                          : copyOneFile(from, to, walk.overwrite);
        if (!copied && strict) {
            ok = false;
            break;
        }
    }
    walk.openFolders.removeLast();
    return ok;
}

bool hasChineseCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            return true;
    }
    return false;
}

} // namespace

// --- folders ---

bool ensureDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir current;
    if (current.exists(path))
        return true;
    return current.mkdir(path);
}

bool ensurePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (QDir(path).exists())
        return true;
    return QDir().mkpath(path);
}

QString tempWorkDir()
{
    const QString folder = QDir::tempPath() + QLatin1Char('/') + QLatin1String(kProductName)
                           + QLatin1Char('/');
    if (ensurePath(folder))
        return folder;
    return QDir::tempPath() + QLatin1Char('/');
}

QString appDirPath()
{
    return QCoreApplication::applicationDirPath();
}

QString emptyText()
{
    return QString();
}

// --- names ---

bool isImageFile(const QString &name)
{
    static const char *const suffixes[] = {".jpg", ".jpeg", ".gif", ".png", ".bmp", ".tif", ".tiff",
                                           nullptr};
    return !name.isEmpty() && endsWithAny(name.toLower(), suffixes, Qt::CaseSensitive);
}

bool isPdfFile(const QString &name)
{
    static const char *const suffixes[] = {".pdf", nullptr};
    return !name.isEmpty() && endsWithAny(name.toLower(), suffixes, Qt::CaseSensitive);
}

bool isOfficeFile(const QString &name)
{
    static const char *const suffixes[] = {".xlsx", ".xls", ".et", ".docx", ".doc", ".wps",
                                           ".pptx", ".ppt", ".dps", nullptr};
    return endsWithAny(name, suffixes, Qt::CaseInsensitive);
}

bool isDriveRoot(const QString &path)
{
    return (path.size() == 2 || path.size() == 3) && path.at(1) == QLatin1Char(':');
}

bool hasDrivePrefix(const QString &path)
{
    return path.size() > 1 && path.at(1) == QLatin1Char(':');
}

qint64 fileSizeOf(const QString &path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// --- replacing and moving ---

bool resolveLinkChain(const QString &path, QString *file)
{
    // The system gives up after 40 links; so does every reader here.
    constexpr int kMaxLinks = 40;
    QString current = path;
    for (int links = 0;; ++links) {
        const QFileInfo info(current);
        if (!info.isSymbolicLink()) {
            *file = current;
            return true;
        }
        if (links == kMaxLinks)
            return false;
        current = info.symLinkTarget();
        if (current.isEmpty())
            return false;
    }
}

std::unique_ptr<QLockFile> takeLockFile(const QString &lockPath, int waitMs)
{
    ensurePath(QFileInfo(lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockPath);
    QElapsedTimer clock;
    clock.start();
    while (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError || clock.elapsed() >= waitMs)
            break;
        QThread::msleep(1);
    }
    return lock;
}

std::unique_ptr<QLockFile> lockForUpdate(const QString &path, QString *file, int waitMs)
{
    if (!resolveLinkChain(path, file))
        return nullptr;
    auto lock = takeLockFile(*file + QStringLiteral(".lock"), waitMs);
    return lock->isLocked() ? std::move(lock) : nullptr;
}

bool isSameFile(const QString &a, const QString &b)
{
    return resolvedPath(a).compare(resolvedPath(b), kPathCase) == 0;
}

bool replaceFileContents(const QString &path, const QByteArray &bytes)
{
    // Replacing a link would cut it off from the file it names, which keeps the old bytes.
    if (QFileInfo(path).isSymbolicLink())
        return false;
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return replaceFileBytes(reinterpret_cast<const wchar_t *>(native.utf16()), bytes.constData(),
                            static_cast<size_t>(bytes.size()));
#else
    return replaceKeeping(QFile::encodeName(QFileInfo(path).absoluteFilePath()), bytes);
#endif
}

bool renameFile(const QString &source, const QString &destination)
{
#ifdef Q_OS_WIN
    // Without MOVEFILE_COPY_ALLOWED or MOVEFILE_REPLACE_EXISTING: a rename and nothing else.
    const QString from = QDir::toNativeSeparators(source);
    const QString to = QDir::toNativeSeparators(destination);
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()), 0);
#else
    // rename(2) would replace an existing destination.
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink())
        return false;
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0;
#endif
}

bool renameReplacing(const QString &source, const QString &destination)
{
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING swaps the name in one step; without MOVEFILE_COPY_ALLOWED it
    // never copies.
    const QString from = QDir::toNativeSeparators(source);
    const QString to = QDir::toNativeSeparators(destination);
    return MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING);
#else
    // rename(2) replaces a file in one step and fails, changing nothing, for a folder or across
    // volumes.
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0;
#endif
}

// --- copies ---

bool copyFileTo(const QString &source, QString &destination, bool overwrite)
{
    destination.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == destination)
        return true;
    if (!QFile::exists(source))
        return false;
    return copyOneFile(source, destination, overwrite);
}

QString copyBlankNamedToOutput(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (path.isEmpty() || slash < 0)
        return path;
    const QString name = path.mid(slash + 1);
    bool hasBlank = false;
    for (const QChar c : name)
        hasBlank = hasBlank || c.isSpace();
    if (!hasBlank)
        return path;

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           + QStringLiteral("/output/");
    if (!ensurePath(folder))
        return path;
    const QString target = folder + timeStampText() + QStringLiteral(".pdf");
    return copyOneFile(path, target, true) ? target : path;
}

void plainNameCopy(const QString &source, QString &path, QString &name, QString &suffix)
{
    const QFileInfo info(source);
    path = source;
    name = info.fileName();
    suffix = info.suffix();
    if (!hasChineseCharacter(source))
        return;

    const QString uuidName = QUuid::createUuid().toString();
    const QString copy = tempWorkDir() + uuidName + QLatin1Char('.') + suffix;
    if (QFile::copy(source, copy)) {
        path = copy;
        name = uuidName;
    }
}

// --- deleting ---

bool removeDirectory(const QString &path, bool removeSelf)
{
    if (path.isEmpty())
        return false;
    // Lexically cleaned, so that "a/link/.." means "a" for the walk and the removal alike.
    const QString folder = cleanAbsolute(path);
    const QFileInfo info(folder);
    if (isLink(info)) {
        if (!removeSelf)
            return true;
        removeLink(folder);
        const QFileInfo after(folder);
        return !after.exists() && !after.isSymLink();
    }
    if (!info.isDir())
        return true;
    removeContents(folder, removeSelf);
    // Only the folder itself: its parents are not ours to remove, empty or not.
    return !removeSelf || QDir().rmdir(folder);
}

void clearDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString folder = cleanAbsolute(path);
    const QFileInfo info(folder);
    if (isLink(info) || !info.isDir())
        return;
    removeContents(folder, true);
}

bool copyDirectory(const QString &source, const QString &destination, bool overwrite)
{
    CopyWalk walk;
    walk.overwrite = overwrite;
    return copyTree(source, destination, walk, false, true);
}

bool copyDirectoryStrict(const QString &source, const QString &destination, bool overwrite)
{
    CopyWalk walk;
    walk.overwrite = overwrite;
    return copyTree(source, destination, walk, true, false);
}
