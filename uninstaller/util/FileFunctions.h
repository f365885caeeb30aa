#pragma once
// Folders, file-name classes, single-file and folder-tree copies, folder deletion, and
// temporary copies of files whose names trouble other tools. Paths may use "/" or "\".

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>

// True when the folder exists or one level of it could be made; false for an empty path.
bool ensureDir(const QString &path);

// True when the folder exists or could be made with its missing parents.
bool ensurePath(const QString &path);

// QDir::tempPath() + "/Velmora/", made when missing; QDir::tempPath() + "/" when it cannot
// be made. Always ends in "/".
QString tempWorkDir();

// The folder of the running program.
QString appDirPath();

QString emptyText();

// Suffix classes: images (.jpg .jpeg .gif .png .bmp .tif .tiff), PDF, and office documents
// (.xlsx .xls .et .docx .doc .wps .pptx .ppt .dps), all without regard to case.
bool isImageFile(const QString &name);
bool isPdfFile(const QString &name);
bool isOfficeFile(const QString &name);

// "C:", "C:/" and any other 2- or 3-character text with ':' second.
bool isDriveRoot(const QString &path);

// More than one character and ':' second.
bool hasDrivePrefix(const QString &path);

// The size of an existing file; 0 for an empty path, a missing file or a folder.
qint64 fileSizeOf(const QString &path);

// The file that path names, its symbolic links followed one at a time as the system does, up to
// 40 of them; a link that points nowhere gives the file it would make. Readers and writers of a
// file use this one name, so that they reach the same file. False for a longer chain (a loop
// among them), where the system itself reads nothing and a write must not go past it.
[[nodiscard]] bool resolveLinkChain(const QString &path, QString *file);

// How long a writer of a settings file waits for the others before it gives up.
constexpr int kUpdateLockWaitMs = 3000;

// Takes the lock file at lockPath, its folder made when missing, looking again every millisecond
// for up to waitMs while another holds it (QLockFile's own wait backs off to seconds, and a writer
// that keeps coming back would take it every time). A lock left by a program that ended is taken over. Ask the
// result's isLocked() and error().
std::unique_ptr<QLockFile> takeLockFile(const QString &lockPath, int waitMs);

// Begins a read, change and replace of the settings file at path: its links are resolved once
// (resolveLinkChain) into *file, the name to read and replace, a missing folder is made (as
// QSettings did, which callers rely on), and the lock that every writer holds until it is done
// is taken: *file + ".lock", the name QSettings takes for its own writes. A lock left by a program
// that ended is taken over. Null when the chain is too long or the lock is not had within waitMs
// (another writer holds it, or no file can be made beside the file).
[[nodiscard]] std::unique_ptr<QLockFile> lockForUpdate(const QString &path, QString *file,
                                                       int waitMs = kUpdateLockWaitMs);

// Whether a and b name the same file or folder, links resolved, names compared as the system
// compares them.
bool isSameFile(const QString &a, const QString &b);

// Replaces the file's bytes in one step: they go to a new file beside it, which takes its place
// only once every byte is known to be on the volume. The file is never written in place, where
// a write that fails half-way would leave the only copy cut. The new file is the old one to
// everyone else: on POSIX systems it gets its owner, group, mode and every extended attribute
// this process can read (ACLs among them); on Windows ReplaceFileW keeps its attributes,
// security and streams (WinFileReplace.h). False, and the file as it was, on a full volume,
// under a file-size limit, in a folder where no new file can be made, for a file that may not
// be written, for a link (resolve it first), and where the owner, group, mode or an attribute
// could not be kept. The folder must exist.
[[nodiscard]] bool replaceFileContents(const QString &path, const QByteArray &bytes);

// Renames source to destination, which must not exist, on the same volume. Never falls back to
// copying: QFile::rename does, reports a copy cut by a full volume as success and deletes the
// source. False when the rename itself fails.
[[nodiscard]] bool renameFile(const QString &source, const QString &destination);

// Renames source to destination in one step, replacing a file of that name: at no moment is
// neither there. Never copies and never removes first; when it cannot be done (a folder, a file
// that may not go, another volume) both names stay as they were and the result is false.
[[nodiscard]] bool renameReplacing(const QString &source, const QString &destination);

// Copies source to destination after rewriting destination's "\" to "/" (the caller sees
// the change). Copying a file onto itself succeeds and touches nothing. An existing
// destination fails the copy without overwrite; with it, the old file is kept aside
// until the copy has succeeded and put back when it fails.
bool copyFileTo(const QString &source, QString &destination, bool overwrite);

// For a file name with white space: a copy named after the current time stamp + ".pdf" in
// the output folder, AppDataLocation + "/output/" (made when missing); the path itself
// when the name has no white space or the copy fails.
QString copyBlankNamedToOutput(const QString &path);

// For a path with Chinese characters: a copy in tempWorkDir() named by a braced UUID plus
// the source's suffix. path, name (the UUID, or the source's file name) and suffix
// describe the file to use; without Chinese characters, or when the copy fails, they
// describe the source itself.
void plainNameCopy(const QString &source, QString &path, QString &name, QString &suffix);

// Deletes every file of the folder tree and, with removeSelf, its folders and the folder
// itself, which gives the result (true without removeSelf, and for a missing folder).
// Symbolic links inside are removed as links and never followed; a folder that is itself
// a link is not walked. Hidden and system entries are not listed, so they and their
// folders stay. Nothing outside the folder is removed.
bool removeDirectory(const QString &path, bool removeSelf);

// Deletes everything listed inside the folder and keeps the folder, with the same rules.
void clearDirectory(const QString &path);

// Copies the tree below source into destination (one level of it made when missing),
// skipping entries named "CONFIG" and ignoring failures of single entries. False when
// the destination cannot be made or lies inside the source (or is it). Folders reached
// again through links are not copied a second time.
bool copyDirectory(const QString &source, const QString &destination, bool overwrite);

// As copyDirectory, but "CONFIG" entries of the top level are copied too (their
// sub-folders with copyDirectory), and the first entry that fails ends the copy with false.
bool copyDirectoryStrict(const QString &source, const QString &destination, bool overwrite);
