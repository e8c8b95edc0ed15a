/*
 * Builds the fixture around a DosDownload: a fresh database under a scratch folder with its own
 * connection name, a SimHost serving the configured evaluations, and callbacks that append every
 * log line, message, warning, raw line and summary to public lists the tests read. Tests call
 * connect or connectPreconfigured after construction and before any download. The destructor
 * closes the link first, then drops the simulator and the database handle, so the connection name
 * can be removed with nothing still using it.
 */
#include "DownloadHarness.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "TestEngine.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace qhs::test {

sim::SimConfig simConfig(sim::SimRule rule, int evaluations, int readings)
{
    sim::SimConfig cfg;
    cfg.rule = rule;
    sim::generateEvaluations(cfg, evaluations, readings);
    return cfg;
}

DownloadHarness::DownloadHarness(sim::SimConfig cfg, double clockFactor)
{
    // A counter shared by every harness gives each one a distinct connection name, so harnesses
    // made one after another, as in a loop, never share a QSqlDatabase connection.
    static int counter = 0;
    m_connection = QStringLiteral("download_test_%1").arg(++counter);
    db = data::openDatabase(qhs::test::localDoBanco(m_scratch.file(QStringLiteral("Database/ibugttalvern.db"))), m_connection).value();
    EXPECT_TRUE(data::ensureSchema(db).isOk());
    sim = std::make_unique<sim::SimHost>(std::move(cfg));
    if (clockFactor != 1.0)
        d.setClock(std::make_shared<serial::ScaledClock>(clockFactor));
    d.setDatabase(db);
    d.onLog = [this](const QString& l) { log << l; };
    d.onMessage = [this](const QString& m) { messages << m; };
    d.onWarning = [this](const QString& c, const QString& t) { warnings << c + u'|' + t; };
    d.onConfirm = [this](const QString&, const QString&) { return confirmAnswer; };
    d.onRawLine = [this](const QString& l) { raw << l; };
    d.onRawClear = [this] { raw.clear(); };
    d.onSummary = [this](const QString& s) { summaries << s; };
}

DownloadHarness::~DownloadHarness()
{
    d.link().close();
    sim.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool DownloadHarness::connect()
{
    // True only if the simulator came up, the port opened at 38400 and identification produced a
    // rule; the port can stay open while this returns false.
    return sim->ok() && d.conectar(sim->portPath(), 38400) && d.regra() != noise::DosRule::None;
}

bool DownloadHarness::connectPreconfigured(const QString& model, const QString& firmware)
{
    d.preConfigurar(sim->portPath(), 38400, QStringLiteral("0012345678"), model, firmware);
    return sim->ok() && d.reabrirPreConfigurado();
}

int DownloadHarness::rows(const char* table) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from ") + QLatin1String(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

int DownloadHarness::logCount(const QString& level) const
{
    // The tag matches lines shaped like "... ] [LEVEL] text". Each line counts at most once,
    // however often the tag recurs in it.
    const QString tag = QStringLiteral("] [") + level + QStringLiteral("] ");
    int n = 0;
    for (const QString& l : log)
        n += l.contains(tag);
    return n;
}

bool DownloadHarness::logContains(const QString& text) const
{
    for (const QString& l : log)
        if (l.contains(text))
            return true;
    return false;
}

QStringList DownloadHarness::textCopies() const
{
    return QDir(m_scratch.file(QStringLiteral("TXT-Dos"))).entryList(QDir::Files, QDir::Name);
}

}  // namespace qhs::test
