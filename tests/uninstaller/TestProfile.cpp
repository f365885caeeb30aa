/*
 * Gives tests a throw-away user profile inside a QTemporaryDir, with small helpers around it. The
 * constructor makes the data, config and runtime folders. environment() points HOME and the XDG
 * variables at those folders for a child process, and applyToThisProcess() copies the same paths
 * into this process. writeFakeProgram() and loggedRuns() share one log format: a "run" line per
 * start, then one "arg:" line per argument, which loggedRuns() groups back into one list per run.
 */
#include "TestProfile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Wraps the text in single quotes for /bin/sh and turns each inner quote into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

TestProfile::TestProfile()
{
    // mkpath also makes every missing parent, so AppData/Roaming appears under the root here too.
    QDir().mkpath(dataDir());
    QDir().mkpath(root() + QStringLiteral("/config"));
    QDir().mkpath(root() + QStringLiteral("/runtime"));
    // Owner-only (0700), as the XDG base directory rules ask of a runtime folder; Qt warns about a
    // runtime folder with wider rights.
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment TestProfile::environment() const
{
    // Starts from the whole system environment so that PATH and the rest stay; QT_QPA_PLATFORM is
    // only defaulted, so a caller's own choice wins.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root());
    env.insert(QStringLiteral("XDG_DATA_HOME"), roamingDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root() + QStringLiteral("/runtime"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void TestProfile::applyToThisProcess() const
{
    const QProcessEnvironment env = environment();
    // Only these four are copied; QT_QPA_PLATFORM stays as this process already has it.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
}

void TestProfile::writeAppIni(const QVector<std::pair<QString, QString>> &entries) const
{
    writeIniFile(appIniPath(), entries);
}

void writeIniFile(const QString &path, const QVector<std::pair<QString, QString>> &entries)
{
    QString text;
    QString section;
    for (const auto &entry : entries) {
        // Splits at the first slash: "Install/exepath" gives section "Install" and name "exepath",
        // and "a/b/c" gives name "b/c".
        const QString entrySection = entry.first.section(QLatin1Char('/'), 0, 0);
        // A header is written only when the section differs from the previous entry's, so
        // {Install/exepath=D:/V, user/type=2} gives
        // "[Install]\r\nexepath=D:/V\r\n[user]\r\ntype=2\r\n"; a section that comes back after
        // another gets a second header.
        if (entrySection != section) {
            section = entrySection;
            text += QStringLiteral("[%1]\r\n").arg(section);
        }
        text += QStringLiteral("%1=%2\r\n").arg(entry.first.section(QLatin1Char('/'), 1), entry.second);
    }
    QFile file(path);
    // A file that cannot be opened is left unwritten, with nothing reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

void writeFakeProgram(const QString &path, const QString &logPath, const QString &extra)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Quoted so that a log path with blanks or quotes reaches the shell as one word; ">>" appends,
    // so every run adds to the same log.
    const QString log = shellQuote(logPath);
    QString script = QStringLiteral("#!/bin/sh\n"
                                    "{ echo run; for a in \"$@\"; do echo \"arg:$a\"; done; } >> %1\n")
                         .arg(log);
    script += extra + QLatin1Char('\n');
    file.write(script.toUtf8());
    file.close();
    // Read, write and execute for the owner, read and execute for the group, so the script can be
    // started as a program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

QVector<QStringList> loggedRuns(const QString &logPath)
{
    QVector<QStringList> runs;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "arg:" lines before the first "run" are dropped, as is the empty piece after the last
        // newline.
        if (line == QLatin1String("run"))
            runs.append(QStringList());
        else if (line.startsWith(QLatin1String("arg:")) && !runs.isEmpty())
            runs.last().append(line.mid(4));
    }
    return runs;
}

bool setInodeFlag(const QString &path, int flag, bool on)
{
#ifdef Q_OS_LINUX
    // O_NONBLOCK keeps open() from waiting on a FIFO or device; O_RDONLY also opens folders, whose
    // flags are set the same way.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that only the one bit changes; when reading fails, nothing is
    // set and the result is false.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // With on true the bit is ORed in; with on false it is masked out, leaving every other flag as
    // read.
    flags = on ? flags | flag : flags & ~flag;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(flag);
    Q_UNUSED(on);
    return false;
#endif
}
