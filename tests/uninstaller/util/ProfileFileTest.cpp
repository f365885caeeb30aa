// Writing INI files so that the Windows private-profile functions read the values back. The reading
// rules are table-tested through APP.ini's keys in AppSettingsTest.

#include "FailingVolume.h"
#include "ProfileFile.h"
#include "TestCodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// "|" stands for CRLF, to keep the rows readable.
QByteArray crlf(const char *text)
{
    return QByteArray(text).replace('|', "\r\n");
}

QByteArray utf16le(const QString &text)
{
    return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// APP.ini as the application leaves it, a little under one 4 KiB page, so that a longer value
// needs a second page.
QByteArray nearlyOnePage()
{
    QByteArray bytes = crlf("[Install]|exepath=C:\\Velmora|channel=web|[user]|type=0|uninstreturn=0|[history]|");
    for (int i = 0; bytes.size() < 3900; ++i)
        bytes += QByteArray("file") + QByteArray::number(i) + "=D:\\Documents\\reports\\quarterly-review.pdf\r\n";
    return bytes;
}

} // namespace

class ProfileFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.path() + QStringLiteral("/APP.ini"); }

    void writeBytes(const QByteArray &bytes) const { writeBytesTo(path(), bytes); }

    static void writeBytesTo(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray bytes() const { return bytesOf(path()); }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // The file before and after one write, byte for byte; the value reads back.
    void writesOnlyTheEntry_data()
    {
        QTest::addColumn<QByteArray>("codePage"); // the system code page for the row; empty: as it is
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        const QByteArray none;

        QTest::newRow("in place, in the file's own spelling")
            << none << crlf("[Install]|exepath=D:\\|[User]|  Type = 0  |") << "user/type" << "2"
            << crlf("[Install]|exepath=D:\\|[User]|  Type =2|");
        QTest::newRow("the first of two sections, LF kept")
            << none << QByteArray("[user]\ntype=0\n[user]\ntype=5\n") << "user/type" << "2"
            << QByteArray("[user]\ntype=2\n[user]\ntype=5\n");
        QTest::newRow("a new entry after its section's last line")
            << none << crlf("[user]|type=0||[Install]|") << "user/uninstreturn" << "1"
            << crlf("[user]|type=0|uninstreturn=1||[Install]|");
        QTest::newRow("a new section after a last line without a break")
            << none << QByteArray("[user]\rtype=0") << "Install/active" << "1"
            << QByteArray("[user]\rtype=0\r[Install]\ractive=1\r");
        // Where the profile functions read the entry: no second [user] at the end, no new line
        // glued to an odd last byte.
        QTest::newRow("[ user ]: in its own section")
            << none << crlf("[ user ]|uninstreturn=0|") << "user/uninstreturn" << "1" << crlf("[ user ]|uninstreturn=1|");
        QTest::newRow("a 0x1A after the value goes with it")
            << none << crlf("[user]|type=2\x1A|") << "user/type" << "3" << crlf("[user]|type=3|");
        QTest::newRow("UTF-16LE, an odd last byte: made a whole character first")
            << none << utf16le(QStringLiteral("[user]\r\ntype=0")) + "X" << "user/uninstreturn" << "1"
            << utf16le(QStringLiteral("[user]\r\ntype=0X\r\nuninstreturn=1"));
        QTest::newRow("blanks at the ends kept by quotes")
            << none << crlf("[s]|k=v|") << "s/k" << " 'v' " << crlf("[s]|k=\" 'v' \"|");
        // The profile functions take a DOS end-of-file mark at the end of a value for a blank.
        QTest::newRow("a 0x1A at the end of a value kept by quotes")
            << none << crlf("[s]|k=v|") << "s/k" << QStringLiteral("v\x1A") << crlf("[s]|k=\"v\x1A\"|");
        QTest::newRow("a UTF-16LE file stays UTF-16LE")
            << none << utf16le(QStringLiteral("[Install]\r\nexepath=C:\\V\r\n")) << "Install/exepath"
            << QStringLiteral("D:\\维摩拉") << utf16le(QStringLiteral("[Install]\r\nexepath=D:\\维摩拉\r\n"));
        // Without a byte-order mark the profile functions read the file in the code page. Another
        // program's code-page line ("Zoé" in GBK, A8A6 for the é) must survive either way.
        const QByteArray mixed = crlf("[Install]|name=Zo\xA8\xA6|exe=Zo\xC3\xA9|");
        const QString mixedText = QStringLiteral("[Install]\r\nname=Zoé\r\nexe=Zoé\r\nexepath=");
        QTest::newRow("Chinese in GBK") << QByteArray("GBK") << mixed << "Install/exepath"
                                        << QStringLiteral("D:\\维摩拉") << mixed + "exepath=D:\\\xCE\xAC\xC4\xA6\xC0\xAD\r\n";
        QTest::newRow("a character GBK lacks: the file becomes UTF-16LE")
            << QByteArray("GBK") << mixed << "Install/exepath" << QStringLiteral("D:\\\U0001F600")
            << utf16le(mixedText + QStringLiteral("D:\\\U0001F600\r\n"));
        // C3 A9 would read as UTF-8 "é". The GBK line reads as "Zo¨¦" in this code page, and stays so.
        // As the application writes APP.ini: UTF-8 without a mark. "张三丰" ends on a byte GBK
        // would pair with the line break; every byte but the value's stays, on either code page.
        const QByteArray odd = "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0";
        const QByteArray even = "\xE8\xBD\xAF\xE4\xBB\xB6";
        for (const QByteArray &page : {none, QByteArray("GBK")}) {
            const QByteArray on = page.isEmpty() ? QByteArray(", this code page") : ", " + page;
            QTest::newRow("UTF-8 lines of odd and even length" + on)
                << page << crlf("[Install]|name=" + odd + "|other=" + even + "|active=1|") << "Install/active" << "0"
                << crlf("[Install]|name=" + odd + "|other=" + even + "|active=0|");
            QTest::newRow("UTF-8 lines, LF only" + on)
                << page << "[Install]\nname=" + odd + "\nactive=1\nother=" + even + "\n" << "Install/active" << "0"
                << "[Install]\nname=" + odd + "\nactive=0\nother=" + even + "\n";
            QTest::newRow("UTF-8 lines, mixed line ends" + on)
                << page << "[Install]\r\nname=" + odd + "\nactive=1\rother=" + even + "\r\n" << "Install/active" << "0"
                << "[Install]\r\nname=" + odd + "\nactive=0\rother=" + even + "\r\n";
            QTest::newRow("a byte no encoding holds" + on)
                << page << crlf("[Install]|bad=\xFF\xC0\x80|active=1|") << "Install/active" << "0"
                << crlf("[Install]|bad=\xFF\xC0\x80|active=0|");
        }
        QTest::newRow("code-page bytes that pass as UTF-8: the file becomes UTF-16LE")
            << QByteArray("ISO-8859-1") << mixed << "Install/exepath" << QStringLiteral("D:\\Ã©")
            << utf16le(QStringLiteral("[Install]\r\nname=Zo¨¦\r\nexe=Zoé\r\nexepath=D:\\Ã©\r\n"));
    }

    void writesOnlyTheEntry()
    {
        QFETCH(QByteArray, codePage);
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
#ifdef Q_OS_WIN
        if (!codePage.isEmpty())
            QSKIP("the code page is the system's own there");
#endif
        const TestCodePage system(codePage);
        writeBytes(before);
        const QString section = key.section(QLatin1Char('/'), 0, 0);
        const QString name = key.section(QLatin1Char('/'), 1);
        QVERIFY(writeProfileString(path(), section, name, value));
        QCOMPARE(bytes(), after);
        QCOMPARE(readProfileString(path(), section, name), value);
    }

    void refusesWhatNoLineCanHold()
    {
        const QByteArray file = crlf("[s]|k=old|");
        writeBytes(file);
        QVERIFY(!writeProfileString(path(), QStringLiteral("s"), QStringLiteral("a=b"), QStringLiteral("v")));
        QVERIFY(!writeProfileString(path(), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v\n[t]")));
        QCOMPARE(bytes(), file);
        // Too large to be APP.ini: neither read nor rewritten.
        writeBytes(file + QByteArray(1 << 20, ' '));
        QVERIFY(readProfileString(path(), QStringLiteral("s"), QStringLiteral("k")).isNull());
        QVERIFY(!writeProfileString(path(), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // At the bound: changed in place, but never grown past what is read back.
        QByteArray full = file + "; ";
        full += QByteArray((1 << 20) - full.size(), 'x');
        writeBytes(full);
        QVERIFY(writeProfileString(path(), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        full.replace("k=old", "k=new");
        QVERIFY(!writeProfileString(path(), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("newer")));
        QVERIFY(!writeProfileString(path(), QStringLiteral("s"), QStringLiteral("added"), QStringLiteral("1")));
        QVERIFY2(bytes() == full, qPrintable(QStringLiteral("%1 bytes").arg(bytes().size())));
    }

    // The worst shapes of a 1 MiB file for a reader that looks past a line's end: every byte is
    // looked at once at least and a few times at most, for a read and for a write.
    void costsWhatTheFileSizeDoes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("lines without \"=\"") << QByteArray("x\r\n");
        QTest::newRow("long lines without \"=\"") << QByteArray(1000, 'x') + "\r\n";
        QTest::newRow("lines of \"[\"") << QByteArray("[\r\n");
        QTest::newRow("one line of \"[\"") << QByteArray("[");
        QTest::newRow("carriage returns") << QByteArray("\r");
        QTest::newRow("lines of \"=\"") << QByteArray("=\n");
    }

    void costsWhatTheFileSizeDoes()
    {
        QFETCH(QByteArray, line);
        QByteArray file = "[Install]\r\n";
        while (file.size() + line.size() + 16 <= (1 << 20))
            file += line;
        writeBytes(file);
        quint64 before = profileSteps();
        QVERIFY(readProfileString(path(), QStringLiteral("Install"), QStringLiteral("active")).isNull());
        quint64 steps = profileSteps() - before;
        const auto size = static_cast<quint64>(file.size());
        QVERIFY2(steps >= size && steps <= 6 * size, qPrintable(QStringLiteral("read: %1 steps").arg(steps)));
        before = profileSteps();
        QVERIFY(writeProfileString(path(), QStringLiteral("Install"), QStringLiteral("a"), QStringLiteral("1")));
        steps = profileSteps() - before;
        QVERIFY2(steps >= size && steps <= 20 * size, qPrintable(QStringLiteral("write: %1 steps").arg(steps)));
    }

    // A write that cannot be completed says so and leaves the file byte for byte, with nothing
    // left beside it: on a full volume, under a file-size limit, and where no file can be made
    // beside it but the file may be written (in place, the write would be cut by the full
    // volume, or by anything else that stops it half-way).
    void failedWriteLeavesTheFileWhole_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("full volume") << QStringLiteral("full");
        QTest::newRow("file-size limit") << QStringLiteral("limit");
        QTest::newRow("no file can be made beside it") << QStringLiteral("no file beside");
        QTest::newRow("read-only volume") << QStringLiteral("read-only");
    }

    void failedWriteLeavesTheFileWhole()
    {
        QFETCH(QString, condition);
        const bool besideBarred = condition == QLatin1String("no file beside");
#ifdef Q_OS_UNIX
        const bool root = ::geteuid() == 0;
#else
        const bool root = false;
#endif
        // A full volume where one can be made: as root, a tmpfs; not as root, a folder the user
        // may not write stands for the barred neighbourhood, on a volume with room.
        std::unique_ptr<TmpfsVolume> volume;
        QString folder = m_dir.path();
        const bool readOnly = condition == QLatin1String("read-only");
        if (condition == QLatin1String("full") || (besideBarred && root) || readOnly) {
            volume = std::make_unique<TmpfsVolume>("size=16k,mode=0755");
            if (!volume->isMounted())
                QSKIP(qPrintable(volume->whyNot()));
            folder = volume->path();
        }
        const QString file = folder + QStringLiteral("/APP.ini");
        const QByteArray before = nearlyOnePage();
        writeBytesTo(file, before);
        if (readOnly)
            QVERIFY(volume->makeReadOnly());
        else if (volume)
            QVERIFY(volume->fill());
        const QStringList entries = folderEntries(folder);

        // Root may create files anywhere: its file checks go as another user, who owns APP.ini
        // but not the folder.
        constexpr uint kOtherUser = 65534;
        std::unique_ptr<FileSystemUser> user;
        if (besideBarred && root) {
            QVERIFY(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser) == 0);
            user = std::make_unique<FileSystemUser>(kOtherUser);
            QVERIFY(user->isActive());
        } else if (besideBarred) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        std::unique_ptr<FileSizeLimit> limit;
        if (condition == QLatin1String("limit")) {
            limit = std::make_unique<FileSizeLimit>(0);
            if (!limit->isActive())
                QSKIP(qPrintable(limit->whyNot()));
        }
        const QString longValue = QStringLiteral("D:\\") + QString(300, QLatin1Char('v'));
        const bool added = writeProfileString(file, QStringLiteral("history"), QStringLiteral("file0"), longValue);
        const bool changed = writeProfileString(file, QStringLiteral("user"), QStringLiteral("type"), QStringLiteral("2"));
        limit.reset();
        user.reset();
        if (besideBarred && !root)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QByteArray after = bytesOf(file);
        QVERIFY2(!added && !changed && after == before,
                 qPrintable(QStringLiteral("written: %1, %2; APP.ini now %3 bytes of %4")
                                .arg(added)
                                .arg(changed)
                                .arg(after.size())
                                .arg(before.size())));
        QCOMPARE(folderEntries(folder), entries);
    }
};

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "ProfileFileTest.moc"
