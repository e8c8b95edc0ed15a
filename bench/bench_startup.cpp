// Start-up to the shown main form: open the database, build the data modules
// and the main form, show it (the show runs the schema step and attaches the
// menu), on a database that is already current. The splash's fixed 2 s
// animation is not part of the figure.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_startup

#include "app/MainForm.h"
#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_StartupToShownMainForm(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase db = qhs::data::openDatabase(path, QStringLiteral("bench-startup-setup")).value();
        qhs::data::ensureSchema(db).value();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-startup-setup"));
    int n = 0;
    for (auto _ : state) {
        const QString connection = QStringLiteral("bench-startup-%1").arg(++n);
        {
            QSqlDatabase db = qhs::data::openDatabase(path, connection).value();
            qhs::data::DM dm(db);
            qhs::app::Tfrmmenu form(&dm);
            form.show();
            QApplication::processEvents();
            if (!form.lastSchemaReport.isEmpty() || form.Tag != 1)
                state.SkipWithError("the main form did not come up on a current database");
            form.hide();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}
BENCHMARK(BM_StartupToShownMainForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
