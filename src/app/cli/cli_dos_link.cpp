// dos list / dos download / dos delete: the dosimeter download over a serial
// port, headless. The technical log goes to standard error.

#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosDownload.h"

#include <exception>

namespace qhs::cli {

namespace {

struct LinkArgs {
    QString port;
    qint32 baud = serial::kDefaultBaud;
    bool all = false;
    QStringList rest;
};

// The words every link command shares; false when the port is missing or
// the rate is not a positive number.
bool readLinkArgs(const Args& a, LinkArgs& out)
{
    out.port = a.value(QStringLiteral("port"));
    if (a.isSet(QStringLiteral("baud"))) {
        bool ok = false;
        out.baud = a.value(QStringLiteral("baud")).toInt(&ok);
        if (!ok || out.baud <= 0)
            return false;
    }
    out.all = a.isSet(QStringLiteral("all"));
    out.rest = a.positional();
    return !out.port.isEmpty();
}

QList<QCommandLineOption> linkOptions(bool withAll)
{
    QList<QCommandLineOption> o{option(QStringLiteral("port"), QStringLiteral("PATH")),
                                option(QStringLiteral("baud"), QStringLiteral("N"))};
    if (withAll)
        o << flag(QStringLiteral("all"));
    return o;
}

// Wires the download's callbacks to the terminal: log and notices to stderr.
void wire(noise::DosDownload& d, Context& ctx)
{
    QTextStream* err = ctx.err;
    d.onLog = [err](const QString& line) { *err << line << Qt::endl; };
    d.onMessage = [err](const QString& text) {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        *err << "Acudose: " << t << Qt::endl;
    };
    d.onWarning = [err](const QString& caption, const QString& text) {
        QString t = text;
        t.replace(u'\r', u' ');
        *err << caption << ": " << t << Qt::endl;
    };
    d.onConfirm = [](const QString&, const QString&) { return true; };  // the command itself is the confirmation
}

bool connectTo(noise::DosDownload& d, const LinkArgs& a)
{
    return d.conectar(a.port, a.baud) && d.regra() != noise::DosRule::None;
}

int dosList(Context& ctx, const Args& args)
{
    LinkArgs a;
    if (!readLinkArgs(args, a) || !a.rest.isEmpty())
        return usage(ctx, args);
    noise::DosDownload d;
    wire(d, ctx);
    if (!connectTo(d, a))
        return 1;
    const auto rows = d.listarAvaliacoes();
    if (!rows)
        return 1;
    for (const noise::DosListEntry& e : *rows)
        *ctx.out << e.numero << ';' << e.data << ';' << e.hora << Qt::endl;
    return 0;
}

int dosDownload(Context& ctx, const Args& args)
{
    LinkArgs a;
    if (!readLinkArgs(args, a) || (a.all == !a.rest.isEmpty()))
        return usage(ctx, args);
    auto opened = openWorkingDatabase(ctx);
    if (!opened)
        return 1;
    QSqlDatabase db = *opened;
    noise::DosDownload d;
    wire(d, ctx);
    d.setDatabase(db);
    if (!connectTo(d, a))
        return 1;
    QStringList numbers = a.rest;
    if (a.all) {
        const auto rows = d.listarAvaliacoes();
        if (!rows)
            return 1;
        for (const noise::DosListEntry& e : *rows)
            numbers << e.numero;
        if (numbers.isEmpty())
            return 0;  // nothing stored in the instrument
    }
    const noise::DosBatchResult batch = d.baixarMarcados(numbers);
    if (!batch.started)
        return 1;
    for (const noise::DosDownloadResult& r : batch.items) {
        if (r.ok)
            *ctx.out << r.numero << " ok " << r.id << Qt::endl;
        else
            *ctx.out << r.numero << " failed " << r.reason << Qt::endl;
    }
    return batch.failures == 0 && batch.successes == batch.total ? 0 : 1;
}

int dosDelete(Context& ctx, const Args& args)
{
    LinkArgs a;
    if (!readLinkArgs(args, a) || a.rest.size() != 1)
        return usage(ctx, args);
    noise::DosDownload d;
    wire(d, ctx);
    if (!connectTo(d, a))
        return 1;
    return d.excluirAvaliacao(a.rest.first()) ? 0 : 1;
}

}  // namespace

void registerDosLinkCommands(Registry& r)
{
    r.add({QStringLiteral("dos list"), QStringLiteral("--port PATH [--baud N]"),
           QStringLiteral("Lista as avaliações guardadas no Acudose."), linkOptions(false), dosList});
    r.add({QStringLiteral("dos download"), QStringLiteral("--port PATH [--baud N] (--all | NUMBER...)"),
           QStringLiteral("Baixa avaliações do Acudose e as grava no banco de dados."), linkOptions(true), dosDownload});
    r.add({QStringLiteral("dos delete"), QStringLiteral("--port PATH [--baud N] NUMBER"),
           QStringLiteral("Exclui uma avaliação da memória do Acudose."), linkOptions(false), dosDelete});
}

}  // namespace qhs::cli
