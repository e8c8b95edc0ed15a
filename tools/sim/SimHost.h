#pragma once
// The simulated dosimeter on its own thread (SimThread), with the views the
// download tests and benchmarks read while it runs.

#include "AcudoseSim.h"
#include "SimThread.h"

namespace qhs::sim {

class SimHost : public SimThread<AcudoseSim, SimConfig> {
public:
    using SimThread::SimThread;

    // Thread-safe views.
    QByteArray rxLog() const { return sim().rxLog(); }
    void clearRxLog() { sim().clearRxLog(); }
    QStringList evaluationNumbers() const { return sim().evaluationNumbers(); }
    int downloadRequests() const { return sim().downloadRequests(); }
    qint64 ackTurnaroundNs() const { return sim().ackTurnaroundNs(); }
    qint64 lateWritesNs() const { return sim().lateWritesNs(); }
    // Applied on the simulator's thread before returning.
    void setFaults(const SimFaults& f)
    {
        onSimThread([this, f] { sim().setFaults(f); });
    }
};

}  // namespace qhs::sim
