// Folders, names, single-file and tree copies, and deletion, on trees in a temporary folder.

#include "FailingVolume.h"
#include "FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Each test slot calls free functions from FileFunctions.h on a tree built in its own case folder,
// then checks return values, file contents and a sorted listing of what is left on disk.
class FileFunctionsTest : public QObject
{
    Q_OBJECT

private:
    // The object lives for the whole run and removes itself at the end, so anything the tested
    // functions write into the redirected temporary or data folders goes with it.
    QTemporaryDir m_tmpRoot; // TMPDIR and XDG_DATA_HOME live in here
    // init() replaces this before every test function and every data row; the reset destroys the
    // previous QTemporaryDir, which deletes the previous case folder, so each row starts empty.
    QScopedPointer<QTemporaryDir> m_dir;

    // Joins with a plain '/' and never cleans the result, so "..", "." and "\\" reach the tested
    // functions as typed; for example at("out/../src.pdf") stays "<case>/out/../src.pdf".
    QString at(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }

    // Entries like "a/b.txt=text" (a file with that content) or "a/c/" (a folder).
    void makeTree(const QStringList &entries)
    {
        // A failed QVERIFY here returns from makeTree only; the calling test then goes on and
        // fails on its own checks.
        for (const QString &entry : entries) {
            // A trailing '/' marks a folder; mkpath makes every missing level, so "a/c/" needs no
            // "a/" entry.
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(at(entry)));
                continue;
            }
            // Only the first '=' splits, so content may itself contain '='; "five.bin=12345" gives
            // a 5-byte file and "empty.bin" gives a 0-byte file.
            const int eq = entry.indexOf(QLatin1Char('='));
            const QString path = at(eq < 0 ? entry : entry.left(eq));
            // Parent folders are made first, so "a/b.txt=x" works without a separate "a/" entry.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            // Truncate lets a later entry for the same path replace the earlier content instead of
            // overwriting it in part.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(eq < 0 ? QByteArray() : entry.mid(eq + 1).toUtf8());
        }
    }

    // Every entry below folder, hidden ones included, as "name" or "name/" relative to it.
    static QStringList listTree(const QString &folder)
    {
        QStringList names;
        // Hidden and System make dot-files and dangling links show up; FollowSymlinks is not
        // given, so a link to a folder is listed but never entered.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(folder).relativeFilePath(it.filePath());
            // Real folders get a trailing '/', matching makeTree's spelling; a link to a folder is
            // listed under its bare name, like a file, which is how "parent/link" appears in the
            // expected lists.
            names << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + QLatin1Char('/')
                                                                           : relative);
        }
        // Sorting makes the comparison independent of iteration order; the expected lists are
        // written already sorted.
        names.sort();
        return names;
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        // A path that cannot be opened for reading yields this marker, so a missing destination
        // never compares equal to real content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // Runs once before all tests; the environment it sets is read by QDir::tempPath and
    // QStandardPaths for the rest of the run.
    void initTestCase()
    {
        QVERIFY(m_tmpRoot.isValid());
        // The folder has to exist before TMPDIR names it, or the temporary path would point at
        // nothing.
        QDir().mkpath(m_tmpRoot.path() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", QFile::encodeName(m_tmpRoot.path() + QStringLiteral("/tmp")));
        // On Linux QStandardPaths builds AppDataLocation from XDG_DATA_HOME, so the output folder
        // checked in copiesBlankNamesToOutput lands under m_tmpRoot.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmpRoot.path() + QStringLiteral("/data")));
        // An empty organization name leaves out that level in the app-data path, which then ends
        // in "/Tool".
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("Tool"));
    }

    void init()
    {
        // QTemporaryDir replaces the trailing XXXXXX with unique characters, so rows never share a
        // folder.
        m_dir.reset(new QTemporaryDir(m_tmpRoot.path() + QStringLiteral("/case-XXXXXX")));
        QVERIFY(m_dir->isValid());
    }

    // --- folders ---

    void makesFolders_data()
    {
        // Each row gives a path, the expected result of ensureDir (one level only) and that of
        // ensurePath (every level).
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("oneLevel");
        QTest::addColumn<bool>("allLevels");
        QTest::newRow("existing") << "." << true << true;
        QTest::newRow("one missing level") << "a" << true << true;
        // With "b" missing, ensureDir cannot make "b/c" and returns false; ensurePath then makes
        // both levels.
        QTest::newRow("two missing levels") << "b/c" << false << true;
    }

    void makesFolders()
    {
        QFETCH(QString, relative);
        QFETCH(bool, oneLevel);
        QFETCH(bool, allLevels);
        // ensureDir must run first: if ensurePath ran first, the folder would already exist and
        // ensureDir would report true on every row.
        QCOMPARE(ensureDir(at(relative)), oneLevel);
        QCOMPARE(ensurePath(at(relative)), allLevels);
        QVERIFY(QFileInfo(at(relative)).isDir());
        // An empty path fails both calls rather than being read as the current folder.
        QVERIFY(!ensureDir(QString()));
        QVERIFY(!ensurePath(QString()));
    }

    // A lock's folder may not be there yet (a profile that never ran the application): the lock
    // makes it, or every start would be refused for want of a lock.
    void lockInAFolderNotThereYetIsTaken()
    {
        // Neither "Roaming" nor the folder below it exists in the fresh case folder.
        const QString path = at(QStringLiteral("Roaming/Velmora/nuninst.lock"));
        const auto lock = takeLockFile(path, 0);
        QVERIFY(lock->isLocked());
        QVERIFY(QFileInfo::exists(path));
    }

    void workFolderAndProgramFolder()
    {
        // tempWorkDir both returns the folder and creates it, as the isDir check that follows
        // shows.
        const QString work = tempWorkDir();
        // TMPDIR points into m_tmpRoot, so this is the redirected temporary folder; the trailing
        // '/' lets callers append a file name directly, as copiesChineseNamesToPlainNames does.
        QCOMPARE(work, QDir::tempPath() + QStringLiteral("/Velmora/"));
        QVERIFY(QFileInfo(work).isDir());
        QCOMPARE(appDirPath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
        QVERIFY(emptyText().isEmpty());
    }

    // --- names ---

    void classifiesSuffixes_data()
    {
        // Each row gives a file name and whether it counts as image, PDF or office; every row
        // expects at most one true.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("office");
        // Case does not matter: "A.JPG" and "b.DocX" are recognized.
        QTest::newRow("upper-case jpg") << "A.JPG" << true << false << false;
        QTest::newRow("tiff") << "scan.tiff" << true << false << false;
        QTest::newRow("mixed-case docx") << "b.DocX" << false << false << true;
        QTest::newRow("wps sheet") << "t.ET" << false << false << true;
        QTest::newRow("pdf") << "report.PDF" << false << true << false;
        // Only the last suffix counts: "x.pdf.txt" is none of the three.
        QTest::newRow("pdf then txt") << "x.pdf.txt" << false << false << false;
        // A name that is only a suffix still counts, while "png" without a dot does not.
        QTest::newRow("suffix only") << ".png" << true << false << false;
        QTest::newRow("no dot") << "png" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }

    void classifiesSuffixes()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QFETCH(bool, pdf);
        QFETCH(bool, office);
        QCOMPARE(isImageFile(name), image);
        QCOMPARE(isPdfFile(name), pdf);
        QCOMPARE(isOfficeFile(name), office);
    }

    void recognisesDrives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("prefix");
        // "C:x" counts as both a root and a prefix, so a drive letter and colon with no slash
        // after them are enough.
        QTest::newRow("C:") << "C:" << true << true;
        QTest::newRow("C:/") << "C:/" << true << true;
        QTest::newRow("C:x") << "C:x" << true << true;
        QTest::newRow("C") << "C" << false << false;
        // Anything below the root, such as "C:/a", has the prefix but is not a root.
        QTest::newRow("C:/a") << "C:/a" << false << true;
        QTest::newRow("C:/a/b") << "C:/a/b" << false << true;
        // A colon that is not the second character, as in "/a:", gives neither.
        QTest::newRow("unix path") << "/a:" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void recognisesDrives()
    {
        QFETCH(QString, path);
        QFETCH(bool, root);
        QFETCH(bool, prefix);
        QCOMPARE(isDriveRoot(path), root);
        QCOMPARE(hasDrivePrefix(path), prefix);
    }

    void measuresFiles_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<qint64>("size");
        // A 0-byte file, a missing file and a folder all measure 0, so a caller cannot tell them
        // apart by size.
        QTest::newRow("five bytes") << "five.bin" << qint64(5);
        QTest::newRow("empty file") << "empty.bin" << qint64(0);
        QTest::newRow("missing") << "nothing.bin" << qint64(0);
        QTest::newRow("folder") << "folder" << qint64(0);
    }

    void measuresFiles()
    {
        QFETCH(QString, relative);
        QFETCH(qint64, size);
        // The same tree is built for every row; the row only picks which entry to measure.
        makeTree({QStringLiteral("five.bin=12345"), QStringLiteral("empty.bin"), QStringLiteral("folder/")});
        QCOMPARE(fileSizeOf(at(relative)), size);
        QCOMPARE(fileSizeOf(QString()), qint64(0));
    }

    // --- single-file copies ---

    void copiesSingleFiles_data()
    {
        // Each row gives source and destination, the overwrite flag, the expected result and what
        // the destination should hold afterwards.
        QTest::addColumn<QString>("source");      // relative to the case folder
        QTest::addColumn<QString>("destination"); // relative, "\" kept as typed
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("destinationContent");
        QTest::newRow("new file") << "src.pdf" << "out/new.pdf" << false << true << QByteArray("new");
        QTest::newRow("backslashes") << "src.pdf" << "out\\bs.pdf" << false << true << QByteArray("new");
        QTest::newRow("existing kept") << "src.pdf" << "out/old.pdf" << false << false << QByteArray("old");
        QTest::newRow("existing replaced") << "src.pdf" << "out/old.pdf" << true << true << QByteArray("new");
        // With overwrite on and no source, "old" survives, so the destination is not removed
        // before the source is known to be readable.
        QTest::newRow("missing source") << "none.pdf" << "out/old.pdf" << true << false << QByteArray("old");
        // The source is a folder, so the copy fails and the old destination must come through
        // unchanged.
        QTest::newRow("failed copy keeps old") << "folder" << "out/old.pdf" << true << false << QByteArray("old");
        // Copying a file onto itself succeeds and leaves it as it was.
        QTest::newRow("same text") << "src.pdf" << "src.pdf" << true << true << QByteArray("new");
        // "out/../src.pdf" is the source under another spelling and is handled like the row above,
        // not as a new destination.
        QTest::newRow("same file other spelling") << "src.pdf" << "out/../src.pdf" << true << true
                                                  << QByteArray("new");
        // The destination is an existing folder: the copy fails, and a folder cannot be read as a
        // file, hence the marker.
        QTest::newRow("onto a folder") << "src.pdf" << "out" << true << false << QByteArray("<missing>");
    }

    void copiesSingleFiles()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, overwrite);
        QFETCH(bool, result);
        QFETCH(QByteArray, destinationContent);
        makeTree({QStringLiteral("src.pdf=new"), QStringLiteral("out/old.pdf=old"), QStringLiteral("folder/")});
        // The "out" folder is listed before the copy so that any stray file left beside the
        // destination shows up afterwards.
        const QStringList before = listTree(at(QStringLiteral("out")));

        // Not const: copyFileTo takes the destination by reference and rewrites it, so
        // "out\\bs.pdf" comes back as "out/bs.pdf".
        QString target = at(destination);
        QCOMPARE(copyFileTo(at(source), target, overwrite), result);
        QVERIFY(!target.contains(QLatin1Char('\\')));
        QCOMPARE(target, at(destination).replace(QLatin1Char('\\'), QLatin1Char('/')));
        QCOMPARE(contentOf(target), destinationContent);
        // The source keeps "new" in every row, the self-copy rows included.
        QCOMPARE(contentOf(at(QStringLiteral("src.pdf"))), QByteArray("new"));
        // Nothing set aside is left behind.
        QStringList after = listTree(at(QStringLiteral("out")));
        // The destination's own name is dropped from both listings, since a new file appears there
        // legitimately; any other difference is a leftover of the copy.
        after.removeAll(QFileInfo(target).fileName());
        QStringList expected = before;
        expected.removeAll(QFileInfo(target).fileName());
        QCOMPARE(after, expected);
    }

    void copyOntoALinkToItselfTouchesNothing()
    {
        makeTree({QStringLiteral("src.pdf=new")});
        // alias.pdf is a symbolic link to src.pdf, so the destination is the source reached
        // through a link.
        QVERIFY(QFile::link(at(QStringLiteral("src.pdf")), at(QStringLiteral("alias.pdf"))));
        QString target = at(QStringLiteral("alias.pdf"));
        // Overwriting the file through its link succeeds without truncating it, and the link stays
        // a link instead of being replaced by a plain file.
        QVERIFY(copyFileTo(at(QStringLiteral("src.pdf")), target, true));
        QCOMPARE(contentOf(at(QStringLiteral("src.pdf"))), QByteArray("new"));
        QVERIFY(QFileInfo(target).isSymLink());
    }

    // --- copies under other names ---

    // The remover's move: a rename or nothing. Across volumes it would have to copy, and a copy
    // cut by a full volume must not pass for the remover while its only source is deleted.
    void renameNeverCopies()
    {
        // A small tmpfs gives a second volume, so the move has to cross volumes.
        TmpfsVolume volume("size=16k");
        // Without permission to mount, the test is skipped and the volume's own reason is
        // reported.
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        const QByteArray remover(6000, 'r');
        // The 6000-byte file lies on the case folder's volume, not on the tmpfs.
        makeTree({QStringLiteral("uninst.data=") + QString::fromLatin1(remover)});
        // The tmpfs is filled before the move, so a copy onto it could not finish.
        QVERIFY(volume.fill());
        const QString target = volume.path() + QStringLiteral("/nuninst.exe");
        const bool moved = renameFile(at(QStringLiteral("uninst.data")), target);
        // The move must both fail and leave the source whole; the message reports both sizes so
        // that a partial copy can be told apart from a lost source.
        QVERIFY2(!moved && contentOf(at(QStringLiteral("uninst.data"))) == remover,
                 qPrintable(QStringLiteral("moved: %1; uninst.data %2 bytes, nuninst.exe %3 bytes")
                                .arg(moved)
                                .arg(contentOf(at(QStringLiteral("uninst.data"))).size())
                                .arg(contentOf(target).size())));
        // A failed move leaves no partial nuninst.exe on the full volume.
        QVERIFY(!QFileInfo::exists(target));

        // In one folder it is the plain rename, and never over an existing file.
        makeTree({QStringLiteral("a=one"), QStringLiteral("b=two")});
        // Renaming onto an existing name fails and leaves "b" holding "two".
        QVERIFY(!renameFile(at(QStringLiteral("a")), at(QStringLiteral("b"))));
        QVERIFY(renameFile(at(QStringLiteral("a")), at(QStringLiteral("c"))));
        QCOMPARE(contentOf(at(QStringLiteral("c"))), QByteArray("one"));
        QCOMPARE(contentOf(at(QStringLiteral("b"))), QByteArray("two"));
    }

    // A link given in place of the file would be cut off from it, the file keeping its old bytes.
    void replacingRefusesALink()
    {
        makeTree({QStringLiteral("real.ini=old")});
        QVERIFY(QFile::link(at(QStringLiteral("real.ini")), at(QStringLiteral("APP.ini"))));
        // The write through a link is refused outright.
        QVERIFY(!replaceFileContents(at(QStringLiteral("APP.ini")), "new"));
        QVERIFY(QFileInfo(at(QStringLiteral("APP.ini"))).isSymLink());
        QCOMPARE(contentOf(at(QStringLiteral("real.ini"))), QByteArray("old"));
    }

    // Copies over an existing file on a full or read-only volume or under a size limit fail and
    // keep it.
    void failedCopyKeepsTheOldFile_data()
    {
        // Each row picks the folder (tmpfs or case folder) and what blocks the write: a filled
        // volume, a read-only volume or a file-size limit.
        QTest::addColumn<bool>("fullVolume");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full volume") << true << false;
        QTest::newRow("file-size limit") << false << false;
        // This row also uses the tmpfs, but the read-only branch below wins, so the volume is not
        // filled.
        QTest::newRow("read-only volume") << true << true;
    }

    void failedCopyKeepsTheOldFile()
    {
        QFETCH(bool, fullVolume);
        QFETCH(bool, readOnly);
        // The volume is built in every row, but only the tmpfs rows need it, so only they are
        // skipped when mounting fails.
        TmpfsVolume volume("size=16k");
        if (fullVolume && !volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        const QString folder = fullVolume ? volume.path() : m_dir->path();
        makeTree({QStringLiteral("src.pdf=") + QString(6000, QLatin1Char('n'))});
        // The old destination is written and closed inside its own block, before the volume is
        // filled or made read-only.
        QString target = folder + QStringLiteral("/old.pdf");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        if (readOnly)
            QVERIFY(volume.makeReadOnly());
        else if (fullVolume)
            QVERIFY(volume.fill());
        // The destination folder's entries are taken after the volume is prepared and compared
        // after the failed copy, so no temporary or set-aside file may remain.
        const QStringList entries = folderEntries(folder);
        bool copied = true;
        {
            // The limit is 2^40 bytes in the tmpfs rows, far above the 6000-byte source, and 0 in
            // the file-size row; the block ends its lifetime before the checks read the file.
            FileSizeLimit limit(fullVolume ? quint64(1) << 40 : 0);
            if (!limit.isActive())
                QSKIP(qPrintable(limit.whyNot()));
            copied = copyFileTo(at(QStringLiteral("src.pdf")), target, true);
        }
        QVERIFY(!copied);
        QCOMPARE(contentOf(target), QByteArray("old"));
        QCOMPARE(folderEntries(folder), entries);
    }

    void copiesBlankNamesToOutput_data()
    {
        // Only white space in the file name itself triggers a copy; blanks in a folder name do
        // not, and a missing file is not copied.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("copied");
        QTest::newRow("no white space") << "plain.pdf" << false;
        QTest::newRow("blank in name") << "my file.pdf" << true;
        QTest::newRow("tab in name") << "tab\tname.pdf" << true;
        QTest::newRow("blank only in folder") << "a folder/plain.pdf" << false;
        QTest::newRow("missing file") << "gone file.pdf" << false;
    }

    void copiesBlankNamesToOutput()
    {
        QFETCH(QString, relative);
        QFETCH(bool, copied);
        makeTree({QStringLiteral("plain.pdf=p"), QStringLiteral("my file.pdf=m"),
                  QStringLiteral("tab\tname.pdf=t"), QStringLiteral("a folder/plain.pdf=f")});
        const QString path = at(relative);
        const QString result = copyBlankNamedToOutput(path);
        // When no copy is made, the input path comes back unchanged.
        if (!copied) {
            QCOMPARE(result, path);
            return;
        }
        const QString output = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               + QStringLiteral("/output/");
        QVERIFY2(result.startsWith(output), qPrintable(result));
        // The new name holds only digits and hyphens before ".pdf", so it no longer contains white
        // space.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9-]+\\.pdf$"))
                    .match(result.mid(output.size())).hasMatch());
        QCOMPARE(contentOf(result), contentOf(path));
    }

    void nameWithoutSlashIsReturnedAsItIs()
    {
        // A name without a '/' is returned as it is even when it contains a blank, and an empty
        // name stays empty.
        QCOMPARE(copyBlankNamedToOutput(QStringLiteral("a b.pdf")), QStringLiteral("a b.pdf"));
        QCOMPARE(copyBlankNamedToOutput(QString()), QString());
    }

    void copiesChineseNamesToPlainNames_data()
    {
        // Chinese characters in either the file name or a folder name trigger a copy; a missing
        // file is not copied.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("copied");
        QTest::newRow("plain") << "report.pdf" << false;
        QTest::newRow("chinese name") << QStringLiteral("报告.pdf") << true;
        QTest::newRow("chinese folder") << QStringLiteral("文档/report.pdf") << true;
        QTest::newRow("chinese missing") << QStringLiteral("没有.pdf") << false;
    }

    void copiesChineseNamesToPlainNames()
    {
        QFETCH(QString, relative);
        QFETCH(bool, copied);
        makeTree({QStringLiteral("report.pdf=r"), QStringLiteral("报告.pdf=c"),
                  QStringLiteral("文档/report.pdf=d")});
        const QString source = at(relative);
        // The work folder is listed first so the rows without a copy can show that nothing was
        // added to it.
        const QStringList workBefore = listTree(tempWorkDir());
        QString path, name, suffix;
        plainNameCopy(source, path, name, suffix);
        // The suffix is returned without its dot, and it is filled in on every row, copied or not.
        QCOMPARE(suffix, QStringLiteral("pdf"));
        if (!copied) {
            QCOMPARE(path, source);
            QCOMPARE(name, QFileInfo(source).fileName());
            QCOMPARE(listTree(tempWorkDir()), workBefore);
            return;
        }
        // The new name is 36 lowercase hex digits and hyphens inside braces, so it holds only
        // ASCII.
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(name).hasMatch());
        // The copy lies directly in the work folder, named name plus ".pdf".
        QCOMPARE(path, tempWorkDir() + name + QStringLiteral(".pdf"));
        QCOMPARE(contentOf(path), contentOf(source));
    }

    // --- deleting ---

    void removesFolderTrees_data()
    {
        // Each row gives removeDirectory's second argument, extra entries added to the tree, the
        // expected result and what is left in the case folder.
        QTest::addColumn<bool>("removeSelf");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("left");
        // Without removing itself, only files go: every folder stays, the empty "c" included.
        QTest::newRow("files only") << false << QStringList() << true
                                    << QStringList{"tree/", "tree/a/", "tree/a/b/", "tree/c/"};
        QTest::newRow("whole tree") << true << QStringList() << true << QStringList();
        // A hidden file is not deleted, so the call fails, and the folders above it stay while "b"
        // and "c" go.
        QTest::newRow("hidden file keeps its folders")
            << true << QStringList{"tree/a/.hidden=h"} << false
            << QStringList{"tree/", "tree/a/", "tree/a/.hidden"};
    }

    void removesFolderTrees()
    {
        QFETCH(bool, removeSelf);
        QFETCH(QStringList, extra);
        QFETCH(bool, result);
        QFETCH(QStringList, left);
        makeTree(QStringList{"tree/1.txt=1", "tree/a/2.txt=2", "tree/a/b/3.txt=3", "tree/c/"} + extra);
        QCOMPARE(removeDirectory(at(QStringLiteral("tree")), removeSelf), result);
        // The whole case folder is listed, so whether "tree" itself remains is part of the check.
        QCOMPARE(listTree(m_dir->path()), left);
    }

    void removingNothing()
    {
        // An empty path fails, while a folder that does not exist counts as already removed.
        QVERIFY(!removeDirectory(QString(), true));
        QVERIFY(removeDirectory(at(QStringLiteral("missing")), true));
        // clearDirectory returns nothing; these calls only have to return without creating
        // anything.
        clearDirectory(QString());
        clearDirectory(at(QStringLiteral("missing")));
    }

    void removingNeverReachesOutside_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("clear"); // clearDirectory instead of removeDirectory(…, true)
        QTest::addColumn<QStringList>("left");
        // The case folder always keeps the outside folder and the link beside the tree.
        const QStringList kept{"outside/", "outside/keep.txt", "parent/", "parent/link"};
        QTest::newRow("empty parent stays") << "parent/tree" << false << kept;
        // Clearing empties "parent/tree" of its files, its subfolders and the link inside it, but
        // keeps the folder itself.
        QTest::newRow("cleared folder stays") << "parent/tree" << true
                                              << kept + QStringList{"parent/tree/"};
        // The ".." cancels "link" in the spelled path, so the target is "parent/tree"; stepping up
        // from the link's own target would have reached the case folder itself.
        QTest::newRow("dot-dot after a link") << "parent/tree/link/.." << false << kept;
        // Removing a link to a folder deletes only the link; the tree and the folder it points to
        // stay whole.
        QTest::newRow("folder that is a link")
            << "parent/link" << false
            << QStringList{"outside/", "outside/keep.txt", "parent/", "parent/tree/", "parent/tree/a/",
                           "parent/tree/a/f.txt", "parent/tree/link", "parent/tree/x/"};
    }

    void removingNeverReachesOutside()
    {
        QFETCH(QString, target);
        QFETCH(bool, clear);
        QFETCH(QStringList, left);
        // The expected list is built by concatenation and sorted here to match listTree's order.
        left.sort();
        makeTree({QStringLiteral("parent/tree/a/f.txt=f"), QStringLiteral("parent/tree/x/"),
                  QStringLiteral("outside/keep.txt=k")});
        // A link inside the tree to a folder outside it, and one beside it to the same folder.
        QVERIFY(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("parent/tree/link"))));
        QVERIFY(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("parent/link"))));
        // The link row is handled first, so its clear flag is never read.
        if (target == QLatin1String("parent/link"))
            QVERIFY(removeDirectory(at(target), true));
        else if (clear)
            clearDirectory(at(target));
        else
            QVERIFY(removeDirectory(at(target), true));
        QCOMPARE(listTree(m_dir->path()), left);
    }

    void clearingKeepsOnlyTheFolderAndHiddenEntries()
    {
        makeTree({QStringLiteral("tree/1.txt=1"), QStringLiteral("tree/a/2.txt=2"),
                  QStringLiteral("tree/.h=h"), QStringLiteral("tree/b/.h=h")});
        // Plain files and folders left empty are removed; dot-files stay, and so do the folders
        // that hold them, such as "b".
        clearDirectory(at(QStringLiteral("tree")));
        QCOMPARE(listTree(m_dir->path()),
                 (QStringList{"tree/", "tree/.h", "tree/b/", "tree/b/.h"}));
    }

    // --- tree copies ---

    void copiesTrees_data()
    {
        // Each row picks copyDirectory or copyDirectoryStrict, the overwrite flag, the expected
        // result, the resulting listing of "dst" and what "old.txt" then holds.
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QByteArray>("oldContent");
        const QStringList withoutConfig{"a.txt", "old.txt", "sub/", "sub/b.txt"};
        // Neither "CONFIG" folder nor ".hidden" is copied, and the existing old.txt is skipped
        // without failing the copy.
        QTest::newRow("skips CONFIG") << false << false << true << withoutConfig << QByteArray("dst");
        QTest::newRow("overwrites") << false << true << true << withoutConfig << QByteArray("src");
        // The strict copy takes the top-level "CONFIG" but still leaves out "sub/CONFIG" and
        // ".hidden".
        QTest::newRow("strict copies top CONFIG")
            << true << true << true
            << QStringList{"CONFIG/", "CONFIG/c.txt", "a.txt", "old.txt", "sub/", "sub/b.txt"}
            << QByteArray("src");
        // The strict copy fails at the existing old.txt and copies nothing after it, so "sub"
        // never appears.
        QTest::newRow("strict stops at existing file")
            << true << false << false << QStringList{"CONFIG/", "CONFIG/c.txt", "a.txt", "old.txt"}
            << QByteArray("dst");
    }

    void copiesTrees()
    {
        QFETCH(bool, strict);
        QFETCH(bool, overwrite);
        QFETCH(bool, result);
        QFETCH(QStringList, copied);
        QFETCH(QByteArray, oldContent);
        makeTree({QStringLiteral("src/a.txt=a"), QStringLiteral("src/old.txt=src"),
                  QStringLiteral("src/CONFIG/c.txt=c"), QStringLiteral("src/sub/b.txt=b"),
                  QStringLiteral("src/sub/CONFIG/d.txt=d"), QStringLiteral("src/.hidden=h"),
                  QStringLiteral("dst/old.txt=dst")});
        const QString source = at(QStringLiteral("src"));
        const QString destination = at(QStringLiteral("dst"));
        QCOMPARE(strict ? copyDirectoryStrict(source, destination, overwrite)
                        : copyDirectory(source, destination, overwrite),
                 result);
        QCOMPARE(listTree(destination), copied);
        // Whether old.txt was overwritten follows only the overwrite flag.
        QCOMPARE(contentOf(destination + QStringLiteral("/old.txt")), oldContent);
        QCOMPARE(contentOf(destination + QStringLiteral("/a.txt")), QByteArray("a"));
    }

    void copyMakesOneLevelOfDestination_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("result");
        // One missing level of destination is made, but two missing levels fail; an empty source
        // still gives success.
        QTest::newRow("one level") << "new" << true;
        QTest::newRow("two levels") << "new/deeper" << false;
        QTest::newRow("empty source") << "empty-copy" << true;
    }

    void copyMakesOneLevelOfDestination()
    {
        QFETCH(QString, destination);
        QFETCH(bool, result);
        makeTree({QStringLiteral("src/a.txt=a"), QStringLiteral("empty/")});
        const QString source = at(destination == QLatin1String("empty-copy") ? QStringLiteral("empty")
                                                                             : QStringLiteral("src"));
        QCOMPARE(copyDirectory(source, at(destination), false), result);
        // The strict copy gets its own "-strict" destination; in the two-level row it still fails,
        // so the failed first call must not have made "new".
        QCOMPARE(copyDirectoryStrict(source, at(destination + QStringLiteral("-strict")), false), result);
    }

    void copyNeverFeedsOnItself_data()
    {
        QTest::addColumn<QString>("destination");
        // The destination is the source itself, a folder inside it, or the source reached through
        // "..".
        QTest::newRow("into itself") << "src";
        QTest::newRow("into a sub-folder") << "src/sub/copy";
        QTest::newRow("same folder spelled otherwise") << "src/sub/..";
    }

    void copyNeverFeedsOnItself()
    {
        QFETCH(QString, destination);
        makeTree({QStringLiteral("src/a.txt=a"), QStringLiteral("src/sub/b.txt=b")});
        const QStringList before = listTree(at(QStringLiteral("src")));
        QVERIFY(!copyDirectory(at(QStringLiteral("src")), at(destination), true));
        QVERIFY(!copyDirectoryStrict(at(QStringLiteral("src")), at(destination), true));
        // The source listing must be unchanged, so no copy folder may have been made inside it.
        QCOMPARE(listTree(at(QStringLiteral("src"))), before);
        QCOMPARE(contentOf(at(QStringLiteral("src/a.txt"))), QByteArray("a"));
    }

    void copyStopsAtLinkLoops()
    {
        makeTree({QStringLiteral("src/a.txt=a")});
        // "src/loop" links back to "src", so a copy that followed links would never end.
        QVERIFY(QFile::link(at(QStringLiteral("src")), at(QStringLiteral("src/loop"))));
        QVERIFY(copyDirectory(at(QStringLiteral("src")), at(QStringLiteral("dst")), false));
        const QStringList copied = listTree(at(QStringLiteral("dst")));
        QVERIFY(copied.contains(QStringLiteral("a.txt")));
        // A followed loop would add entries with every pass; fewer than 10 shows it was followed
        // at most a few times.
        QVERIFY2(copied.size() < 10, qPrintable(copied.join(QLatin1Char(' '))));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationFilePath and the application
// name need, and then runs every slot in order.
QTEST_GUILESS_MAIN(FileFunctionsTest)
#include "FileFunctionsTest.moc"
