#pragma once
// The start of the tests that show the uninstaller's windows: the offscreen platform unless
// another is asked for, a throw-away profile, the resource bundle, then the QtTest object that
// make(profile) returns.

#include "StyleSheets.h"
#include "TestProfile.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

template <class MakeTest>
int runWindowTest(int argc, char *argv[], MakeTest make)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestProfile profile;
    profile.applyToThisProcess();
    QApplication app(argc, argv);
    initUninstallerResources();
    QDir::setCurrent(profile.root());
    auto test = make(profile);
    return QTest::qExec(&test, argc, argv);
}
