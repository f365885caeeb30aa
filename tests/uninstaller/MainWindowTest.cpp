// Drives the uninstaller's window in-process with simulated input, against a throw-away
// profile with fake outside programs, and checks what the user and the file system see.

#include "Launch.h"
#include "MainWindow.h"
#include "MessageBoxDialog.h"
#include "ProcessLookup.h"
#include "StyleSheets.h"
#include "TestProfile.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Template for the progress label: arg(n) fills %1 and the trailing % stays literal, so arg(42)
// ends in "42%". Tests compare the label only against arg(0) through arg(100).
const QString kProgress = QStringLiteral("正在卸载，请不要关闭 %1%");

} // namespace

// QtTest runs each private slot as a test. init() and cleanup() wrap every slot and every data
// row, so each one starts from a fresh install folder and a fresh window.
class MainWindowTest : public QObject
{
    Q_OBJECT

public:
    // Only a reference to the profile is kept, so the TestProfile passed in must outlive this
    // object.
    explicit MainWindowTest(const TestProfile &profile) : m_profile(profile) {}

private slots:
    void init();
    void cleanup();

    void opensCentredWithTransparentMargin();
    void productNameInTitleOnlyOnFirstPage();
    void progressCountsToFinishPage();
    // Each _data slot fills the table for the slot of the same name, and QtTest runs that slot
    // once per row.
    void continueMovesRemoverAndStartsItOnce_data();
    void continueMovesRemoverAndStartsItOnce();
    void removerThatCannotStartIsToldNotFinished_data();
    void removerThatCannotStartIsToldNotFinished();
    void pageButtonsCloseTheWindow_data();
    void pageButtonsCloseTheWindow();
    void installNewStartsInstallerOrSaysWhyNot_data();
    void installNewStartsInstallerOrSaysWhyNot();
    void nothingIsMadeInTheUsersFolders_data();
    void nothingIsMadeInTheUsersFolders();
    void minimizeButtonMinimizes();
    void closeAsksFirstOverDimmedWindow_data();
    void closeAsksFirstOverDimmedWindow();
    void progressGoesOnWhileBoxIsOpen();
    void dragByClientAreaMovesWindow_data();
    void dragByClientAreaMovesWindow();
    void boxDragsByTopRowOnly_data();
    void boxDragsByTopRowOnly();

private:
    template <typename T>
    T *child(const char *name) const
    {
        // Searches all descendants of the window by objectName. Callers use the result without a
        // null check, so the name must match an object of the window.
        return m_window->findChild<T *>(QLatin1String(name));
    }
    // Index of the window's page stack: the tests treat 0 as the first page, 1 as the progress
    // page and 2 as the finish page.
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    // init() rebuilds this folder before each test.
    QString installDir() const { return m_profile.root() + QStringLiteral("/程序/Velmora"); }
    // Log and release files lie directly in the profile root, so init() can delete them by name.
    QString log(const char *name) const { return m_profile.root() + QLatin1Char('/') + QLatin1String(name); }
    // Sets Install/exepath to the given folder and user/uninstreturn to 1 in the profile's app
    // settings.
    void writeIni(const QString &exepath) const;
    // Runs the fake remover program as nuninst.exe of folder until cleanup() lets it end; it
    // logs to running.log.
    void runRemoverIn(const QString &folder);
    // A snapshot of a modal box, taken from inside the box's own event loop. If no modal box was
    // found, shown stays false.
    struct BoxSeen
    {
        bool shown = false;
        bool overDimmedWindow = false;
        QPoint pos;
        QStringList texts; // title, tip, then the text of each visible button
        QImage picture;    // the box over the dimmed window, as the user sees it
    };
    // Clicks the button and answers a box that comes up with its visible main button.
    BoxSeen clickAndAnswer(const char *button);
    BoxSeen clickContinue() { return clickAndAnswer("btn_continueUninstall"); }
    // Clicks the title-row close button and runs inBox while the box is open.
    void withCloseBox(const std::function<void(MessageBoxDialog *)> &inBox);

    // Owned by the caller of the constructor.
    const TestProfile &m_profile;
    // Destroyed in cleanup() before any running remover is released.
    std::unique_ptr<MainWindow> m_window;
    // Set only by runRemoverIn(). If it is set, cleanup() releases the remover and waits for it,
    // and removerThatCannotStartIsToldNotFinished() checks the running process.
    std::unique_ptr<QProcess> m_running;
};

void MainWindowTest::writeIni(const QString &exepath) const
{
    // Every test that calls this rewrites both keys, so a folder set by an earlier row never
    // carries over.
    m_profile.writeAppIni({{QStringLiteral("Install/exepath"), exepath},
                           {QStringLiteral("user/uninstreturn"), QStringLiteral("1")}});
}

