// readProfileString, profileInt and writeProfileString side by side with the Windows profile
// functions (GetPrivateProfileStringW, GetPrivateProfileIntW, WritePrivateProfileStringW), which
// the cross-built profile_oracle.exe calls under Wine. Every crafted file is read through both;
// where a row writes, each side writes its own copy and both read both copies.

#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

namespace {

// One read asked of both sides. afterWriteQueries copies only section and name, so numberOnly
// holds just for reads of the file as crafted, never for reads after a write.
struct Query {
    QString section;
    QString name;
    // An odd last byte of a UTF-16 file on the asked line: Wine pairs it with whatever byte
    // follows its buffer, so only the number is compared in the file as crafted.
    bool numberOnly = false;
};

// One write, done twice: through writeProfileString on the "-ours" copy and as a W request on the
// "-theirs" copy, with the same three strings.
struct Write {
    QString section;
    QString name;
    QString value;
};

// One crafted file. Its bytes go to caseN.ini for the queries; when writes is not empty, the same
// bytes also go to two more copies, one per side.
struct Case {
    const char *name;
    QByteArray bytes;
    QVector<Query> queries;
    QVector<Write> writes;
    // Empty: both sides read alike. Otherwise the reason we read otherwise, on purpose.
    const char *keptDifference = "";
};

// Takes the text by value, so replace works on a copy. Each "|" becomes CRLF, so "[a]|x=1|"
// becomes "[a]\r\nx=1\r\n".
QByteArray crlf(QByteArray text)
{
    return text.replace('|', "\r\n");
}

// The two-byte mark is followed by two bytes per code unit, so "[u]" becomes 2 + 3 * 2 = 8 bytes.
QByteArray utf16le(const QString &text)
{
    return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Builds one query per name, all in the same section, each with numberOnly left false.
QVector<Query> keys(const QString &section, const QStringList &names)
{
    QVector<Query> queries;
    for (const QString &name : names)
        queries.append({section, name});
    return queries;
}

// The row index is the position in this table: initTestCase and the _data function each call
// cases(), so both calls must yield the same entries in the same order.
QVector<Case> cases()
{
    // Holds NULs inside the literal. The sizeof - 1 below keeps them and drops only the final
    // terminator, where a plain const char * constructor would stop at the first NUL.
    static const char nuls[] = "[user]|type=2\0" "3|name=ab\0cd|ty\0pe=4|";
    QByteArray bigFile = crlf("[user]|type=2|");
    // Pads to exactly (1 << 20) + 1 bytes, one past 1 MiB. The 16 bytes of "[user]\r\ntype=2\r\n"
    // get 1048561 spaces after them.
    bigFile += QByteArray((1 << 20) + 1 - bigFile.size(), ' ');
    QByteArray numbers = "[n]\r\n";
    // Entry i becomes the line "i<i>=<text>", so "0x1" is i0 and "-5" is i4. The last text is two
    // adjacent literals, so that the hex escape does not also take the "5".
    const QStringList numberTexts = {"0x1", "0X1", "0b101", "0o17", "-5", "+3", "12abc", "4294967297",
                                     "-0x10", "0x", "abc", "", "-  3", "0xfffffffff", "2147483648",
                                     "\"7\"", "0b2", "08", "1e3", "2 (kept)", "\x1C" "5"};
    QStringList numberNames;
    for (int i = 0; i < numberTexts.size(); ++i) {
        numberNames << QStringLiteral("i%1").arg(i);
        // Every text here is ASCII, so toLatin1 keeps each byte as written.
        numbers += "i" + QByteArray::number(i) + "=" + numberTexts.at(i).toLatin1() + "\r\n";
    }

    // Each entry gives a name, the bytes, the queries, the writes and, on the last two, a kept
    // difference. Entries with an empty write list are only read.
    return {
        {"line ends: CRLF, LF, lone CR", "[a]\r\nx=1\ny=2\rz=3\r\n", keys("a", {"x", "y", "z"}), {{"a", "w", "4"}}},
        {"blanks around names and values", crlf("[a]|  x  =  1  |\tY\t=\t2\t|z=\v5\f|"), keys("a", {"x", "y", "z"}),
         {{"a", "y", "7"}}},
        {"names in any case", crlf("[Install]|ExePath=C:\\V|"), keys("INSTALL", {"exepath", "EXEPATH"}),
         {{"install", "EXEPATH", "D:\\W"}}},
        {"the first section of a name is the one looked in", crlf("[user]|type=1|[USER]|type=2|extra=3|"),
         keys("user", {"type", "extra"}), {{"user", "extra", "4"}}},
        {"the first entry of a name wins", crlf("[user]|type=1|TYPE=2|"), keys("user", {"type"}),
         {{"user", "type", "5"}}},
        {"a name without = hides a later one", crlf("[user]|type|type=3|other|"), keys("user", {"type", "other"}),
         {{"user", "type", "6"}}},
        {"quotes", crlf("[q]|a=\"x\"|b='y'|c=\"z'|d=\"|e=\" s \"|f=\"\"|g=\"a\"b\"|"),
         keys("q", {"a", "b", "c", "d", "e", "f", "g"}), {{"q", "h", " padded "}, {"q", "i", "\"quoted\""}}},
        {"backslashes and semicolons as written", crlf("[i]|p=C:\\a\\n\\x41\\|q=a\\|r=1;c|"), keys("i", {"p", "q", "r"}),
         {{"i", "s", "E:\\new\\"}}},
        {"comment lines are entries", crlf("[s]|;k=1|# x=2|"), keys("s", {";k", "k", "# x"}), {}},
        {"lines before the first section belong to none", crlf("k=1|[s]|k=2|"), keys("s", {"k"}), {{"s", "k", "3"}}},
        {"numbers", numbers, keys("n", numberNames), {}},
        {"blanks inside the brackets", crlf("[ user ]|type=2|uninstreturn=0|[\tInstall\x1A]|exepath=C:\\V|"),
         keys("user", {"type", "uninstreturn"}) + keys("Install", {"exepath"}), {{"user", "uninstreturn", "1"}}},
        {"DOS end-of-file marks at the ends", crlf("[Install]|exepath=C:\\Velmora\x1A|[user]|\x1Atype\x1A=\x1A 2\x1A|"),
         keys("Install", {"exepath"}) + keys("user", {"type"}), {{"user", "type", "3"}}},
        {"NULs end names and values", crlf(QByteArray(nuls, sizeof nuls - 1)), keys("user", {"type", "name", "ty"}),
         {{"user", "name", "x"}}},
        {"the section up to the last ]", crlf("[user]]|type=2|"), keys("user", {"type"}) + keys("user]", {"type"}),
         {{"user", "type", "1"}}},
        {"Unicode spaces are not blanks", utf16le(QStringLiteral("[u]\r\nk=\u00A05\u3000\r\n\u2003n=6\r\nm=\u00857\r\n")),
         keys("u", {"k", "n", "m"}), {}},
        {"UTF-16LE with a byte-order mark", utf16le(QStringLiteral("[Install]\r\nexepath=D:\\维摩拉\r\n")),
         keys("Install", {"exepath"}), {{"Install", "exepath", QStringLiteral("E:\\新建")}}},
        {"UTF-16LE, an odd last byte after the last line", utf16le(QStringLiteral("[user]\r\ntype=2\r\n")) + "X",
         keys("user", {"type"}), {{"user", "uninstreturn", "1"}}},
        {"UTF-16LE, an odd last byte on the last line", utf16le(QStringLiteral("[user]\r\ntype=0")) + "X",
         {{"user", "type", true}}, {{"user", "uninstreturn", "1"}}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + crlf("[Install]|exepath=D:\\维摩拉|"),
         keys("Install", {"exepath"}), {{"user", "type", "2"}}},
        {"a new section after a last line without a break", "[a]\r\nx=1", keys("a", {"x"}), {{"b", "y", "2"}}},
        {"an empty file", "", keys("user", {"type"}), {{"user", "type", "2"}}},
        {"UTF-8 without a byte-order mark", crlf("[Install]|exepath=D:\\维摩拉|"), keys("Install", {"exepath"}), {},
         "The profile functions read a file without a byte-order mark in the ANSI code page. Valid UTF-8 is read as "
         "UTF-8 here: the application's older builds wrote APP.ini through QSettings in UTF-8, and a folder read "
         "in the code page would not exist."},
        {"over 1 MiB", bigFile, keys("user", {"type"}), {},
         "APP.ini holds a few short lines: a file over 1 MiB is not it and reads as missing, so that a stray "
         "large file costs nothing to read."},
    };
}

// Wine's Z: drive maps the Unix root, so /tmp/d/case0.ini becomes Z:\tmp\d\case0.ini.
// toNativeSeparators leaves "/" alone on Unix, so the replace does the conversion there.
QString windowsPath(const QString &path)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// What Wine's side answered for one read.
struct Answer {
    // Null means the key was missing. An empty but non-null string is a present, empty value.
    QString value; // null: missing
    int number = 0;
};

// An answer line is "<value>\t<number>". The value is "*" for missing, or four hex digits per
// UTF-16 unit, so "0032\t2" gives value "2" and number 2. A line of another shape becomes a value
// that names it, so the comparison fails and shows the line.
Answer parseAnswer(const QByteArray &line)
{
    Answer answer;
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 2)
        return {QStringLiteral("<bad answer: %1>").arg(QString::fromLatin1(line)), 0};
    answer.number = parts.at(1).toInt();
    if (parts.at(0) != "*") {
        // Starts from a non-null empty string, so a present empty value stays distinct from a
        // missing one. Trailing digits short of four are dropped by the loop below.
        answer.value = QStringLiteral("");
        for (int at = 0; at + 4 <= parts.at(0).size(); at += 4)
            answer.value.append(QChar(parts.at(0).mid(at, 4).toUShort(nullptr, 16)));
    }
    return answer;
}

QString shown(const QString &value)
{
    if (value.isNull())
        return QStringLiteral("(missing)");
    QString text;
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(c);
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class ProfileFunctionsDiffTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QVector<Case> m_cases;
    // Per case: Wine's answers to its queries on the file as crafted; per write, the results and
    // the answers on our copy and on Wine's copy, to the queries and the written key.
    QVector<QVector<Answer>> m_crafted;
    // Filled in initTestCase, before Wine runs; each row checks its own entries. m_theirWrites
    // keeps Wine's raw answer line to each W request, where "ok" means success.
    QVector<QVector<bool>> m_ourWrites;
    QVector<QVector<QByteArray>> m_theirWrites;
    QVector<QVector<Answer>> m_onOurCopy;
    QVector<QVector<Answer>> m_onTheirCopy;

    // which is appended before the extension, so file(3, "-ours") is case3-ours.ini.
    QString file(int index, const char *which = "") const
    {
        return m_dir.path() + QStringLiteral("/case%1%2.ini").arg(index).arg(QLatin1String(which));
    }

    // Lists the case's queries, then one query per written key. For write w, the read of its own
    // key therefore sits at index queries.size() + w. numberOnly is not copied, so after a write
    // the full value is compared too.
    static QVector<Query> afterWriteQueries(const Case &c)
    {
        QVector<Query> queries;
        for (const Query &query : c.queries)
            queries.append({query.section, query.name});
        for (const Write &write : c.writes)
            queries.append({write.section, write.name});
        return queries;
    }

private slots:
    // Queues every request in one file, does our writes along the way, runs the oracle once, then
    // splits its answers by case. The answers are matched to requests purely by position.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("WINEPREFIX") || qEnvironmentVariableIsEmpty("WINE"))
            QSKIP("no Wine environment: run the tests through scripts/test.sh, which starts one");
        QVERIFY2(QFile::exists(QStringLiteral(ZV_PROFILE_ORACLE)),
                 "profile_oracle.exe is missing: scripts/build.sh builds it in the cross-built tree first");
        QVERIFY(m_dir.isValid());
        m_cases = cases();
        m_ourWrites.resize(m_cases.size());

        QByteArray requests;
        // A read request is "R", the Windows path, the section and the name, separated by tabs and
        // ended by a newline, all in UTF-8.
        const auto read = [&](const QString &path, const Query &query) {
            requests += "R\t" + windowsPath(path).toUtf8() + '\t' + query.section.toUtf8() + '\t'
                        + query.name.toUtf8() + '\n';
        };
        for (int i = 0; i < m_cases.size(); ++i) {
            const Case &c = m_cases.at(i);
            const auto writeFile = [](const QString &path, const QByteArray &bytes) {
                QFile out(path);
                return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
            };
            // Every case gets its crafted file, even when its writes list is empty. Only cases
            // with writes get the two copies.
            QVERIFY(writeFile(file(i), c.bytes));
            for (const Query &query : c.queries)
                read(file(i), query);
            if (c.writes.isEmpty())
                continue;
            QVERIFY(writeFile(file(i, "-ours"), c.bytes));
            QVERIFY(writeFile(file(i, "-theirs"), c.bytes));
            QVector<bool> ours;
            for (const Write &write : c.writes) {
                // Our writes run now, before the oracle starts, so its reads of "-ours" see what
                // we wrote. Wine's writes are only queued, ahead of its reads of "-theirs".
                ours.append(writeProfileString(file(i, "-ours"), write.section, write.name, write.value));
                requests += "W\t" + windowsPath(file(i, "-theirs")).toUtf8() + '\t' + write.section.toUtf8() + '\t'
                            + write.name.toUtf8() + '\t' + write.value.toUtf8() + '\n';
            }
            m_ourWrites[i] = ours;
            for (const Query &query : afterWriteQueries(c))
                read(file(i, "-ours"), query);
            for (const Query &query : afterWriteQueries(c))
                read(file(i, "-theirs"), query);
        }
        const QString requestPath = m_dir.path() + QStringLiteral("/requests.txt");
        const QString answerPath = m_dir.path() + QStringLiteral("/answers.txt");
        {
            QFile out(requestPath);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(requests) == requests.size());
        }

