/*
 * Main window of the uninstaller, with three pages in a stacked widget: the choice, the progress
 * and the finish. Continuing starts the remover through startRemover and an 80 ms timer that fills
 * the progress slider from 0 to 100 over a fixed time, then shows the finish page; the progress
 * reads nothing of the remover. A remover or installer that does not start brings up a notice box,
 * and a failed remover start returns to the first page. Every modal box goes through runBox, which
 * dims the window with the shadow overlay until the box closes.
 */
#include "MainWindow.h"

#include "AppSettings.h"
#include "MessageBoxDialog.h"
#include "ShadowWindow.h"
#include "StyleSheets.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QTimer>

namespace {

const char kProductName[] = "Velmora";
// 101 ticks take the bar from 0 to 100 and then to the finish page, about 8 s.
constexpr int kTickMs = 80;
// Gap, in pixels, between the window's edge and the dimming overlay.
constexpr int kShadowInset = 4;
// What the box's text column holds, less a margin for a wider font of its own.
constexpr int kFolderTipWidth = 300;

QString progressText(int percent)
{
    return QStringLiteral("正在卸载，请不要关闭 %1%").arg(percent);
}

#ifdef Q_OS_WIN
// The product's program folder, under "Program Files (x86)", where only administrators write.
// Off Windows there is no such place, and nothing is made in a user's folders instead.
void makeProgramFolder()
{
    // Fixed path; mkpath makes any missing parent too.
    const QString path = QStringLiteral("C:/Program Files (x86)/%1").arg(QLatin1String(kProductName));
    if (!QDir(path).exists())
        QDir().mkpath(path);
}
#endif

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : BaseMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    // setupUi first: every m_ui widget used below exists only after it.
    m_ui->setupUi(this);
    setStyleSheet(loadStyleSheet(QStringLiteral(":/styles/MainWindow.qss")));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    showPage(0);

    const QString product = QLatin1String(kProductName);
    m_ui->label_softName1->setText(product);
    m_ui->label_softName->setText(product);
    m_ui->label_softname3->setText(product);
    m_ui->stackedWidget->setCurrentIndex(0);

#ifdef Q_OS_WIN
    makeProgramFolder();
#endif

    m_timer = new QTimer(this);
    // Not started here; the continue button starts it.
    connect(m_timer, &QTimer::timeout, this, &MainWindow::recTimeOut);

