// sim acudose|calorva|tremora: the simulated instruments on a pseudo-terminal,
// for tests and demos.

#include "app/cli/Command.h"
#include "tools/sim/AcudoseSim.h"
#include "tools/sim/CalorvaSim.h"
#include "tools/sim/TremoraSim.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qhs::cli {

namespace {

// Standard input that a person or a parent process holds open: a terminal,
// a pipe or a socket. Closing it ends the simulator. Anything else (nothing,
// /dev/null as a script's background job gets, a file) would end it at
// once, so then the simulator serves until it is killed.
bool stdinIsHeld()
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0)
        return false;
    return ::isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// Runs the event loop: until standard input closes when it is held (and
// untilKilled is not asked), otherwise until the process is killed.
void serve(bool untilKilled)
{
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> stdinWatch;
    if (!untilKilled && stdinIsHeld()) {
        stdinWatch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(stdinWatch.get(), &QSocketNotifier::activated, &loop, [&] {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0)
                loop.quit();
        });
    }
    loop.exec();
}

// What every simulator's command shares: the options, the whole numbers,
// the fault list joined from repeated --fault, and publishing the port.
QList<QCommandLineOption> commonOptions(std::initializer_list<QCommandLineOption> own)
{
    QList<QCommandLineOption> o(own);
    o << option(QStringLiteral("baud"), QStringLiteral("N")) << flag(QStringLiteral("paced"))
      << option(QStringLiteral("fault"), QStringLiteral("FAULTS")) << flag(QStringLiteral("until-killed"));
    return o;
}

// A whole number >= 0 from an option (fallback when not given); nullopt when
// the text is not one.
std::optional<int> count(const Args& a, const char* name, int fallback)
{
    const QString text = a.value(QString::fromLatin1(name));
    if (text.isEmpty())
        return a.isSet(QString::fromLatin1(name)) ? std::nullopt : std::optional<int>(fallback);
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 ? std::optional<int>(v) : std::nullopt;
}

QString faults(const Args& a)
{
    return a.values(QStringLiteral("fault")).join(u',');
}

// Prints the port path alone on the first line, then serves.
template <class Sim>
int publishAndServe(Context& ctx, Sim& sim, const Args& a)
{
    *ctx.out << sim.portPath() << Qt::endl;
    ctx.out->flush();
    std::fflush(stdout);
    serve(a.isSet(QStringLiteral("until-killed")));
    return 0;
}

int failed(Context& ctx, const QString& error, int code = 1)
{
    *ctx.err << error << Qt::endl;
    return code;
}

int simAcudose(Context& ctx, const Args& a)
{
    using namespace qhs::sim;
    SimConfig cfg;
    const auto evaluations = count(a, "evaluations", 3);
    const auto readings = count(a, "readings", 20);
    const auto baud = count(a, "baud", cfg.baud);
    if (!evaluations || !readings || !baud || *baud == 0 || !a.positional().isEmpty())
        return usage(ctx, a);
    cfg.baud = *baud;
    cfg.paced = a.isSet(QStringLiteral("paced"));
    if (a.isSet(QStringLiteral("rule"))) {
        const QString r = a.value(QStringLiteral("rule")).toLower();
        if (r == u"mini")
            cfg.rule = SimRule::Mini;
        else if (r == u"fw4")
            cfg.rule = SimRule::Fw4;
        else if (r == u"classic")
            cfg.rule = SimRule::Classic;
        else
            return usage(ctx, a);
    }
    if (a.isSet(QStringLiteral("firmware")))
        cfg.firmware = a.value(QStringLiteral("firmware"));
    if (a.isSet(QStringLiteral("serial")))
        cfg.serial = a.value(QStringLiteral("serial"));
    QString error;
    if (!parseFaults(faults(a), cfg.faults, &error))
        return failed(ctx, error, 2);
    // Text copies replace the generated evaluations.
    const QStringList fromTxt = a.values(QStringLiteral("from-txt"));
    if (fromTxt.isEmpty())
        generateEvaluations(cfg, *evaluations, *readings);
    for (const QString& f : fromTxt)
        if (!addEvaluationFromTxt(cfg, f, &error))
            return failed(ctx, error);

    AcudoseSim sim(cfg);
    if (!sim.start(&error))
        return failed(ctx, QStringLiteral("Nao foi possivel abrir o pseudo-terminal: ") + error);
    if (a.isSet(QStringLiteral("rx-log")))
        sim.setRxLogFile(a.value(QStringLiteral("rx-log")));
    return publishAndServe(ctx, sim, a);
}

