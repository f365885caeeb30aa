#pragma once
// The variables by which a starter could steer what Qt loads and reads in the elevated uninstaller.

#include <QString>

// True for a variable Qt or ICU would take a DLL, plug-in, style, theme, font, logging rule, QML
// import or data file from: every name of the QT, QML, QV4_, QSG_ and QQUICK families, and
// ICU_DATA, in any case, as Windows matches names. QT_QPA_PLATFORM, which only picks one of Qt's
// own platform plug-ins, is not one.
bool steersQt(const QString &name);

// Drops every variable steersQt names from this process's environment; before the application
// object exists, which reads them.
void forgetUserQtVariables();
