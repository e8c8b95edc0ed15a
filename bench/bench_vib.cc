// Vibration benchmarks, each measured against a bare operation in the same run.
//
//   build/bin/bench_vib [--benchmark_repetitions=3]
//
// BM_VibImportTextCopy: load a LEGADO text copy of 100,000 history lines with
//   both channels (read, parse, store in one transaction). Goal >= 20,000
//   lines/s (counter "lines_per_s").
// BM_VibExposure: the exposure calculation of an evaluation with 2 channels of
//   100,000 samples each (component statistics, checks and extrapolation,
//   channel result, both channels). Goal <= 150 ms per evaluation and <= 2x a
//   bare SELECT of the same samples through the same cursor (counters
//   "bare_select_ms" and "vs_bare").

#include "data/Database.h"
#include "data/Schema.h"
#include "platform/SqliteCursor.h"
#include "vibration/VibCalculo.h"
#include "vibration/VibTextCopy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace qhs::vibration;

namespace {

constexpr int kLines = 100000;

QString clock(int s)
{
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QStringList legacyCopy(int lines)
{
    QStringList l{QStringLiteral("007;TREMORA"), QStringLiteral("12/03/24;08:00:00;TR-0042;15/01/24;2.10;87,5;1"),
                  QStringLiteral("00001;10;ACC123;10/01/24;10,2;10,3;10,4"),
                  QStringLiteral("ACT3;WB;X;000;1,4;Y;000;1,4;Z;001;1"),
                  QStringLiteral("00002;50;ACC456;11/01/24;1,01;1,02;1,03"),
                  QStringLiteral("ACT3;HA;X;002;1;Y;002;1;Z;002;1"), QStringLiteral("E#;12/03/24;08:00:00;1;T;87")};
    l.reserve(lines + 10);
    for (int i = 0; i < lines; ++i) {
        const double b = (i % 100) / 100.0;
        QString line = QStringLiteral("L#;12/03/24;") + clock(8 * 3600 + 1 + i);
        for (int ch = 0; ch < 2; ++ch)
            for (int ax = 1; ax <= 3; ++ax)
                line += QStringLiteral(";%1;%2;%3;%4;%5;%6;%7")
                            .arg(ax)
                            .arg(0.3 + b, 0, 'f', 3)
                            .arg(0.9 + b, 0, 'f', 3)
                            .arg(0.01, 0, 'f', 3)
                            .arg(1.2 + b, 0, 'f', 3)
                            .arg(2.0 + b, 0, 'f', 3)
                            .arg(0.001 * i, 0, 'f', 3);
        l << line + QStringLiteral(";87");
    }
    l << QStringLiteral("E#;12/03/24;23:59:59;0;T;86") << QStringLiteral("FIM");
    return l;
}

struct Fixture {
    QTemporaryDir dir;
    QSqlDatabase db;
    QString copy;
    qint64 idVib = 0;
    qint64 comp[2] = {0, 0};

    Fixture()
    {
        auto opened = qhs::data::openDatabase(dir.filePath(QStringLiteral("bench.db")));
        if (!opened)
            std::fprintf(stderr, "%s\n", qPrintable(opened.message()));
        db = *opened;
        if (auto schema = qhs::data::ensureSchema(db); !schema)
            std::fprintf(stderr, "%s\n", qPrintable(schema.message()));
        auto path = writeVibTextCopy(dir.filePath(QStringLiteral("TXT-Vib")), QStringLiteral("TR-0042"),
                                     QStringLiteral("007"), legacyCopy(kLines), QDateTime::currentDateTime());
        copy = path ? *path : QString();
        buildEvaluation();
    }

    void exec(QSqlQuery& q)
    {
        if (!q.exec())
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    }

    // One evaluation, one component per channel with kLines samples each.
    void buildEvaluation()
    {
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into tb_vib_cab (InterDL, Jornada, Eixo1_CanalA, Eixo2_CanalA, Eixo3_CanalA, "
                                 "Eixo1F_CanalA, Eixo2F_CanalA, Eixo3F_CanalA, Eixo1_CanalB, Eixo2_CanalB, Eixo3_CanalB, "
                                 "Eixo1F_CanalB, Eixo2F_CanalB, Eixo3F_CanalB) values (0.1, '480', 'X', 'Y', 'Z', 1.4, 1.4, "
                                 "1, 'X', 'Y', 'Z', 1, 1, 1)"));
        exec(q);
        idVib = q.lastInsertId().toLongLong();
        for (int ch = 0; ch < 2; ++ch) {
            const QString c = ch == 0 ? QStringLiteral("A") : QStringLiteral("B");
            q.prepare(QStringLiteral("insert into tb_vib_comC%1 (ID_Vib, NRep, NCiclo, TempoExp) values (?, 1, 2, ?)").arg(c));
            q.addBindValue(idVib);
            q.addBindValue(QStringLiteral("1899-12-30 03:00:00"));
            exec(q);
            comp[ch] = q.lastInsertId().toLongLong();
            QSqlQuery s(db);
            s.prepare(QStringLiteral("insert into tb_vib_res_c_avC%1 (ID_Com, Seq, Data, Hora, VMedAMR_X, VMedAMR_Y, "
                                     "VMedAMR_Z, VMax_X, VMax_Y, VMax_Z, VMin_X, VMin_Y, VMin_Z, VPico_X, VPico_Y, VPico_Z, "
                                     "VPicoPico_X, VPicoPico_Y, VPicoPico_Z, VVDVj_X, VVDVj_Y, VVDVj_Z, ATIVO) "
                                     "values (?, ?, '2024-03-12 00:00:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, 1)")
                          .arg(c));
            for (int i = 0; i < kLines; ++i) {
                const double b = (i % 100) / 100.0;
                const QVariantList v{comp[ch], i + 1, QStringLiteral("1899-12-30 ") + clock(i % 86400),
                                     0.3 + b, 0.2 + b, 0.5 + b, 0.9 + b, 0.9 + b, 0.9 + b, 0.01, 0.01, 0.01,
                                     1.2 + b, 1.2 + b, 1.2 + b, 2.0 + b, 2.0 + b, 2.0 + b, 0.001 * i, 0.001 * i,
                                     0.001 * i};
                for (int k = 0; k < v.size(); ++k)
                    s.bindValue(k, v[k]);
                exec(s);
            }
        }
        db.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_VibImportTextCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto r = importVibTextCopy(f.db, f.copy);
        if (!r)
            state.SkipWithError(qPrintable(r.message()));
        benchmark::DoNotOptimize(r);
    }
    state.counters["lines_per_s"] = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}

// The reading and parsing alone, for the split of BM_VibImportTextCopy.
void BM_VibParseTextCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto lines = readVibTextCopy(f.copy);
        const VibStaging s = parseVibRecords(*lines, vibDialectOfLines(*lines));
        benchmark::DoNotOptimize(s.med.size());
    }
    state.counters["lines_per_s"] = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}

