// sim acudose: a simulated dosimeter on a pseudo-terminal, for tests and demos.

#include "app/cli/Command.h"
#include "tools/sim/AcudoseSim.h"
#include "tools/sim/CalorvaSim.h"
#include "tools/sim/TremoraSim.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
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

int simAcudose(Context& ctx, const QStringList& args)
{
    using namespace qhs::sim;
    SimConfig cfg;
    int evaluations = 3;
    int readings = 20;
    QStringList fromTxt;
    QString faultSpec, rxLog;
    bool untilKilled = false;
    auto usage = [&ctx] {
        *ctx.err << "Uso: sim acudose [--rule mini|fw4|classic] [--firmware TEXT] [--serial TEXT] "
                    "[--evaluations N] [--readings N] [--from-txt FILE]... [--baud N] [--paced] "
                    "[--fault FAULTS] [--rx-log FILE] [--until-killed]"
                 << Qt::endl;
        return 2;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--rule" && hasValue) {
            const QString r = args[++i].toLower();
            if (r == u"mini")
                cfg.rule = SimRule::Mini;
            else if (r == u"fw4")
                cfg.rule = SimRule::Fw4;
            else if (r == u"classic")
                cfg.rule = SimRule::Classic;
            else
                return usage();
        } else if (a == u"--firmware" && hasValue) {
            cfg.firmware = args[++i];
        } else if (a == u"--serial" && hasValue) {
            cfg.serial = args[++i];
        } else if (a == u"--evaluations" && hasValue) {
            evaluations = args[++i].toInt(&ok);
        } else if (a == u"--readings" && hasValue) {
            readings = args[++i].toInt(&ok);
        } else if (a == u"--from-txt" && hasValue) {
            fromTxt << args[++i];
        } else if (a == u"--baud" && hasValue) {
            cfg.baud = args[++i].toInt(&ok);
        } else if (a == u"--paced") {
            cfg.paced = true;
        } else if (a == u"--fault" && hasValue) {
            faultSpec += (faultSpec.isEmpty() ? QString() : QStringLiteral(",")) + args[++i];
        } else if (a == u"--until-killed") {
            untilKilled = true;
        } else if (a == u"--rx-log" && hasValue) {
            rxLog = args[++i];
        } else {
            return usage();
        }
        if (!ok || evaluations < 0 || readings < 0 || cfg.baud <= 0)
            return usage();
    }
    QString error;
    if (!parseFaults(faultSpec, cfg.faults, &error)) {
        *ctx.err << error << Qt::endl;
        return 2;
    }
    // Text copies replace the generated evaluations.
    if (fromTxt.isEmpty()) {
        generateEvaluations(cfg, evaluations, readings);
    } else {
        for (const QString& f : fromTxt) {
            if (!addEvaluationFromTxt(cfg, f, &error)) {
                *ctx.err << error << Qt::endl;
                return 1;
            }
        }
    }

    AcudoseSim sim(cfg);
    if (!sim.start(&error)) {
        *ctx.err << "Nao foi possivel abrir o pseudo-terminal: " << error << Qt::endl;
        return 1;
    }
    if (!rxLog.isEmpty())
        sim.setRxLogFile(rxLog);
    *ctx.out << sim.portPath() << Qt::endl;
    ctx.out->flush();
    std::fflush(stdout);

    serve(untilKilled);
    return 0;
}

// The heat-stress monitor (by cable or behind the radio modem) or the sensor.
int simCalorva(Context& ctx, const QStringList& args)
{
    using namespace qhs::sim;
    CalorvaConfig cfg;
    QString memory, faultSpec;
    QStringList sensorFiles;
    int readings = 20;
    bool untilKilled = false;
    auto usage = [&ctx] {
        *ctx.err << "Uso: sim calorva [--link cable|modem] [--node ID]... [--memory FILE] [--readings N] "
                    "[--sensor] [--sensor-file FILE]... [--baud N] [--paced] [--fault FAULTS] [--until-killed]"
                 << Qt::endl;
        return 2;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--link" && hasValue) {
            const QString l = args[++i].toLower();
            if (l == u"cable")
                cfg.link = CalorvaConfig::Link::Cable;
            else if (l == u"modem")
                cfg.link = CalorvaConfig::Link::Modem;
            else
                return usage();
        } else if (a == u"--node" && hasValue) {
            cfg.nodes << args[++i];
        } else if (a == u"--memory" && hasValue) {
            memory = args[++i];
        } else if (a == u"--readings" && hasValue) {
            readings = args[++i].toInt(&ok);
        } else if (a == u"--sensor") {
            cfg.sensor = true;
        } else if (a == u"--sensor-file" && hasValue) {
            sensorFiles << args[++i];
            cfg.sensor = true;
        } else if (a == u"--baud" && hasValue) {
            cfg.baud = args[++i].toInt(&ok);
        } else if (a == u"--paced") {
            cfg.paced = true;
        } else if (a == u"--fault" && hasValue) {
            faultSpec += (faultSpec.isEmpty() ? QString() : QStringLiteral(",")) + args[++i];
        } else if (a == u"--until-killed") {
            untilKilled = true;
        } else {
            return usage();
        }
        if (!ok || readings < 0 || cfg.baud <= 0)
            return usage();
    }
    QString error;
    if (!parseCalorvaFaults(faultSpec, cfg.faults, &error)) {
        *ctx.err << error << Qt::endl;
        return 2;
    }
    if (cfg.link == CalorvaConfig::Link::Modem && cfg.nodes.isEmpty())
        cfg.nodes << QStringLiteral("IBU") + cfg.serial;
    if (!memory.isEmpty()) {
        if (!loadCalorvaMemory(memory, cfg.memory, &error)) {
            *ctx.err << error << Qt::endl;
            return 1;
        }
    } else {
        cfg.memory = generateCalorvaMemory(readings, 3);
    }
    for (int n = 1; n <= sensorFiles.size(); ++n) {
        CalorvaSensorFile f;
        if (!loadSensorFile(sensorFiles[n - 1], n, f, &error)) {
            *ctx.err << error << Qt::endl;
            return 1;
        }
        cfg.sensorFiles << f;
    }
    if (cfg.sensor && sensorFiles.isEmpty())
        for (int n = 1; n <= 3; ++n)
            cfg.sensorFiles << generateSensorFile(n, readings);

    CalorvaSim sim(cfg);
    if (!sim.start(&error)) {
        *ctx.err << "Nao foi possivel abrir o pseudo-terminal: " << error << Qt::endl;
        return 1;
    }
    *ctx.out << sim.portPath() << Qt::endl;
    ctx.out->flush();
    std::fflush(stdout);

    serve(untilKilled);
    return 0;
}

