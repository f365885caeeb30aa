// A platform plug-in under the offscreen platform's name that only tells it was loaded: loading
// it appends a line to the file named by ZV_PLUGIN_MARKER. It makes no platform.

#include <QObject>
#include <QtPlugin>

#include <cstdio>
#include <cstdlib>

namespace {

struct LoadMarker
{
    LoadMarker()
    {
        const char *path = std::getenv("ZV_PLUGIN_MARKER");
        if (!path)
            return;
        if (FILE *file = std::fopen(path, "a")) {
            std::fputs("loaded\n", file);
            std::fclose(file);
        }
    }
};

const LoadMarker marker;

} // namespace

class MarkerPlatformPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                      "MarkerPlatformPlugin.json")
};

#include "MarkerPlatformPlugin.moc"
