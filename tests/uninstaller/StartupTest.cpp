// Runs the built ZVUnInstall as a child process against a throw-away profile and checks
// the retention hand-off from outside: which program ran, with what, and whether the
// uninstaller went on to its window or ended.

#include "TestProfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <linux/fs.h>
#endif

#include <memory>

namespace {

constexpr int kWindowGraceMs = 1500;
// Only a hang guard: the window's folder comes in a fraction of a second.
constexpr int kWindowHangMs = 10000;

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handOffRunsApplicationUnlessReturned_data();
    void handOffRunsApplicationUnlessReturned();
    void userTypeDecidesWhetherTheWindowFollows_data();
    void userTypeDecidesWhetherTheWindowFollows();
    void installFolderEndingInABackslash_data();
    void installFolderEndingInABackslash();
    void readAsTheProfileFunctionsRead_data();
    void readAsTheProfileFunctionsRead();
    void unusableInstallFolderStartsNothing_data();
    void unusableInstallFolderStartsNothing();
    void missingAppIniGoesStraightToTheWindow();
    void refusedApplicationIsNotRun();
    void pluginsOnlyFromQtsOwnFolder_data();
    void pluginsOnlyFromQtsOwnFolder();
    void secondCopyStartsNothing_data();
    void secondCopyStartsNothing();
    void killedCopyLeavesNothingInTheWay();
    void dataFolderWithoutRoomForTheLockStillStarts();
    void nothingIsMadeInTheProfile_data();
    void nothingIsMadeInTheProfile();

private:
    void startUninstaller();
    // copy numbers the copy's window mark.
    std::unique_ptr<QProcess> startCopy(const QString &program = QStringLiteral(ZVUNINSTALL_EXE),
                                        const QStringList &arguments = QStringList(),
                                        const QProcessEnvironment &extra = QProcessEnvironment(),
                                        QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                                        int copy = 1);
    // True when the program ended by itself with exit code 0, its window never shown.
    bool endsWithoutWindow(int timeoutMs);
    // True when the program's main window showed (the test copies of the program mark it) and the
    // program is still up. The hand-off is settled before the window is made, so nothing about it
    // changes after.
    bool showsWindow();
    // With handOff, the application ran once with "-uninstall" and the program ended without a
    // window; otherwise the window came and nothing ran.
    void expectHandOff(bool handOff);

    QString installDir() const { return m_profile->root() + QStringLiteral("/程序/Velmora"); }
    QString windowMark(int copy) const { return m_profile->root() + QStringLiteral("/window-%1.mark").arg(copy); }
    QString velmoraLog() const { return m_profile->root() + QStringLiteral("/velmora.log"); }

    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QProcess> m_second;
};

void StartupTest::init()
{
    m_profile = std::make_unique<TestProfile>();
    QVERIFY(m_profile->isValid());
    QVERIFY(QDir().mkpath(installDir()));
}

void StartupTest::cleanup()
{
    for (const auto &process : {&m_process, &m_second}) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->kill();
            (*process)->waitForFinished(5000);
        }
        process->reset();
    }
    m_profile.reset();
}

void StartupTest::startUninstaller()
{
    m_process = startCopy();
    QVERIFY2(m_process->state() != QProcess::NotRunning, qPrintable(m_process->errorString()));
}

std::unique_ptr<QProcess> StartupTest::startCopy(const QString &program, const QStringList &arguments,
                                                 const QProcessEnvironment &extra,
                                                 QProcess::ProcessChannelMode channels, int copy)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_profile->environment();
    environment.insert(extra);
    QFile::remove(windowMark(copy));
    environment.insert(QStringLiteral("ZV_WINDOW_MARK"), windowMark(copy));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_profile->root());
    process->setProcessChannelMode(channels);
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

bool StartupTest::endsWithoutWindow(int timeoutMs)
{
    if (!m_process->waitForFinished(timeoutMs))
        return false;
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0
           && !QFileInfo::exists(windowMark(1));
}

bool StartupTest::showsWindow()
{
    const QString mark = windowMark(1);
    waitUntil([&] { return QFileInfo::exists(mark) || m_process->state() == QProcess::NotRunning; }, kWindowHangMs);
    return m_process->state() != QProcess::NotRunning && QFileInfo::exists(mark);
}

