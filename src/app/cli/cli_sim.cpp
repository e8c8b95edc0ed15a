// sim acudose: a simulated dosimeter on a pseudo-terminal, for tests and demos.

#include "app/cli/Command.h"
#include "tools/sim/AcudoseSim.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace qhs::cli {

namespace {

int simAcudose(Context& ctx, const QStringList& args)
{
    using namespace qhs::sim;
    SimConfig cfg;
    int evaluations = 3;
    int readings = 20;
    QStringList fromTxt;
    QString faultSpec, rxLog;
    auto usage = [&ctx] {
        *ctx.err << "Uso: sim acudose [--rule mini|fw4|classic] [--firmware TEXT] [--serial TEXT] "
                    "[--evaluations N] [--readings N] [--from-txt FILE]... [--baud N] [--paced] "
                    "[--fault FAULTS] [--rx-log FILE]"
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

    // Serve until standard input closes (or the process is killed).
    QEventLoop loop;
    QSocketNotifier stdinWatch(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinWatch, &QSocketNotifier::activated, &loop, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            loop.quit();
    });
    loop.exec();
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
}

}  // namespace qhs::cli
