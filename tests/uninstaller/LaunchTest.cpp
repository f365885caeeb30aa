// The start-up decisions in-process: which install folders may be used, how the wait for the
// application's retention screen ends, and how the remover is moved and started, also by two
// processes at once.

#include "FileFunctions.h"
#include "Launch.h"
#include "ProcessLookup.h"
#include "RunAtOnce.h"
#include "TestProfile.h"

#include "QtVariables.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The fake removers that run from folder.
int removersRunningIn(const QString &folder)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    int count = 0;
    const ProcessMap removers = findProcessesByName(QStringLiteral("nuninst.exe"));
    for (auto it = removers.cbegin(); it != removers.cend(); ++it) {
        if (QFileInfo(processImagePath(it.key())).absolutePath() == wanted)
            ++count;
    }
    return count;
}

} // namespace

class LaunchTest : public QObject
{
    Q_OBJECT

public:
    explicit LaunchTest(const TestProfile &profile) : m_profile(profile) {}

private slots:
    void init();

    void installFolderIsUsedOnlyWhenItExists_data();
    void installFolderIsUsedOnlyWhenItExists();
    void handOffWaitsForTheApplication();
    void handOffLeavesApplicationRunningWhenTheWaitEnds();
    void startFailureGoesOnToTheWindow();
    void programsRunOnlyWhenTheCheckLetsThem_data();
    void programsRunOnlyWhenTheCheckLetsThem();
    void moveThatCannotTakePlaceLeavesBothNames_data();
    void moveThatCannotTakePlaceLeavesBothNames();
    void twoStartsAtOnceStartOneRemover();
    void startWaitsWhileAnotherCopyStarts();
    void noLockNoStart_data();
    void noLockNoStart();
    void aLockFileBehindALinkAtTheDataFolderStays();
    void userQtVariablesAreForgotten_data();
    void userQtVariablesAreForgotten();

private:
    QString installDir() const { return m_profile.root() + QStringLiteral("/安装目录/Velmora"); }
    QString marker() const { return m_profile.root() + QStringLiteral("/finished.txt"); }
    void writeIni(const QString &exepath, const QString &type) const
    {
        m_profile.writeAppIni({{QStringLiteral("Install/exepath"), exepath},
                               {QStringLiteral("user/uninstreturn"), QStringLiteral("0")},
                               {QStringLiteral("user/type"), type}});
    }

    const TestProfile &m_profile;
};

void LaunchTest::init()
{
    setProgramCheck(nullptr);
    QVERIFY(QDir().mkpath(installDir()));
    QFile::remove(marker());
    for (const char *name : {"/velmora.log", "/remover.log", "/old.log"})
        QFile::remove(m_profile.root() + QLatin1String(name));
    QDir::setCurrent(m_profile.root());
}

void LaunchTest::installFolderIsUsedOnlyWhenItExists_data()
{
    QTest::addColumn<QString>("exepath");
    QTest::addColumn<bool>("usable");

    QTest::newRow("existing folder, Chinese name") << QStringLiteral("@INSTALL@") << true;
    QTest::newRow("trailing separator") << QStringLiteral("@INSTALL@/") << true;
    // Written as a Windows program writes it; here a backslash is part of the folder's name.
    QTest::newRow("single backslash kept") << QStringLiteral("@INSTALL@/a\\new") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << QStringLiteral("安装目录/Velmora") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("missing") << QStringLiteral("@INSTALL@/gone") << false;
    QTest::newRow("a file") << QStringLiteral("@INSTALL@/file.txt") << false;
}

