// Data folder, settings files and centring, against a data folder in a temporary directory.

#include "AppSettings.h"
#include "FailingVolume.h"
#include "RunAtOnce.h"
#include "TestCodePage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QThread>
#include <QWidget>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

// Another user and group than the test's, for files that must stay theirs.
constexpr uint kOwner = 4321;
constexpr uint kGroup = 4322;
// kNobody is the user that the ACL from aclGivingReadTo names and the one FileSystemUser acts as
// when a test reads or writes as someone else.
constexpr uint kNobody = 65534;

#ifdef Q_OS_LINUX
// An access ACL as the kernel keeps it in system.posix_acl_access: the owner may read and write,
// the group and the mask read, the named user reads, others nothing.
QByteArray aclGivingReadTo(uint user)
{
    // Built byte by byte: a 4-byte version, then one 8-byte entry per tag (2-byte tag, 2-byte
    // permission bits, 4-byte id), so the five entries make 4 + 5 × 8 = 44 bytes.
    QByteArray acl;
    const auto add32 = [&](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        add32(id);
    };
    add32(2); // version
    entry(0x01, 6, 0xFFFFFFFF); // owner
    entry(0x02, 4, user);       // the named user
    entry(0x04, 4, 0xFFFFFFFF); // group
    entry(0x10, 4, 0xFFFFFFFF); // mask
    entry(0x20, 0, 0xFFFFFFFF); // others
    return acl;
}

// Every extended attribute of the file, by name.
QMap<QByteArray, QByteArray> attributesOf(const QString &path)
{
    // Used to compare a file's attributes before and after a rewrite; the map includes
    // system.posix_acl_access when the file has an access ACL, so a lost or gained ACL shows as a
    // difference.
    QMap<QByteArray, QByteArray> attributes;
    const QByteArray name = QFile::encodeName(path);
    QByteArray names(4096, '\0');
    // listxattr fills the buffer with NUL-terminated names; a result of 0 means no attributes and
    // -1 an error, and both give an empty map.
    const ssize_t size = ::listxattr(name.constData(), names.data(), size_t(names.size()));
    if (size <= 0)
        return attributes;
    for (const QByteArray &attribute : names.left(int(size)).split('\0')) {
        if (attribute.isEmpty())
            continue;
        QByteArray value(4096, '\0');
        // A failed getxattr returns -1, which qMax turns into an empty value rather than a
        // negative length.
        const ssize_t length = ::getxattr(name.constData(), attribute.constData(), value.data(), size_t(value.size()));
        attributes.insert(attribute, value.left(int(qMax<ssize_t>(length, 0))));
    }
    return attributes;
}
#endif

} // namespace

class AppSettingsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() before every test function and every data row, so each starts with an
    // empty tree.
    QScopedPointer<QTemporaryDir> m_root;

    // Points Qt's AppDataLocation at root/relativeBase/appName and returns that location.
    QString useLocation(const QString &relativeBase, const QString &appName)
    {
        // Trace: useLocation("AppData/Roaming", "X") sets XDG_DATA_HOME to root/AppData/Roaming
        // and returns root/AppData/Roaming/X; only the base is made, never the appName folder.
        const QString base = m_root->path() + QLatin1Char('/') + relativeBase;
        QDir().mkpath(base);
        qputenv("XDG_DATA_HOME", QFile::encodeName(base));
        // With no organization name, Qt's AppDataLocation has no organization level between
        // XDG_DATA_HOME and the application name.
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(appName);
        return base + QLatin1Char('/') + appName;
    }

    // Other users must reach the files: the temporary folder is the test's alone. The group too,
    // since a user checked with setfsuid keeps root's group.
    void openRootToOthers()
    {
        // Only the execute bits are added, letting others pass through the folder to names they
        // already know without listing it.
        QVERIFY(QFile::setPermissions(m_root->path(), QFile::permissions(m_root->path()) | QFile::ExeGroup
                                                          | QFile::ExeOther));
    }

    static void writeRawFile(const QString &path, const QByteArray &bytes)
    {
        // Parent folders are made first, since the readers under test leave the data folder
        // unmade.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        // A fresh QTemporaryDir for each row; the reset deletes the previous one and everything
        // under it.
        m_root.reset(new QTemporaryDir);
        QVERIFY(m_root->isValid());
    }

    void dataFolderIsCutAtLastRoaming_data()
    {
        // The rows expect the text before the last "Roaming" followed by "/Roaming/Velmora", which
        // doubles the slash, and, when there is no "Roaming" at all, the whole location followed
        // by "/Roaming/Velmora".
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("usual") << "Users/u/AppData/Roaming"
                               << "Users/u/AppData//Roaming/Velmora";
        // "Roaming1" is not where the cut falls: only the last whole "Roaming" counts here.
        QTest::newRow("user named Roaming") << "Users/Roaming1/AppData/Roaming"
                                            << "Users/Roaming1/AppData//Roaming/Velmora";
        QTest::newRow("no Roaming") << "home/u/.local/share"
                                    << "home/u/.local/share/X/Roaming/Velmora";
    }

    void dataFolderIsCutAtLastRoaming()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        useLocation(base, QStringLiteral("X"));
        // An exact string compare, so the doubled slash must come out as it stands.
        const QString want = m_root->path() + QLatin1Char('/') + expected;
        QCOMPARE(appDataDir(), want);
        QCOMPARE(appIniPath(), want + QStringLiteral("/APP.ini"));
    }

    // Only named, never made, as the program runs as administrator; a missing one reads as a
    // folder without APP.ini.
    void dataFolderIsOnlyRead()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        const QString dir = appDataDir();
        // A missing APP.ini reads as an empty string and as the integer 0, and reading must not
        // create the folder.
        QCOMPARE(readAppSetting(QStringLiteral("Install/exepath")), QString());
        QCOMPARE(readAppIntSetting(QStringLiteral("user/type")), 0);
        QVERIFY(!QFileInfo::exists(dir));

        // Without a Roaming folder below the location the parent is missing: no tree is made.
        useLocation(QStringLiteral("plain"), QStringLiteral("Y"));
        QCOMPARE(readAppSetting(QStringLiteral("Install/exepath")), QString());
        QVERIFY(!QFileInfo::exists(appDataDir()));
    }

    void readsUtf8ValuesAndMissingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese folder") << "Install/exepath" << QStringLiteral("D:/软件/维摩拉");
        QTest::newRow("number") << "user/uninstreturn" << "2";
        // A missing key and a missing section both read as an empty string, not as an error.
        QTest::newRow("missing key") << "user/type" << "";
        QTest::newRow("missing section") << "nosuch/key" << "";
    }

    void readsUtf8ValuesAndMissingKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        writeRawFile(appIniPath(), QStringLiteral("[Install]\nexepath=D:/软件/维摩拉\n"
                                                  "[user]\nuninstreturn=2\n").toUtf8());
        QCOMPARE(readAppSetting(key), expected);
    }

    // What the application may leave under Install/exepath, byte for byte, and the folder meant.
    void readsInstallFolderAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const QString programFiles = QStringLiteral("C:\\Program Files (x86)\\Velmora");
        // The [user] section after each value makes the value end at its CRLF rather than at the
        // end of the file.
        const QByteArray tail = "\r\n[user]\r\ntype=2\r\n";

        // Backslashes written singly are kept as they are, not read as escapes the way QSettings
        // would read them.
        QTest::newRow("single backslashes")
            << "[Install]\r\nexepath=C:\\Program Files (x86)\\Velmora" + tail << programFiles;
        QTest::newRow("names that look like escapes")
            << "[Install]\r\nexepath=D:\\tools\\new\\x41bc" + tail << QStringLiteral("D:\\tools\\new\\x41bc");
        QTest::newRow("a name that looks like a hex escape")
            << "[Install]\r\nexepath=D:\\x41bc" + tail << QStringLiteral("D:\\x41bc");
        // The trailing backslash does not join the next line, so channel=web stays a key of its
        // own.
        QTest::newRow("trailing backslash")
            << "[Install]\r\nexepath=C:\\Velmora\\\r\nchannel=web" + tail << QStringLiteral("C:\\Velmora\\");
        // The leading "\\\\" of a share stays doubled, while the doubled-backslash row below
        // expects doubled separators in the middle to read as single ones.
        QTest::newRow("network share")
            << "[Install]\r\nexepath=\\\\server\\share\\Velmora" + tail << QStringLiteral("\\\\server\\share\\Velmora");
        // QSettings on its own reads an unquoted comma as a list separator; here the value stays
        // one string.
        QTest::newRow("comma and semicolon kept")
            << "[Install]\r\nexepath=D:\\A,B;C\\Velmora" + tail << QStringLiteral("D:\\A,B;C\\Velmora");
        QTest::newRow("Chinese name, UTF-8, single backslashes")
            << "[Install]\r\nexepath=" + QStringLiteral("D:\\软件\\维摩拉").toUtf8() + tail
            << QStringLiteral("D:\\软件\\维摩拉");
        QTest::newRow("Qt's doubled backslashes")
            << "[Install]\r\nexepath=C:\\\\Program Files (x86)\\\\Velmora" + tail << programFiles;
        QTest::newRow("Qt's forward slashes")
            << "[Install]\r\nexepath=C:/Program Files (x86)/Velmora" + tail
            << QStringLiteral("C:/Program Files (x86)/Velmora");
        // QSettings' \x escapes of non-ASCII characters read back as those characters, as the
        // expected value shows.
        QTest::newRow("Qt's escapes of non-ASCII, no codec")
            << "[Install]\r\nexepath=D:/\\x8f6f\\x4ef6\\x61/Velmora" + tail << QStringLiteral("D:/软件a/Velmora");
        // The quotes around the value are stripped and the doubled backslashes inside them are
        // halved.
        QTest::newRow("Qt's quotes")
            << "[Install]\r\nexepath=\"D:\\\\A,B;C\\\\Velmora\"" + tail << QStringLiteral("D:\\A,B;C\\Velmora");
        QTest::newRow("UTF-8 byte-order mark")
            << "\xEF\xBB\xBF[Install]\r\nexepath=C:\\Program Files (x86)\\Velmora" + tail << programFiles;
        const QString unicodeFile = QStringLiteral("[Install]\r\nexepath=D:\\软件\\维摩拉\r\n[user]\r\ntype=2\r\n");
        // The UTF-16 file is the byte-order mark FF FE followed by the string's 16-bit units, two
        // bytes per character.
        QTest::newRow("UTF-16 byte-order mark")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(unicodeFile.utf16()),
                                                   unicodeFile.size() * 2)
            << QStringLiteral("D:\\软件\\维摩拉");
    }

    void readsInstallFolderAsWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        writeRawFile(appIniPath(), file);
        QCOMPARE(readAppPathSetting(QStringLiteral("Install/exepath")), expected);
    }

    // An ANSI program writes the folder in the system code page, here Chinese (936).
    void readsInstallFolderInTheCodePage_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("single backslashes") << QStringLiteral("D:\\软件\\维摩拉");
        QTest::newRow("forward slashes") << QStringLiteral("D:/软件/维摩拉");
    }

    void readsInstallFolderInTheCodePage()
    {
#ifdef Q_OS_WIN
        QSKIP("the code page is the system's own there");
#endif
        QFETCH(QString, folder);
        // The codec only produces the test bytes; checking it exists keeps the row from writing an
        // empty folder.
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        QVERIFY(gbk);
        // Makes GBK the system code page for this test, as an ANSI Windows program would find it.
        const TestCodePage system("GBK");
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        // The application's own lines stay UTF-8; only the folder is in the code page.
        writeRawFile(appIniPath(), "[Install]\r\nname=" + QStringLiteral("维摩拉").toUtf8()
                                       + "\r\nexepath=" + gbk->fromUnicode(folder) + "\r\n");
        QCOMPARE(readAppPathSetting(QStringLiteral("Install/exepath")), folder);
    }

    // Every way a Windows program may leave APP.ini, against what each key must read as.
    void everyKeyReadsAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("codePage"); // the system code page for the row; empty: as it is
        QTest::addColumn<QString>("exepath");
        QTest::addColumn<int>("uninstreturn");
        QTest::addColumn<int>("type");

        // "|" stands for the line break.
        const auto ini = [](const QString &text, const char *eol = "\r\n") {
            // The default line end is CRLF; the LF and CR rows pass another one.
            return QString(text).replace(QLatin1Char('|'), QLatin1String(eol)).toUtf8();
        };
        // A file in the usual shape: exepath as given, uninstreturn=1 and type=2.
        const auto usual = [](const QString &exepath) {
            return QStringLiteral("[Install]|exepath=%1|[user]|uninstreturn=1|type=2|").arg(exepath);
        };
        const QString chinese = QStringLiteral("D:\\软件\\维摩拉\\");
        const QString unicode = QString::fromUtf8(ini(usual(chinese)));
        // none marks the rows that leave the system code page as it is.
        const QByteArray none;

        QTest::newRow("drive root, trailing backslash") << ini(usual("D:\\")) << none << "D:\\" << 1 << 2;
        QTest::newRow("folder picker's trailing backslash")
            << ini(usual("C:\\Program Files\\Velmora\\")) << none << "C:\\Program Files\\Velmora\\" << 1 << 2;
        // An unmatched quote is kept as part of the value.
        QTest::newRow("unmatched quote") << ini(usual("\"D:\\V")) << none << "\"D:\\V" << 1 << 2;
        QTest::newRow("UTF-16LE with a byte-order mark")
            << "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(unicode.utf16()), unicode.size() * 2) << none
            << chinese << 1 << 2;
        QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + ini(usual(chinese)) << none << chinese << 1 << 2;
        QTest::newRow("code-page bytes")
            << "[Install]\r\nexepath=" + QTextCodec::codecForName("GBK")->fromUnicode(chinese)
                   + ini("|[user]|uninstreturn=1|type=2|")
            << QByteArray("GBK") << chinese << 1 << 2;
        // Section and key names match without regard to case.
        QTest::newRow("[User] and Type=") << ini("[INSTALL]|ExePath=D:\\V|[User]|UninstReturn=1|Type=2|") << none
                                          << "D:\\V" << 1 << 2;
        // Trace: type=3 is the first type under the first [user] and wins over TYPE=4;
        // uninstreturn sits in the second [user], which is never searched, so it reads 0.
        QTest::newRow("two [user] sections and two types: the first of each")
            << ini("[user]|type=3|TYPE=4|[Install]|exepath=D:\\V|[user]|uninstreturn=1|") << none << "D:\\V" << 0 << 3;
        // The exepath and type lines before the first header are ignored, so type reads 0 while
        // exepath comes from [Install].
        QTest::newRow("keys before any section belong to none")
            << ini("exepath=D:\\X|type=5|[Install]|exepath=D:\\V|[user]|uninstreturn=1|") << none << "D:\\V" << 1 << 0;
        QTest::newRow("LF") << ini(usual("D:\\"), "\n") << none << "D:\\" << 1 << 2;
        QTest::newRow("CR") << ini(usual("D:\\"), "\r") << none << "D:\\" << 1 << 2;
        // Blanks around names and values go, and one pair of quotes is stripped; "2 (kept)" reads
        // as 2 because the number ends at the first non-digit.
        QTest::newRow("blanks and quotes")
            << ini("[Install]|  exepath =  'D:\\V\\'  |[user]|uninstreturn = \"1\"|type=2 (kept)|") << none
            << "D:\\V\\" << 1 << 2;
        // "-3" keeps its sign and "0x10" is read as hexadecimal, giving 16.
        QTest::newRow("sign and base prefix") << ini("[user]|uninstreturn=-3|type=0x10|") << none << "" << -3 << 16;
        // 4294967297 is 2^32 + 1 and wraps to 1; "B2" has no leading digit and reads as 0.
        QTest::newRow("wrapping at 32 bits, no leading digits")
            << ini("[user]|uninstreturn=4294967297|type=B2|") << none << "" << 1 << 0;
        // The bare "type" line matches first and, having no number, reads as 0; the later type=2
        // is never reached.
        QTest::newRow("a name without = hides a later one")
            << ini("[user]|type|type=2|uninstreturn=1|") << none << "" << 1 << 0;
        // As the profile functions read them, side by side in ProfileFunctionsDiffTest.
        const auto raw = [](QByteArray bytes) { return bytes.replace('|', "\r\n"); };
        // The section named "user]" is not [user], so both numbers read as 0.
        QTest::newRow("[user]]: the section is \"user]\"")
            << ini("[Install]|exepath=D:\\V|[user]]|uninstreturn=1|type=2|") << none << "D:\\V" << 0 << 0;
        QTest::newRow("[ user ]: blanks inside the brackets go")
            << ini("[ Install\t]|exepath=D:\\V|[ user ]|uninstreturn=1|type=2|") << none << "D:\\V" << 1 << 2;
        // A 0x1A at the start or end of a line is dropped before the line is read.
        QTest::newRow("DOS end-of-file marks at the ends of lines")
            << raw("[Install]|exepath=D:\\V\x1A|[user]\x1A|\x1Auninstreturn=1\x1A|type=2\x1A|") << none << "D:\\V"
            << 1 << 2;
        // The literal is split after the last "\0" so that the following "3" is not taken into an
        // escape; the value stops at the NUL, so type reads 2, not 23.
        static const char withNuls[] = "[Install]|exepath=D:\\V\0\\X|[user]|uninstreturn=1\0|type=2\0" "3|";
        QTest::newRow("a NUL ends a value")
            << raw(QByteArray(withNuls, sizeof withNuls - 1)) << none << "D:\\V" << 1 << 2;
        const QString oddText = QStringLiteral("[Install]\r\nexepath=D:\\V\r\n[user]\r\nuninstreturn=1\r\ntype=2");
        // The file ends in "type=2" with no line break, followed by one stray byte; the row
        // expects type still to read 2.
        QTest::newRow("UTF-16LE with an odd last byte: one more character")
            << "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(oddText.utf16()), oddText.size() * 2) + "X"
            << none << "D:\\V" << 1 << 2;
    }

    void everyKeyReadsAsWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, codePage);
        QFETCH(QString, exepath);
        QFETCH(int, uninstreturn);
        QFETCH(int, type);
