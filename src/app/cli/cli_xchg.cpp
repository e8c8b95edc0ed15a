// qhs-cli commands of the exchange files and flat exports of an evaluation:
// the evaluation's folder of exchange files, its import under new keys, the
// readings file and the GPS workbook. Only dosimetry ("dos") for now.
// Messages go to standard error; the exit status is 0 on success, 1 when the
// command refused or found nothing to write (and wrote nothing), 2 on usage.

#include "app/cli/Command.h"
#include "exchange/db/DosExchange.h"
#include "exchange/db/DosPlanilhas.h"

#include <QDir>

namespace qhs::cli {

namespace {

using namespace qhs::exchange;

// "dos ID": the kind and the evaluation's ID; nullopt (after the usage line or
// a word on the kind) when the words are not that.
std::optional<qint64> tipoEId(Context& ctx, const Args& a, int* rc)
{
    if (a.positional().size() != 2) {
        *rc = usage(ctx, a);
        return std::nullopt;
    }
    if (a.positional().first() != QLatin1String("dos")) {
        *ctx.err << "Tipo de avaliação não disponível: " << a.positional().first() << " (use dos)" << Qt::endl;
        *rc = 2;
        return std::nullopt;
    }
    const std::optional<qint64> id = parseId(a.positional().at(1));
    if (!id)
        *rc = usage(ctx, a);
    return id;
}

int exportar(Context& ctx, const Args& a)
{
    int rc = 0;
    const std::optional<qint64> id = tipoEId(ctx, a, &rc);
    const QString destino = a.value(QStringLiteral("to"));
    if (!id)
        return rc;
    if (destino.isEmpty())
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<QString> r = exportarDosimetria(db, *id, destino);
        if (!r)
            return report(ctx, r.status());
        *ctx.out << QDir::toNativeSeparators(*r) << Qt::endl;
        return 0;
    });
}

int importar(Context& ctx, const Args& a)
{
    if (a.positional().size() != 2)
        return usage(ctx, a);
    if (a.positional().first() != QLatin1String("dos")) {
        *ctx.err << "Tipo de avaliação não disponível: " << a.positional().first() << " (use dos)" << Qt::endl;
        return 2;
    }
    const QString pasta = a.positional().at(1);
    const SeJaExistir seJaExistir = a.isSet(QStringLiteral("again")) ? SeJaExistir::Importar : SeJaExistir::Recusar;
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<ImportacaoDos> r = importarPastaDosimetria(db, pasta, seJaExistir);
        if (!r) {
            report(ctx, r.status());
            if (r.status().severity() == Severity::Warning && seJaExistir == SeJaExistir::Recusar
                && !r.message().startsWith(QString::fromUtf8(kMsgArquivosNaoLocalizados)))
                *ctx.err << "Use --again para importar mesmo assim." << Qt::endl;
            return 1;
        }
        *ctx.out << r->novoId << Qt::endl;
        return 0;
    });
}

int leituras(Context& ctx, const Args& a)
{
    int rc = 0;
    const std::optional<qint64> id = tipoEId(ctx, a, &rc);
    const QString pasta = a.value(QStringLiteral("to"));
    if (!id)
        return rc;
    if (pasta.isEmpty())
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<QString> r = exportarLeiturasDos(db, *id, pasta);
        if (!r)
            return report(ctx, r.status());
        *ctx.out << QDir::toNativeSeparators(*r) << Qt::endl;
        return 0;
    });
}

int gps(Context& ctx, const Args& a)
{
    int rc = 0;
    const std::optional<qint64> id = tipoEId(ctx, a, &rc);
    const QString arquivo = a.value(QStringLiteral("xlsx"));
    if (!id)
        return rc;
    if (arquivo.isEmpty())
        return usage(ctx, a);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<QString> r = exportarGpsDos(db, *id, arquivo);
        if (!r)
            return report(ctx, r.status());
        *ctx.out << QDir::toNativeSeparators(*r) << Qt::endl;
        return 0;
    });
}

}  // namespace

void registerXchgCommands(Registry& r)
{
    r.add({QStringLiteral("xchg export"), QStringLiteral("dos ID --to FOLDER"),
           QStringLiteral("Exporta a avaliação em arquivos de troca numa pasta própria dentro de FOLDER."),
           {option(QStringLiteral("to"), QStringLiteral("FOLDER"))}, exportar});
    r.add({QStringLiteral("xchg import"), QStringLiteral("dos FOLDER [--again]"),
           QStringLiteral("Importa a avaliação de uma pasta de arquivos de troca e imprime o novo ID."),
           {flag(QStringLiteral("again"))}, importar});
    r.add({QStringLiteral("xchg readings"), QStringLiteral("dos ID --to FOLDER"),
           QStringLiteral("Grava as leituras da avaliação num arquivo .csv separado por \";\" em FOLDER."),
           {option(QStringLiteral("to"), QStringLiteral("FOLDER"))}, leituras});
    r.add({QStringLiteral("xchg gps"), QStringLiteral("dos ID --xlsx OUT"),
           QStringLiteral("Grava os pontos de GPS da avaliação numa planilha .xlsx."),
           {option(QStringLiteral("xlsx"), QStringLiteral("OUT"))}, gps});
}

}  // namespace qhs::cli