void LaunchTest::installFolderIsUsedOnlyWhenItExists()
{
    QFETCH(QString, exepath);
    QFETCH(bool, usable);
    QVERIFY(QDir().mkpath(installDir() + QStringLiteral("/a\\new")));
    QFile file(installDir() + QStringLiteral("/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    exepath.replace(QStringLiteral("@INSTALL@"), installDir());
    writeIni(exepath, QStringLiteral("0"));

    QCOMPARE(installFolder(), usable ? exepath : QString());
}

void LaunchTest::handOffWaitsForTheApplication()
{
    writeIni(installDir(), QStringLiteral("0"));
    const QString after = m_profile.root() + QStringLiteral("/after.ini");
    writeIniFile(after, {{QStringLiteral("user/type"), QStringLiteral("2")}});
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), m_profile.root() + QStringLiteral("/velmora.log"),
                     QStringLiteral("sleep 0.6; cp '%1' '%2'").arg(after, m_profile.appIniPath()));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(runRetentionHandOff(20000));
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(loggedRuns(m_profile.root() + QStringLiteral("/velmora.log")),
             QVector<QStringList>{QStringList{QStringLiteral("-uninstall")}});
}

// The wait ends at its limit while the application's screen is still up, and leaves it up. The
// application ends only when let go, which tells a wait that ended from one that ran to its end.
void LaunchTest::handOffLeavesApplicationRunningWhenTheWaitEnds()
{
    writeIni(installDir(), QStringLiteral("0"));
    const QString release = m_profile.root() + QStringLiteral("/release-application");
    QFile::remove(release);
    writeFakeProgram(installDir() + QStringLiteral("/Velmora.exe"), m_profile.root() + QStringLiteral("/velmora.log"),
                     QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done; echo ended > '%2'").arg(release, marker()));
    // A hang guard only, at ten times the wait: a hand-off that waited for the end is let go then.
    std::atomic<bool> done{false};
    std::thread guard([&] {
        for (int waited = 0; waited < 3000 && !done; waited += 10)
            QThread::msleep(10);
        if (!done)
            QFile(release).open(QIODevice::WriteOnly);
    });
    const bool handedOff = runRetentionHandOff(300);
    const bool endedMeanwhile = QFile::exists(marker());
    done = true;
    guard.join();

    QVERIFY(!handedOff);
    QCOMPARE(loggedRuns(m_profile.root() + QStringLiteral("/velmora.log")).size(), 1);
    QVERIFY2(!endedMeanwhile, "the hand-off waited for the application's end");
    // The user's screen was not closed under them: let go, the program finishes its work.
    QVERIFY(QFile(release).open(QIODevice::WriteOnly));
    QVERIFY(waitUntil([&] { return QFile::exists(marker()); }, 30000));
}

void LaunchTest::startFailureGoesOnToTheWindow()
{
    // The folder exists but holds no Velmora.exe.
    writeIni(installDir(), QStringLiteral("0"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runRetentionHandOff(20000));
    // Not the 20 s wait: a hang guard at ten times the quiet figure (under half a second).
    QVERIFY(clock.elapsed() < 5000);
}

// The application and the remover are checked by the path they then run from, and run in their
// own folder; a refused one does not run, and the remover's move from uninst.data stays.
void LaunchTest::programsRunOnlyWhenTheCheckLetsThem_data()
{
    QTest::addColumn<bool>("remover");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("folderAccepted");
    QTest::newRow("application, accepted") << false << true << true;
    QTest::newRow("application, refused") << false << false << true;
    QTest::newRow("remover, accepted") << true << true << true;
    QTest::newRow("remover, refused") << true << false << true;
    // A folder that not only administrators write: the remover is neither moved nor locked for.
    QTest::newRow("application, folder refused") << false << true << false;
    QTest::newRow("remover, folder refused") << true << true << false;
}

void LaunchTest::programsRunOnlyWhenTheCheckLetsThem()
{
    QFETCH(bool, remover);
    QFETCH(bool, accepted);
    QFETCH(bool, folderAccepted);
    writeIni(installDir(), QStringLiteral("0"));
    const QString log = m_profile.root() + (remover ? QStringLiteral("/remover.log") : QStringLiteral("/velmora.log"));
    const QString folderLog = m_profile.root() + QStringLiteral("/folder.txt");
    QFile::remove(folderLog);
    const QString program = installDir() + (remover ? QStringLiteral("/nuninst.exe") : QStringLiteral("/Velmora.exe"));
    QFile::remove(program);
    writeFakeProgram(remover ? installDir() + QStringLiteral("/uninst.data") : program, log,
                     QStringLiteral("pwd > '%1'").arg(folderLog));
    QStringList checked;
    setProgramCheck([&](const QString &path) {
        checked.append(path);
        return accepted;
    });
    QStringList folders;
    setFolderCheck([&](const QString &folder) {
        folders.append(QDir::cleanPath(folder));
        return folderAccepted;
    });
    const auto forgetChecks = qScopeGuard([] { setFolderCheck(nullptr); });
    const QString lock = m_profile.dataDir() + QStringLiteral("/nuninst.lock");
    QFile::remove(lock);

    if (remover && !folderAccepted) {
        QCOMPARE(startRemover(), RemoverStart::UnsafeFolder);
        QVERIFY(QFileInfo(installDir() + QStringLiteral("/uninst.data")).isFile());
        QVERIFY(!QFileInfo::exists(program));
        QVERIFY(!QFileInfo::exists(lock));
    } else if (remover) {
        QCOMPARE(startRemover(), accepted ? RemoverStart::Started : RemoverStart::Refused);
        QVERIFY(!QFileInfo::exists(installDir() + QStringLiteral("/uninst.data")));
        QVERIFY(QFileInfo(program).isFile());
    } else {
        QVERIFY(!runRetentionHandOff(20000));
    }
    if (remover || accepted)
        QCOMPARE(folders.value(0), installDir());
    QCOMPARE(checked, remover && !folderAccepted ? QStringList() : QStringList{program});
    if (accepted && folderAccepted) {
        QVERIFY(waitUntil([&] { return QFileInfo(folderLog).size() > 0; }, 5000));
        QCOMPARE(loggedRuns(log).size(), 1);
        QFile folder(folderLog);
        QVERIFY(folder.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(folder.readAll()).trimmed(), QFileInfo(installDir()).canonicalFilePath());
    } else {
        // Never started, so nothing can turn up later.
        QVERIFY(loggedRuns(log).isEmpty());
    }
}

// A rename that cannot take place leaves uninst.data and nuninst.exe as they were: it does not
// turn into a copy (a nuninst.exe would appear beside the uninst.data that could not go), and
// the old nuninst.exe is not removed first (no remover would be left).
void LaunchTest::moveThatCannotTakePlaceLeavesBothNames_data()
{
    QTest::addColumn<bool>("immutableSource");
    QTest::addColumn<bool>("oldRemover");
    QTest::newRow("the folder takes no renames") << false << false;
    QTest::newRow("uninst.data may not move, an old nuninst.exe beside it") << true << true;
}

void LaunchTest::moveThatCannotTakePlaceLeavesBothNames()
{
#ifndef Q_OS_LINUX
    QSKIP("inode flags are Linux's");
#else
    QFETCH(bool, immutableSource);
    QFETCH(bool, oldRemover);
    writeIni(installDir(), QStringLiteral("0"));
    const QString source = installDir() + QStringLiteral("/uninst.data");
    const QString target = installDir() + QStringLiteral("/nuninst.exe");
    writeFakeProgram(source, m_profile.root() + QStringLiteral("/remover.log"));
    QFile::remove(target);
    if (oldRemover)
        writeFakeProgram(target, m_profile.root() + QStringLiteral("/old.log"));
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray remover = bytes(source);
    const QByteArray old = bytes(target);
    const QString barred = immutableSource ? source : installDir();
    const int flag = immutableSource ? FS_IMMUTABLE_FL : FS_APPEND_FL;
    if (!setInodeFlag(barred, flag, true))
        QSKIP("inode flags cannot be set here (root on a file system that has them)");
    const auto restore = qScopeGuard([&] { setInodeFlag(barred, flag, false); });

    QCOMPARE(startRemover(), RemoverStart::MoveFailed);
    QCOMPARE(bytes(source), remover);
    QCOMPARE(bytes(target), old);
    QVERIFY(loggedRuns(m_profile.root() + QStringLiteral("/remover.log")).isEmpty());
    QVERIFY(loggedRuns(m_profile.root() + QStringLiteral("/old.log")).isEmpty());
#endif
}

// Two removal steps at the same moment, in two processes, each round in a fresh folder: one
// starts the remover, the other sees it running; the remover is never lost.
void LaunchTest::twoStartsAtOnceStartOneRemover()
{
    constexpr int kRounds = 100;
    QStringList faults;
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = m_profile.root() + QStringLiteral("/round%1").arg(round);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QStringLiteral(FAKE_REMOVER), folder + QStringLiteral("/uninst.data")));
        writeIni(folder, QStringLiteral("0"));
        QProcessEnvironment environment = m_profile.environment();
        const QString log = folder + QStringLiteral("/remover.log");
        const QString release = folder + QStringLiteral("/release");
        environment.insert(QStringLiteral("ZV_FAKE_REMOVER_LOG"), log);
        environment.insert(QStringLiteral("ZV_FAKE_REMOVER_RELEASE"), release);

        const QVector<QByteArray> outputs =
            runAtOnce(QStringLiteral(REMOVER_STARTER), {{}, {}}, environment, 30000);
        QCOMPARE(outputs.size(), 2);
        QList<int> outcomes{outputs.at(0).trimmed().toInt(), outputs.at(1).trimmed().toInt()};
        std::sort(outcomes.begin(), outcomes.end());
        const bool left = QFileInfo(folder + QStringLiteral("/nuninst.exe")).isFile()
                          && !QFileInfo::exists(folder + QStringLiteral("/uninst.data"));
        // Each remover started runs until released, and both starters have ended: every start
        // shows as a process now.
        const int runs = removersRunningIn(folder);
        const QList<int> expected{int(RemoverStart::Started), int(RemoverStart::AlreadyRunning)};
        if (outcomes != expected || !left || runs != 1) {
            faults << QStringLiteral("round %1: outcomes %2 %3, remover %4, %5 running")
                          .arg(round)
                          .arg(outcomes.at(0))
                          .arg(outcomes.at(1))
                          .arg(left ? QStringLiteral("in place") : QStringLiteral("lost"))
                          .arg(runs);
        }
        QFile(release).open(QIODevice::WriteOnly);
        QVERIFY(waitUntil([&] { return removersRunningIn(folder) == 0; }, 10000));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 of %2 rounds: %3")
                                              .arg(faults.size())
                                              .arg(kRounds)
                                              .arg(faults.mid(0, 4).join(QStringLiteral("; ")))));
}

