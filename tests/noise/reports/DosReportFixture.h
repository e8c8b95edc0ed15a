/*
 * Writes a complete dosimetry evaluation straight into the database with plain SQL inserts, so
 * report code can be tested without a download. Avaliacao carries the settings, and criar turns
 * it, inside one transaction, into a tb_dos_cab header, one tb_dos_lei reading per minute, one
 * tb_dos_res result row, one tb_dos_vfi final check and tb_dos_eve events, all tied to the header
 * ID through ID_DOS. Reading levels come from nivel, so a test can recompute any stored reading
 * value from its index and channel. criarEpi and anexarEpi add a protector to tb_epi and link it
 * to an evaluation, and failed statements surface as std::runtime_error.
 */
#pragma once
// A stored dosimetry evaluation made of plain rows (header, readings, result,
// final check, events, protectors), for the report tests and the report
// benchmark. Levels follow a working day: quieter mornings, a loud machine
// in the afternoon, a lunch pause.

#include "platform/DbValue.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace qhs::test::dosreport {

// One tb_dos_eve row. h1, h2 and motivo go to the H1, H2 and motivo columns as given, and the
// default events leave them empty.
struct Evento {
    QTime hora;
    int status;  // 0 stop, 1 start, 2 pause, 99 cut
    QString h1, h2, motivo;
};

// The defaults give an Acudose evaluation of 480 one-minute readings starting at 08:00. Entries in
// cabecalho are applied after the built-in header values, so a key there replaces the default.
struct Avaliacao {
    QString modelo = QStringLiteral("Acudose");
    int analiseFreq = 1;
    int leituras = 480;            // one a minute
    QDateTime inicio{QDate(2026, 11, 10), QTime(8, 0)};
    QVariantMap cabecalho;         // extra header columns
    std::vector<Evento> eventos;   // default: start, pause 12:00, start 13:00, stop at the end
    // The default event list is used only when this is true and eventos is empty; false with an
    // empty list stores no events.
    bool eventosPadrao = true;
    // These are zero-based, inclusive reading indexes. With the -1 default no index i >= 0
    // satisfies i <= -1, so no reading is marked; setting 5 and 9 marks readings 5 to 9, five in
    // all.
    int inativasDe = -1, inativasAte = -1;  // readings [de, ate] inside a cut (ATIVO 1)
};

// Prepare and execute failures both throw; the execute message adds the SQL text.
inline void exec(QSqlDatabase& db, const QString& sql, const QVariantList& v = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& x : v)
        q.addBindValue(x);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
}

// Builds column names, placeholders and values in one pass over the map, so the three lists stay
// paired in the map's key order. Returns the new row's ID from lastInsertId.
inline qint64 insert(QSqlDatabase& db, const QString& table, const QVariantMap& values)
{
    QStringList cols, marks;
    QVariantList v;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        v << it.value();
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
    for (const QVariant& x : v)
        q.addBindValue(x);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.lastInsertId().toLongLong();
}

// The base is 82 dB for the first 240 readings (four hours at one a minute) and 88 dB after. Two
// sine waves add up to ±6 dB, and each channel sits 1.5 dB lower with its own phase. Example: i =
// 0, canal = 0 gives 82 + 0 + 0 - 0 = 82.0.
inline double nivel(int i, int canal)
{
    const double base = i < 240 ? 82.0 : 88.0;
    return base + 4.0 * std::sin(i / 13.0 + canal) + 2.0 * std::sin(i / 3.7) - 1.5 * canal;
}

// The 23 band column suffixes, from 31.5 Hz to 8 kHz. Index b here matches bandas[b] in criar and
// the band values of each reading.
inline const QStringList& colunasBanda()
{
    static const QStringList c{"LEQ31_5", "LEQ62_5", "LEQ80",   "LEQ100",  "LEQ125",  "LEQ160",
                               "LEQ200",  "LEQ250",  "LEQ315",  "LEQ400",  "LEQ500",  "LEQ630",
                               "LEQ800",  "LEQ1K",   "LEQ1250", "LEQ1600", "LEQ2K",   "LEQ2500",
                               "LEQ3150", "LEQ4K",   "LEQ5000", "LEQ6300", "LEQ8K"};
    return c;
}