void StartupTest::expectHandOff(bool handOff)
{
    if (handOff) {
        QVERIFY(endsWithoutWindow(10000));
        QCOMPARE(loggedRuns(velmoraLog()), QVector<QStringList>{QStringList{QStringLiteral("-uninstall")}});
    } else {
        QVERIFY(showsWindow());
        QVERIFY(loggedRuns(velmoraLog()).isEmpty());
    }
}

// --- the hand-off ---

void StartupTest::handOffRunsApplicationUnlessReturned_data()
{
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QString>("uninstreturn");
    QTest::addColumn<bool>("runs");

    QTest::newRow("key missing") << false << QString() << true;
    QTest::newRow("empty") << true << QString() << true;
    QTest::newRow("not a number") << true << QStringLiteral("abc") << true;
    QTest::newRow("negative") << true << QStringLiteral("-3") << true;
    QTest::newRow("zero") << true << QStringLiteral("0") << true;
    QTest::newRow("one") << true << QStringLiteral("1") << false;
    QTest::newRow("above one") << true << QStringLiteral("7") << false;
    // As GetPrivateProfileInt reads it: a hexadecimal one.
    QTest::newRow("0x1") << true << QStringLiteral("0x1") << false;
}

void StartupTest::handOffRunsApplicationUnlessReturned()
{
    QFETCH(bool, hasKey);
    QFETCH(QString, uninstreturn);
    QFETCH(bool, runs);

    QVector<std::pair<QString, QString>> ini = {{QStringLiteral("Install/exepath"), installDir()},
                                                {QStringLiteral("user/type"), QStringLiteral("0")}};
    if (hasKey)
        ini.append({QStringLiteral("user/uninstreturn"), uninstreturn});
    m_profile->writeAppIni(ini);
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog());

    startUninstaller();
    QVERIFY(showsWindow());

    const QVector<QStringList> logged = loggedRuns(velmoraLog());
    if (runs) {
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first(), QStringList{QStringLiteral("-uninstall")});
    } else {
        QVERIFY(logged.isEmpty());
    }
}

void StartupTest::userTypeDecidesWhetherTheWindowFollows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("ends");

    QTest::newRow("0 to 2 ends") << QStringLiteral("0") << QStringLiteral("2") << true;
    QTest::newRow("missing to 5 ends") << QString() << QStringLiteral("5") << true;
    QTest::newRow("3 to 2 ends") << QStringLiteral("3") << QStringLiteral("2") << true;
    QTest::newRow("0 to 1 shows window") << QStringLiteral("0") << QStringLiteral("1") << false;
    QTest::newRow("2 unchanged shows window") << QStringLiteral("2") << QStringLiteral("2") << false;
    QTest::newRow("2 to 0 shows window") << QStringLiteral("2") << QStringLiteral("0") << false;
    QTest::newRow("0 to text shows window") << QStringLiteral("0") << QStringLiteral("vip") << false;
    // GetPrivateProfileInt takes the leading digits.
    QTest::newRow("0 to '2 (kept)' ends") << QStringLiteral("0") << QStringLiteral("2 (kept)") << true;
}

void StartupTest::userTypeDecidesWhetherTheWindowFollows()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, ends);

    const auto ini = [&](const QString &type) {
        return QVector<std::pair<QString, QString>>{
            {QStringLiteral("Install/exepath"), installDir()},
            {QStringLiteral("user/uninstreturn"), QStringLiteral("0")},
            {QStringLiteral("user/type"), type}};
    };
    m_profile->writeAppIni(ini(before));
    // The application's screen takes a moment, then records the user's choice.
    const QString afterIni = m_profile->root() + QStringLiteral("/after.ini");
    writeIniFile(afterIni, ini(after));
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog(),
                     QStringLiteral("sleep 0.3; cp '%1' '%2'").arg(afterIni, m_profile->appIniPath()));

    startUninstaller();
    if (ends)
        QVERIFY(endsWithoutWindow(10000));
    else
        QVERIFY(showsWindow());
    QCOMPARE(loggedRuns(velmoraLog()).size(), 1);
}

// A Windows program leaves the folder's line ending in a backslash (a drive's root, or a folder
// picker's answer); the keys on the lines after it are read all the same.
void StartupTest::installFolderEndingInABackslash_data()
{
    QTest::addColumn<QString>("uninstreturn");
    QTest::addColumn<bool>("handOff");

    QTest::newRow("returned: window, no hand-off") << QStringLiteral("1") << false;
    QTest::newRow("kept on the retention screen: no window") << QStringLiteral("0") << true;
}