// A start while another copy is between its look at the running removers and its own start
// waits for it, and then sees that copy's remover running.
void LaunchTest::startWaitsWhileAnotherCopyStarts()
{
#ifndef Q_OS_LINUX
    QSKIP("the lock is a flock here");
#else
    const QString folder = m_profile.root() + QStringLiteral("/waiting");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_REMOVER), folder + QStringLiteral("/uninst.data")));
    writeIni(folder, QStringLiteral("0"));
    QProcessEnvironment environment = m_profile.environment();
    environment.insert(QStringLiteral("ZV_FAKE_REMOVER_LOG"), folder + QStringLiteral("/remover.log"));
    environment.insert(QStringLiteral("ZV_FAKE_REMOVER_RELEASE"), folder + QStringLiteral("/release"));

    // This test is the other copy: it holds the lock the removal step takes, on the folder itself.
    const int other = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(other >= 0);
    auto letGo = qScopeGuard([other] { ::close(other); });
    QVERIFY(::flock(other, LOCK_EX | LOCK_NB) == 0);
    QProcess starter;
    starter.setProcessEnvironment(environment);
    starter.start(QStringLiteral(REMOVER_STARTER), QStringList());
    QVERIFY(starter.waitForStarted(10000));
    QVERIFY(waitUntil([&] { return starter.canReadLine(); }, 10000));
    starter.readLine();
    starter.write("go\n");
    QVERIFY(starter.waitForBytesWritten(10000));
    // Time for a start that did not wait to be done; one that waits is still waiting after it.
    starter.waitForFinished(500);
    QVERIFY(renameFile(folder + QStringLiteral("/uninst.data"), folder + QStringLiteral("/nuninst.exe")));
    QProcess remover;
    remover.setProcessEnvironment(environment);
    remover.setProgram(folder + QStringLiteral("/nuninst.exe"));
    QVERIFY(remover.startDetached());
    QVERIFY(waitUntil([&] { return removersRunningIn(folder) == 1; }, 10000));
    letGo.dismiss();
    ::close(other);

    QVERIFY(starter.waitForFinished(10000));
    QCOMPARE(starter.readAll().trimmed().toInt(), int(RemoverStart::AlreadyRunning));
    QCOMPARE(removersRunningIn(folder), 1);
    QFile(folder + QStringLiteral("/release")).open(QIODevice::WriteOnly);
    QVERIFY(waitUntil([&] { return removersRunningIn(folder) == 0; }, 10000));
