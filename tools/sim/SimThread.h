#pragma once
// Runs a simulated instrument on its own thread, so a test or a benchmark can
// drive the program's link on the calling thread while the instrument answers
// in parallel, as a real one does. Sim is a QObject with
// `bool start(QString* error)` and `QString portPath()`, made from a Config.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

namespace qhs::sim {

template <class Sim, class Config>
class SimThread {
public:
    explicit SimThread(Config cfg)
    {
        m_sim = new Sim(std::move(cfg));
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
    ~SimThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString portPath() const { return m_path; }
    // Only its thread-safe views may be called from here.
    Sim& sim() { return *m_sim; }
    const Sim& sim() const { return *m_sim; }
    // Runs fn on the simulator's thread and returns when it is done.
    template <class Fn>
    void onSimThread(Fn fn)
    {
        QMetaObject::invokeMethod(m_sim, std::move(fn), Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    Sim* m_sim = nullptr;
    bool m_ok = false;
    QString m_error;
    QString m_path;
};

}  // namespace qhs::sim