void MainWindowTest::runRemoverIn(const QString &folder)
{
    const QString program = folder + QStringLiteral("/nuninst.exe");
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(program);
    QVERIFY(QFile::copy(QStringLiteral(FAKE_REMOVER), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_FAKE_REMOVER_LOG"), log("running.log"));
    environment.insert(QStringLiteral("ZV_FAKE_REMOVER_RELEASE"), log("release"));
    m_running = std::make_unique<QProcess>();
    m_running->setProcessEnvironment(environment);
    m_running->start(program, QStringList());
    QVERIFY(m_running->waitForStarted(5000));
    // A waitForStarted() result alone does not show the program reached its own code. The test
    // goes on only once the program has logged its run.
    QVERIFY(waitUntil([&] { return loggedRuns(log("running.log")).size() == 1; }, 5000));
}

// Clears the three checks an earlier test may have replaced, before anything else. Without this, a
// program check that refuses everything would leak into the next test.
void MainWindowTest::init()
{
    setProgramCheck(nullptr);
    setFolderCheck(nullptr);
    setUserShell(nullptr);
    // Removing the parent of the install folder also removes leftovers such as the
    // nuninst.exe/keep folder made by the "move" row, or the long nested folder.
    QDir(m_profile.root() + QStringLiteral("/程序")).removeRecursively();
    QVERIFY(QDir().mkpath(installDir()));
    // Fresh logs make loggedRuns() count only the runs of the current test.
    for (const char *name : {"remover.log", "installer.log", "running.log", "release"})
        QFile::remove(log(name));
    QFile::remove(m_profile.dataDir() + QStringLiteral("/installer.exe"));
    writeIni(installDir());
    // The default uninst.data is a fake program that logs to remover.log, so any run of it by the
    // window shows up there.
    writeFakeProgram(installDir() + QStringLiteral("/uninst.data"), log("remover.log"));

    m_window = std::make_unique<MainWindow>();
    m_window->show();
    // Grabs and simulated clicks need a mapped window, so the test waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MainWindowTest::cleanup()
{
    // The window goes first, so it is no longer watching or holding the remover when the remover
    // is released.
    m_window.reset();
    if (m_running) {
        // Opening for writing creates the empty release file, which lets the fake remover end. The
        // temporary QFile closes it at the end of the statement.
        QFile(log("release")).open(QIODevice::WriteOnly);
        m_running->waitForFinished(10000);
        m_running.reset();
    }
    // continueMovesRemoverAndStartsItOnce() changes the current directory, so it is set back for
    // every test.
    QDir::setCurrent(m_profile.root());
}

// The timer is armed before the click because the close button opens a modal box whose loop blocks
// mouseClick(). The timer then fires inside that nested loop. inBox may receive nullptr when no
// modal widget is active, and must allow for that.
void MainWindowTest::withCloseBox(const std::function<void(MessageBoxDialog *)> &inBox)
{
    bool ran = false;
    QTimer::singleShot(50, [&] {
        ran = true;
        auto *box = qobject_cast<MessageBoxDialog *>(QApplication::activeModalWidget());
        inBox(box);
        // Never leave the nested loop running, whatever the check did.
        if (box && box->isVisible())
            box->reject();
    });
    QTest::mouseClick(child<QPushButton>("btn_close"), Qt::LeftButton);
    // ran is true here only if the click blocked in a modal loop for at least 50 ms. With no box,
    // mouseClick() returns before the timer fires and this check fails.
    QVERIFY(ran);
}

// Like withCloseBox(), but a box is optional. With no box, the click returns at once, and
// waitUntil() lets the timer fire later with shown still false.
MainWindowTest::BoxSeen MainWindowTest::clickAndAnswer(const char *button)
{
    BoxSeen seen;
    bool ran = false;
    QTimer::singleShot(50, [&] {
        ran = true;
        auto *box = qobject_cast<MessageBoxDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = box->isVisible() && box->isModal();
        // The dimming layer is found by objectName.
        auto *overlay = m_window->findChild<QWidget *>(QStringLiteral("ShadowWindowObj"));
        seen.overDimmedWindow = overlay && overlay->isVisible();
        seen.pos = box->pos();
        for (const char *name : {"label", "label_tips"})
            seen.texts.append(box->findChild<QLabel *>(QLatin1String(name))->text());
        QPushButton *answer = nullptr;
        // Because btn_cancel comes second, it becomes the answer when both buttons are visible,
        // and btn_ok is clicked only when it is the only visible one.
        for (const char *name : {"btn_ok", "btn_cancel"}) {
            auto *button = box->findChild<QPushButton *>(QLatin1String(name));
            if (button->isVisible()) {
                seen.texts.append(button->text());
                answer = button;
            }
        }
        // The box is its own top-level window, so the window grab lacks it. The box image is
        // painted at the box's global position minus the window's. A box centred in the 718x434
        // window lands at (151, 111).
        seen.picture = m_window->grab().toImage();
        QPainter painter(&seen.picture);
        painter.drawImage(box->mapToGlobal(QPoint()) - m_window->mapToGlobal(QPoint()),
                          box->grab().toImage());
        painter.end();
        // Clicking inside the nested loop lets the button close the box. reject() ends the loop if
        // the click did not.
        if (answer)
            QTest::mouseClick(answer, Qt::LeftButton);
        if (box->isVisible())
            box->reject();
    });
    QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    waitUntil([&] { return ran; }, 3000);
    return seen;
}

// --- layout and pages ---

void MainWindowTest::opensCentredWithTransparentMargin()
{
    QCOMPARE(m_window->size(), QSize(718, 434));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Only the screen's width and height are used, so the expected position assumes the primary
    // screen starts at (0, 0). A 1920x1080 screen gives (601, 323).
    QCOMPARE(m_window->pos(), QPoint((screen.width() - 718) / 2, (screen.height() - 434) / 2));
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);

    // The 9-pixel margin is see-through but for a faint shadow; the page starts inside it.
    const QImage picture = m_window->grab().toImage();
    // x = 2 and x = 715 both fall inside the 9-pixel margin on the left and right sides, which
    // spans 709 to 717. x = 300 lies well inside the page.
    QVERIFY(qAlpha(picture.pixel(2, 200)) < 40);
    QVERIFY(qAlpha(picture.pixel(715, 200)) < 40);
    QCOMPARE(qAlpha(picture.pixel(300, 200)), 255);
    QCOMPARE(page(), 0);
}

void MainWindowTest::productNameInTitleOnlyOnFirstPage()
{
    for (const char *name : {"label_softName1", "label_softName", "label_softname3"})
        QCOMPARE(child<QLabel>(name)->text(), QStringLiteral("Velmora"));
    auto *title = child<QLabel>("label_softName1");
    QVERIFY(title->isVisible());
    QVERIFY(child<QWidget>("centralwidget")->styleSheet().contains(QLatin1String("bk01.png")));

    // With the default setup from init(), this click starts the fake remover and goes straight to
    // page 1 without a box.
    QTest::mouseClick(child<QPushButton>("btn_continueUninstall"), Qt::LeftButton);
    QCOMPARE(page(), 1);
    QVERIFY(!title->isVisible());
    QVERIFY(child<QWidget>("centralwidget")->styleSheet().contains(QLatin1String("bk02.png")));
}

void MainWindowTest::progressCountsToFinishPage()
{
    auto *label = child<QLabel>("label_2");
    QCOMPARE(label->text(), kProgress.arg(0));

    // Each distinct text the label shows is appended once. The poll must run faster than the
    // ticks, or a skipped value would break the comparison with the full list.
    QStringList seen;
    QElapsedTimer clock;
    qint64 firstTickMs = -1;
    // The clock starts with the click: the remover is started inside it, after the timer.
    clock.start();
    QTest::mouseClick(child<QPushButton>("btn_continueUninstall"), Qt::LeftButton);
    QVERIFY(waitUntil(
        [&] {
            if (seen.isEmpty() || seen.last() != label->text()) {
                seen.append(label->text());
                // firstTickMs is the time from the click to the first text other than 0%.
                if (firstTickMs < 0 && label->text() != kProgress.arg(0))
                    firstTickMs = clock.elapsed();
            }
            return page() == 2;
        },
        80000));
    const qint64 totalMs = clock.elapsed();

    QStringList expected{kProgress.arg(0)};
    for (int n = 1; n <= 100; ++n)
        expected.append(kProgress.arg(n));
    QCOMPARE(seen, expected);
    // The timer's period is a floor the code keeps; above it only hangs are judged, at ten times
    // the quiet figures (one tick of 80 ms, a hundred of them).
    QVERIFY2(firstTickMs >= 60 && firstTickMs < 800, qPrintable(QString::number(firstTickMs)));
    QVERIFY2(totalMs >= 7900 && totalMs < 80000, qPrintable(QString::number(totalMs)));
    // The test expects the slider to stop at 99 and be disabled on the finish page, while the
    // label reads 100%.
    QCOMPARE(child<QSlider>("horizontalSlider")->value(), 99);
    QVERIFY(!child<QSlider>("horizontalSlider")->isEnabled());
    QVERIFY(!child<QLabel>("label_softName1")->isVisible());
    QVERIFY(child<QWidget>("centralwidget")->styleSheet().contains(QLatin1String("bk03.png")));

    // The finish page stays as it is.
    QTest::qWait(300);
    QCOMPARE(page(), 2);
    QCOMPARE(label->text(), kProgress.arg(100));
}

// --- the remover ---

void MainWindowTest::continueMovesRemoverAndStartsItOnce_data()
{
    // The table's columns are: exepath, which may hold @INSTALL@ or @ROOT@ for the test to
    // replace; source, which writes uninst.data; stale, which puts a nuninst.exe in place before
    // the click; and starts, which says whether the remover is expected to run.
    QTest::addColumn<QString>("exepath");
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("starts");

    QTest::newRow("remover present") << QStringLiteral("@INSTALL@") << true << false << true;
    QTest::newRow("trailing separator") << QStringLiteral("@INSTALL@/") << true << false << true;
    // A fresh uninst.data belongs to the package installed now; the old remover gives way.
    QTest::newRow("old nuninst.exe in the way") << QStringLiteral("@INSTALL@") << true << true << true;
    // An earlier run moved the remover and was cut off before it ran.
    QTest::newRow("nuninst.exe left by an earlier run") << QStringLiteral("@INSTALL@") << false << true << true;
    // Kept as written, as a Windows program writes its path; here "\n" is part of the name.
    QTest::newRow("single backslash in the folder") << QStringLiteral("@INSTALL@\\new") << true << false << true;
    // Only a remover of this install folder keeps another from starting.
    QTest::newRow("a remover of another folder runs") << QStringLiteral("@INSTALL@") << true << false << true;
    // A null QString stays empty after both replace() calls.
    QTest::newRow("empty exepath") << QString() << true << false << false;
    // The current directory is set to the profile root, so this path would reach the real install
    // folder if the window resolved it. The row expects that it is not followed.
    QTest::newRow("relative exepath") << QStringLiteral("程序/Velmora") << true << false << false;
    QTest::newRow("missing folder") << QStringLiteral("@ROOT@/gone") << true << false << false;
}

void MainWindowTest::continueMovesRemoverAndStartsItOnce()
{
    QFETCH(QString, exepath);
    QFETCH(bool, source);
    QFETCH(bool, stale);
    QFETCH(bool, starts);
    exepath.replace(QStringLiteral("@INSTALL@"), installDir());
    exepath.replace(QStringLiteral("@ROOT@"), m_profile.root());
    // The remover lies in the install folder, or beside it in the one with the backslash.
    const QString folder = exepath.endsWith(QLatin1String("\\new")) ? exepath : installDir();
    QVERIFY(QDir().mkpath(folder));
    writeIni(exepath);
    // A relative folder would resolve to the real one from here.
    QDir::setCurrent(m_profile.root());

    const QString sourcePath = folder + QStringLiteral("/uninst.data");
    const QString target = folder + QStringLiteral("/nuninst.exe");
    // The uninst.data from init() is removed, so only what this row writes counts as the source.
    QFile::remove(installDir() + QStringLiteral("/uninst.data"));
    if (source)
        writeFakeProgram(sourcePath, log("remover.log"));
    if (stale)
        writeFakeProgram(target, log(source ? "stale.log" : "remover.log"));
    if (QTest::currentDataTag() == QLatin1String("a remover of another folder runs")) {
        QVERIFY(QDir().mkpath(m_profile.root() + QStringLiteral("/other")));
        runRemoverIn(m_profile.root() + QStringLiteral("/other"));
    }

    const BoxSeen box = clickContinue();
    // A box shows up exactly when the remover is not expected to start.
    QCOMPARE(box.shown, !starts);
    QTest::qWait(600);

    if (starts) {
        QCOMPARE(page(), 1);
        // A missing source together with an existing target shows the file was moved, not copied.
        QVERIFY(!QFile::exists(sourcePath));
        QVERIFY(QFile::exists(target));
        QVERIFY(waitUntil([&] { return !loggedRuns(log("remover.log")).isEmpty(); }, 3000));
        // The extra 200 ms catches a second start after the first logged run.
        QTest::qWait(200);
        // Exactly one run, with no arguments: a single empty argument list.
        QCOMPARE(loggedRuns(log("remover.log")), QVector<QStringList>{QStringList()});
        QVERIFY(loggedRuns(log("stale.log")).isEmpty());
        QVERIFY(child<QLabel>("label_2")->text() != kProgress.arg(0));
    } else {
        QVERIFY(QFile::exists(sourcePath));
        QVERIFY(loggedRuns(log("remover.log")).isEmpty());
        QCOMPARE(page(), 0);
        QCOMPARE(child<QLabel>("label_2")->text(), kProgress.arg(0));
    }
}

// What keeps the remover from starting, and what the box then says.
void MainWindowTest::removerThatCannotStartIsToldNotFinished_data()
{
    // fault picks the setup in the test slot. In tip, @INSTALL@ stands for the folder line the box
    // shows.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("tip");

    QTest::newRow("install folder missing") << QStringLiteral("folder") << QStringLiteral("找不到安装目录");
    QTest::newRow("uninst.data missing") << QStringLiteral("source") << QStringLiteral("安装目录中缺少 uninst.data");
    QTest::newRow("move to nuninst.exe fails")
        << QStringLiteral("move") << QStringLiteral("无法将 uninst.data 改名为 nuninst.exe");
    QTest::newRow("remover will not start") << QStringLiteral("start") << QStringLiteral("无法运行 nuninst.exe");
    QTest::newRow("install folder others may write")
        << QStringLiteral("unsafe") << QStringLiteral("安装目录不是仅管理员可写的目录：\n@INSTALL@");
    QTest::newRow("install folder others may write, a long name")
        << QStringLiteral("unsafe long") << QStringLiteral("安装目录不是仅管理员可写的目录：\n@INSTALL@");
    QTest::newRow("remover not the vendor's")
        << QStringLiteral("refused") << QStringLiteral("nuninst.exe 没有 Velmora 的有效数字签名");
    // A second run of the program after the first ended, while the remover it started goes on.
    QTest::newRow("remover of this folder runs") << QStringLiteral("running")
                                                 << QStringLiteral("卸载程序正在运行，请等待其完成");
    QTest::newRow("remover runs, a new uninst.data beside it")
        << QStringLiteral("running beside new") << QStringLiteral("卸载程序正在运行，请等待其完成");
}

// Each fault value sets up one cause before the click. After the box is answered, the window must
// be back on page 0 with nothing started.
void MainWindowTest::removerThatCannotStartIsToldNotFinished()
{
    QFETCH(QString, fault);
    QFETCH(QString, tip);
    const QString source = installDir() + QStringLiteral("/uninst.data");
    if (fault == QLatin1String("folder")) {
        // The settings point at a folder that does not exist.
        writeIni(m_profile.root() + QStringLiteral("/gone"));
    } else if (fault == QLatin1String("source")) {
        QVERIFY(QFile::remove(source));
    } else if (fault == QLatin1String("move")) {
        // A folder that is not empty cannot be replaced by a file.
        QVERIFY(QDir().mkpath(installDir() + QStringLiteral("/nuninst.exe/keep")));
    } else if (fault == QLatin1String("refused")) {
        // The program check hook refuses every path.
        setProgramCheck([](const QString &) { return false; });
    } else if (fault.startsWith(QLatin1String("unsafe"))) {
        setFolderCheck([](const QString &) { return false; });
        if (fault.endsWith(QLatin1String("long"))) {
            // repeated(4) gives four nested levels of the long name under the install folder, so
            // the folder line is long enough to need shortening.
            const QString folder = installDir() + QStringLiteral("/一个名字很长很长的安装目录").repeated(4);
            QVERIFY(QDir().mkpath(folder));
            writeIni(folder);
        }
    } else if (fault.startsWith(QLatin1String("running"))) {
        // In the "running" row only the running nuninst.exe is left. In the "running beside new"
        // row, a fresh uninst.data lies beside it.
        if (fault == QLatin1String("running"))
            QVERIFY(QFile::remove(source));
        runRemoverIn(installDir());
    } else {
        // The remaining row is "start". uninst.data gets read and write permission for its owner
        // only, with no execute bit, so it can be moved but not run.
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    const BoxSeen box = clickContinue();
    QVERIFY(box.shown);
    // Pictures are saved only when UNINSTALLER_SHOTS names a folder that exists or can be made, as
    // remover-<fault>.png.
    const QString shots = qEnvironmentVariable("UNINSTALLER_SHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        box.picture.save(QStringLiteral("%1/remover-%2.png").arg(shots, fault));
    QVERIFY(box.overDimmedWindow);
    if (tip.contains(QStringLiteral("@INSTALL@"))) {
        // The folder named on a line of its own, its middle left out where it is too wide for
        // the box, which keeps its size.
        const QString folder = QDir::toNativeSeparators(installFolder());
        // Everything after the first newline of the tip is the folder line.
        const QString named = box.texts.value(1).section(QLatin1Char('\n'), 1);
        // 0x2026 is the horizontal ellipsis. An elided line must keep more than 8 characters
        // before it, and more than 7 after it. Example: at index 12 of a 30-character line, the
        // first 12 characters must start the folder and the last 17 must end it.
        const int cut = named.indexOf(QChar(0x2026));
        QVERIFY2(named == folder
                     || (cut > 8 && folder.startsWith(named.left(cut)) && folder.endsWith(named.mid(cut + 1))
                         && named.size() - cut > 8),
                 qPrintable(named));
        // With the placeholder replaced by the line as shown, the full comparison below checks the
        // rest of the tip exactly.
        tip.replace(QStringLiteral("@INSTALL@"), named);
    }
    QCOMPARE(box.texts, (QStringList{QStringLiteral("无法启动卸载程序"), tip, QStringLiteral("确定")}));
    // A 416x212 box centred in the 718x434 window sits at offset (151, 111).
    QCOMPARE(box.pos, m_window->mapToGlobal(QPoint((718 - 416) / 2, (434 - 212) / 2)));

    // Back on the first page, ready to try again; no progress runs on to the finish page.
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("ShadowWindowObj"))->isVisible());
    QCOMPARE(page(), 0);
    // Waiting 500 ms shows that no progress timer was left running after the refusal.
    QTest::qWait(500);
    QCOMPARE(page(), 0);
    QCOMPARE(child<QLabel>("label_2")->text(), kProgress.arg(0));
    QCOMPARE(child<QSlider>("horizontalSlider")->value(), 0);
    QVERIFY(m_window->isVisible());
    QVERIFY(loggedRuns(log("remover.log")).isEmpty());
    // This holds only in the rows that called runRemoverIn().
    if (m_running) {
        // The running remover was neither started again nor replaced.
        QCOMPARE(loggedRuns(log("running.log")).size(), 1);
        QCOMPARE(QFileInfo::exists(source), fault != QLatin1String("running"));
        // The running process's image path must still be the install folder's nuninst.exe, so
        // nothing was moved onto the path it runs from.
        QCOMPARE(processImagePath(quint32(m_running->processId())),
                 QFileInfo(installDir() + QStringLiteral("/nuninst.exe")).canonicalFilePath());
    }
}

// --- closing ---

void MainWindowTest::pageButtonsCloseTheWindow_data()
{
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<QString>("button");

    QTest::newRow("再想想") << 0 << QStringLiteral("btn_thinkAgain");
    QTest::newRow("完成卸载") << 2 << QStringLiteral("btn_finished");
}

void MainWindowTest::pageButtonsCloseTheWindow()
{
    QFETCH(int, pageIndex);
    QFETCH(QString, button);
    // showPage is called by name through the meta-object system, so it must remain a slot or
    // invokable of MainWindow. This jumps straight to the page.
    QMetaObject::invokeMethod(m_window.get(), "showPage", Q_ARG(int, pageIndex));
    auto *target = m_window->findChild<QPushButton *>(button);
    QVERIFY(target->isVisible());
    QTest::mouseClick(target, Qt::LeftButton);
    // Both buttons hide the window without a box, and neither starts the installer.
    QVERIFY(!m_window->isVisible());
    QVERIFY(loggedRuns(log("installer.log")).isEmpty());
}

// installer.exe lies in the user's data folder: it is never started here, elevated, nor copied,
// but handed by its own path to the user's shell once it passes the check.
void MainWindowTest::installNewStartsInstallerOrSaysWhyNot_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("accepted");
    // Values other than 0 install a shell hook. A value of 0 leaves the null hook that init() set.
    QTest::addColumn<int>("shell"); // 0: none at all (the native program's), 1: takes it, 2: does not answer
    QTest::addColumn<QString>("tip"); // empty: handed over, the window closed
    const QString noShell = QStringLiteral("找不到当前用户的桌面，无法启动 installer.exe");
    QTest::newRow("installer.exe present, the user's shell takes it") << true << true << 1 << QString();
    QTest::newRow("installer.exe present, no user's shell answers") << true << true << 2 << noShell;
    QTest::newRow("installer.exe present, no user's shell at all") << true << true << 0 << noShell;
    QTest::newRow("installer.exe missing") << false << true << 1 << QStringLiteral("找不到 installer.exe");
    QTest::newRow("installer.exe not the vendor's")
        << true << false << 1 << QStringLiteral("installer.exe 没有 Velmora 的有效数字签名");
}

void MainWindowTest::installNewStartsInstallerOrSaysWhyNot()
{
    QFETCH(bool, present);
    QFETCH(bool, accepted);
    QFETCH(int, shell);
    QFETCH(QString, tip);
    const QString installer = m_profile.dataDir() + QStringLiteral("/installer.exe");
    if (present)
        writeFakeProgram(installer, log("installer.log"));
    QStringList checked;
    // Every path given to the program check is recorded, cleaned, so the test can see whether a
    // check happened and on which path.
    setProgramCheck([&](const QString &path) {
        checked.append(QDir::cleanPath(path));
        return accepted;
    });
    QStringList handed;
    if (shell != 0) {
        // The hook records each path handed to the shell. It reports success only for shell value
        // 1.
        setUserShell([&](const QString &path) {
            handed.append(QDir::cleanPath(path));
            return shell == 1;
        });
    }
    // The guard clears the shell hook even when a QVERIFY returns early. init() clears the program
    // check.
    const auto forgetShell = qScopeGuard([] { setUserShell(nullptr); });
    QMetaObject::invokeMethod(m_window.get(), "showPage", Q_ARG(int, 2));

    const BoxSeen box = clickAndAnswer("btn_installNew");
    // The check runs once, and only when installer.exe exists.
    QCOMPARE(checked, present ? QStringList{installer} : QStringList());
    // Handed over as it lies, only once it passed the check.
    QCOMPARE(handed, present && accepted && shell != 0 ? QStringList{installer} : QStringList());
    // Whatever the outcome, this process started nothing: the program would run as administrator.
    QVERIFY(loggedRuns(log("installer.log")).isEmpty());
    const QStringList dataFiles = present ? QStringList{QStringLiteral("APP.ini"), QStringLiteral("installer.exe")}
                                          : QStringList{QStringLiteral("APP.ini")};
    // The data folder must hold exactly APP.ini, plus installer.exe when it was written, so
    // nothing was copied or created there.
    QCOMPARE(QDir(m_profile.dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dataFiles);
    // An empty tip means the installer was handed over: no box, and the window is hidden.
    if (tip.isEmpty()) {
        QVERIFY(!box.shown);
        QVERIFY(!m_window->isVisible());
        return;
    }
    // Said over the finish page, which stays.
    QVERIFY(box.shown);
    const QString shots = qEnvironmentVariable("UNINSTALLER_SHOTS");
    // Every run of characters other than letters and dots in the data tag becomes "-".
    // "installer.exe missing" gives installer-installer.exe-missing.png.
    if (!shots.isEmpty() && QDir().mkpath(shots))
        box.picture.save(QStringLiteral("%1/installer-%2.png")
                             .arg(shots, QString::fromLatin1(QTest::currentDataTag())
                                             .replace(QRegularExpression(QStringLiteral("[^A-Za-z.]+")),
                                                      QStringLiteral("-"))));
    QVERIFY(box.overDimmedWindow);
    QCOMPARE(box.texts, (QStringList{QStringLiteral("无法启动安装程序"), tip, QStringLiteral("确定")}));
    QVERIFY(m_window->isVisible());
    QCOMPARE(page(), 2);
}

// The user's folders are only read, wherever their names or a link lead: the window, the
// remover's start and "安装新包" make nothing there, and a missing data folder reads as one
// without APP.ini.
void MainWindowTest::nothingIsMadeInTheUsersFolders_data()
{
    QTest::addColumn<bool>("linked"); // the Roaming folder a link to another, empty one
    QTest::newRow("no data folder") << false;
    QTest::newRow("Roaming a link to an empty folder") << true;
}

void MainWindowTest::nothingIsMadeInTheUsersFolders()
{
    QFETCH(bool, linked);
    // The window is rebuilt only after Roaming has been swapped.
    m_window.reset();
    const QString roaming = m_profile.roamingDir();
    const QString aside = m_profile.root() + QStringLiteral("/Roaming.aside");
    const QString elsewhere = m_profile.root() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().rename(roaming, aside));
    // A link is removed as a file first, then a real folder is removed recursively. Only then is
    // the original Roaming renamed back.
    const auto restore = qScopeGuard([&] {
        QFile::remove(roaming);
        QDir(roaming).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().rename(aside, roaming);
    });
    // In both rows, Roaming starts empty, either as a real folder or through a link to an empty
    // folder.
    if (linked) {
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, roaming));
    } else {
        QVERIFY(QDir().mkpath(roaming));
    }
    const QString looked = linked ? elsewhere : roaming;
    // The shell would take anything, so the outcome below depends only on installer.exe not being
    // found.
    setUserShell([](const QString &) { return true; });
    const auto forgetShell = qScopeGuard([] { setUserShell(nullptr); });

    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const BoxSeen remover = clickContinue();
    // The test expects the tip for a missing install folder.
    QCOMPARE(remover.texts.value(1), QStringLiteral("找不到安装目录"));
    QMetaObject::invokeMethod(m_window.get(), "showPage", Q_ARG(int, 2));
    const BoxSeen installer = clickAndAnswer("btn_installNew");
    QCOMPARE(installer.texts.value(1), QStringLiteral("找不到 installer.exe"));
    // Hidden and system entries count too, so not even a settings stub may appear.
    QCOMPARE(QDir(looked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    // The window is destroyed before the scope guards run, so it lets go of the user's folders
    // before Roaming is moved back.
    m_window.reset();
}

void MainWindowTest::minimizeButtonMinimizes()
{
    QTest::mouseClick(child<QPushButton>("btn_min"), Qt::LeftButton);
    // Minimizing goes through the window system and may come later, so the test polls for it.
    QVERIFY(waitUntil([&] { return m_window->isMinimized(); }, 2000));
}

void MainWindowTest::closeAsksFirstOverDimmedWindow_data()
{
    // answer names a box button to click, or "escape" to press Escape. Only btn_ok closes the
    // window.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("确定") << QStringLiteral("btn_ok") << true;
    QTest::newRow("取消") << QStringLiteral("btn_cancel") << false;
    QTest::newRow("box close button") << QStringLiteral("btn_close") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
}

void MainWindowTest::closeAsksFirstOverDimmedWindow()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    auto *overlay = m_window->findChild<QFrame *>(QStringLiteral("ShadowWindowObj"));
    QVERIFY(overlay);
    // The dimming layer exists from the start but is hidden until a box opens.
    QVERIFY(!overlay->isVisible());

    bool boxShown = false;
    QRect overlayGeometry;
    QPoint boxPos;
    QSize boxSize;
    QStringList texts;
    withCloseBox([&](MessageBoxDialog *box) {
        if (!box)
            return;
        boxShown = box->isVisible() && box->isModal();
        // A hidden layer records a null QRect, which would fail the comparison below.
        overlayGeometry = overlay->isVisible() ? overlay->geometry() : QRect();
        boxPos = box->pos();
        boxSize = box->size();
        for (const char *name : {"label", "label_tips", "btn_ok", "btn_cancel"}) {
            // The texts are read through the "text" property of a plain QObject lookup, so an
            // absent child gives an empty string instead of a crash.
            const QObject *widget = box->findChild<QObject *>(QLatin1String(name));
            texts.append(widget ? widget->property("text").toString() : QString());
        }
        if (answer == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->findChild<QPushButton *>(answer), Qt::LeftButton);
    });

    QVERIFY(boxShown);
    QCOMPARE(texts, (QStringList{QStringLiteral("确定关闭？"), QStringLiteral("关闭后将中断卸载流程"),
                                 QStringLiteral("确定"), QStringLiteral("取消")}));
    // The layer is inset 4 pixels on each side: 718 - 8 = 710 and 434 - 8 = 426.
    QCOMPARE(overlayGeometry, QRect(4, 4, 710, 426));
    QCOMPARE(boxSize, QSize(416, 212));
    QCOMPARE(boxPos, m_window->mapToGlobal(QPoint((718 - 416) / 2, (434 - 212) / 2)));
    QVERIFY(!overlay->isVisible());
    QCOMPARE(m_window->isVisible(), !closes);
    // Any answer must end the box's modal loop.
    QVERIFY(!QApplication::activeModalWidget());
}