#endif
}

// Where the lock that keeps two starts apart cannot be had, nothing is moved or started. It is
// nowhere in the data folder: one where nothing can be made stops nothing.
void LaunchTest::noLockNoStart_data()
{
    QTest::addColumn<bool>("noDescriptor");
    QTest::newRow("no file descriptor left for the lock") << true;
    QTest::newRow("a data folder where nothing can be made") << false;
}

void LaunchTest::noLockNoStart()
{
#ifndef Q_OS_LINUX
    QSKIP("descriptor limits and inode flags are Linux's");
#else
    QFETCH(bool, noDescriptor);
    writeIni(installDir(), QStringLiteral("0"));
    const QString source = installDir() + QStringLiteral("/uninst.data");
    writeFakeProgram(source, m_profile.root() + QStringLiteral("/remover.log"));
    QFile::remove(installDir() + QStringLiteral("/nuninst.exe"));
    rlimit limit = {};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_NOFILE, &limit);
        setInodeFlag(m_profile.dataDir(), FS_IMMUTABLE_FL, false);
        setFolderCheck(nullptr);
    });
    if (noDescriptor) {
        // Checked last before the lock: from there on, no descriptor can be opened.
        setFolderCheck([&limit](const QString &) {
            const int lowest = ::dup(0);
            ::close(lowest);
            rlimit none = limit;
            none.rlim_cur = rlim_t(lowest);
            return lowest >= 0 && ::setrlimit(RLIMIT_NOFILE, &none) == 0;
        });
    } else if (!setInodeFlag(m_profile.dataDir(), FS_IMMUTABLE_FL, true)) {
        QSKIP("inode flags cannot be set here (root on a file system that has them)");
    }

    const RemoverStart started = startRemover();
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (noDescriptor) {
        QCOMPARE(started, RemoverStart::NoLock);
        QVERIFY(QFileInfo::exists(source));
        QVERIFY(!QFileInfo::exists(installDir() + QStringLiteral("/nuninst.exe")));
        QVERIFY(loggedRuns(m_profile.root() + QStringLiteral("/remover.log")).isEmpty());
    } else {
        QCOMPARE(started, RemoverStart::Started);
        QVERIFY(waitUntil([&] { return !loggedRuns(m_profile.root() + QStringLiteral("/remover.log")).isEmpty(); },
                          10000));
    }