void StartupTest::installFolderEndingInABackslash()
{
    QFETCH(QString, uninstreturn);
    QFETCH(bool, handOff);

    // Here the backslash is part of the folder's name.
    const QString folder = installDir() + QStringLiteral("\\");
    QVERIFY(QDir().mkpath(folder));
    const auto ini = [&](const QString &type) {
        return QVector<std::pair<QString, QString>>{{QStringLiteral("Install/exepath"), folder},
                                                    {QStringLiteral("user/uninstreturn"), uninstreturn},
                                                    {QStringLiteral("user/type"), type}};
    };
    m_profile->writeAppIni(ini(QStringLiteral("0")));
    const QString afterIni = m_profile->root() + QStringLiteral("/after.ini");
    writeIniFile(afterIni, ini(QStringLiteral("2")));
    writeFakeProgram(folder + QStringLiteral("/Velmora.exe"), velmoraLog(),
                     QStringLiteral("sleep 0.3; cp '%1' '%2'").arg(afterIni, m_profile->appIniPath()));

    startUninstaller();
    expectHandOff(handOff);
}

// Lines as other Windows programs leave them, which the profile functions read: blanks inside a
// section's brackets, and a DOS end-of-file mark at the end of the folder's line.
void StartupTest::readAsTheProfileFunctionsRead_data()
{
    QTest::addColumn<QByteArray>("userHeader");
    QTest::addColumn<QByteArray>("folderEnd");
    QTest::addColumn<QString>("uninstreturn");
    QTest::addColumn<bool>("handOff");

    QTest::newRow("[ user ], returned: window, no hand-off")
        << QByteArray("[ user ]") << QByteArray() << QStringLiteral("1") << false;
    QTest::newRow("[ user ], kept on the retention screen: no window")
        << QByteArray("[ user ]") << QByteArray() << QStringLiteral("0") << true;
    QTest::newRow("0x1A after the folder: hand-off, no window")
        << QByteArray("[user]") << QByteArray("\x1A") << QStringLiteral("0") << true;
}

void StartupTest::readAsTheProfileFunctionsRead()
{
    QFETCH(QByteArray, userHeader);
    QFETCH(QByteArray, folderEnd);
    QFETCH(QString, uninstreturn);
    QFETCH(bool, handOff);

    const auto ini = [&](const char *type) {
        return "[Install]\r\nexepath=" + installDir().toUtf8() + folderEnd + "\r\n" + userHeader
               + "\r\nuninstreturn=" + uninstreturn.toUtf8() + "\r\ntype=" + type + "\r\n";
    };
    const auto writeBytes = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    QVERIFY(writeBytes(m_profile->appIniPath(), ini("0")));
    // The application turns the type to 2 in the same file, as the profile functions do: only
    // that line changes.
    const QString afterIni = m_profile->root() + QStringLiteral("/after.ini");
    QVERIFY(writeBytes(afterIni, ini("2")));
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog(),
                     QStringLiteral("sleep 0.3; cp '%1' '%2'").arg(afterIni, m_profile->appIniPath()));

    startUninstaller();
    expectHandOff(handOff);
}

// --- install folders that must not be used ---

void StartupTest::unusableInstallFolderStartsNothing_data()
{
    QTest::addColumn<QString>("exepath");

    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("程序/Velmora");
    QTest::newRow("missing folder") << QStringLiteral("@ROOT@/gone");
    QTest::newRow("a file") << QStringLiteral("@ROOT@/程序/Velmora/Velmora.exe");
}

void StartupTest::unusableInstallFolderStartsNothing()
{
    QFETCH(QString, exepath);
    exepath.replace(QStringLiteral("@ROOT@"), m_profile->root());

    // A Velmora.exe sits where a relative path would find it from the working folder.
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog());
    m_profile->writeAppIni({{QStringLiteral("Install/exepath"), exepath},
                            {QStringLiteral("user/uninstreturn"), QStringLiteral("0")}});

    startUninstaller();
    QVERIFY(showsWindow());
    QVERIFY(loggedRuns(velmoraLog()).isEmpty());
}