void MainWindowTest::progressGoesOnWhileBoxIsOpen()
{
    auto *label = child<QLabel>("label_2");
    // The click starts the remover and the progress. The box below opens over the running progress
    // page.
    QTest::mouseClick(child<QPushButton>("btn_continueUninstall"), Qt::LeftButton);
    QString whenOpened;
    QString beforeCancel;
    withCloseBox([&](MessageBoxDialog *box) {
        whenOpened = label->text();
        // qWait() inside the nested loop keeps timers running. The label must change within these
        // 500 ms while the box is open.
        QTest::qWait(500);
        beforeCancel = label->text();
        if (box)
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("btn_cancel")), Qt::LeftButton);
    });
    QVERIFY(m_window->isVisible());
    QVERIFY2(whenOpened != beforeCancel, qPrintable(beforeCancel));
    const QString afterCancel = label->text();
    QTest::qWait(300);
    // After Cancel, the progress keeps running on the same page.
    QVERIFY(label->text() != afterCancel);
}

// --- dragging ---

void MainWindowTest::dragByClientAreaMovesWindow_data()
{
    QTest::addColumn<QString>("start");
    // A Qt::MouseButton is stored as an int in the data table and cast back in the test.
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<bool>("moves");

    QTest::newRow("empty client area, left") << QStringLiteral("centralwidget") << int(Qt::LeftButton) << true;
    QTest::newRow("over a label, left") << QStringLiteral("label_byebye") << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << QStringLiteral("centralwidget") << int(Qt::RightButton) << false;
}