#ifdef Q_OS_WIN
        if (!codePage.isEmpty())
            QSKIP("the code page is the system's own there");
#endif
        // An empty code page leaves the system's own in place.
        const TestCodePage system(codePage);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        writeRawFile(appIniPath(), file);
        // exepath goes through the path reader, the two numbers through the integer reader.
        QCOMPARE(readAppPathSetting(QStringLiteral("Install/exepath")), exepath);
        QCOMPARE(readAppIntSetting(QStringLiteral("user/uninstreturn")), uninstreturn);
        QCOMPARE(readAppIntSetting(QStringLiteral("user/type")), type);
    }

    void missingFileReadsEmpty()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        QVERIFY(!QFile::exists(appIniPath()));
        // Both readers give an empty string for a missing file.
        QCOMPARE(readAppSetting(QStringLiteral("Install/exepath")), QString());
        QCOMPARE(readAppPathSetting(QStringLiteral("Install/exepath")), QString());
    }

    void everyReadSeesTheFileAnew()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        writeRawFile(appIniPath(), "[user]\ntype=0\n");
        QCOMPARE(readAppSetting(QStringLiteral("user/type")), QStringLiteral("0"));
        writeRawFile(appIniPath(), "[user]\ntype=3\n");
        // The application writes seconds later; QSettings keys its cache on size and time.
        QFile changed(appIniPath());
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
        changed.close();
        QCOMPARE(readAppSetting(QStringLiteral("user/type")), QStringLiteral("3"));
    }

    void writtenValuesReadBackAsUtf8()
    {
#ifdef Q_OS_WIN
        QSKIP("the code page is the system's own there");
#endif
        // On a UTF-8 system the code page, which the profile functions read, is UTF-8.
        const TestCodePage system("UTF-8");
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("X"));
        // The write must report success, read back through the normal reader, and leave the raw
        // UTF-8 bytes in the file.
        QVERIFY(writeAppSetting(QStringLiteral("Install"), QStringLiteral("exepath"), QStringLiteral("C:/维摩拉")));
        QCOMPARE(readAppSetting(QStringLiteral("Install/exepath")), QStringLiteral("C:/维摩拉"));
        QFile file(appIniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QStringLiteral("维摩拉").toUtf8()));
    }

    void configValuesRoundTrip()
    {
        const QString location = useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // CONFIG.dat sits directly in the location, not in the Velmora data folder.
        QCOMPARE(configFilePath(), location + QStringLiteral("/CONFIG.dat"));
        // A missing file reads as 0.
        QCOMPARE(readConfigInt(QStringLiteral("a"), QStringLiteral("n")), 0);
        QVERIFY(writeConfigValue(QStringLiteral("a"), QStringLiteral("n"), QStringLiteral("42")));
        QVERIFY(writeConfigValue(QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("text")));
        QCOMPARE(readConfigInt(QStringLiteral("a"), QStringLiteral("n")), 42);
        // A non-numeric value reads as 0 through the integer reader, while the text reader gives
        // it back whole.
        QCOMPARE(readConfigInt(QStringLiteral("a"), QStringLiteral("s")), 0);
        QCOMPARE(readConfigValue(QStringLiteral("a/s")), QStringLiteral("text"));
    }

    void activityIsRecentForLessThanADay_data()
    {
        // Seconds between the stored activity time and now.
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("recent");
        // Recent means strictly between 0 and 86400 seconds old: an age of 0 and a time in the
        // future both count as not recent.
        QTest::newRow("just under a day") << qint64(86399) << true;
        QTest::newRow("one hour") << qint64(3600) << true;
        QTest::newRow("exactly a day") << qint64(86400) << false;
        QTest::newRow("older") << qint64(200000) << false;
        QTest::newRow("now") << qint64(0) << false;
        QTest::newRow("future") << qint64(-60) << false;
    }

    void activityIsRecentForLessThanADay()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, recent);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // Start just after a second boundary so that the clock does not tick between write and read.
        while (QDateTime::currentMSecsSinceEpoch() % 1000 > 500)
            QThread::msleep(20);
        const qint64 now = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
        // Stored as whole UTC seconds since the epoch under init/activity.
        writeConfigValue(QStringLiteral("init"), QStringLiteral("activity"),
                         QString::number(now - ageSeconds));
        QCOMPARE(isActivityRecent(), recent);
    }

    void missingActivityIsNotRecent()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // No CONFIG.dat at all counts as not recent.
        QVERIFY(!isActivityRecent());
    }

    void userUuidIsMadeOnceAndKept()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        const QString first = userUuid();
        // 32 lowercase hex digits, with no dashes or braces.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
        // The first call stores the id under user/uuid, and later calls return the stored id
        // instead of making a new one.
        QCOMPARE(readConfigValue(QStringLiteral("user/uuid")), first);
        QCOMPARE(userUuid(), first);
        QVERIFY(newUuidText() != newUuidText());
    }

    void ownAppIniKeys()
    {
        // The program's own APP.ini, location/APP.ini, is a different file from appIniPath(),
        // which lies under Velmora.
        const QString location = useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // With no file, the channel defaults to "default" and the name is empty.
        QCOMPARE(installChannel(), QStringLiteral("default"));
        QCOMPARE(nativeInstallName(), QString());

        // True when it writes active=1, which QSettings then reads back as "1".
        QVERIFY(markInstallActive());
        QSettings check(location + QStringLiteral("/APP.ini"), QSettings::IniFormat);
        QCOMPARE(check.value(QStringLiteral("Install/active")).toString(), QStringLiteral("1"));

        writeRawFile(location + QStringLiteral("/APP.ini"),
                     "[Install]\nactive=1\nchannel=web\nnative=1\nname=Velmora Pro\n");
        // With active=1 already there, markInstallActive reports false and leaves the file
        // untouched, modification time included.
        const QDateTime before = QFileInfo(location + QStringLiteral("/APP.ini")).lastModified();
        QVERIFY(!markInstallActive());
        QCOMPARE(QFileInfo(location + QStringLiteral("/APP.ini")).lastModified(), before);
        QCOMPARE(installChannel(), QStringLiteral("web"));
        QCOMPARE(nativeInstallName(), QStringLiteral("Velmora Pro"));

        // With native=2 the name is not reported; with active=0 the key is written again and the
        // call says true.
        writeRawFile(location + QStringLiteral("/APP.ini"), "[Install]\nactive=0\nnative=2\nname=x\n");
        QCOMPARE(nativeInstallName(), QString());
        QVERIFY(markInstallActive());

        // A file that cannot be written (a folder stands in its place) is no success.
        QVERIFY(QFile::remove(location + QStringLiteral("/APP.ini")));
        // A folder named APP.ini makes the write fail; the folder is removed afterwards.
        QVERIFY(QDir().mkpath(location + QStringLiteral("/APP.ini")));
        QVERIFY(!markInstallActive());
        QVERIFY(QDir().rmdir(location + QStringLiteral("/APP.ini")));
    }

    // Every settings write says false and keeps its file byte for byte on a full volume and under
    // a file-size limit: APP.ini through its three writers, CONFIG.dat through QSettings.
    void failedWritesKeepTheFiles_data()
    {
        // fullVolume puts the files on the 32 KiB tmpfs; without it they live in the test's own
        // folder and only the size limit stops writes. readOnly makes the volume read-only instead
        // of filling it.
        QTest::addColumn<bool>("fullVolume");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full volume") << true << false;
        QTest::newRow("file-size limit") << false << false;
        QTest::newRow("read-only volume") << true << true;
    }

    void failedWritesKeepTheFiles()
    {
        QFETCH(bool, fullVolume);
        QFETCH(bool, readOnly);
        // The volume is made for every row but used only when fullVolume is set, so a failed mount
        // skips just those rows.
        TmpfsVolume volume("size=32k");
        if (fullVolume && !volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        // appIniPath() follows XDG_DATA_HOME, so the product's file lands on the volume in the
        // full-volume rows.
        const QString roaming = (fullVolume ? volume.path() : m_root->path()) + QStringLiteral("/AppData/Roaming");
        QVERIFY(QDir().mkpath(roaming));
        qputenv("XDG_DATA_HOME", QFile::encodeName(roaming));
        QCoreApplication::setOrganizationName(QString());
        // Temporary folders are named after the program: the next tests' must not be "Tavrell".
        const auto restoreName = qScopeGuard([name = QCoreApplication::applicationName()] {
            QCoreApplication::setApplicationName(name);
        });
        QCoreApplication::setApplicationName(QStringLiteral("Tavrell"));
        const QString location = roaming + QStringLiteral("/Tavrell");

        // Each file a little over one 4 KiB page, and one page left free on the full volume: room
        // for QSettings' lock file, none for a new copy of any of them.
        QByteArray history = "[history]\n";
        // Lines are added until the section is at least 4400 bytes, so each file is a little over
        // one 4096-byte page.
        for (int i = 0; history.size() < 4400; ++i)
            history += "file" + QByteArray::number(i) + "=D:/Documents/reports/quarterly-review.pdf\n";
        // Three files: the product's APP.ini, Tavrell's own APP.ini and CONFIG.dat, each holding
        // keys that a rewrite must keep.
        const QVector<std::pair<QString, QByteArray>> files = {
            {appIniPath(), "[Install]\nexepath=C:\\Velmora\nchannel=web\n[user]\ntype=0\nuninstreturn=0\n" + history},
            {location + QStringLiteral("/APP.ini"), "[Install]\nactive=0\nchannel=web\n" + history},
            {configFilePath(), "[init]\nactivity=5\n\n[user]\nuuid=0123456789abcdef0123456789abcdef\n\n" + history},
        };
        for (const auto &file : files)
            writeRawFile(file.first, file.second);
        // The product's file, written by two of them.
        QCOMPARE(QFileInfo(toolIniPath()).canonicalFilePath(), QFileInfo(appIniPath()).canonicalFilePath());
        if (readOnly)
            QVERIFY(volume.makeReadOnly());
        else if (fullVolume)
            QVERIFY(volume.fill(4096));

        QStringList written;
        {
            // Room for QSettings' lock file again, none for a copy of any of the files.
            FileSizeLimit limit(fullVolume ? quint64(1) << 40 : 1024);
            if (!limit.isActive())
                QSKIP(qPrintable(limit.whyNot()));
            // All four writers run even after one fails, so the message names every one that
            // claimed success.
            if (writeAppSetting(QStringLiteral("user"), QStringLiteral("uninstreturn"), QStringLiteral("1")))
                written << QStringLiteral("writeAppSetting");
            if (writeToolSetting(QStringLiteral("user"), QStringLiteral("type"), QStringLiteral("2")))
                written << QStringLiteral("writeToolSetting");
            if (markInstallActive())
                written << QStringLiteral("markInstallActive");
            if (writeConfigValue(QStringLiteral("init"), QStringLiteral("activity"), QStringLiteral("6")))
                written << QStringLiteral("writeConfigValue");
        }
        for (const auto &file : files) {
            QFile after(file.first);
            QVERIFY(after.open(QIODevice::ReadOnly));
            // Each file must hold exactly its first bytes; the message gives its new size and the
            // writers that said true.
            QVERIFY2(after.readAll() == file.second,
                     qPrintable(QFileInfo(file.first).fileName()
                                + QStringLiteral(" now %1 bytes of %2; reported written: ")
                                      .arg(QFileInfo(file.first).size())
                                      .arg(file.second.size())
                                + written.join(QStringLiteral(", "))));
        }
        // Even with every file intact, a writer that reported success fails the test.
        QVERIFY2(written.isEmpty(), qPrintable(written.join(QStringLiteral(", "))));
    }

    // --- a rewritten file keeps what it was ---

    void rewrittenFileKeepsOwnerModeAndAttributes_data()
    {
        QTest::addColumn<bool>("appIni");
        QTest::addColumn<bool>("acl"); // else the folder hands an ACL down to new files
        QTest::newRow("APP.ini with an ACL") << true << true;
        QTest::newRow("CONFIG.dat with an ACL") << false << true;
        // In this row the file has no access ACL, but its folder carries a default one that a
        // newly made file would inherit.
        QTest::newRow("APP.ini without one, in a folder that hands one down") << true << false;
    }

    void rewrittenFileKeepsOwnerModeAndAttributes()
    {
#ifndef Q_OS_LINUX
        QSKIP("owners, modes and attributes as Linux keeps them");
#else
        QFETCH(bool, appIni);
        QFETCH(bool, acl);
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // The checks below run as other users, who must pass through the temporary folder.
        openRootToOthers();
        const QString path = appIni ? appIniPath() : configFilePath();
        writeRawFile(path, "[user]\ntype=0\n");
        const QByteArray name = QFile::encodeName(path);
        // kOwner and kGroup are not root's, so a new file made by this root process comes out with
        // them only if the writer carries them over.
        QVERIFY(::chown(name.constData(), kOwner, kGroup) == 0);
        // Without an ACL the user below reads as one of the others.
        QVERIFY(::chmod(name.constData(), acl ? 0640 : 0604) == 0);
        // A user attribute that must survive the rewrite as well.
        QVERIFY(::setxattr(name.constData(), "user.velmora", "kept", 4, 0) == 0);
        const QByteArray entries = aclGivingReadTo(kNobody);
        // The ACL goes on the file itself, or on the folder as its default ACL in the third row.
        const QByteArray where = acl ? name : QFile::encodeName(QFileInfo(path).absolutePath());
        if (::setxattr(where.constData(), acl ? "system.posix_acl_access" : "system.posix_acl_default",
                       entries.constData(), size_t(entries.size()), 0)
            != 0)
            QSKIP("the file system keeps no ACLs");
        struct stat before;
        QVERIFY(::stat(name.constData(), &before) == 0);
        // Taken after the ACL is set, so system.posix_acl_access is in the map when the file
        // carries one and absent when only the folder does.
        const QMap<QByteArray, QByteArray> attributes = attributesOf(path);

        // Adding uninstreturn forces a full rewrite, while type=0 from the old file must carry
        // over.
        const bool written = appIni ? writeAppSetting(QStringLiteral("user"), QStringLiteral("uninstreturn"), QStringLiteral("1"))
                                    : writeConfigValue(QStringLiteral("user"), QStringLiteral("uninstreturn"), QStringLiteral("1"));
        QVERIFY(written);
        struct stat after;
        QVERIFY(::stat(name.constData(), &after) == 0);
        QVERIFY(after.st_ino != before.st_ino); // a new file, not the old one written in place
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        // Equal maps mean the user attribute came across and the new file neither lost its ACL nor
        // inherited the folder's default.
        QCOMPARE(attributesOf(path), attributes);

        // The owner, and the user the ACL or the mode lets read, read every key as before.
        const auto read = [&](const QString &key) { return appIni ? readAppSetting(key) : readConfigValue(key); };
        // kNobody can read only through the ACL in the first two rows and through the others' read
        // bit in the third; each FileSystemUser lasts for one pass of the loop.
        for (const uint user : {kOwner, kNobody}) {
            const FileSystemUser as(user);
            QVERIFY(as.isActive());
            QCOMPARE(read(QStringLiteral("user/type")), QStringLiteral("0"));
            QCOMPARE(read(QStringLiteral("user/uninstreturn")), QStringLiteral("1"));
        }
#endif
    }

    // A writer that is not the owner could make the file only its own: it leaves it as it was.
    void writerThatCannotKeepTheOwnerRefuses_data()
    {
        QTest::addColumn<bool>("appIni");
        QTest::newRow("APP.ini") << true;
        QTest::newRow("CONFIG.dat") << false;
    }

    void writerThatCannotKeepTheOwnerRefuses()
    {
#ifndef Q_OS_LINUX
        QSKIP("owners as Linux keeps them");
#else
        QFETCH(bool, appIni);
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        openRootToOthers();
        const QString path = appIni ? appIniPath() : configFilePath();
        const QByteArray bytes = "[user]\ntype=0\n";
        writeRawFile(path, bytes);
        const QString folder = QFileInfo(path).absolutePath();
        // Anyone may write the file and make files beside it.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        // kOwner keeps the file while kNobody writes, so any replacement file would belong to
        // kNobody.
        QVERIFY(::chown(QFile::encodeName(path).constData(), kOwner, kOwner) == 0);
        // Listing the folder before and after catches a temporary file left beside APP.ini or
        // CONFIG.dat.
        const QStringList entries = folderEntries(folder);

        bool written = true;
        {
            const FileSystemUser as(kNobody);
            QVERIFY(as.isActive());
            written = appIni ? writeAppSetting(QStringLiteral("user"), QStringLiteral("type"), QStringLiteral("2"))
                             : writeConfigValue(QStringLiteral("user"), QStringLiteral("type"), QStringLiteral("2"));
        }
        // The write must refuse, keep the bytes and the owner, and leave no new name in the
        // folder.
        QVERIFY(!written);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(QFileInfo(path).ownerId(), kOwner);
        QCOMPARE(folderEntries(folder), entries);
#endif
    }

    // A name reached through links is written where it leads, and stays a link; past the
    // system's 40 links nothing is read and nothing is written.
    void linksAreFollowedOnceOrRefused_data()
    {
        QTest::addColumn<bool>("appIni");
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("written");
        QTest::newRow("APP.ini, 1 link") << true << 1 << true;
        QTest::newRow("APP.ini, 40 links") << true << 40 << true;
        QTest::newRow("APP.ini, 41 links") << true << 41 << false;
        QTest::newRow("CONFIG.dat, 40 links") << false << 40 << true;
        QTest::newRow("CONFIG.dat, 41 links") << false << 41 << false;
    }

    void linksAreFollowedOnceOrRefused()
    {
        QFETCH(bool, appIni);
        QFETCH(int, links);
        QFETCH(bool, written);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        const QString path = appIni ? appIniPath() : configFilePath();
        // The data folder is made here only so that the link can be placed in it.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The target lies outside the data folder, so a writer that replaced the link with a plain
        // file would leave real.ini untouched.
        const QString real = m_root->path() + QStringLiteral("/real.ini");
        const QByteArray bytes = "[user]\ntype=0\n";
        writeRawFile(real, bytes);
        // path -> chain1 -> ... -> real: links links in all.
        QString next = real;
        // Trace for links = 3: chain2 → real, then chain1 → chain2, then path → chain1, three
        // links in all; for links = 1 the loop is skipped and path points straight at real.
        for (int i = links - 1; i >= 1; --i) {
            const QString link = m_root->path() + QStringLiteral("/chain%1").arg(i);
            QVERIFY(QFile::link(next, link));
            next = link;
        }
        QVERIFY(QFile::link(next, path));

        const bool stored = appIni ? writeAppSetting(QStringLiteral("user"), QStringLiteral("uninstreturn"), QStringLiteral("1"))
                                   : writeConfigValue(QStringLiteral("user"), QStringLiteral("uninstreturn"), QStringLiteral("1"));
        // 41 links pass Linux's limit of 40, where opening the name fails with ELOOP.
        QCOMPARE(stored, written);
        // The name stays a link whether or not the write went through.
        QVERIFY(QFileInfo(path).isSymLink());
        QSettings check(real, QSettings::IniFormat);
        // The old key survives; the new one is there only when the write succeeded.
        QCOMPARE(check.value(QStringLiteral("user/type")).toString(), QStringLiteral("0"));
        QCOMPARE(check.value(QStringLiteral("user/uninstreturn")).toString(), written ? QStringLiteral("1") : QString());
        if (!written) {
            QFile file(real);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
    }

    // CONFIG.dat that cannot be read is not rewritten with only the new key.
    void unreadableConfigIsNotRewritten()
    {
#ifndef Q_OS_LINUX
        QSKIP("file rights as Linux keeps them");
#else
        if (::geteuid() != 0)
            QSKIP("reading as another user needs root");
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // Lets kNobody pass through the temporary folder to reach the data folder.
        openRootToOthers();
        const QString path = configFilePath();
        const QByteArray bytes = "[user]\nuuid=0123456789abcdef0123456789abcdef\n";
        writeRawFile(path, bytes);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        // The user may write the file and its folder, but not read the file; the group is the
        // one a new file gets, so that nothing but the read stands in the way.
        QVERIFY(::chown(folder.constData(), kNobody, 0) == 0);
        QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, 0) == 0);
        // 0200 is write-only for the owner, so kNobody can open the file for writing but cannot
        // read what it holds.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0200) == 0);

        bool written = true;
        {
            const FileSystemUser as(kNobody);
            QVERIFY(as.isActive());
            written = writeConfigValue(QStringLiteral("init"), QStringLiteral("activity"), QStringLiteral("6"));
        }
        // A writer that could not read the old keys must refuse rather than drop them.
        QVERIFY(!written);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
#endif
    }

    // Where the space is taken only on the way to the disk, only fsync tells that the new bytes
    // are lost: the write says false and the file stays.
    void failedSyncKeepsTheFiles()
    {
        // Space on this volume is taken only on the way to the disk; exhaust() uses it up after
        // the files are in place.
        ThinVolume volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.whyNot()));
        const QString roaming = volume.path() + QStringLiteral("/AppData/Roaming");
        QVERIFY(QDir().mkpath(roaming + QStringLiteral("/Tool")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(roaming));
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("Tool"));
        const QByteArray app = "[Install]\nexepath=C:\\Velmora\n[user]\ntype=0\n";
        const QByteArray config = "[init]\nactivity=5\n";
        writeRawFile(appIniPath(), app);
        writeRawFile(configFilePath(), config);
        // The files are written before the space runs out, so only the rewrites below meet the
        // shortage.
        QVERIFY(volume.exhaust());

        QStringList written;
        // 20000-character values make each new copy far larger than the file it replaces, needing
        // space the volume no longer has.
        if (writeAppSetting(QStringLiteral("user"), QStringLiteral("type"), QString(20000, QLatin1Char('2'))))
            written << QStringLiteral("writeAppSetting");
        if (writeConfigValue(QStringLiteral("init"), QStringLiteral("activity"), QString(20000, QLatin1Char('6'))))
            written << QStringLiteral("writeConfigValue");
        QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("reported written: ") + written.join(QStringLiteral(", "))));
        // Both files must still hold their first bytes exactly.
        for (const auto &file : {std::make_pair(appIniPath(), app), std::make_pair(configFilePath(), config)}) {
            QFile after(file.first);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), file.second);
        }
    }

    // --- two writers at once ---

    void twoWritersAtOnceKeepEveryKey_data()
    {
        QTest::addColumn<bool>("appIni");
        QTest::newRow("APP.ini") << true;
        QTest::newRow("CONFIG.dat") << false;
    }

    void twoWritersAtOnceKeepEveryKey()
    {
        QFETCH(bool, appIni);
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        const QString path = appIni ? appIniPath() : configFilePath();
        // A key written before the race, which both writers must carry over.
        writeRawFile(path, "[other]\nkeep=1\n");
        const QString mode = appIni ? QStringLiteral("app") : QStringLiteral("config");
        // Each writer stores kKeys keys under its own prefix, "a" or "b".
        constexpr int kKeys = 100;
        // SETTINGS_WRITER is the helper program's path, fixed at build time; both copies start
        // together and must finish within 120 s.
        const QVector<QByteArray> outputs = runAtOnce(QStringLiteral(SETTINGS_WRITER),
                                                      {{mode, QStringLiteral("a"), QString::number(kKeys)},
                                                       {mode, QStringLiteral("b"), QString::number(kKeys)}},
                                                      QProcessEnvironment::systemEnvironment(), 120000);
        QCOMPARE(outputs.size(), 2);

        const auto read = [&](const QString &key) { return appIni ? readAppSetting(key) : readConfigValue(key); };
        QStringList refused;
        QStringList lost;
        int kept = 0;
        for (const QByteArray &output : outputs) {
            // Each line holds a key name and 1 or 0 for whether the helper's write reported
            // success; lines of another shape, such as the empty one after the last newline, are
            // skipped.
            for (const QByteArray &line : output.split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() != 2)
                    continue;
                const QString name = QString::fromLatin1(fields.at(0));
                const bool stored = fields.at(1) == "1";
                // A stored key must read back as its name without the prefix letter: "a17" as
                // "17".
                if (!stored)
                    refused << name;
                else if (read(QStringLiteral("keys/") + name) != name.mid(1))
                    lost << name;
                else
                    ++kept;
            }
        }
        // Only the first ten lost names are printed, with their count out of all keys reported
        // stored.
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 reported stored are gone: %3")
                                                .arg(lost.size())
                                                .arg(lost.size() + kept)
                                                .arg(lost.mid(0, 10).join(QLatin1Char(' ')))));
        QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("refused: ") + refused.join(QLatin1Char(' '))));
        // 2 × 100 = 200 keys must be kept, every one from each writer.
        QCOMPARE(kept, 2 * kKeys);
        // The key written before the race must survive both writers' rewrites.
        QCOMPARE(read(QStringLiteral("other/keep")), QStringLiteral("1"));
    }

    // Two first uses at once agree on one id, the one stored.
    void firstUuidIsOneForTwoAtOnce()
    {
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tool"));
        // Ten rounds, each starting from a missing CONFIG.dat, give the two first uses several
        // chances to race.
        for (int round = 0; round < 10; ++round) {
            QFile::remove(configFilePath());
            const QVector<QByteArray> outputs = runAtOnce(QStringLiteral(SETTINGS_WRITER),
                                                          {{QStringLiteral("uuid")}, {QStringLiteral("uuid")}},
                                                          QProcessEnvironment::systemEnvironment(), 60000);
            QCOMPARE(outputs.size(), 2);
            const QString stored = readConfigValue(QStringLiteral("user/uuid"));
            // Each helper prints the id it got, and both must match the one left in the file.
            QCOMPARE(QString::fromLatin1(outputs.at(0).trimmed()), stored);
            QCOMPARE(QString::fromLatin1(outputs.at(1).trimmed()), stored);
        }
    }

    void toolIniMapsTheProgramName()
    {
        // Under the name Tavrell, the tool file is the product's Velmora/APP.ini, not one under
        // Tavrell.
        useLocation(QStringLiteral("AppData/Roaming"), QStringLiteral("Tavrell"));
        const QString expected = m_root->path() + QStringLiteral("/AppData/Roaming/Velmora/APP.ini");
        QCOMPARE(toolIniPath(), expected);
        writeToolSetting(QStringLiteral("g"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(readToolSetting(QStringLiteral("g/k")), QStringLiteral("v"));
        QVERIFY(QFile::exists(expected));
    }

    void centresOverAnotherWidget_data()
    {
        QTest::addColumn<QSize>("overSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Trace: (718 − 416) / 2 = 151 and (434 − 212) / 2 = 111.
        QTest::newRow("close box") << QSize(718, 434) << QSize(416, 212) << QPoint(151, 111);
        // (101 − 50) / 2 is 25.5, and the row expects 25.
        QTest::newRow("odd difference") << QSize(101, 101) << QSize(50, 50) << QPoint(25, 25);
        // (50 − 101) / 2 is −25.5, and the row expects −25, so a box larger than the widget sits
        // partly above and left of it.
        QTest::newRow("wider than over") << QSize(50, 50) << QSize(101, 101) << QPoint(-25, -25);
    }

    void centresOverAnotherWidget()
    {
        QFETCH(QSize, overSize);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);

        QWidget over;
        over.resize(overSize);
        QWidget child(&over);
        child.resize(size);
        // true places child in the coordinates of its parent, over.
        centerOver(&child, &over, true);
        QCOMPARE(child.pos(), expected);

        // Moving over away from the origin makes its global and local positions differ, which the
        // last check relies on.
        over.move(120, 80);
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        QWidget box;
        box.resize(size);
        // false treats box as a top-level window, so its position is the centred point in screen
        // coordinates.
        centerOver(&box, &over, false);
        QCOMPARE(box.pos(), over.mapToGlobal(expected));
        QVERIFY(box.pos() != expected);
    }

    void centringIgnoresNullWidgets()
    {
        QWidget w;
        w.move(7, 9);
        // A null widget on either side leaves the position as it was.
        centerOver(&w, nullptr, true);
        centerOver(nullptr, &w, false);
        QCOMPARE(w.pos(), QPoint(7, 9));
    }
};

// QTEST_MAIN supplies main(); the .moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
