// The dosimetry evaluation screen on a large database: first paint of the
// list over 1,000 stored evaluations (goal 300 ms), and opening one
// evaluation of 100,000 readings: its readings page and its charts (goal 1 s).
// Run: build/bin/bench_eval_screen (offscreen unless QT_QPA_PLATFORM is set)

#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/BandasDb.h"
#include "noise/EvaluationQueries.h"
#include "noise/Recalculo.h"
#include "noise/screens/RelDosimetria.h"
#include "noise/screens/RelDosimetriaConjuntos.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

struct Base {
    QTemporaryDir dir;
    QSqlDatabase db;
    std::unique_ptr<qhs::data::DM> dm;
    qint64 grande = 0;

    Base()
    {
        db = qhs::data::openDatabase(dir.filePath(QStringLiteral("Database/ibugttalvern.db")), QStringLiteral("bench-tela")).value();
        qhs::data::ensureSchema(db).value();
        QSqlQuery q(db);
        db.transaction();
        q.prepare(QStringLiteral("insert into tb_dos_cab (Modelo, NumSerie, Data, Hora, EmpresaAvaliada, NomeAvaliado, "
                                 "Matricula, Departamento, Jornada, NCDos1, THDos1, FDDos1, PFDos1, PTDos1, AnaliseFreq, "
                                 "NCDos2, FDDos2, NCDos3, FDDos3) values (?,?,?,?,?,?,?,?,?,85,80,5,'A','SLOW',?,85,3,85,3)"));
        for (int i = 0; i < 1000; ++i) {
            q.addBindValue(i % 3 ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose"));
            q.addBindValue(QStringLiteral("AM-%1").arg(i % 17, 4, 10, QLatin1Char('0')));
            q.addBindValue(qhs::db::fromDate(QDate(2024, 1, 1).addDays(i)));
            q.addBindValue(qhs::db::fromTime(QTime(7, 30)));
            q.addBindValue(QStringLiteral("Empresa %1 Sant'Ana").arg(i % 40));
            q.addBindValue(QStringLiteral("Trabalhador %1").arg(i));
            q.addBindValue(QString::number(1000 + i));
            q.addBindValue(QStringLiteral("Produção"));
            q.addBindValue(QStringLiteral("08:00"));
            q.addBindValue(i % 3 ? 2 : 1);
            q.exec();
            grande = q.lastInsertId().toLongLong();
        }
        // The last one: a Mini evaluation of 100,000 one-second readings.
        q.prepare(QStringLiteral("insert into tb_dos_lei (ID_DOS, Data, Hora, ATIVO, Bandas, dos1_Dose, dos1_Pico_min, "
                                 "dos1_Max_min, dos1_Min_min, dos1_Lavg_min, dos1_Leq_min, dos2_Dose, dos2_Leq_min, "
                                 "dos2_Lavg_min, dos3_Dose, dos3_Leq_min, dos3_Lavg_min, dos1_LEQ125, dos1_LEQ1K) "
                                 "values (?,?,?,0,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QDateTime t0(QDate(2026, 3, 10), QTime(7, 30));
        for (int i = 0; i < 100000; ++i) {
            const QDateTime t = t0.addSecs(i);
            const double l = 84 + 6 * std::sin(i / 900.0);
            const QVariantList v{grande, qhs::db::fromDate(t.date()), qhs::db::fromTime(t.time()), 0.001, l + 25, l + 5,
                                 l - 8, l - 1, l, 0.001, l - 1, l - 2, 0.001, l + 1, l, l - 12, l - 2};
            for (const QVariant& x : v)
                q.addBindValue(x);
            q.exec();
        }
        q.exec(QStringLiteral("insert into tb_dos_res (ID_DOS, dos1_Leq, dos1_Lavg) values (%1, 85, 84)").arg(grande));
        db.commit();
        dm = std::make_unique<qhs::data::DM>(db);
    }
};

Base& base()
{
    static Base b;
    return b;
}

void BM_PrimeiraPinturaDaLista(benchmark::State& state)
{
    Base& b = base();
    for (auto _ : state) {
        qhs::noise::TFRelDosimetria tela(b.dm.get(), b.dir.path());
        tela.resize(1280, 800);
        tela.show();  // FormShow: the list is opened
        const QPixmap pm = tela.grab();
        benchmark::DoNotOptimize(pm.cacheKey());
        if (b.dm->tbdosCab->recordCount() != 1000)
            state.SkipWithError("list not filled");
        tela.close();
    }
}
BENCHMARK(BM_PrimeiraPinturaDaLista)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AbrirAvaliacao100kLeiturasEGraficos(benchmark::State& state)
{
    Base& b = base();
    qhs::noise::TFRelDosimetria tela(b.dm.get(), b.dir.path());
    tela.resize(1280, 800);
    tela.show();
    for (auto _ : state) {
        b.dm->tbdosCab->locate(QStringLiteral("ID"), b.grande);
        tela.paginas()->setCurrentIndex(0);
        tela.abrirAvaliacao();  // readings read once, grids and chart data built
        tela.conjuntos()->paginasMini()->setCurrentIndex(1);
        QPixmap pm = tela.grab();  // readings page painted
        tela.paginas()->setCurrentIndex(2);  // graphs: recalculation, preparation, band charts
        pm = tela.grab();  // channel chart painted
        benchmark::DoNotOptimize(pm.cacheKey());
        if (!tela.leituras() || tela.leituras()->size() != 100000)
            state.SkipWithError("readings not loaded");
    }
    tela.close();
}
BENCHMARK(BM_AbrirAvaliacao100kLeiturasEGraficos)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of the above, to see where the time goes.
void BM_Parte(benchmark::State& state)
{
    Base& b = base();
    const int parte = int(state.range(0));
    for (auto _ : state) {
        if (parte == 0) {
            qhs::noise::LeiturasDos l;
            qhs::noise::lerLeiturasDos(b.db, b.grande, l);
            benchmark::DoNotOptimize(l.id.data());
        } else if (parte == 1) {
            qhs::noise::RecalculoOpcoes op;
            op.manterLavg = true;
            benchmark::DoNotOptimize(qhs::noise::recalculoNovo(b.db, b.grande, op).isOk());
        } else {
            benchmark::DoNotOptimize(qhs::noise::prepararRelatorio(b.db, b.grande).isOk());
        }
    }
    state.SetLabel(parte == 0 ? "ler leituras" : parte == 1 ? "recalculo (Mini)" : "PrepRelatorio");
}
BENCHMARK(BM_Parte)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qhs::installScriptedDialogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
