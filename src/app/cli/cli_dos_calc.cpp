// qhs-cli commands of the dosimetry figures: recalculation, cuts, restore,
// statistics and a JSON view of an evaluation. Messages go to standard error;
// the exit status is 0 on success, 1 when the operation stopped, 2 on usage.

#include "app/cli/Command.h"
#include "noise/Corte.h"
#include "noise/Estatistica.h"
#include "noise/EvaluationJson.h"
#include "noise/Recalculo.h"

#include <QJsonDocument>

namespace qhs::cli {

namespace {

using namespace qhs::noise;

// The one positional word of a command that takes only an evaluation's ID.
std::optional<qint64> soId(const Args& a)
{
    return a.positional().size() == 1 ? parseId(a.positional().first()) : std::nullopt;
}

int recalc(Context& ctx, const Args& a)
{
    const std::optional<qint64> id = soId(a);
    if (!id)
        return usage(ctx, a);
    RecalculoOpcoes op;
    op.manterLavg = a.isSet(QStringLiteral("keep-lavg"));
    return withDatabase(ctx, [&](QSqlDatabase& db) { return report(ctx, recalculoNovo(db, *id, op).status()); });
}

int cut(Context& ctx, const Args& a)
{
    const std::optional<qint64> id = soId(a);
    const std::optional<qint64> primeira = parseId(a.value(QStringLiteral("first")));
    const std::optional<qint64> ultima = parseId(a.value(QStringLiteral("last")));
    if (!id || !primeira || !ultima || !a.isSet(QStringLiteral("reason")))
        return usage(ctx, a);
    PedidoCorte p;
    p.idDos = *id;
    p.idPrimeira = *primeira;
    p.idUltima = *ultima;
    p.motivo = a.value(QStringLiteral("reason"));
    return withDatabase(ctx, [&](QSqlDatabase& db) { return report(ctx, removerPeriodo(db, p).status()); });
}

int restore(Context& ctx, const Args& a)
{
    const std::optional<qint64> id = soId(a);
    if (!id)
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) { return report(ctx, restaurarCortes(db, *id).status()); });
}

int stats(Context& ctx, const Args& a)
{
    const std::optional<qint64> id = soId(a);
    if (!id)
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        if (const Result<CabecalhoDos> cab = lerCabecalho(db, *id); !cab)
            return report(ctx, cab.status());
        const Result<Estatisticas> e = estatistica(db, *id);
        if (!e)
            return report(ctx, e.status());
        for (const SerieEstatistica& s : *e) {
            *ctx.out << s.titulo;
            for (double p : s.percentual)
                *ctx.out << ' ' << QString::number(p, 'g', 15);
            *ctx.out << '\n';
        }
        ctx.out->flush();
        return 0;
    });
}

int show(Context& ctx, const Args& a)
{
    const std::optional<qint64> id = soId(a);
    if (!id)
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<QJsonObject> o = avaliacaoJson(db, *id);
        if (!o)
            return report(ctx, o.status());
        *ctx.out << QString::fromUtf8(QJsonDocument(*o).toJson(QJsonDocument::Indented));
        ctx.out->flush();
        return 0;
    });
}

}  // namespace

void registerDosCalcCommands(Registry& r)
{
    r.add({QStringLiteral("dos recalc"), QStringLiteral("ID [--keep-lavg]"),
           QStringLiteral("Recalcula o resultado de uma avaliação a partir das leituras ativas."),
           {flag(QStringLiteral("keep-lavg"))}, recalc});
    r.add({QStringLiteral("dos cut"), QStringLiteral("ID --first READING_ID --last READING_ID --reason TEXT"),
           QStringLiteral("Exclui um período das leituras (área de exclusão) e recalcula."),
           {option(QStringLiteral("first"), QStringLiteral("READING_ID")),
            option(QStringLiteral("last"), QStringLiteral("READING_ID")),
            option(QStringLiteral("reason"), QStringLiteral("TEXT"))},
           cut});
    r.add({QStringLiteral("dos restore"), QStringLiteral("ID"),
           QStringLiteral("Desfaz as áreas de exclusão e restaura o resultado baixado."), {}, restore});
    r.add({QStringLiteral("dos stats"), QStringLiteral("ID"),
           QStringLiteral("Imprime a distribuição percentual dos níveis por faixa de 5 dB."), {}, stats});
    r.add({QStringLiteral("dos show"), QStringLiteral("ID"),
           QStringLiteral("Mostra em JSON o cabeçalho, o resultado e as contagens de leituras de uma avaliação."), {},
           show});
}

}  // namespace qhs::cli
