// ZVUnInstall: hands over to the application's retention screen, then runs the uninstall window.

#include "Launch.h"
#include "MainWindow.h"
#include "MessageBoxDialog.h"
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

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Runs as administrator. DLLs by name come only from the system folder and the program's own,
    // the install folder beside Qt's DLLs, which only administrators can write.
    ZvUI::RestrictDllSearch(LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
#endif
#ifndef Q_OS_WIN
    // The windows draw with the raster engine only. On X11 the platform plugin would otherwise
    // set up OpenGL before the first window (about 30 ms under Xvfb) for nothing the user sees;
    // an explicit choice in the environment still wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QApplication app(argc, argv);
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
