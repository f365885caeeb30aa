// Process lookup against two helper processes started under a name of our own.

#include "ProcessLookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Longer than the kernel's 15-character short command name, so that the full name must be found;
// this test's own process id in it, so that another copy of the test running at the same time
// (two checkouts tested side by side) has helpers of another name.
QString helperName()
{
    return QStringLiteral("velmora-probe-sleeper-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class ProcessLookupTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_first;
    QProcess m_second;

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("The helper is a POSIX sleep program");
#endif
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (sleep.isEmpty())
            QSKIP("No sleep program to run as a helper");
        QVERIFY(m_dir.isValid());
        const QString helper = m_dir.filePath(helperName());
        QVERIFY(QFile::copy(sleep, helper));
        QVERIFY(QFile::setPermissions(helper, QFile::permissions(helper) | QFile::ExeOwner));
        for (QProcess *process : {&m_first, &m_second}) {
            process->start(helper, {QStringLiteral("60")});
            QVERIFY(process->waitForStarted());
        }
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_first, &m_second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void findsProcessesByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact name") << helperName() << true;
        QTest::newRow("upper case") << helperName().toUpper() << false;
        QTest::newRow("prefix only") << QStringLiteral("velmora-probe") << false;
        QTest::newRow("short command name") << helperName().left(15) << false;
        QTest::newRow("with suffix") << helperName() + QStringLiteral(".exe") << false;
        QTest::newRow("whole path") << m_dir.filePath(helperName()) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void findsProcessesByExactName()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        const ProcessMap processes = findProcessesByName(name);
        if (!found) {
            QVERIFY(processes.isEmpty());
            return;
        }
        // Two instances give two entries, each with its own parent: this test process.
        QCOMPARE(processes.size(), 2);
        const quint32 self = quint32(QCoreApplication::applicationPid());
        QCOMPARE(processes.value(quint32(m_first.processId()), 0), self);
        QCOMPARE(processes.value(quint32(m_second.processId()), 0), self);
    }

    void imagePathIsTheProgramFile()
    {
        const QString helper = QFileInfo(m_dir.filePath(helperName())).canonicalFilePath();
        QCOMPARE(processImagePath(quint32(m_first.processId())), helper);
        QCOMPARE(processImagePath(quint32(QCoreApplication::applicationPid())),
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    // A process that ended and waits for its parent to reap it keeps its name in the table,
    // but runs nothing.
    void endedProcessesNotYetReapedAreNotListed()
    {
#ifdef Q_OS_LINUX
        const QString zombie = QStringLiteral("zvzombie-%1").arg(QCoreApplication::applicationPid());
        const QString sleeper = m_dir.filePath(zombie);
        QVERIFY(QFile::copy(m_dir.filePath(helperName()), sleeper));
        QVERIFY(QFile::setPermissions(sleeper, QFile::permissions(sleeper) | QFile::ExeOwner));
        const QByteArray program = QFile::encodeName(sleeper);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(program.constData(), program.constData(), "0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QVERIFY(child > 0);
        const auto reap = qScopeGuard([child] { ::waitpid(child, nullptr, 0); });
        // Wait until it has ended: its state turns to Z.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        QVERIFY(QTest::qWaitFor([&] {
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = stat.readAll();
            stat.close();
            return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
        }, 10000));
        QVERIFY(findProcessesByName(zombie).isEmpty());
        QVERIFY(processImagePath(quint32(child)).isEmpty());
#endif
    }

    void endedProcessesDropOut()
    {
        m_second.kill();
        QVERIFY(m_second.waitForFinished());
        const ProcessMap processes = findProcessesByName(helperName());
        QCOMPARE(processes.keys(), QList<quint32>{quint32(m_first.processId())});
    }
};

QTEST_GUILESS_MAIN(ProcessLookupTest)
#include "ProcessLookupTest.moc"
