#include "vibration/VibJson.h"
#include "platform/DbValue.h"
#include "platform/SqlDialect.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs::vibration {

namespace {

// Every row of a statement on one table with one bound ID, each an object keyed
// by column name as the program spells it, values as SQLite keeps them.
Result<QJsonArray> linhasJson(QSqlDatabase& db, const QString& tabela, const QString& sql, qint64 id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return Status::error(q.lastError().text());
    q.addBindValue(id);
    if (!q.exec())
        return Status::error(q.lastError().text());
    QJsonArray rows;
    while (q.next()) {
        QJsonObject o;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = db::asStored(q.value(i));
            o.insert(db::columnSpelling(tabela, r.fieldName(i)), v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v));
        }
        rows.append(o);
    }
    return rows;
}

}  // namespace

Result<QJsonObject> vibAvaliacaoJson(QSqlDatabase& db, qint64 idVib)
{
    const auto cab = linhasJson(db, QStringLiteral("tb_vib_cab"), QStringLiteral("select * from tb_vib_cab where ID = ?"), idVib);
    if (!cab)
        return cab.status();
    if (cab->isEmpty())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib));
    const auto res = linhasJson(db, QStringLiteral("tb_vib_res"), QStringLiteral("select * from tb_vib_res where ID_Vib = ? order by ID"), idVib);
    if (!res)
        return res.status();

    QJsonArray componentes;
    for (const char* canal : {"CA", "CB"}) {
        const QString com = QStringLiteral("tb_vib_com") + QLatin1String(canal);
        const QString amostras = QStringLiteral("tb_vib_res_c_av") + QLatin1String(canal);
        const QString finais = QStringLiteral("tb_vib_res_f_av") + QLatin1String(canal);
        const auto rows = linhasJson(db, com, QStringLiteral("select * from %1 where ID_Vib = ? order by ID").arg(com), idVib);
        if (!rows)
            return rows.status();
        for (const QJsonValue& row : *rows) {
            const qint64 idCom = row.toObject().value(QStringLiteral("ID")).toInteger();
            const auto a = linhasJson(db, amostras, QStringLiteral("select * from %1 where ID_Com = ? order by ID").arg(amostras),
                                      idCom);
            if (!a)
                return a.status();
            const auto f = linhasJson(db, finais, QStringLiteral("select * from %1 where ID_Com = ? order by ID").arg(finais),
                                      idCom);
            if (!f)
                return f.status();
            const QString espectro = QStringLiteral("tb_vib_freq_f_") + QString::fromLatin1(canal).toLower();
            const auto e = linhasJson(db, espectro, QStringLiteral("select * from %1 where ID_Com = ? order by %2").arg(espectro, db::rowIdColumn(db)),
                                      idCom);
            if (!e)
                return e.status();
            QJsonObject c;
            c.insert(espectro, *e);
            c.insert(com, row);
            c.insert(amostras, *a);
            c.insert(finais, *f);
            componentes.append(c);
        }
    }

    QJsonObject tudo;
    tudo.insert(QStringLiteral("tb_vib_cab"), cab->first());
    tudo.insert(QStringLiteral("tb_vib_res"), res->isEmpty() ? QJsonValue(QJsonValue::Null) : res->first());
    tudo.insert(QStringLiteral("componentes"), componentes);
    return tudo;
}

}  // namespace qhs::vibration
