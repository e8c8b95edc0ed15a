// heat new / event add / event worst-hour / calc / show: an individual heat
// evaluation assembled headless, through the same logic as the selection and
// event dialogs (heat/MontagemAvaliacao.h) and the calculation
// (heat/CalculoIBUTGDb.h). Dates dd/mm/yyyy, times hh:mm:ss; a bar is named
// by its full number ("IBU" + ten digits).

#include "app/cli/Command.h"
#include "heat/CalculoIBUTGDb.h"
#include "heat/MontagemAvaliacao.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/SqlDialect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace qhs::cli {

namespace {

using namespace qhs::heat;

QString opt(const Args& a, const char* nome)
{
    return a.value(QString::fromLatin1(nome));
}

bool definida(const Args& a, const char* nome)
{
    return a.isSet(QString::fromLatin1(nome));
}

std::optional<QDate> lerData(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return fmt::parseDate(t);
}

std::optional<int> lerHora(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    const std::optional<QTime> h = fmt::parseTime(t);
    if (!h)
        return std::nullopt;
    return QTime(0, 0).secsTo(*h);
}

bool reguaValida(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^IBU\\d{10}$"));
    return re.match(t).hasMatch();
}

int heatNew(Context& ctx, const Args& args)
{
    if (!args.positional().isEmpty())
        return usage(ctx, args);
    NovaAvaliacao n;
    const std::optional<qint64> worker = parseId(opt(args, "worker"));
    const std::optional<QDate> de = lerData(opt(args, "from")), ate = lerData(opt(args, "to"));
    n.norma = opt(args, "norm");
    if (!worker || !de || !ate || n.norma.isEmpty())
        return usage(ctx, args);
    n.idAvaliado = *worker;
    n.dataInicio = *de;
    n.dataFim = *ate;
    if (definida(args, "rest")) {
        const QString r = opt(args, "rest");
        if (r == u"same")
            n.descanso = QString::fromUtf8(kDescansoMesmoLocal);
        else if (r == u"other")
            n.descanso = QString::fromUtf8(kDescansoOutroLocal);
        else
            return usage(ctx, args);
    }
    n.regime = opt(args, "regime");
    if (definida(args, "acclimatised")) {
        const QString r = opt(args, "acclimatised");
        if (r == u"yes")
            n.aclimatizado = QStringLiteral("Sim");
        else if (r == u"no")
            n.aclimatizado = QStringLiteral("Não");
        else
            return usage(ctx, args);
    }
    n.iButton = opt(args, "badge");
    for (auto [nome, campo] : {std::pair{"company", &n.idEmpresaAvaliada},
                               std::pair{"evaluating-company", &n.idEmpresaAvaliadora},
                               std::pair{"evaluator", &n.idAvaliador}}) {
        if (!definida(args, nome))
            continue;
        const std::optional<qint64> id = parseId(opt(args, nome));
        if (!id)
            return usage(ctx, args);
        *campo = *id;
    }
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<qint64> id = criarAvaliacao(db, n);
        if (!id)
            return report(ctx, id.status());
        *ctx.out << *id << Qt::endl;
        return 0;
    });
}

int eventAdd(Context& ctx, const Args& args, qint64 idAv)
{
    const QString regua = opt(args, "bar");
    const std::optional<QDate> data = lerData(opt(args, "date"));
    const std::optional<int> e = lerHora(opt(args, "in")), s = lerHora(opt(args, "out")),
                             j = lerHora(opt(args, "judged"));
    const std::optional<qint64> atividade = parseId(opt(args, "activity"));
    const QString ponto = opt(args, "point"), amb = opt(args, "env");
    if (!reguaValida(regua) || !data || !e || !s || !j || !atividade || opt(args, "measuring-point").isEmpty() ||
        (ponto != QLatin1String(kTrabalho) && ponto != QLatin1String(kDescanso)) ||
        (amb != QLatin1String(kInterno) && amb != QLatin1String(kExterno)))
        return usage(ctx, args);
    std::optional<qint64> roupa;
    if (definida(args, "clothing")) {
        roupa = parseId(opt(args, "clothing"));
        if (!roupa)
            return usage(ctx, args);
    }
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        // The activity first: a refused one adds nothing.
        const Result<AtividadeEvento> at = atividadeParaEvento(db, idAv, *atividade, amb);
        if (!at)
            return report(ctx, at.status());
        const Result<qint64> id = adicionarEvento(db, idAv, regua, *data, *e, *s);
        if (!id)
            return report(ctx, id.status());
        DadosEvento d;
        d.jTecnicoSegundos = *j;
        d.pontoMedicao = opt(args, "measuring-point");
        d.descPonto = ponto;
        d.ambiente = amb;
        d.norma = at->norma;
        d.taxaMetab = at->taxaMetab;
        d.tpAtividade = at->tpAtividade;
        d.descAtividade = at->descAtividade;
        d.idVestimenta = roupa;
        d.capuz = definida(args, "hood");
        const Status ok = concluirEvento(db, *id, d);
        if (!ok.isOk()) {
            // As the dialog's "Cancelar" on a just-added event: it goes.
            (void)eliminarEvento(db, *id);
            return report(ctx, ok);
        }
        *ctx.out << *id << Qt::endl;
        return 0;
    });
}