void MainWindowTest::dragByClientAreaMovesWindow()
{
    QFETCH(QString, start);
    QFETCH(int, buttonValue);
    const auto button = static_cast<Qt::MouseButton>(buttonValue);
    QFETCH(bool, moves);

    auto *from = m_window->findChild<QWidget *>(start);
    QVERIFY(from);
    QWindow *handle = m_window->windowHandle();
    // The central widget is grabbed at (200, 330). A label is grabbed 20 pixels in from its left
    // edge, at half its height, mapped into window coordinates.
    const QPoint startPos = start == QLatin1String("centralwidget")
                                ? QPoint(200, 330)
                                : from->mapTo(m_window.get(), QPoint(20, from->height() / 2));
    const QPoint origin = m_window->pos();
    const QPoint delta(-37, 25);

    // The cursor moves over the screen; each event is given where it is in the window now.
    const QPoint grabbed = handle->mapToGlobal(startPos);
    QTest::mousePress(handle, button, Qt::NoModifier, startPos);
    QTest::mouseMove(handle, handle->mapFromGlobal(grabbed + QPoint(-10, 5)));
    QTest::mouseMove(handle, handle->mapFromGlobal(grabbed + delta));
    // Pending events are processed so that any move is applied before pos() is read.
    QApplication::processEvents();
    const QPoint during = m_window->pos();
    QTest::mouseRelease(handle, button, Qt::NoModifier, handle->mapFromGlobal(grabbed + delta));

    // The window must move by exactly the cursor's delta, or not at all for the right button.
    if (moves)
        QCOMPARE(during, origin + delta);
    else
        QCOMPARE(during, origin);
}