    m_shadow = new ShadowWindow(this);
    m_shadow->setObjectName(QStringLiteral("ShadowWindowObj"));
    m_shadow->setStyleSheet(QStringLiteral(
        "#ShadowWindowObj{background-color: rgba(0, 0, 0, 20%);border-radius:0px;}"));
    // The overlay starts hidden; runBox shows it behind each box.
    hideShadow();
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::titleBarWidget()
{
    return m_ui->centralwidget;
}

QWidget *MainWindow::dropTargetWidget()
{
    return nullptr;
}

void MainWindow::on_btn_min_clicked()
{
    showMinimized();
}

void MainWindow::on_btn_close_clicked()
{
    MessageBoxDialog box(this);
    // Closes only on a nonzero result such as QDialog::Accepted.
    if (runBox(box) != 0)
        close();
}

int MainWindow::runBox(MessageBoxDialog &box)
{
    // The window stays dimmed while the modal box runs and is undimmed after, whatever the result.
    showShadow();
    centerOver(&box, this, true);
    box.setFocus(Qt::OtherFocusReason);
    box.raise();
    const int result = box.exec();
    hideShadow();
    return result;
}

void MainWindow::showPage(int index)
{
    // The page switches even for an index outside 0..2; only the background and the name label
    // need a valid one.
    m_ui->stackedWidget->setCurrentIndex(index);
    static const char *const backgrounds[] = {"bk01", "bk02", "bk03"};
    if (index < 0 || index > 2)
        return;
    m_ui->label_softName1->setVisible(index == 0);
    m_ui->centralwidget->setStyleSheet(
        QStringLiteral("#centralwidget{border-image: url(:/Resources/home/%1.png);}")
            .arg(QLatin1String(backgrounds[index])));
    // repaint paints at once, before the blocking startRemover that follows showPage(1); update
    // then queues a normal pass.
    m_ui->centralwidget->repaint();
    m_ui->centralwidget->update();
}

void MainWindow::on_btn_finished_clicked()
{
    close();
}

void MainWindow::on_btn_installNew_clicked()
{
    const ProgramStart started = startProgramAsUser(appDataDir() + QStringLiteral("/installer.exe"));
    // Only a started installer closes the window.
    if (started == ProgramStart::Started) {
        close();
        return;
    }
    // The window stays: closing it would leave the user with nothing and no word why.
    QString tip;
    switch (started) {
    case ProgramStart::Missing:
        tip = QStringLiteral("找不到 installer.exe");
        break;
    case ProgramStart::Refused:
        tip = QStringLiteral("installer.exe 没有 Velmora 的有效数字签名");
        break;
    case ProgramStart::NoUserShell:
        tip = QStringLiteral("找不到当前用户的桌面，无法启动 installer.exe");
        break;
    case ProgramStart::UnsafeFolder:
    case ProgramStart::Failed:
    // Started cannot reach here; it is listed so the switch covers every value.
    case ProgramStart::Started:
        tip = QStringLiteral("无法运行 installer.exe");
        break;
    }
    tellNotStarted(QStringLiteral("无法启动安装程序"), tip);
}

void MainWindow::on_btn_thinkAgain_clicked()
{
    close();
}

void MainWindow::on_btn_continueUninstall_clicked()
{
    showPage(1);
    m_count = 0;
    // Stopping before starting restarts the interval from zero on a repeated press.
    if (m_timer) {
        m_timer->stop();
        m_timer->start(kTickMs);
    }

    // The progress page shows before the remover starts; it runs its fixed time once it has.
    const RemoverStart started = startRemover();
    if (started == RemoverStart::Started)
        return;
    // Nothing runs: the progress and the finish page would say the program is gone.
    if (m_timer)
        m_timer->stop();
    tellRemoverNotStarted(started);
    m_count = 0;
    m_ui->horizontalSlider->setValue(0);
    m_ui->label_2->setText(progressText(0));
    showPage(0);
}

void MainWindow::tellRemoverNotStarted(RemoverStart why)
{
    QString tip;
    switch (why) {
    case RemoverStart::NoInstallFolder:
        tip = QStringLiteral("找不到安装目录");
        break;
    case RemoverStart::UnsafeFolder:
        // On a line of its own, shortened in the middle: the box keeps its size.
        tip = QStringLiteral("安装目录不是仅管理员可写的目录：\n%1")
                  .arg(fontMetrics().elidedText(QDir::toNativeSeparators(installFolder()), Qt::ElideMiddle,
                                                kFolderTipWidth));
        break;
    case RemoverStart::NoRemover:
        tip = QStringLiteral("安装目录中缺少 uninst.data");
        break;
    case RemoverStart::MoveFailed:
        tip = QStringLiteral("无法将 uninst.data 改名为 nuninst.exe");
        break;
    case RemoverStart::AlreadyRunning:
        tip = QStringLiteral("卸载程序正在运行，请等待其完成");
        break;
    case RemoverStart::NoLock:
        tip = QStringLiteral("无法确认是否有其他卸载正在进行");
        break;
    case RemoverStart::Refused:
        tip = QStringLiteral("nuninst.exe 没有 Velmora 的有效数字签名");
        break;
    case RemoverStart::OpenFailed:
    case RemoverStart::Started:
        tip = QStringLiteral("无法运行 nuninst.exe");
        break;
    }
    tellNotStarted(QStringLiteral("无法启动卸载程序"), tip);
}

void MainWindow::tellNotStarted(const QString &title, const QString &tip)
{
    MessageBoxDialog box(this);
    box.setNotice(title, tip);
    // The result is not used: the box only informs.
    runBox(box);
}

void MainWindow::recTimeOut()
{
    // m_count reaches 100 on the hundredth tick, and the next tick ends the run.
    if (m_count > 99) {
        if (m_timer) {
            m_timer->stop();
            // Stopped and deleted once back in the event loop, so the finish page is shown once.
            m_timer->deleteLater();
        }
        showPage(2);
        return;
    }
    ++m_count;
    m_ui->horizontalSlider->setValue(m_count);
    m_ui->label_2->setText(progressText(m_count));
}

void MainWindow::showShadow()
{
    if (!m_shadow)
        return;
    m_shadow->setGeometry(kShadowInset, kShadowInset, width() - 2 * kShadowInset,
                          height() - 2 * kShadowInset);
    m_shadow->show();
}

void MainWindow::hideShadow()
{
    if (!m_shadow)
        return;
    m_shadow->hide();
    // Repainting at once clears the overlay's trace before anything else runs.
    m_ui->centralwidget->repaint();
    m_ui->centralwidget->update();
}
