/*
 * Builds a JSON summary of one dosimetry evaluation: its header row, one result row, counts of its
 * readings split by ATIVO, and its number of cuts. linhaJson turns the first row of a one-ID query
 * into an object keyed by the registry's column spelling; avaliacaoJson calls it for tb_dos_cab
 * and tb_dos_res, then counts the readings and calls contarCortes, returning the first failure it
 * meets.
 */
#include "noise/EvaluationJson.h"

#include "noise/Corte.h"
#include "platform/DbValue.h"
#include "platform/SqlDialect.h"

#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs::noise {

namespace {

// The first row of a statement on `tabela` with one bound ID as an object
// keyed by column name (the registry's spelling on either engine, dates as
// their stored text); nullopt when there is none.
Result<std::optional<QJsonObject>> linhaJson(QSqlDatabase& db, const QString& tabela, const QString& sql, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec())
        return Status::error(q.lastError().text());
    // No row is not an error here; the caller decides whether absence matters.
    if (!q.next())
        return std::optional<QJsonObject>();
    QJsonObject o;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = db::asStored(q.value(i));
        // Nulls are written as explicit JSON null so every column appears as a key.
        o.insert(db::columnSpelling(tabela, r.fieldName(i)), v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v));
    }
    return std::optional<QJsonObject>(o);
}

}  // namespace

Result<QJsonObject> avaliacaoJson(QSqlDatabase& db, qint64 idDos)
{
    const auto cab = linhaJson(db, QStringLiteral("tb_dos_cab"), QStringLiteral("select * from tb_dos_cab where ID = ?"), idDos);
    if (!cab)
        return cab.status();
    // A missing header is a warning, not an error, and nothing else is queried.
    if (!*cab)
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idDos));
    // Ordered by ID so that, with several result rows, the one with the lowest ID is taken; none
    // gives null in the output.
    const auto res = linhaJson(db, QStringLiteral("tb_dos_res"), QStringLiteral("select * from tb_dos_res where ID_DOS = ? order by ID"), idDos);
    if (!res)
        return res.status();
    QSqlQuery q(db);
    // The second value counts rows whose ATIVO is 0 or null; coalesce around the sum makes an
    // evaluation without readings give 0 instead of null.
    q.prepare(QStringLiteral("select count(*), coalesce(sum(case when coalesce(ATIVO, 0) = 0 then 1 else 0 end), 0) "
                             "from tb_dos_lei where ID_DOS = ?"));
    q.addBindValue(idDos);
    if (!q.exec() || !q.next())
        return Status::error(q.lastError().text());
    const qint64 total = q.value(0).toLongLong();
    const qint64 ativas = q.value(1).toLongLong();
    const Result<int> cortes = contarCortes(db, idDos);
    if (!cortes)
        return cortes.status();

    QJsonObject tudo;
    tudo.insert(QStringLiteral("tb_dos_cab"), **cab);
    tudo.insert(QStringLiteral("tb_dos_res"), *res ? QJsonValue(**res) : QJsonValue(QJsonValue::Null));
    tudo.insert(QStringLiteral("leituras"), total);
    tudo.insert(QStringLiteral("leituras_ativas"), ativas);
    // For 100 readings of which 90 have ATIVO 0 or null, this gives 10.
    tudo.insert(QStringLiteral("leituras_excluidas"), total - ativas);
    tudo.insert(QStringLiteral("cortes"), *cortes);
    return tudo;
}

}  // namespace qhs::noise
