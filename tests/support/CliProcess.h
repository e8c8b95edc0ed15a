#pragma once
// qhs-cli as a separate process, as a user or a script runs it: one command
// to its end, or a simulator that serves while the test talks to its port.

#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qhs::test {

struct CliRun {
    int code = -1;  // exit status; -1 when it crashed or did not end in time
    QString out, err;
};

inline CliRun runCli(const QStringList& args, int timeoutMs = 60000,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(simulatorProgram(), mapDbArgs(args));
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// "qhs-cli sim <kind> args" as a child; its first output line is the port
// path. Ends when the test closes its standard input (on destruction).
class SimProcess {
public:
    SimProcess(const QString& kind, const QStringList& args)
    {
        m_p.start(simulatorProgram(), QStringList{QStringLiteral("sim"), kind} + args);
        if (m_p.waitForStarted(5000) && m_p.waitForReadyRead(5000)) {
            while (!m_p.canReadLine() && m_p.waitForReadyRead(2000)) {
            }
            port = QString::fromUtf8(m_p.readLine()).trimmed();
        }
    }
    ~SimProcess()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(5000))
            m_p.kill();
        m_p.waitForFinished();
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    QString port;
    QProcess& process() { return m_p; }

private:
    QProcess m_p;
};

}  // namespace qhs::test