// Stores the evaluation and returns its ID.
inline qint64 criar(QSqlDatabase& db, const Avaliacao& a)
{
    // Everything is written in one transaction and committed at the end, before the header ID is
    // returned.
    db.transaction();
    QVariantMap cab{{"Modelo", a.modelo},
                    {"NumSerie", QStringLiteral("AC-20931")},
                    {"Data", db::fromDate(a.inicio.date())},
                    {"Hora", db::fromTime(a.inicio.time())},
                    {"NomeAvaliado", QStringLiteral("João da Silva")},
                    {"Matricula", QStringLiteral("M-4471")},
                    {"Departamento", QStringLiteral("Estamparia")},
                    {"Cargo", QStringLiteral("Operador de prensa")},
                    {"Funcao", QStringLiteral("Operação de prensa excêntrica")},
                    {"GrpHomogeneo", QStringLiteral("GHE-03")},
                    {"Jornada", QStringLiteral("08:00")},
                    {"NCDos1", 85.0}, {"THDos1", 80.0}, {"FDDos1", 5.0}, {"PFDos1", QStringLiteral("A")}, {"PTDos1", QStringLiteral("SLOW")},
                    {"NCDos2", 85.0}, {"THDos2", 80.0}, {"FDDos2", 3.0}, {"PFDos2", QStringLiteral("A")}, {"PTDos2", QStringLiteral("FAST")},
                    {"NCDos3", 90.0}, {"THDos3", 80.0}, {"FDDos3", 5.0}, {"PFDos3", QStringLiteral("C")}, {"PTDos3", QStringLiteral("SLOW")},
                    {"AJValorUltimoAjuste", 94.0},
                    {"AJData", db::fromDate(a.inicio.date())},
                    {"AJHora", db::fromTime(QTime(7, 52, 10))},
                    {"DataCalibracao", db::fromDate(QDate(2026, 3, 2))},
                    {"dataCertCab", db::fromDate(QDate(2026, 4, 15))},
                    {"NumCertAudio", QStringLiteral("RBC-1123/26")},
                    {"NumCertCalib", QStringLiteral("RBC-0988/26")},
                    {"CalibData", db::fromDate(QDate(2026, 5, 20))},
                    {"NSCalibrador", QStringLiteral("CAL-5512")},
                    {"EmpresaAvaliadora", QStringLiteral("Higiene Ocupacional Sul Ltda")},
                    {"EmpresaAvaliada", QStringLiteral("Metalúrgica Vale do Aço S.A.")},
                    {"Avaliador", QStringLiteral("Ana Paula Ribeiro")},
                    {"tipodoc_avaliador", QStringLiteral("CREA")},
                    {"numdoc_avaliador", QStringLiteral("SP-552133")},
                    {"FichadeCampo", QStringLiteral("Trabalhador operou a prensa 4 durante toda a tarde; protetor tipo plug.")},
                    {"comentarios", QStringLiteral("Medição representativa da jornada.")},
                    {"chkn1", 0},
                    {"chkn2", 0},
                    {"AnaliseFreq", a.analiseFreq}};
    for (auto it = a.cabecalho.begin(); it != a.cabecalho.end(); ++it)
        cab.insert(it.key(), it.value());
    const qint64 id = insert(db, QStringLiteral("tb_dos_cab"), cab);

    // Only the Mini stores a Bandas flag, 1 on even reading indexes and 0 on odd ones; other
    // models store NULL there.
    const bool mini = a.modelo == QLatin1String("Acudose Mini");
    // The column list fixes the order in which each reading's values are appended below. It has
    // six fixed columns, five per channel for three channels, then 23 band columns, 44
    // placeholders in all.
    QStringList cols{"ID_DOS", "Data", "Hora", "SEQ", "ATIVO", "Bandas"};
    for (int c = 1; c <= 3; ++c)
        for (const char* s : {"Lavg_min", "Leq_min", "Max_min", "Pico_min", "Min_min"})
            cols << QStringLiteral("dos%1_%2").arg(c).arg(QLatin1String(s));
    for (const QString& b : colunasBanda())
        cols << QStringLiteral("dos1_") + b;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into tb_dos_lei (%1) values (%2)").arg(cols.join(u','), marks.join(u',')));
    for (int i = 0; i < a.leituras; ++i) {
        // Reading i is stamped i + 1 minutes after the start, so with the defaults the first
        // reading is 08:01 and reading 479 is 16:00. SEQ counts from 1.
        const QDateTime t = a.inicio.addSecs(60LL * (i + 1));
        QVariantList v{id, db::fromDate(t.date()), db::fromTime(t.time()), i + 1,
                       (i >= a.inativasDe && i <= a.inativasAte) ? 1 : 0, mini ? (i % 2 == 0 ? 1 : 0) : QVariant()};
        for (int c = 0; c < 3; ++c) {
            // Per channel the five values are Lavg = Leq - 0.8, Leq, Max = Leq + 6, Pico = Leq +
            // 24 and Min = Leq - 9. For i = 0, channel 0 that is 81.2, 82, 88, 106 and 73.
            const double leq = nivel(i, c);
            v << leq - 0.8 << leq << leq + 6.0 << leq + 24.0 << leq - 9.0;
        }
        for (int b = 0; b < colunasBanda().size(); ++b)
            v << nivel(i, 0) - 6.0 - std::abs(b - 13) * 0.9;
        for (const QVariant& x : v)
            q.addBindValue(x);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    }

    // Result figures are fixed, not computed from the readings. Channel c has Dose 112.4 - 10c,
    // and its levels drop 1.5 dB per channel after the first, so channel 3 has Dose 82.4 and Leq
    // 84.3.
    QVariantMap res{{"ID_DOS", id},
                    {"Data", db::fromDate(a.inicio.date())},
                    {"Hora", db::fromTime(a.inicio.time())},
                    {"TempoDecorrido", QStringLiteral("08:00:00")},
                    {"TempoPausa", QStringLiteral("01:00:00")}};
    for (int c = 1; c <= 3; ++c) {
        const double d = 1.5 * (c - 1);
        const QString p = QStringLiteral("dos%1_").arg(c);
        res.insert(p + "Dose", 112.4 - 10 * c);
        res.insert(p + "Dosep", 118.9 - 10 * c);
        res.insert(p + "D8h", 112.4 - 10 * c);
        res.insert(p + "Leq", 87.3 - d);
        res.insert(p + "Lavg", 86.1 - d);
        res.insert(p + "Pico", 121.7 - d);
        res.insert(p + "Max", 101.2 - d);
        res.insert(p + "Twa", 85.9 - d);
        res.insert(p + "NEN", 86.0 - d);
        res.insert(p + "Min", 66.4 - d);
    }
    // One value per band, in colunasBanda order.
    const double bandas[23] = {62, 70, 72, 74, 78, 80, 81, 82, 83, 84, 85, 85, 84, 84, 83, 82, 81, 80, 78, 76, 74, 72, 70};
    for (int b = 0; b < 23; ++b)
        res.insert(QStringLiteral("dos1_") + colunasBanda()[b], bandas[b]);
    insert(db, QStringLiteral("tb_dos_res"), res);

    // The final check is stamped five minutes after the last reading.
    insert(db, QStringLiteral("tb_dos_vfi"),
           {{"ID_DOS", id}, {"Data", db::fromDate(a.inicio.date())}, {"Hora", db::fromTime(a.inicio.addSecs(60LL * a.leituras + 300).time())},
            {"ValorDB", QStringLiteral("94,2 dB")}, {"DesvioDB", QStringLiteral("0,2")}});

    std::vector<Evento> ev = a.eventos;
    // Default day: start at inicio, pause at 12:00, start again at 13:00, stop at the time of the
    // last reading.
    if (a.eventosPadrao && ev.empty()) {
        ev = {{a.inicio.time(), 1, {}, {}, {}},
              {QTime(12, 0), 2, {}, {}, {}},
              {QTime(13, 0), 1, {}, {}, {}},
              {a.inicio.addSecs(60LL * a.leituras).time(), 0, {}, {}, {}}};
    }
    for (const Evento& e : ev)
        insert(db, QStringLiteral("tb_dos_eve"),
               {{"ID_DOS", id}, {"Data", db::fromDate(a.inicio.date())}, {"Hora", db::fromTime(e.hora)}, {"Status", e.status},
                {"H1", e.h1}, {"H2", e.h2}, {"motivo", e.motivo}});
    db.commit();
    return id;
}

