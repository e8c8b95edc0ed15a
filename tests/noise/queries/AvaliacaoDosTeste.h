/*
 * Test helpers that insert dosimetry rows straight into a database through inserir and prepared
 * inserts. criarAvaliacao first writes the header row, and every later row (readings, result,
 * events, verification, GPS) carries the header id it returned. The per-minute readings are
 * inserted inside one transaction, and a failed row is recorded as a non-fatal gtest failure.
 * Avaliacao supplies the settings, and contar lets tests count what was stored.
 */
#pragma once
// Dosimetry evaluations written straight into a fresh database for the tests
// of the evaluation queries, the route map and the evaluation screen: a
// header, readings, a result row, events, a final verification and GPS points.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/DbValue.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariantMap>
#include <cmath>
#include <gtest/gtest.h>

namespace qhs::test::dos {

using qhs::test::inserir;
using qhs::test::novoBanco;

// Binds args to the "?" placeholders in order and returns the first column of the first row as an
// int. If the query fails or returns no row, it records a non-fatal failure and returns -1, so the
// calling test keeps running.
inline int contar(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toInt();
}

// With the defaults, 480 readings every 60 s start at 08:00 and end at 16:00. The default model is
// the exact text that ehModeloMini accepts.
struct Avaliacao {
    QString modelo = QStringLiteral("Acudose Mini");
    QDate data = QDate(2026, 3, 10);
    QTime inicio = QTime(8, 0);
    int leituras = 480;        // one per minute
    int intervalo = 60;        // seconds
    int analiseFreq = 2;
    QString empresa;
    QString numSerie = QStringLiteral("AM-0001");
    QString nome;
    // The number of GPS points to write; 0 writes none.
    int gps = 0;
};

// A plausible working day: levels rising and falling around 85 dB.
inline qint64 criarAvaliacao(QSqlDatabase& db, const Avaliacao& a)
{
    // The adjustment is dated the day before the evaluation, at 17:30. The firmware text is always
    // "2.10", whatever modelo is set.
    const qint64 id = inserir(db, QStringLiteral("tb_dos_cab"),
                              {{QStringLiteral("Modelo"), a.modelo},
                               {QStringLiteral("NumSerie"), a.numSerie},
                               {QStringLiteral("VersaoFirmware"), QStringLiteral("2.10")},
                               {QStringLiteral("Data"), db::fromDate(a.data)},
                               {QStringLiteral("Hora"), db::fromTime(a.inicio)},
                               {QStringLiteral("Jornada"), QStringLiteral("08:00")},
                               {QStringLiteral("NCDos1"), 85.0}, {QStringLiteral("THDos1"), 80.0}, {QStringLiteral("FDDos1"), 5.0},
                               {QStringLiteral("NCDos2"), 85.0}, {QStringLiteral("THDos2"), 80.0}, {QStringLiteral("FDDos2"), 3.0},
                               {QStringLiteral("NCDos3"), 85.0}, {QStringLiteral("THDos3"), 80.0}, {QStringLiteral("FDDos3"), 3.0},
                               {QStringLiteral("PFDos1"), QStringLiteral("A")}, {QStringLiteral("PTDos1"), QStringLiteral("SLOW")},
                               {QStringLiteral("PFDos2"), QStringLiteral("A")}, {QStringLiteral("PTDos2"), QStringLiteral("SLOW")},
                               {QStringLiteral("PFDos3"), QStringLiteral("C")}, {QStringLiteral("PTDos3"), QStringLiteral("FAST")},
                               {QStringLiteral("AJValorUltimoAjuste"), 114.0},
                               {QStringLiteral("AJData"), db::fromDate(a.data.addDays(-1))},
                               {QStringLiteral("AJHora"), db::fromTime(QTime(17, 30))},
                               {QStringLiteral("DataCalibracao"), db::fromDate(QDate(2025, 11, 4))},
                               {QStringLiteral("EmpresaAvaliada"), a.empresa.isEmpty() ? QVariant() : QVariant(a.empresa)},
                               {QStringLiteral("NomeAvaliado"), a.nome.isEmpty() ? QVariant() : QVariant(a.nome)},
                               {QStringLiteral("AnaliseFreq"), a.analiseFreq},
                               {QStringLiteral("interDL"), a.intervalo},
                               {QStringLiteral("NumArquivo"), QStringLiteral("01")}});
    // A QSqlDatabase copy is a handle to the same connection, so the transaction covers the
    // inserts run through db.
    QSqlDatabase d = db;
    d.transaction();
    QSqlQuery q(db);
    // The statement has 29 columns and 29 placeholders; the value list below must keep the same
    // order.
    q.prepare(QStringLiteral(
        "insert into tb_dos_lei (ID_DOS, Data, Hora, ATIVO, Bandas, dos1_Dose, dos1_Pico_min, dos1_Max_min, dos1_Min_min, "
        "dos1_Lavg_min, dos1_Leq_min, dos2_Pico_min, dos2_Max_min, dos2_Min_min, dos2_Lavg_min, dos2_Leq_min, "
        "dos3_Pico_min, dos3_Max_min, dos3_Min_min, dos3_Lavg_min, dos3_Leq_min, dos1_LEQ62_5, dos1_LEQ125, dos1_LEQ250, "
        "dos1_LEQ500, dos1_LEQ1K, dos1_LEQ2K, dos1_LEQ4K, dos1_LEQ8K) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Reading i is timed at start + i × intervalo. For example, i = 479 gives 08:00 + 28740 s =
    // 15:59.
    const QDateTime t0(a.data, a.inicio);
    for (int i = 0; i < a.leituras; ++i) {
        const QDateTime t = t0.addSecs(qint64(i) * a.intervalo);
        // base = 84 + 6·sin(i/40) + (i mod 7)·0.3, so it stays between 78 and 91.8. At i = 0 it is
        // exactly 84. Every level column is a fixed offset from base.
        const double base = 84.0 + 6.0 * std::sin(i / 40.0) + (i % 7) * 0.3;
        // ATIVO is 0, Bandas is 1 and the dose is 0.2 for every reading.
        QVariantList v{id, db::fromDate(t.date()), db::fromTime(t.time()), 0, 1, 0.2, base + 25, base + 6, base - 8,
                       base - 1, base, base + 24, base + 5, base - 9, base - 2, base - 0.5, base + 27, base + 7, base - 7,
                       base, base + 1, base - 20, base - 12, base - 7, base - 4, base - 2, base - 3, base - 6, base - 12};
        for (const QVariant& x : v)
            q.addBindValue(x);
        // A failed reading is reported and the loop goes on with the next one, so the commit still
        // happens.
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
    }
    d.commit();
    // The result row holds fixed numbers and is not computed from the readings above.
    inserir(db, QStringLiteral("tb_dos_res"),
            {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("TempoDecorrido"), QStringLiteral("08:00:00")},
             {QStringLiteral("TempoPausa"), QStringLiteral("00:00:00")}, {QStringLiteral("dos1_Dose"), 98.4},
             {QStringLiteral("dos1_Dosep"), 98.4}, {QStringLiteral("dos1_D8h"), 98.4}, {QStringLiteral("dos1_Leq"), 86.2},
             {QStringLiteral("dos1_Lavg"), 84.9}, {QStringLiteral("dos1_Pico"), 117.3}, {QStringLiteral("dos1_Max"), 96.8},
             {QStringLiteral("dos1_Twa"), 84.9}, {QStringLiteral("dos1_NEN"), 84.9}, {QStringLiteral("dos1_Min"), 70.1},
             {QStringLiteral("dos1_LEQ62_5"), 66.0}, {QStringLiteral("dos1_LEQ125"), 72.5}, {QStringLiteral("dos1_LEQ250"), 78.0},
             {QStringLiteral("dos1_LEQ500"), 81.0}, {QStringLiteral("dos1_LEQ1K"), 83.5}, {QStringLiteral("dos1_LEQ2K"), 82.0},
             {QStringLiteral("dos1_LEQ4K"), 79.0}, {QStringLiteral("dos1_LEQ8K"), 72.0}});
    // The event with Status 1 marks the start time; the one below with Status 0 marks the end.
    inserir(db, QStringLiteral("tb_dos_eve"), {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("Data"), db::fromDate(a.data)},
                                               {QStringLiteral("Hora"), db::fromTime(a.inicio)}, {QStringLiteral("Status"), 1}});
    // The end time is start + leituras × intervalo, so 08:00 + 480 × 60 s = 16:00. The Data column
    // stays a.data even if that time passes midnight.
    inserir(db, QStringLiteral("tb_dos_eve"),
            {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("Data"), db::fromDate(a.data)},
             {QStringLiteral("Hora"), db::fromTime(t0.addSecs(qint64(a.leituras) * a.intervalo).time())},
             {QStringLiteral("Status"), 0}});
    // ValorDB and DesvioDB are stored as text with a decimal comma.
    inserir(db, QStringLiteral("tb_dos_vfi"), {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("Data"), db::fromDate(a.data)},
                                               {QStringLiteral("Hora"), db::fromTime(QTime(16, 5))},
                                               {QStringLiteral("ValorDB"), QStringLiteral("114,0")},
                                               {QStringLiteral("DesvioDB"), QStringLiteral("0,1")}});
    // Latitude steps by 0.0004 for each point, while longitude cycles through five values 0.0003
    // apart. The elapsed time is "00:MM:00" with i padded to two digits, so i = 3 gives
    // "00:03:00".
    for (int i = 0; i < a.gps; ++i)
        inserir(db, QStringLiteral("tb_dos_gps"),
                {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("LATITUDE"), QString::number(-23.55 + i * 0.0004, 'f', 6)},
                 {QStringLiteral("LONGITUDE"), QString::number(-46.63 + (i % 5) * 0.0003, 'f', 6)},
                 {QStringLiteral("TEMPODECORRIDO"), QStringLiteral("00:%1:00").arg(i, 2, 10, QLatin1Char('0'))}});
    // Returns the id of the header row, which links every row written above.
    return id;
}

}  // namespace qhs::test::dos
