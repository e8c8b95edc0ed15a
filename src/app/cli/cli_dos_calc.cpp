// qhs-cli commands of the dosimetry figures: recalculation, cuts, restore,
// statistics and a JSON view of an evaluation. Messages go to standard error;
// the exit status is 0 on success, 1 when the operation stopped, 2 on usage.

#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/Corte.h"
#include "noise/Estatistica.h"
#include "noise/Recalculo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>
#include <functional>
#include <optional>

namespace qhs::cli {

namespace {

using namespace qhs::noise;

std::optional<qint64> lerId(const QString& s)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

int informar(Context& ctx, const StatusDos& st)
{
    if (!st.mensagem.isEmpty())
        *ctx.err << st.mensagem << Qt::endl;
    return st.ok ? 0 : 1;
}

int usar(Context& ctx, const char* uso)
{
    *ctx.err << "Uso: " << uso << Qt::endl;
    return 2;
}

const char* const kUsoRecalc = "dos recalc ID [--keep-lavg]";
const char* const kUsoCut = "dos cut ID --first READING_ID --last READING_ID --reason TEXT";
const char* const kUsoRestore = "dos restore ID";
const char* const kUsoStats = "dos stats ID";
const char* const kUsoShow = "dos show ID";

int recalc(Context& ctx, const QStringList& args)
{
    std::optional<qint64> id;
    RecalculoOpcoes op;
    for (const QString& a : args) {
        if (a == u"--keep-lavg")
            op.manterLavg = true;
        else if (!id && (id = lerId(a)))
            continue;
        else
            return usar(ctx, kUsoRecalc);
    }
    if (!id)
        return usar(ctx, kUsoRecalc);
    return withDatabase(ctx, [&](QSqlDatabase& db) { return informar(ctx, recalculoNovo(db, *id, op)); });
}

int cut(Context& ctx, const QStringList& args)
{
    PedidoCorte p;
    std::optional<qint64> id, primeira, ultima;
    bool temMotivo = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool temValor = i + 1 < args.size();
        if (a == u"--first" && temValor)
            primeira = lerId(args[++i]);
        else if (a == u"--last" && temValor)
            ultima = lerId(args[++i]);
        else if (a == u"--reason" && temValor) {
            p.motivo = args[++i];
            temMotivo = true;
        } else if (!id && (id = lerId(a)))
            continue;
        else
            return usar(ctx, kUsoCut);
    }
    if (!id || !primeira || !ultima || !temMotivo)
        return usar(ctx, kUsoCut);
    p.idDos = *id;
    p.idPrimeira = *primeira;
    p.idUltima = *ultima;
    return withDatabase(ctx, [&](QSqlDatabase& db) { return informar(ctx, removerPeriodo(db, p)); });
}

int restore(Context& ctx, const QStringList& args)
{
    const std::optional<qint64> id = args.size() == 1 ? lerId(args[0]) : std::nullopt;
    if (!id)
        return usar(ctx, kUsoRestore);
    return withDatabase(ctx, [&](QSqlDatabase& db) { return informar(ctx, restaurarCortes(db, *id)); });
}

int stats(Context& ctx, const QStringList& args)
{
    const std::optional<qint64> id = args.size() == 1 ? lerId(args[0]) : std::nullopt;
    if (!id)
        return usar(ctx, kUsoStats);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        CabecalhoDos cab;
        QString erro;
        if (!lerCabecalho(db, *id, cab, &erro)) {
            *ctx.err << erro << Qt::endl;
            return 1;
        }
        Estatisticas e;
        if (!estatistica(db, *id, e, &erro)) {
            *ctx.err << QString::fromUtf8(kMsgRegistrosIndisponiveis) << ' ' << erro << Qt::endl;
            return 1;
        }
        for (const SerieEstatistica& s : e) {
            *ctx.out << s.titulo;
            for (double p : s.percentual)
                *ctx.out << ' ' << QString::number(p, 'g', 15);
            *ctx.out << '\n';
        }
        ctx.out->flush();
        return 0;
    });
}

// One row as a JSON object keyed by column name; false when there is none.
bool linhaJson(QSqlDatabase& db, const QString& sql, qint64 id, QJsonObject& o, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = q.value(i);
        o.insert(r.fieldName(i), v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v));
    }
    return true;
}

int show(Context& ctx, const QStringList& args)
{
    const std::optional<qint64> id = args.size() == 1 ? lerId(args[0]) : std::nullopt;
    if (!id)
        return usar(ctx, kUsoShow);
    return withDatabase(ctx, [&](QSqlDatabase& db) {
        QJsonObject cab, res, tudo;
        QString erro;
        if (!linhaJson(db, QStringLiteral("select * from tb_dos_cab where ID = ?"), *id, cab, &erro)) {
            *ctx.err << (erro.isEmpty() ? QStringLiteral("Avaliação %1 não encontrada.").arg(*id) : erro) << Qt::endl;
            return 1;
        }
        const bool temRes =
            linhaJson(db, QStringLiteral("select * from tb_dos_res where ID_DOS = ? order by ID"), *id, res, &erro);
        if (!erro.isEmpty()) {
            *ctx.err << erro << Qt::endl;
            return 1;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select count(*), coalesce(sum(case when coalesce(ATIVO, 0) = 0 then 1 else 0 end), 0) "
                                 "from tb_dos_lei where ID_DOS = ?"));
        q.addBindValue(*id);
        if (!q.exec() || !q.next()) {
            *ctx.err << q.lastError().text() << Qt::endl;
            return 1;
        }
        const qint64 total = q.value(0).toLongLong();
        const qint64 ativas = q.value(1).toLongLong();
        tudo.insert(QStringLiteral("tb_dos_cab"), cab);
        tudo.insert(QStringLiteral("tb_dos_res"), temRes ? QJsonValue(res) : QJsonValue(QJsonValue::Null));
        tudo.insert(QStringLiteral("leituras"), total);
        tudo.insert(QStringLiteral("leituras_ativas"), ativas);
        tudo.insert(QStringLiteral("leituras_excluidas"), total - ativas);
        tudo.insert(QStringLiteral("cortes"), contarCortes(db, *id));
        *ctx.out << QString::fromUtf8(QJsonDocument(tudo).toJson(QJsonDocument::Indented));
        ctx.out->flush();
        return 0;
    });
}

}  // namespace

void registerDosCalcCommands(Registry& r)
{
    r.add(QStringLiteral("dos recalc"), QString::fromLatin1(kUsoRecalc), recalc);
    r.add(QStringLiteral("dos cut"), QString::fromLatin1(kUsoCut), cut);
    r.add(QStringLiteral("dos restore"), QString::fromLatin1(kUsoRestore), restore);
    r.add(QStringLiteral("dos stats"), QString::fromLatin1(kUsoStats), stats);
    r.add(QStringLiteral("dos show"), QString::fromLatin1(kUsoShow), show);
}

}  // namespace qhs::cli
