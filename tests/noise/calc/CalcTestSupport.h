/*
 * Builds dosimetry evaluations row by row for tests and reads them back. Each SQL helper reports a
 * failed statement through ADD_FAILURE and carries on rather than stopping the test. The header
 * goes in first, since the reading, result and event builders take its returned ID as ID_DOS.
 * fotografia then renders every row tied to that ID as one string, so two snapshots show whether
 * an operation changed anything.
 */
#pragma once
// Builders of dosimetry evaluations written straight into a fresh database
// (after ensureSchema), without the download code.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/DbValue.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <vector>

namespace qhs::test::calc {

using qhs::test::inserir;
using qhs::test::novoBanco;

// Binds args positionally in list order, so they must match the placeholders in sql. A failed exec
// records a non-fatal failure, and nothing is returned to check.
inline void executar(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Gives one map per row. A failed query records a failure and returns an empty list, which callers
// cannot tell apart from a query that matched nothing.
inline QList<QVariantMap> linhas(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QList<QVariantMap> out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        // Lower-cased keys let callers look up "dos1_lavg" or "tempodecorrido" whatever case the
        // schema or a select alias uses.
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i).toLower(), q.value(i));
        out << m;
    }
    return out;
}

inline QVariantMap linha(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    const auto l = linhas(db, sql, args);
    return l.isEmpty() ? QVariantMap() : l.first();
}

// Everything stored for an evaluation, as text: to prove that a refused or
// failed operation changed nothing.
inline QString fotografia(QSqlDatabase& db, qint64 id)
{
    QString s;
    // Each entry ends in the column that must equal the ID: ID for the header and ID_DOS for the
    // other tables, e.g. "select * from tb_dos_lei where ID_DOS = ? order by ID". The ordering
    // keeps rows in the same order between snapshots.
    for (const char* t : {"tb_dos_cab where ID", "tb_dos_lei where ID_DOS", "tb_dos_res where ID_DOS",
                          "tb_dos_eve where ID_DOS"}) {
        for (const QVariantMap& m :
             linhas(db, QStringLiteral("select * from %1 = ? order by ID").arg(QLatin1String(t)), {id})) {
            // QVariantMap iterates in key order, so a row's fields always come out in the same
            // order. A null is spelled NULL so it differs from an empty string.
            for (auto it = m.begin(); it != m.end(); ++it)
                s += it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString()) + u';';
            s += u'\n';
        }
    }
    return s;
}

inline QVariant hora(int segundoDoDia)
{
    return db::fromTime(QTime(0, 0).addSecs(segundoDoDia % 86400));
}

// criterio and q are written alike to all three channels' NCDos/FDDos pairs.
struct Cabecalho {
    QString modelo = QStringLiteral("Acudose");
    QString jornada = QStringLiteral("08:00:00");
    QDate data{2026, 12, 1};
    int analiseFreq = 1;
    double criterio = 85, q = 5;
};

inline qint64 inserirCabecalho(QSqlDatabase& db, const Cabecalho& c = {})
{
    return inserir(db, QStringLiteral("tb_dos_cab"),
                   {{QStringLiteral("Modelo"), c.modelo},
                    {QStringLiteral("NumSerie"), QStringLiteral("123")},
                    {QStringLiteral("Jornada"), c.jornada},
                    {QStringLiteral("Data"), db::fromDate(c.data)},
                    {QStringLiteral("Hora"), hora(8 * 3600)},
                    {QStringLiteral("AnaliseFreq"), c.analiseFreq},
                    {QStringLiteral("NCDos1"), c.criterio},
                    {QStringLiteral("FDDos1"), c.q},
                    {QStringLiteral("NCDos2"), c.criterio},
                    {QStringLiteral("FDDos2"), c.q},
                    {QStringLiteral("NCDos3"), c.criterio},
                    {QStringLiteral("FDDos3"), c.q}});
}

// A steady evaluation: n readings every passo seconds, the first at
// inicio + passo (seconds from the start of the header's date), all at level
// nivel in every channel. Classic readings carry the dose accumulated since
// the start, each interval adding doseIntervalo; Mini readings carry their
// interval's dose and a Min. Returns the reading IDs.
struct Serie {
    int n = 10;
    int passo = 60;
    int inicio = 8 * 3600;
    double nivel = 85;
    // With n = 480, a Classic series ends with 480 × 100/480 = 100 in each Dose column, and a
    // 60-reading Mini series adds up to 12.5.
    double doseIntervalo = 100.0 / 480.0;
    bool comBandas = true;
};

