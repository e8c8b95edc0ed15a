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

bool parseLinkArgs(const QStringList& args, LinkArgs& out)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--port" && i + 1 < args.size()) {
            out.port = args[++i];
        } else if (a == u"--baud" && i + 1 < args.size()) {
            bool ok = false;
            out.baud = args[++i].toInt(&ok);
            if (!ok || out.baud <= 0)
                return false;
        } else if (a == u"--all") {
            out.all = true;
        } else if (a.startsWith(u"--")) {
            return false;
        } else {
            out.rest << a;
        }
    }
    return !out.port.isEmpty();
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

int dosList(Context& ctx, const QStringList& args)
{
    LinkArgs a;
    if (!parseLinkArgs(args, a) || a.all || !a.rest.isEmpty()) {
        *ctx.err << "Uso: dos list --port PATH [--baud N]" << Qt::endl;
        return 2;
    }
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

int dosDownload(Context& ctx, const QStringList& args)
{
    LinkArgs a;
    if (!parseLinkArgs(args, a) || (a.all == !a.rest.isEmpty())) {
        *ctx.err << "Uso: dos download --port PATH [--baud N] (--all | NUMBER...)" << Qt::endl;
        return 2;
    }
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

int dosDelete(Context& ctx, const QStringList& args)
{
    LinkArgs a;
    if (!parseLinkArgs(args, a) || a.all || a.rest.size() != 1) {
        *ctx.err << "Uso: dos delete --port PATH [--baud N] NUMBER" << Qt::endl;
        return 2;
    }
    noise::DosDownload d;
    wire(d, ctx);
    if (!connectTo(d, a))
        return 1;
    return d.excluirAvaliacao(a.rest.first()) ? 0 : 1;
}

}  // namespace

void registerDosLinkCommands(Registry& r)
{
    r.add(QStringLiteral("dos list"), QStringLiteral("dos list --port PATH [--baud N]   lista as avaliacoes do Acudose"),
          dosList);
    r.add(QStringLiteral("dos download"),
          QStringLiteral("dos download --port PATH [--baud N] (--all | NUMBER...)   baixa avaliacoes do Acudose"),
          dosDownload);
    r.add(QStringLiteral("dos delete"),
          QStringLiteral("dos delete --port PATH [--baud N] NUMBER   exclui uma avaliacao do Acudose"), dosDelete);
}

}  // namespace qhs::cli
