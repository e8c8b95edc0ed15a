#include "SimHost.h"

#include <QMetaObject>

namespace qhs::sim {

SimHost::SimHost(SimConfig cfg)
{
    m_sim = new AcudoseSim(std::move(cfg));
    m_sim->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_sim, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_sim,
        [this] {
            m_ok = m_sim->start(&m_error);
            m_path = m_sim->portPath();
        },
        Qt::BlockingQueuedConnection);
}

SimHost::~SimHost()
{
    m_thread.quit();
    m_thread.wait();
}

void SimHost::setFaults(const SimFaults& f)
{
    QMetaObject::invokeMethod(m_sim, [this, f] { m_sim->setFaults(f); }, Qt::BlockingQueuedConnection);
}

}  // namespace qhs::sim