// The column list is assembled in exactly the order the values are bound in the row loop. Changing
// one without the other puts values in the wrong columns.
inline std::vector<qint64> inserirLeituras(QSqlDatabase& db, qint64 idDos, bool mini, const Serie& s,
                                           QDate data = QDate(2026, 12, 1))
{
    std::vector<qint64> ids;
    db.transaction();
    QSqlQuery q(db);
    QStringList cols{QStringLiteral("ID_DOS"), QStringLiteral("ATIVO"), QStringLiteral("Data"),
                     QStringLiteral("Hora")};
    const int canais = mini ? 3 : 2;
    for (int c = 1; c <= canais; ++c)
        for (const char* n : {"Dose", "Leq_min", "Pico_min", "Max_min"})
            cols << QStringLiteral("dos%1_%2").arg(c).arg(QLatin1String(n));
    if (mini)
        for (int c = 1; c <= 3; ++c)
            cols << QStringLiteral("dos%1_Min_min").arg(c);
    if (s.comBandas) {
        cols << QStringLiteral("dos1_LEQ1K") << QStringLiteral("dos1_LEQ125");
        if (!mini)
            cols << QStringLiteral("dos2_LEQ1K");
    }
    QStringList marcas;
    for (int i = 0; i < cols.size(); ++i)
        marcas << QStringLiteral("?");
    q.prepare(QStringLiteral("insert into tb_dos_lei (%1) values (%2)").arg(cols.join(u','), marcas.join(u',')));
    for (int i = 1; i <= s.n; ++i) {
        // t counts seconds from midnight of data. For example, inicio 28800, passo 60 and i = 3
        // give 29040, stored as 08:04:00.
        const qint64 t = qint64(s.inicio) + qint64(i) * s.passo;
        q.addBindValue(idDos);
        q.addBindValue(0);
        // Past midnight the date moves on: t = 86460 is stored as data + 1 at 00:01:00.
        q.addBindValue(db::fromDate(data.addDays(t / 86400)));
        q.addBindValue(hora(int(t % 86400)));
        for (int c = 1; c <= canais; ++c) {
            // Classic Dose is cumulative, so the third reading holds 3 × 100/480 = 0.625 by
            // default, while each Mini reading repeats doseIntervalo.
            q.addBindValue(mini ? s.doseIntervalo : s.doseIntervalo * i);
            q.addBindValue(s.nivel);
            q.addBindValue(s.nivel + 20);
            q.addBindValue(s.nivel + 5);
        }
        // At the default 85 dB, reading 9 gets 85 − 10 − (9 % 7) = 73.
        if (mini)
            for (int c = 1; c <= 3; ++c)
                q.addBindValue(s.nivel - 10 - (i % 7));
        if (s.comBandas) {
            q.addBindValue(80.0);
            q.addBindValue(70.0);
            if (!mini)
                q.addBindValue(60.0);
        }
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
        ids.push_back(q.lastInsertId().toLongLong());
    }
    db.commit();
    return ids;
}

// A result row as downloaded: the given values in both the working and the
// downloaded ("x") columns.
inline qint64 inserirResultadoBaixado(QSqlDatabase& db, qint64 idDos, const QVariantMap& valores)
{
    // Each key is written as given. In addition, TempoDecorrido is copied to TempoDecorridox, and
    // a channel key with '_' as its fifth character, like "dos1_Lavg", is copied to "dos1x_Lavg".
    // Keys ending in _Min and other keys such as TempoPausa get no copy.
    QVariantMap m{{QStringLiteral("ID_DOS"), idDos}};
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        m.insert(it.key(), it.value());
        if (it.key() == u"TempoDecorrido")
            m.insert(QStringLiteral("TempoDecorridox"), it.value());
        else if (it.key().startsWith(u"dos") && it.key().at(4) == u'_' && !it.key().endsWith(u"_Min"))
            m.insert(it.key().left(4) + u'x' + it.key().mid(4), it.value());
    }
    return inserir(db, QStringLiteral("tb_dos_res"), m);
}

inline qint64 inserirEvento(QSqlDatabase& db, qint64 idDos, int status, int segundo, QDate data = QDate(2026, 12, 1))
{
    return inserir(db, QStringLiteral("tb_dos_eve"),
                   {{QStringLiteral("ID_DOS"), idDos},
                    {QStringLiteral("Status"), status},
                    {QStringLiteral("Data"), db::fromDate(data)},
                    {QStringLiteral("Hora"), hora(segundo)}});
}

}  // namespace qhs::test::calc