int eventWorstHour(Context& ctx, const Args& args, qint64 idAv)
{
    const QString regua = opt(args, "bar");
    const std::optional<QDate> data = lerData(opt(args, "date"));
    if (!reguaValida(regua) || !data)
        return usage(ctx, args);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<std::vector<CandidatoRegua>> cands = candidatosMontagem(db, idAv);
        if (!cands)
            return report(ctx, cands.status());
        const auto it = std::find_if(cands->begin(), cands->end(),
                                     [&](const CandidatoRegua& c) { return c.regua == regua && c.data == *data; });
        if (it == cands->end())
            return report(ctx, Status::warning(QString::fromUtf8(kMsgSemRegistros)));
        const Result<EventoHoraDesfavoravel> r = eventoHoraDesfavoravel(db, idAv, *it);
        if (!r)
            return report(ctx, r.status());
        *ctx.out << r->idEvento << Qt::endl;
        return report(ctx, r.status());
    });
}

int heatEvent(Context& ctx, const Args& args)
{
    const QStringList& p = args.positional();
    if (p.size() != 2)
        return usage(ctx, args);
    const std::optional<qint64> idAv = parseId(p[1]);
    if (!idAv)
        return usage(ctx, args);
    if (p[0] == u"add")
        return eventAdd(ctx, args, *idAv);
    if (p[0] == u"worst-hour")
        return eventWorstHour(ctx, args, *idAv);
    return usage(ctx, args);
}

int heatCalc(Context& ctx, const Args& args)
{
    if (args.positional().size() != 1)
        return usage(ctx, args);
    const std::optional<qint64> id = parseId(args.positional().first());
    if (!id)
        return usage(ctx, args);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        const Result<ResultadoCalculo> r = calcularAvaliacao(db, *id);
        if (!r)
            return report(ctx, r.status());
        *ctx.out << "IBUTG: " << fmt::number(r->ributg, 1);
        if (r->ributgCorr)
            *ctx.out << "; IBUTG corrigido: " << fmt::number(*r->ributgCorr, 1);
        *ctx.out << "; M: " << fmt::number(r->rmetab, 0) << Qt::endl;
        return report(ctx, r.status());
    });
}

QJsonValue valorJson(const QVariant& v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(v.toString());
    }
}

// A row of `tabela` with the program's column names and values as SQLite
// stores them (dates as text), whichever engine answered.
QJsonObject linhaJson(const QSqlRecord& r, const QString& tabela)
{
    QJsonObject o;
    for (int i = 0; i < r.count(); ++i)
        o.insert(db::columnSpelling(tabela, r.fieldName(i)), valorJson(db::asStored(r.value(i))));
    return o;
}

