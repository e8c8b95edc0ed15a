/*
 * Takes one evaluation ID through the whole report sequence and turns each failure into a Status.
 * The steps run in this order: the evaluation is opened (a Mini is recalculated first), the
 * default options are read from its header, an optional profile is applied by name, and the report
 * is printed. The function also builds the channel tooltips that list each dosimeter's criterion
 * settings from the header columns.
 */
#include "noise/reports/DosReportSequence.h"

#include "noise/BandasDb.h"
#include "noise/EvaluationQueries.h"
#include "noise/Recalculo.h"
#include "platform/Formats.h"

namespace qhs::noise::reports {

namespace {

// If two keys differ only in case, only one of their values survives.
QVariantMap chavesMinusculas(const QVariantMap& m)
{
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key().toLower(), it.value());
    return out;
}

// A stored number with a decimal comma and no trailing zeros ("85", "3,5");
// text that is not a number as it stands; empty when null.
QString numeroCurto(const QVariant& v)
{
    // A comma or a point is accepted as the decimal separator. Zeros are chopped only up to the
    // comma, so "100,00" becomes "100," and then "100", while "3,50" becomes "3,5".
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        return v.toString();
    QString s = fmt::number(d, 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u','))
        s.chop(1);
    return s;
}

Status naoEncontrado()
{
    return Status::warning(QString::fromUtf8(kMsgRegistroNaoEncontrado));
}

}  // namespace

// An empty header row means the ID was not found, reported as a warning. A Mini is recalculated
// with manterLavg before prepararRelatorio, and a failed recalculation stops the sequence before
// preparation.
Status abrirAvaliacaoParaRelatorio(QSqlDatabase& db, qint64 idDos)
{
    const QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), idDos);
    if (cab.isEmpty())
        return naoEncontrado();
    if (ehModeloMini(cab.value(QStringLiteral("modelo")).toString())) {
        RecalculoOpcoes op;
        op.manterLavg = true;
        const Result<ResultadoDos> r = recalculoNovo(db, idDos, op);
        if (!r)
            return r.status();
    }
    return prepararRelatorio(db, idDos);
}

// Each column name is the stem plus the 1-based channel, so canal 0 reads ncdos1, thdos1 and so
// on. A missing column leaves that line's value empty.
QString dicaCanal(const QVariantMap& cabecalho, int canal)
{
    const QVariantMap cab = chavesMinusculas(cabecalho);
    const QString n = QString::number(canal + 1);
    auto valor = [&](const char* coluna) { return cab.value(QString::fromLatin1(coluna) + n); };
    return QStringLiteral("Nível de critério: ") + numeroCurto(valor("ncdos")) + u'\n' +
           QStringLiteral("Nível limiar: ") + numeroCurto(valor("thdos")) + u'\n' +
           QStringLiteral("Taxa de dobra: ") + numeroCurto(valor("fddos")) + u'\n' +
           QStringLiteral("Pond. frequência: ") + valor("pfdos").toString() + u'\n' +
           QStringLiteral("Pond. temporal: ") + valor("ptdos").toString();
}

// Only channels 1 and 2 get a tooltip.
QStringList dicasCanais(const QVariantMap& cabecalho)
{
    return {dicaCanal(cabecalho, 0), dicaCanal(cabecalho, 1)};
}

Result<OpcoesRelatorio> opcoesIniciaisDaAvaliacao(QSqlDatabase& db, qint64 idDos)
{
    const QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), idDos);
    if (cab.isEmpty())
        return naoEncontrado();
    return opcoesIniciais(cab.value(QStringLiteral("modelo")).toString(),
                          cab.value(QStringLiteral("analisefreq")).toInt(), cab);
}

// erro is checked first because lerPerfil returns nullopt both on a failed query and on a missing
// profile.
Status aplicarPerfilPorNome(QSqlDatabase& db, const QString& nome, OpcoesRelatorio& o)
{
    QString erro;
    const std::optional<QVariantMap> perfil = lerPerfil(db, nome, &erro);
    if (!erro.isEmpty())
        return Status::error(QStringLiteral("Erro ao ler os perfis: ") + erro);
    if (!perfil)
        return Status::warning(QString::fromUtf8(kMsgPerfilNaoEncontrado));
    aplicarPerfil(*perfil, o);
    return Status::ok();
}

Status statusImpressao(const ResultadoImpressao& r)
{
    if (!r.ok)
        return Status::error(r.erro);
    if (!r.aviso.isEmpty())
        return Status::warning(r.aviso);
    return Status::ok();
}

// A requested profile that is missing aborts the print with a warning. A failed print returns an
// error. A run that printed nothing returns a warning. A warning from a successful print is
// attached as an info note and does not fail the result.
Result<ResultadoImpressao> relatorioDaAvaliacao(QSqlDatabase& db, qint64 idDos, const std::optional<QString>& perfil,
                                                const AmbienteRelatorio& ambiente)
{
    if (const Status st = abrirAvaliacaoParaRelatorio(db, idDos); !st)
        return st;
    Result<OpcoesRelatorio> opcoes = opcoesIniciaisDaAvaliacao(db, idDos);
    if (!opcoes)
        return opcoes.status();
    if (perfil)
        if (const Status st = aplicarPerfilPorNome(db, *perfil, *opcoes); !st)
            return st;
    ResultadoImpressao r = imprimirRelatorioDos(db, idDos, *opcoes, ambiente);
    if (!r.ok)
        return statusImpressao(r);
    if (!r.impresso)
        return Status::warning(QString::fromUtf8(kMsgNadaImpresso));
    // A PDF copy that could not be written does not undo the print.
    const Status nota = r.aviso.isEmpty() ? Status::ok() : Status::info(r.aviso);
    return Result<ResultadoImpressao>(std::move(r), nota);
}

}  // namespace qhs::noise::reports
