#pragma once
// Two or more copies of a helper program let go at the same moment: each prints "ready" and then
// waits for a line on its standard input, which they all get together.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVector>

#include <memory>

// Runs program once per argument list, in environment; what each printed after "ready", in the
// same order. Empty when one could not be started or did not end within timeoutMs.
inline QVector<QByteArray> runAtOnce(const QString &program, const QVector<QStringList> &arguments,
                                     const QProcessEnvironment &environment, int timeoutMs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &list : arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, list);
        if (!process->waitForStarted(timeoutMs))
            return {};
        processes.push_back(std::move(process));
    }
    QVector<QByteArray> ready(static_cast<int>(processes.size()));
    for (size_t i = 0; i < processes.size(); ++i) {
        while (!ready[int(i)].contains('\n')) {
            if (!processes[i]->waitForReadyRead(timeoutMs))
                return {};
            ready[int(i)] += processes[i]->readAllStandardOutput();
        }
    }
    // A QProcess sends what it was given only when it is waited for: each line goes out before
    // the next process is looked at.
    for (const auto &process : processes) {
        process->write("go\n");
        if (!process->waitForBytesWritten(timeoutMs))
            return {};
    }
    QVector<QByteArray> outputs;
    for (size_t i = 0; i < processes.size(); ++i) {
        processes[i]->closeWriteChannel();
        if (!processes[i]->waitForFinished(timeoutMs))
            return {};
        const QByteArray after = ready[int(i)].mid(ready[int(i)].indexOf('\n') + 1);
        outputs.append(after + processes[i]->readAllStandardOutput());
    }
    return outputs;
}