double bareSelectMs(Fixture& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        qhs::db::SqliteCursor c(f.db,
                                QStringLiteral("select ATIVO, VMedAMR_X, VMedAMR_Y, VMedAMR_Z, VMax_X, VMax_Y, VMax_Z, "
                                               "VMin_X, VMin_Y, VMin_Z, VPico_X, VPico_Y, VPico_Z, VPicoPico_X, "
                                               "VPicoPico_Y, VPicoPico_Z, VVDVj_X, VVDVj_Y, VVDVj_Z, Data, Hora from %1 "
                                               "where ID_Com = ?")
                                    .arg(ch == 0 ? QStringLiteral("tb_vib_res_c_avCA") : QStringLiteral("tb_vib_res_c_avCB")),
                                {f.comp[ch]});
        while (c.next())
            for (int k = 1; k < 19; ++k)
                sum += c.number(k);
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_VibExposure(benchmark::State& state)
{
    Fixture& f = fixture();
    double bare = 0, calc = 0, component = 0;
    for (auto _ : state) {
        bare += bareSelectMs(f);
        const auto t0 = std::chrono::steady_clock::now();
        VibPrintFlags flags;
        for (VibCanal c : {VibCanal::A, VibCanal::B}) {
            const qint64 id = f.comp[int(c)];
            const auto c0 = std::chrono::steady_clock::now();
            const bool computed = calcularComponente(f.db, c, id, &flags).isOk();
            component += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count();
            if (!computed || !validarComponente(f.db, c, id, &flags).isOk() || !calcularResultadoCanal(f.db, c, f.idVib, &flags))
                state.SkipWithError("calculo recusado");
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        calc += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["calc_ms"] = calc / n;
    state.counters["bare_select_ms"] = bare / n;
    state.counters["component_ms"] = component / n;
    state.counters["vs_bare"] = bare > 0 ? calc / bare : 0;
}

}  // namespace

BENCHMARK(BM_VibParseTextCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VibImportTextCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VibExposure)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