void StartupTest::missingAppIniGoesStraightToTheWindow()
{
    QVERIFY(!QFileInfo::exists(m_profile->appIniPath()));
    startUninstaller();
    QVERIFY(showsWindow());
}

// An application that is not the vendor's is not run, even where it would end the uninstaller:
// the window follows as after a failed start.
void StartupTest::refusedApplicationIsNotRun()
{
    m_profile->writeAppIni({{QStringLiteral("Install/exepath"), installDir()},
                            {QStringLiteral("user/uninstreturn"), QStringLiteral("0")},
                            {QStringLiteral("user/type"), QStringLiteral("0")}});
    const QString after = m_profile->root() + QStringLiteral("/after.ini");
    writeIniFile(after, {{QStringLiteral("user/type"), QStringLiteral("2")}});
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog(),
                     QStringLiteral("cp '%1' '%2'").arg(after, m_profile->appIniPath()));

    m_process = startCopy(QStringLiteral(ZVUNINSTALL_REFUSING_EXE));
    QVERIFY(m_process->state() != QProcess::NotRunning);
    QVERIFY(showsWindow());
    QVERIFY(loggedRuns(velmoraLog()).isEmpty());
}

// --- plug-ins ---

// A platform plug-in under the chosen platform's name, in a folder the starter names, is never
// loaded: the program comes up on Qt's own. Nor does Qt read the logging rules a variable names
// or take a style by a variable's word (it would say so on its error output).
void StartupTest::pluginsOnlyFromQtsOwnFolder_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said"); // on the error output had the variable been heeded
    const QString plugins = QStringLiteral(MARKER_PLUGINS);
    const QString platforms = plugins + QStringLiteral("/platforms");
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH") << QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH") << platforms
                                                 << QStringList() << QString();
    QTest::newRow("QT_PLUGIN_PATH") << QStringLiteral("QT_PLUGIN_PATH") << plugins << QStringList() << QString();
    QTest::newRow("-platformpluginpath") << QString() << QString()
                                         << QStringList{QStringLiteral("-platformpluginpath"), platforms} << QString();
    QTest::newRow("-platform with a plug-in folder")
        << QString() << QString()
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-platformpluginpath"),
                       platforms}
        << QString();
    QTest::newRow("QT_LOGGING_CONF") << QStringLiteral("QT_LOGGING_CONF") << QStringLiteral("@RULES@")
                                     << QStringList() << QStringLiteral("qt.");
    QTest::newRow("QT_STYLE_OVERRIDE") << QStringLiteral("QT_STYLE_OVERRIDE") << QStringLiteral("zv-marker-style")
                                       << QStringList() << QStringLiteral("zv-marker-style");
}

void StartupTest::pluginsOnlyFromQtsOwnFolder()
{
    QFETCH(QString, variable);
    QFETCH(QString, folder);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const QString marker = m_profile->root() + QStringLiteral("/plugin-loaded");
    // Every category's debug lines on.
    const QString rules = m_profile->root() + QStringLiteral("/rules.ini");
    writeIniFile(rules, {{QStringLiteral("Rules/*.debug"), QStringLiteral("true")}});
    folder.replace(QStringLiteral("@RULES@"), rules);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZV_PLUGIN_MARKER"), marker);
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!variable.isEmpty())
        extra.insert(variable, folder);

    m_process = startCopy(QStringLiteral(ZVUNINSTALL_EXE), arguments, extra, QProcess::SeparateChannels);
    QVERIFY(m_process->state() != QProcess::NotRunning);
    QVERIFY(showsWindow());
    QVERIFY2(!QFileInfo::exists(marker), "the plug-in was loaded");
    const QString errors = QString::fromLocal8Bit(m_process->readAllStandardError());
    if (!said.isEmpty())
        QVERIFY2(!errors.contains(said), qPrintable(errors.left(300)));
}

// --- one removal at a time ---

// A second copy, opened while the first waits for the application's screen or shows its window,
// neither starts the application again nor shows a window of its own: it stays up with its box
// until the user answers it.
void StartupTest::secondCopyStartsNothing_data()
{
    QTest::addColumn<bool>("inHandOff");
    QTest::addColumn<bool>("dataFolderExists");
    QTest::newRow("first copy in the hand-off") << true << true;
    QTest::newRow("first copy shows its window") << false << true;
    // A profile that never ran the application: not even its Roaming folder is there.
    QTest::newRow("first copy on a profile with no data folder") << false << false;
}