// A protector in tb_epi (attenuation and deviation per band 125 ... 8000 Hz).
inline qint64 criarEpi(QSqlDatabase& db, const QString& tipo, const QString& ca, const std::array<double, 7>& at,
                       const std::array<double, 7>& dv, const QDate& validade = QDate(2028, 1, 31))
{
    // Attenuation and deviation arrays are indexed from 0 for 125 Hz to 6 for 8000 Hz, matching
    // the AT and DV column suffixes.
    QVariantMap m{{"Tipo_Protetor", tipo}, {"Num_CA", ca}, {"Validade", db::fromDate(validade)}};
    const char* f[7] = {"125", "250", "500", "1000", "2000", "4000", "8000"};
    for (int i = 0; i < 7; ++i) {
        m.insert(QStringLiteral("AT") + f[i], at[size_t(i)]);
        m.insert(QStringLiteral("DV") + f[i], dv[size_t(i)]);
    }
    return insert(db, QStringLiteral("tb_epi"), m);
}

inline void anexarEpi(QSqlDatabase& db, qint64 idDos, qint64 idEpi)
{
    // Links a stored evaluation and a stored protector by their IDs in tb_dos_prot.
    insert(db, QStringLiteral("tb_dos_prot"),
           {{"ID_DOS", idDos}, {"ID_EPI", idEpi}, {"Protetor", QStringLiteral("x")}, {"NCA", QStringLiteral("x")}});
}

}  // namespace qhs::test::dosreport
