// Linked into the test copies of the uninstaller: when the main window first shows, the file
// named by ZV_WINDOW_MARK is made, so that a start-up test sees the window come while the program
// itself makes nothing in the profile.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <utility>

namespace {

class WindowMark : public QObject
{
public:
    WindowMark(QString path, QObject *parent) : QObject(parent), m_path(std::move(path)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("MainWindow") && !QFile::exists(m_path)) {
            QFile mark(m_path);
            mark.open(QIODevice::WriteOnly);
        }
        return false;
    }

private:
    QString m_path;
};

void installWindowMark()
{
    const QString path = qEnvironmentVariable("ZV_WINDOW_MARK");
    if (!path.isEmpty())
        QCoreApplication::instance()->installEventFilter(new WindowMark(path, QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWindowMark)