#endif
}

// The data folder a link to another folder the user chose, holding a copy of APP.ini, an hour-old
// file named nuninst.lock that is no lock, and its ".rmlock": the remover starts, and neither file
// is deleted, replaced or touched, as a lock file's stale-lock rule would.
void LaunchTest::aLockFileBehindALinkAtTheDataFolderStays()
{
    const QString data = m_profile.dataDir();
    const QString aside = m_profile.root() + QStringLiteral("/data.aside");
    const QString chosen = m_profile.root() + QStringLiteral("/chosen");
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(QDir().rename(data, aside));
    const auto restore = qScopeGuard([&] {
        QFile::remove(data);
        QDir().rename(aside, data);
        QDir(chosen).removeRecursively();
    });
    QVERIFY(QFile::link(chosen, data));
    writeIni(installDir(), QStringLiteral("0"));
    writeFakeProgram(installDir() + QStringLiteral("/uninst.data"), m_profile.root() + QStringLiteral("/remover.log"));
    QFile::remove(installDir() + QStringLiteral("/nuninst.exe"));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QByteArray victim("999999\nZVUnInstall\nnobody\nnot a lock\n");
    for (const char *name : {"/nuninst.lock", "/nuninst.lock.rmlock"}) {
        QFile file(chosen + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(victim), qint64(victim.size()));
        // Set once the bytes are on their way, which would set it anew.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }

    QCOMPARE(startRemover(), RemoverStart::Started);
    QVERIFY(waitUntil([&] { return !loggedRuns(m_profile.root() + QStringLiteral("/remover.log")).isEmpty(); }, 10000));
    for (const char *name : {"/nuninst.lock", "/nuninst.lock.rmlock"}) {
        QFile file(chosen + QLatin1String(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        QCOMPARE(file.readAll(), victim);
        QCOMPARE(file.fileTime(QFileDevice::FileModificationTime), hourAgo);
    }
    QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("APP.ini"), QStringLiteral("nuninst.lock"),
                          QStringLiteral("nuninst.lock.rmlock")}));
}

