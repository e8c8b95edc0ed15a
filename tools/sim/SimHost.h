#pragma once
// Runs a simulated dosimeter on its own thread, so a test or a benchmark can
// drive the program's link on the calling thread while the instrument answers
// in parallel, as a real one does.

#include "AcudoseSim.h"

#include <QString>
#include <QThread>

namespace qhs::sim {

class SimHost {
public:
    explicit SimHost(SimConfig cfg);
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString portPath() const { return m_path; }

    // Thread-safe views.
    QByteArray rxLog() const { return m_sim->rxLog(); }
    void clearRxLog() { m_sim->clearRxLog(); }
    QStringList evaluationNumbers() const { return m_sim->evaluationNumbers(); }
    int downloadRequests() const { return m_sim->downloadRequests(); }
    qint64 ackTurnaroundNs() const { return m_sim->ackTurnaroundNs(); }
    qint64 lateWritesNs() const { return m_sim->lateWritesNs(); }
    // Applied on the simulator's thread before returning.
    void setFaults(const SimFaults& f);

private:
    QThread m_thread;
    AcudoseSim* m_sim = nullptr;
    bool m_ok = false;
    QString m_error;
    QString m_path;
};

}  // namespace qhs::sim