        QProcess oracle;
        oracle.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs the ZV_WINE_EXEC script with bash. It gets the oracle and the two files as Windows
        // paths, so the oracle can open them under Wine.
        oracle.start(QStringLiteral("bash"), {QStringLiteral(ZV_WINE_EXEC), QStringLiteral(ZV_PROFILE_ORACLE),
                                              windowsPath(requestPath), windowsPath(answerPath)});
        // 120000 ms is the two minutes the message names.
        QVERIFY2(oracle.waitForFinished(120000), "profile_oracle.exe did not end within two minutes");
        QCOMPARE(oracle.exitCode(), 0);

        QFile in(answerPath);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The split leaves an empty last element after a final newline. take consumes only as many
        // lines as were asked for, so that element is never read.
        QList<QByteArray> lines = in.readAll().split('\n');
        int next = 0;
        // Past the last line, take yields "<no answer>". parseAnswer finds no tab there and turns
        // it into a bad answer, so a short answer file fails the affected rows instead of indexing
        // past the list.
        const auto take = [&]() { return next < lines.size() ? lines.at(next++) : QByteArray("<no answer>"); };
        // Must walk the cases in the order the requests were queued: the crafted reads, then one
        // line per write, then the reads on our copy, then the reads on theirs.
        for (const Case &c : qAsConst(m_cases)) {
            QVector<Answer> crafted;
            for (int q = 0; q < c.queries.size(); ++q)
                crafted.append(parseAnswer(take()));
            m_crafted.append(crafted);
            QVector<QByteArray> theirs;
            QVector<Answer> onOurs;
            QVector<Answer> onTheirs;
            if (!c.writes.isEmpty()) {
                for (int w = 0; w < c.writes.size(); ++w)
                    theirs.append(take());
                for (int q = 0; q < afterWriteQueries(c).size(); ++q)
                    onOurs.append(parseAnswer(take()));
                for (int q = 0; q < afterWriteQueries(c).size(); ++q)
                    onTheirs.append(parseAnswer(take()));
            }
            m_theirWrites.append(theirs);
            m_onOurCopy.append(onOurs);
            m_onTheirCopy.append(onTheirs);
        }
        qInfo("%d crafted files, %d of them written through both sides", int(m_cases.size()),
              int(std::count_if(m_cases.cbegin(), m_cases.cend(), [](const Case &c) { return !c.writes.isEmpty(); })));
    }

    void readsAndWritesAsTheProfileFunctions_data()
    {
        QTest::addColumn<int>("index");
        // Builds a fresh table only for the row names. The rows use m_cases from initTestCase by
        // index, which lines up because cases() always returns the same table.
        const QVector<Case> table = cases();
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(table.at(i).name) << i;
    }

    void readsAndWritesAsTheProfileFunctions()
    {
        QFETCH(int, index);
        const Case &c = m_cases.at(index);
        QStringList differences;
        const auto compare = [&](const char *where, const QString &path, const QVector<Query> &queries,
                                 const QVector<Answer> &answers) {
            for (int q = 0; q < queries.size(); ++q) {
                const Query &query = queries.at(q);
                const QString ours = readProfileString(path, query.section, query.name);
                const Answer &theirs = answers.at(q);
                // The numbers are always compared, ours being profileInt of our string. Values are
                // skipped for numberOnly reads. The isNull test is needed because QString counts a
                // null and an empty string as equal, so "missing" and "" would otherwise match.
                const bool same = theirs.number == profileInt(ours)
                                  && (query.numberOnly || (theirs.value.isNull() == ours.isNull() && theirs.value == ours));
                if (!same)
                    differences << QStringLiteral("%1 %2/%3: ours %4 (%5), theirs %6 (%7)")
                                       .arg(QLatin1String(where), query.section, query.name, shown(ours))
                                       .arg(profileInt(ours))
                                       .arg(shown(theirs.value))
                                       .arg(theirs.number);
            }
        };
        compare("crafted", file(index), c.queries, m_crafted.at(index));
        if (!c.writes.isEmpty()) {
            for (int w = 0; w < c.writes.size(); ++w) {
                // A failed write on either side stops the row before the reads after the write are
                // compared.
                QVERIFY2(m_ourWrites.at(index).at(w), qPrintable(QStringLiteral("our write of %1/%2 failed")
                                                                     .arg(c.writes.at(w).section, c.writes.at(w).name)));
                QCOMPARE(m_theirWrites.at(index).at(w), QByteArray("ok"));
            }
            const QVector<Query> after = afterWriteQueries(c);
            compare("after our write:", file(index, "-ours"), after, m_onOurCopy.at(index));
            compare("after theirs:", file(index, "-theirs"), after, m_onTheirCopy.at(index));
            // What we wrote, they read as written.
            for (int w = 0; w < c.writes.size(); ++w) {
                // Wine's read of the written key on our copy. With three queries and one write,
                // that is index 3.
                const Answer &theirs = m_onOurCopy.at(index).at(c.queries.size() + w);
                // A missing answer is null and differs from any written value, so it is reported
                // here too.
                if (theirs.value != c.writes.at(w).value)
                    differences << QStringLiteral("we wrote %1/%2 = %3, they read %4")
                                       .arg(c.writes.at(w).section, c.writes.at(w).name, shown(c.writes.at(w).value),
                                            shown(theirs.value));
            }
        }
        // A case with a kept difference passes only while some difference shows up. If both sides
        // come to agree, the row fails, which flags the table entry as no longer needed.
        if (*c.keptDifference) {
            // Kept on purpose; the reason stands in the table and is printed with the run.
            QVERIFY2(!differences.isEmpty(), "the profile functions now read this as we do: the kept difference is gone");
            qInfo("kept difference, %s: %s", qPrintable(differences.join(QStringLiteral("; "))), c.keptDifference);
            return;
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n   "))));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ProfileFunctionsDiffTest)
#include "ProfileFunctionsDiffTest.moc"