void StartupTest::secondCopyStartsNothing()
{
    QFETCH(bool, inHandOff);
    QFETCH(bool, dataFolderExists);
    if (dataFolderExists) {
        m_profile->writeAppIni({{QStringLiteral("Install/exepath"), installDir()},
                                {QStringLiteral("user/uninstreturn"), inHandOff ? QStringLiteral("0") : QStringLiteral("1")},
                                {QStringLiteral("user/type"), QStringLiteral("0")}});
    } else {
        QVERIFY(QDir(m_profile->roamingDir()).removeRecursively());
    }
    const QString release = m_profile->root() + QStringLiteral("/release");
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), velmoraLog(),
                     QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done").arg(release));

    startUninstaller();
    if (inHandOff)
        QVERIFY(waitUntil([&] { return loggedRuns(velmoraLog()).size() == 1; }, 10000));
    else
        QVERIFY(showsWindow());

    m_second = startCopy(QStringLiteral(ZVUNINSTALL_EXE), QStringList(), QProcessEnvironment(),
                         QProcess::ForwardedErrorChannel, 2);
    QVERIFY(m_second->state() != QProcess::NotRunning);
    QVERIFY2(!m_second->waitForFinished(kWindowGraceMs), "the second copy ended without a word");
    QCOMPARE(loggedRuns(velmoraLog()).size(), inHandOff ? 1 : 0);
    QVERIFY(!QFileInfo::exists(windowMark(2)));
    // Neither copy made the data folder for its guard.
    QCOMPARE(QFileInfo::exists(m_profile->roamingDir()), dataFolderExists);

    // The first copy goes on as if nothing happened.
    m_second->kill();
    m_second->waitForFinished(5000);
    QFile(release).open(QIODevice::WriteOnly);
    if (inHandOff)
        QVERIFY(showsWindow());
    else
        QCOMPARE(m_process->state(), QProcess::Running);
}

// A copy killed by the user or the system leaves nothing: its guard went with it, and no file was
// made for it. The next copy comes up.
void StartupTest::killedCopyLeavesNothingInTheWay()
{
    m_profile->writeAppIni({{QStringLiteral("Install/exepath"), installDir()},
                            {QStringLiteral("user/uninstreturn"), QStringLiteral("1")}});
    startUninstaller();
    QVERIFY(showsWindow());
    m_process->kill();
    QVERIFY(m_process->waitForFinished(5000));
    QCOMPARE(QDir(m_profile->dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("APP.ini")});

    startUninstaller();
    QVERIFY(showsWindow());
}

// Where no lock file can be made, nothing says that another copy runs: the program goes on (the
// remover's start has a lock of its own and refuses then).
void StartupTest::dataFolderWithoutRoomForTheLockStillStarts()
{
#ifndef Q_OS_LINUX
    QSKIP("inode flags are Linux's");
#else
    m_profile->writeAppIni({{QStringLiteral("Install/exepath"), installDir()},
                            {QStringLiteral("user/uninstreturn"), QStringLiteral("1")}});
    if (!setInodeFlag(m_profile->dataDir(), FS_IMMUTABLE_FL, true))
        QSKIP("inode flags cannot be set here (root on a file system that has them)");
    const auto restore = qScopeGuard([this] { setInodeFlag(m_profile->dataDir(), FS_IMMUTABLE_FL, false); });
    startUninstaller();
    QVERIFY(showsWindow());
#endif
}

// The user's folders are only read, wherever their names or a link lead: a program that comes
// up to its window on a profile without a Roaming folder, or with one that is a link to another
// folder, makes nothing there.
void StartupTest::nothingIsMadeInTheProfile_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("no Roaming folder") << false;
    QTest::newRow("Roaming a link to an empty folder") << true;
}

void StartupTest::nothingIsMadeInTheProfile()
{
    QFETCH(bool, linked);
    const QString roaming = m_profile->roamingDir();
    const QString elsewhere = m_profile->root() + QStringLiteral("/elsewhere");
    QVERIFY(QDir(roaming).removeRecursively());
    if (linked) {
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, roaming));
    }

    startUninstaller();
    QVERIFY(showsWindow());
    if (linked)
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    else
        QVERIFY(!QFileInfo::exists(roaming));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