int heatShow(Context& ctx, const Args& args)
{
    if (args.positional().size() != 1)
        return usage(ctx, args);
    const std::optional<qint64> id = parseId(args.positional().first());
    if (!id)
        return usage(ctx, args);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        QJsonObject raiz;
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select * from tb_avaliacao where ID = ?"));
            q.addBindValue(*id);
            if (!q.exec() || !q.next())
                return report(ctx, Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(*id)));
            raiz.insert(QStringLiteral("tb_avaliacao"), linhaJson(q.record(), QStringLiteral("tb_avaliacao")));
        }
        // Totals as the calculation gives them, nothing written.
        QJsonObject totais{{QStringLiteral("RIBUTG"), QJsonValue::Null},
                           {QStringLiteral("RIBUTGCorr"), QJsonValue::Null},
                           {QStringLiteral("RMetab"), QJsonValue::Null}};
        const Result<ReferenciaCalor> ref = lerReferenciaCalor(db);
        if (!ref)
            return report(ctx, ref.status());
        const Result<AvaliacaoCalor> av = lerAvaliacaoCalor(db, *id);
        if (!av)
            return report(ctx, av.status());
        QString erro;
        if (const std::optional<ResultadoCalculo> r = calculoIBUTG(*av, *ref, &erro)) {
            totais[QStringLiteral("RIBUTG")] = r->ributg;
            totais[QStringLiteral("RIBUTGCorr")] = r->ributgCorr ? QJsonValue(*r->ributgCorr) : QJsonValue(QJsonValue::Null);
            totais[QStringLiteral("RMetab")] = r->rmetab;
        }
        raiz.insert(QStringLiteral("totais"), totais);
        QJsonArray eventos;
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select e.*, (select count(*) from tb_tempavind t where t.ID_AvInd = e.ID) as leituras "
                                     "from tb_avind e where e.ID_Avaliacao = ? order by e.HoraE, e.ID"));
            q.addBindValue(*id);
            if (!q.exec())
                return report(ctx, Status::error(QStringLiteral("Erro ao ler os eventos da avaliação %1.").arg(*id)));
            while (q.next())
                eventos.append(linhaJson(q.record(), QStringLiteral("tb_avind")));
        }
        raiz.insert(QStringLiteral("eventos"), eventos);
        *ctx.out << QString::fromUtf8(QJsonDocument(raiz).toJson(QJsonDocument::Indented));
        ctx.out->flush();
        return 0;
    });
}

}  // namespace

void registerHeatEvalCommands(Registry& r)
{
    const auto o = [](const char* n, const char* v) { return option(QString::fromLatin1(n), QString::fromLatin1(v)); };
    r.add({QStringLiteral("heat new"),
           QStringLiteral("--worker ID --from DATE --to DATE --norm NAME [--rest same|other] [--regime TEXT] "
                          "[--acclimatised yes|no] [--badge NUMBER] [--company ID] [--evaluating-company ID] "
                          "[--evaluator ID]"),
           QStringLiteral("Cria uma avaliação individual de calor e imprime o seu código."),
           {o("worker", "ID"), o("from", "DATE"), o("to", "DATE"), o("norm", "NAME"), o("rest", "KIND"),
            o("regime", "TEXT"), o("acclimatised", "yes|no"), o("badge", "NUMBER"), o("company", "ID"),
            o("evaluating-company", "ID"), o("evaluator", "ID")},
           heatNew});
    r.add({QStringLiteral("heat event"),
           QStringLiteral("add EVAL --bar NUMBER --date DATE --in HH:MM:SS --out HH:MM:SS --point Trabalho|Descanso "
                          "--env Interno|Externo --activity ACTIVITY_ID --judged HH:MM:SS --measuring-point TEXT "
                          "[--clothing ID] [--hood] | worst-hour EVAL --bar NUMBER --date DATE"),
           QStringLiteral("Inclui um evento (ciclo de exposição) com as suas leituras; imprime o código do evento."),
           {o("bar", "NUMBER"), o("date", "DATE"), o("in", "HH:MM:SS"), o("out", "HH:MM:SS"), o("point", "KIND"),
            o("env", "KIND"), o("activity", "ACTIVITY_ID"), o("judged", "HH:MM:SS"), o("measuring-point", "TEXT"),
            o("clothing", "ID"), flag(QStringLiteral("hood"))},
           heatEvent});
    r.add({QStringLiteral("heat calc"), QStringLiteral("EVAL"),
           QStringLiteral("Calcula o IBUTG da avaliação e os limites do critério de julgamento."), {}, heatCalc});
    r.add({QStringLiteral("heat show"), QStringLiteral("EVAL"),
           QStringLiteral("Mostra a avaliação, os totais e os eventos em JSON."), {}, heatShow});
}

}  // namespace qhs::cli
