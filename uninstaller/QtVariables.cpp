/*
 * Tests each name in the system environment against steersQt's rules and unsets every match, so
 * later readers of the environment no longer see it.
 */
#include "QtVariables.h"

#include <QProcessEnvironment>
#include <QStringList>

bool steersQt(const QString &name)
{
    // This is checked before the families, because QT_QPA_PLATFORM starts with QT and would
    // otherwise match.
    if (name.compare(QLatin1String("QT_QPA_PLATFORM"), Qt::CaseInsensitive) == 0)
        return false;
    for (const char *family : {"QT", "QML", "QV4_", "QSG_", "QQUICK"}) {
        if (name.startsWith(QLatin1String(family), Qt::CaseInsensitive))
            return true;
    }
    // Where ICU, when Qt is built with it, reads its data file.
    return name.compare(QLatin1String("ICU_DATA"), Qt::CaseInsensitive) == 0;
}

void forgetUserQtVariables()
{
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &name : names) {
        if (steersQt(name))
            qunsetenv(name.toLocal8Bit().constData());
    }
}
