// A simulated evaluation must agree with itself as a real instrument's does:
// the result line the simulated dosimeter sends (dose, Lavg, Leq, peak, max,
// min per channel) is what the program recomputes from the readings the same
// simulator sent.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "noise/DosStore.h"
#include "noise/Recalculo.h"
#include "tools/sim/DosGenerator.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <cmath>

using namespace qhs;

namespace {

struct Case {
    const char* name;
    bool mini;
    int readings;
    int intervalSec;
    quint32 seed;
};

noise::DosParseOptions optionsFor(bool mini, const sim::GeneratedEvaluation& ev)
{
    noise::DosParseOptions o;
    o.modelo = mini ? QStringLiteral("ACUMINI") : QStringLiteral("Acudose");
    o.numSerie = QStringLiteral("0012345678");
    o.firmware = mini ? QStringLiteral("2.3") : QStringLiteral("4.10");
    o.requestedNumber = ev.numero;
    o.today = QDate(2026, 12, 13);
    return o;
}

double number(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && !v.isNull() ? d : std::nan("");
}

class GeneratedEvaluation : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratedEvaluation, InstrumentFiguresMatchTheRecalculation)
{
    const Case c = GetParam();
    test::ScratchDir dir;
    QSqlDatabase db = test::novoBanco(dir.file(QStringLiteral("sim.db")), QStringLiteral("sim-test"));
    {
        sim::GenerateOptions go;
        go.index = 3;
        go.readings = c.readings;
        go.intervalSec = c.intervalSec;
        go.seed = c.seed;
        go.firmware = QStringLiteral("4.10");
        const sim::GeneratedEvaluation ev = c.mini ? sim::generateMini(go) : sim::generateClassic(go);
        const qhs::Result<noise::DosStored> stored =
            noise::importDosDownload(db, ev.lines, c.mini ? noise::DosFormat::Mini : noise::DosFormat::Classic,
                                     optionsFor(c.mini, ev));
        ASSERT_TRUE(stored.isOk()) << stored.message().toStdString();

        // The instrument's own figures stay in the downloaded copies (dosNx_*);
        // the recalculation rewrites dosN_* from the readings.
        auto st = noise::recalculoNovo(db, stored->headerId);
        ASSERT_TRUE(st.isOk()) << st.message().toStdString();

        QSqlQuery q(db);
        q.prepare(QStringLiteral("select * from tb_dos_res where ID_DOS = ?"));
        q.addBindValue(stored->headerId);
        ASSERT_TRUE(q.exec() && q.next());
        const int channels = c.mini ? 3 : 2;
        for (int n = 1; n <= channels; ++n) {
            SCOPED_TRACE("channel " + std::to_string(n));
            auto col = [&](const char* fmt) { return number(q.value(QString::asprintf(fmt, n))); };
            const double lavgInstrument = col("dos%dx_Lavg"), lavgProgram = col("dos%d_Lavg");
            const double leqInstrument = col("dos%dx_Leq"), leqProgram = col("dos%d_Leq");
            const double doseInstrument = col("dos%dx_Dose"), doseProgram = col("dos%d_Dose");
            ASSERT_FALSE(std::isnan(lavgInstrument));
            EXPECT_GT(lavgInstrument, 60.0);
            EXPECT_NEAR(lavgProgram, lavgInstrument, 0.1 + 1e-9);
            EXPECT_NEAR(leqProgram, leqInstrument, 0.1 + 1e-9);
            // Doses: the program rounds to one decimal, the instrument to two.
            EXPECT_NEAR(doseProgram, doseInstrument, 0.05 + 1e-9);
            // The dose and the Lavg the instrument reports tell the same story:
            // Lavg = 85 + q/log10(2) log10(D 480 / (T 100)).
            const double q = (n == 2) ? 3.0 : 5.0;
            const double tMin = c.readings * c.intervalSec / 60.0;
            const double fromDose = 85.0 + q / std::log10(2.0) * std::log10(doseInstrument * 480.0 / (tMin * 100.0));
            EXPECT_NEAR(lavgInstrument, fromDose, 0.1);
            // With q = 3 the average level is the energy mean.
            if (q == 3.0)
                EXPECT_NEAR(lavgInstrument, leqInstrument, 0.1 + 1e-9);
            EXPECT_LE(lavgInstrument, leqInstrument + 0.05);
            // Peak and maximum are the readings' extremes (the same as the recalculation).
            EXPECT_DOUBLE_EQ(col("dos%dx_Pico"), col("dos%d_Pico"));
            EXPECT_DOUBLE_EQ(col("dos%dx_Max"), col("dos%d_Max"));
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sim-test"));
}

INSTANTIATE_TEST_SUITE_P(Dosimeter, GeneratedEvaluation,
                         ::testing::Values(Case{"classic_480", false, 480, 60, 1}, Case{"classic_37", false, 37, 60, 9},
                                           Case{"mini_480", true, 480, 60, 2}, Case{"mini_90_30s", true, 90, 30, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