// What a starter leaves in the environment steers neither Qt nor ICU, whatever the case of its
// name, as Windows matches names; choosing one of Qt's own platforms stays.
void LaunchTest::userQtVariablesAreForgotten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("forgotten");
    QTest::newRow("QT_PLUGIN_PATH") << QStringLiteral("QT_PLUGIN_PATH") << true;
    QTest::newRow("Qt_Plugin_Path") << QStringLiteral("Qt_Plugin_Path") << true;
    QTest::newRow("qt_style_override") << QStringLiteral("qt_style_override") << true;
    QTest::newRow("QML2_IMPORT_PATH") << QStringLiteral("QML2_IMPORT_PATH") << true;
    QTest::newRow("qml_disk_cache_path") << QStringLiteral("qml_disk_cache_path") << true;
    QTest::newRow("Qv4_Force_Interpreter") << QStringLiteral("Qv4_Force_Interpreter") << true;
    QTest::newRow("qsg_render_loop") << QStringLiteral("qsg_render_loop") << true;
    QTest::newRow("QQuick_Backend") << QStringLiteral("QQuick_Backend") << true;
    QTest::newRow("ICU_DATA") << QStringLiteral("ICU_DATA") << true;
    QTest::newRow("icu_data") << QStringLiteral("icu_data") << true;
    QTest::newRow("QT_QPA_PLATFORM") << QStringLiteral("QT_QPA_PLATFORM") << false;
    QTest::newRow("qt_qpa_platform") << QStringLiteral("qt_qpa_platform") << false;
    QTest::newRow("ICU_DATA_FOLDER") << QStringLiteral("ICU_DATA_FOLDER") << false;
    QTest::newRow("ZV_QT_PLUGIN_PATH") << QStringLiteral("ZV_QT_PLUGIN_PATH") << false;
}

void LaunchTest::userQtVariablesAreForgotten()
{
    QFETCH(QString, name);
    QFETCH(bool, forgotten);
    const QByteArray variable = name.toLatin1();
    const QByteArray before = qgetenv(variable.constData());
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), before);
    });
    QVERIFY(qputenv(variable.constData(), "set by the starter"));
    forgetUserQtVariables();
    QCOMPARE(qEnvironmentVariableIsSet(variable.constData()), !forgotten);
}

int main(int argc, char *argv[])
{
    TestProfile profile;
    profile.applyToThisProcess();
    QCoreApplication app(argc, argv);
    LaunchTest test(profile);
    return QTest::qExec(&test, argc, argv);
}

#include "LaunchTest.moc"