void MainWindowTest::boxDragsByTopRowOnly_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<bool>("moves");

    // The points are local to the box: y = 20 lies in its top row, and y = 110 lies in its text.
    QTest::newRow("top row") << QPoint(120, 20) << true;
    QTest::newRow("text area") << QPoint(120, 110) << false;
}

void MainWindowTest::boxDragsByTopRowOnly()
{
    QFETCH(QPoint, start);
    QFETCH(bool, moves);

    QPoint before;
    QPoint after;
    withCloseBox([&](MessageBoxDialog *box) {
        if (!box)
            return;
        QWindow *handle = box->windowHandle();
        before = box->pos();
        // Events go to the box's own window. A grab in the top row must move the box by exactly
        // the (30, 12) that the cursor moves.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(handle, start + QPoint(30, 12));
        QApplication::processEvents();
        after = box->pos();
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start);
    });
    QCOMPARE(after, moves ? before + QPoint(30, 12) : before);
    // withCloseBox() rejects the box afterwards, so the main window stays open.
    QVERIFY(m_window->isVisible());
}

int main(int argc, char *argv[])
{
    // runWindowTest supplies the profile, and the lambda builds the test object from it.
    return runWindowTest(argc, argv, [](const TestProfile &profile) { return MainWindowTest(profile); });
}

#include "MainWindowTest.moc"
