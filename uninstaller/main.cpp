// ZVUnInstall: hands over to the application's retention screen, then runs the uninstall window.

#include "Launch.h"
#include "MainWindow.h"
#include "MessageBoxDialog.h"
#include "QtVariables.h"
#include "SingleInstance.h"
#include "StyleSheets.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include "SystemLibrary.h"
#endif

namespace {

// The second copy says so in its own box and ends; the first goes on undisturbed.
void tellAnotherRuns()
{
    MessageBoxDialog box;
    // The first copy's window stays on top; the box must not hide behind it.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setNotice(QStringLiteral("卸载程序已在运行"), QStringLiteral("请在已打开的卸载程序中继续"));
    box.exec();
}

} // namespace

// The program takes no arguments: Qt's own (-platformpluginpath, -plugin, -style, -stylesheet...)
// would let the starter choose what the administrator's process loads and reads.
int main(int, char *[])
{
#ifdef Q_OS_WIN
    // Runs as administrator. DLLs by name come only from the system folder and the program's own,
    // the install folder beside Qt's DLLs, which only administrators can write.
    ZvTrust::RestrictDllSearch(LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
#endif
    // Runs as administrator with the user's environment: Qt's own variables would let the starter
    // choose what the process loads and reads. Plug-ins come from Qt's own places only: the
    // program's folder on Windows, through the qt.conf built into the program.
    forgetUserQtVariables();
#ifndef Q_OS_WIN
    // The windows draw with the raster engine only. On X11 the platform plugin would otherwise
    // set up OpenGL before the first window (about 30 ms under Xvfb) for nothing the user sees.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Qt keeps both for the application's lifetime. The name is fixed: Qt derives the
    // uninstaller's own data folder from it.
    static int argumentCount = 1;
    static char programName[] = "ZVUnInstall";
    static char *arguments[] = {programName, nullptr};
    QApplication app(argumentCount, arguments);
    initUninstallerResources();

    // One removal at a time: a second copy would start the application's screen and the
    // remover again.
    const SingleInstance instance;
    if (instance.anotherRuns()) {
        tellAnotherRuns();
        return 0;
    }

    if (needsUninstallReturn() && runRetentionHandOff(kRetentionWaitMs))
        return 0;

    MainWindow window;
    window.show();
    return app.exec();
}