// The heat-stress monitor (by cable or behind the radio modem) or the sensor.
int simCalorva(Context& ctx, const Args& a)
{
    using namespace qhs::sim;
    CalorvaConfig cfg;
    const auto readings = count(a, "readings", 20);
    const auto baud = count(a, "baud", cfg.baud);
    if (!readings || !baud || *baud == 0 || !a.positional().isEmpty())
        return usage(ctx, a);
    cfg.baud = *baud;
    cfg.paced = a.isSet(QStringLiteral("paced"));
    if (a.isSet(QStringLiteral("link"))) {
        const QString l = a.value(QStringLiteral("link")).toLower();
        if (l == u"cable")
            cfg.link = CalorvaConfig::Link::Cable;
        else if (l == u"modem")
            cfg.link = CalorvaConfig::Link::Modem;
        else
            return usage(ctx, a);
    }
    cfg.nodes = a.values(QStringLiteral("node"));
    const QStringList sensorFiles = a.values(QStringLiteral("sensor-file"));
    cfg.sensor = a.isSet(QStringLiteral("sensor")) || !sensorFiles.isEmpty();
    QString error;
    if (!parseCalorvaFaults(faults(a), cfg.faults, &error))
        return failed(ctx, error, 2);
    if (cfg.link == CalorvaConfig::Link::Modem && cfg.nodes.isEmpty())
        cfg.nodes << QStringLiteral("IBU") + cfg.serial;
    if (a.isSet(QStringLiteral("memory"))) {
        if (!loadCalorvaMemory(a.value(QStringLiteral("memory")), cfg.memory, &error))
            return failed(ctx, error);
    } else {
        cfg.memory = generateCalorvaMemory(*readings, 3);
    }
    for (int n = 1; n <= sensorFiles.size(); ++n) {
        CalorvaSensorFile f;
        if (!loadSensorFile(sensorFiles[n - 1], n, f, &error))
            return failed(ctx, error);
        cfg.sensorFiles << f;
    }
    if (cfg.sensor && sensorFiles.isEmpty())
        for (int n = 1; n <= 3; ++n)
            cfg.sensorFiles << generateSensorFile(n, *readings);

    CalorvaSim sim(cfg);
    if (!sim.start(&error))
        return failed(ctx, QStringLiteral("Nao foi possivel abrir o pseudo-terminal: ") + error);
    return publishAndServe(ctx, sim, a);
}

// The vibration meter in either dialect.
int simTremora(Context& ctx, const Args& a)
{
    using namespace qhs::sim;
    TremoraConfig cfg;
    const auto evaluations = count(a, "evaluations", 3);
    const auto samples = count(a, "samples", 20);
    const auto baud = count(a, "baud", cfg.baud);
    if (!evaluations || !samples || !baud || *baud == 0 || !a.positional().isEmpty())
        return usage(ctx, a);
    cfg.baud = *baud;
    cfg.paced = a.isSet(QStringLiteral("paced"));
    if (a.isSet(QStringLiteral("dialect"))) {
        const QString d = a.value(QStringLiteral("dialect")).toLower();
        if (d == u"legacy")
            cfg.v3 = false;
        else if (d == u"v3")
            cfg.v3 = true;
        else
            return usage(ctx, a);
    }
    if (a.isSet(QStringLiteral("firmware")))
        cfg.firmware = a.value(QStringLiteral("firmware"));
    if (a.isSet(QStringLiteral("serial")))
        cfg.serial = a.value(QStringLiteral("serial"));
    QString error;
    if (!parseTremoraFaults(faults(a), cfg.faults, &error))
        return failed(ctx, error, 2);
    // Text copies replace the generated evaluations.
    const QStringList fromTxt = a.values(QStringLiteral("from-txt"));
    if (fromTxt.isEmpty())
        generateTremoraEvaluations(cfg, *evaluations, *samples);
    for (const QString& f : fromTxt)
        if (!addTremoraEvaluationFromTxt(cfg, f, &error))
            return failed(ctx, error);

    TremoraSim sim(cfg);
    if (!sim.start(&error))
        return failed(ctx, QStringLiteral("Nao foi possivel abrir o pseudo-terminal: ") + error);
    return publishAndServe(ctx, sim, a);
}

}  // namespace

void registerSimCommands(Registry& r)
{
    const auto txt = [](const char* n, const char* v) { return option(QString::fromLatin1(n), QString::fromLatin1(v)); };
    r.add({QStringLiteral("sim acudose"),
           QStringLiteral("[--rule mini|fw4|classic] [--firmware TEXT] [--serial TEXT] [--evaluations N] [--readings N] "
                          "[--from-txt FILE]... [--baud N] [--paced] [--fault FAULTS] [--rx-log FILE] [--until-killed]"),
           QStringLiteral("Dosímetro simulado num pseudo-terminal (imprime o caminho da porta)."),
           commonOptions({txt("rule", "RULE"), txt("firmware", "TEXT"), txt("serial", "TEXT"),
                          txt("evaluations", "N"), txt("readings", "N"), txt("from-txt", "FILE"),
                          txt("rx-log", "FILE")}),
           simAcudose});
    r.add({QStringLiteral("sim calorva"),
           QStringLiteral("[--link cable|modem] [--node ID]... [--memory FILE] [--readings N] [--sensor] "
                          "[--sensor-file FILE]... [--baud N] [--paced] [--fault FAULTS] [--until-killed]"),
           QStringLiteral("Monitor de stress térmico, sensor e rádio-modem simulados num pseudo-terminal."),
           commonOptions({txt("link", "KIND"), txt("node", "ID"), txt("memory", "FILE"), txt("readings", "N"),
                          flag(QStringLiteral("sensor")), txt("sensor-file", "FILE")}),
           simCalorva});
    r.add({QStringLiteral("sim tremora"),
           QStringLiteral("[--dialect legacy|v3] [--firmware TEXT] [--serial TEXT] [--evaluations N] [--samples N] "
                          "[--from-txt FILE]... [--baud N] [--paced] [--fault FAULTS] [--until-killed]"),
           QStringLiteral("Medidor de vibração simulado num pseudo-terminal (imprime o caminho da porta)."),
           commonOptions({txt("dialect", "DIALECT"), txt("firmware", "TEXT"), txt("serial", "TEXT"),
                          txt("evaluations", "N"), txt("samples", "N"), txt("from-txt", "FILE")}),
           simTremora});
}

}  // namespace qhs::cli
