// One writer of the uninstaller's settings files as a program of its own, for two of them at
// once. Usage: SettingsWriter app|config PREFIX COUNT, or SettingsWriter uuid. Waits for a line
// on its standard input, then stores COUNT keys named PREFIX0, PREFIX1 ... in section "keys" of
// APP.ini or CONFIG.dat and prints each name with 1 (stored) or 0; "uuid" prints userUuid().

#include "AppSettings.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same per-user folder as the test that runs it.
    QCoreApplication::setApplicationName(QStringLiteral("Tool"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);

    if (args.at(1) == QLatin1String("uuid")) {
        std::cout << userUuid().toStdString() << std::endl;
        return 0;
    }
    if (args.size() != 4)
        return 2;
    const bool appIni = args.at(1) == QLatin1String("app");
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = args.at(2) + QString::number(i);
        const QString value = QString::number(i);
        const bool stored = appIni ? writeAppSetting(QStringLiteral("keys"), name, value)
                                    : writeConfigValue(QStringLiteral("keys"), name, value);
        std::cout << name.toStdString() << ' ' << (stored ? 1 : 0) << '\n';
    }
    std::cout.flush();
    return 0;
}
