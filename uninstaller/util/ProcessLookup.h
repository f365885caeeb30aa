#pragma once
// Finding the running processes of one executable name.

#include <QMap>
#include <QString>

// Process id -> parent process id, ordered by process id.
using ProcessMap = QMap<quint32, quint32>;

// Every running process whose executable file name equals name exactly (case-sensitive,
// whole text, such as "Velmora.exe"). On Windows this walks a Toolhelp snapshot. Elsewhere
// it walks /proc: the name is that of the file behind /proc/<pid>/exe, or, for processes
// whose executable cannot be read, that of the first command-line word, or the kernel's
// short command name; systems without /proc give an empty map. A process that has ended
// (a zombie here, one without threads in the snapshot) does not run and is not listed.
ProcessMap findProcessesByName(const QString &name);

// The full path of the program file that process id runs: QueryFullProcessImageNameW on
// Windows, the file behind /proc/<id>/exe elsewhere (also when it was deleted or renamed since it
// started, under its path then). Empty when it cannot be read: the process ended, or this one
// may not look at it.
QString processImagePath(quint32 id);