// The vibration meter in either dialect.
int simTremora(Context& ctx, const QStringList& args)
{
    using namespace qhs::sim;
    TremoraConfig cfg;
    int evaluations = 3;
    int samples = 20;
    QStringList fromTxt;
    QString faultSpec;
    bool untilKilled = false;
    auto usage = [&ctx] {
        *ctx.err << "Uso: sim tremora [--dialect legacy|v3] [--firmware TEXT] [--serial TEXT] [--evaluations N] "
                    "[--samples N] [--from-txt FILE]... [--baud N] [--paced] [--fault FAULTS] [--until-killed]"
                 << Qt::endl;
        return 2;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--dialect" && hasValue) {
            const QString d = args[++i].toLower();
            if (d == u"legacy")
                cfg.v3 = false;
            else if (d == u"v3")
                cfg.v3 = true;
            else
                return usage();
        } else if (a == u"--firmware" && hasValue) {
            cfg.firmware = args[++i];
        } else if (a == u"--serial" && hasValue) {
            cfg.serial = args[++i];
        } else if (a == u"--evaluations" && hasValue) {
            evaluations = args[++i].toInt(&ok);
        } else if (a == u"--samples" && hasValue) {
            samples = args[++i].toInt(&ok);
        } else if (a == u"--from-txt" && hasValue) {
            fromTxt << args[++i];
        } else if (a == u"--baud" && hasValue) {
            cfg.baud = args[++i].toInt(&ok);
        } else if (a == u"--paced") {
            cfg.paced = true;
        } else if (a == u"--fault" && hasValue) {
            faultSpec += (faultSpec.isEmpty() ? QString() : QStringLiteral(",")) + args[++i];
        } else if (a == u"--until-killed") {
            untilKilled = true;
        } else {
            return usage();
        }
        if (!ok || evaluations < 0 || samples < 0 || cfg.baud <= 0)
            return usage();
    }
    QString error;
    if (!parseTremoraFaults(faultSpec, cfg.faults, &error)) {
        *ctx.err << error << Qt::endl;
        return 2;
    }
    // Text copies replace the generated evaluations.
    if (fromTxt.isEmpty()) {
        generateTremoraEvaluations(cfg, evaluations, samples);
    } else {
        for (const QString& f : fromTxt) {
            if (!addTremoraEvaluationFromTxt(cfg, f, &error)) {
                *ctx.err << error << Qt::endl;
                return 1;
            }
        }
    }

    TremoraSim sim(cfg);
    if (!sim.start(&error)) {
        *ctx.err << "Nao foi possivel abrir o pseudo-terminal: " << error << Qt::endl;
        return 1;
    }
    *ctx.out << sim.portPath() << Qt::endl;
    ctx.out->flush();
    std::fflush(stdout);

    serve(untilKilled);
    return 0;
}

}  // namespace

void registerSimCommands(Registry& r)
{
    r.add(QStringLiteral("sim acudose"),
          QStringLiteral("sim acudose [--rule mini|fw4|classic] [--firmware TEXT] [--evaluations N] [--readings N] "
                         "[--from-txt FILE]... [--baud N --paced] [--fault FAULTS] [--rx-log FILE]   "
                         "dosimetro simulado num pseudo-terminal (imprime o caminho da porta)"),
          simAcudose);
    r.add(QStringLiteral("sim calorva"),
          QStringLiteral("sim calorva [--link cable|modem] [--node ID]... [--memory FILE] [--readings N] [--sensor] "
                         "[--sensor-file FILE]... [--baud N --paced] [--fault FAULTS] [--until-killed]   "
                         "monitor de stress termico (ou sensor) simulado num pseudo-terminal"),
          simCalorva);
    r.add(QStringLiteral("sim tremora"),
          QStringLiteral("sim tremora [--dialect legacy|v3] [--firmware TEXT] [--evaluations N] [--samples N] "
                         "[--from-txt FILE]... [--baud N --paced] [--fault FAULTS] [--until-killed]   "
                         "medidor de vibracao simulado num pseudo-terminal (imprime o caminho da porta)"),
          simTremora);
}

}  // namespace qhs::cli
