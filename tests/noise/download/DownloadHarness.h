#pragma once
// A download wired to a simulated dosimeter on a real pseudo-terminal (on its
// own thread) and to a fresh database in a scratch folder.

#include "TestSupport.h"
#include "noise/DosDownload.h"
#include "tools/sim/SimHost.h"

#include <QSqlDatabase>
#include <QStringList>
#include <memory>

namespace qhs::test {

sim::SimConfig simConfig(sim::SimRule rule, int evaluations, int readings);

class DownloadHarness {
public:
    // clockFactor: how much faster than real time the link's clock runs.
    explicit DownloadHarness(sim::SimConfig cfg, double clockFactor = 1.0);
    ~DownloadHarness();

    noise::DosDownload d;
    std::unique_ptr<sim::SimHost> sim;
    QSqlDatabase db;

    QStringList log, messages, warnings, raw, summaries;
    bool confirmAnswer = true;

    // Connects to the simulator and identifies it.
    bool connect();
    // Connects with a known identification, without asking the instrument.
    bool connectPreconfigured(const QString& model, const QString& firmware);

    int rows(const char* table) const;
    int logCount(const QString& level) const;  // "[LEVEL]" lines
    bool logContains(const QString& text) const;
    QStringList textCopies() const;  // file names in TXT-Dos
    QByteArray rx() const { return sim->rxLog(); }

private:
    ScratchDir m_scratch;
    QString m_connection;
};

}  // namespace qhs::test
