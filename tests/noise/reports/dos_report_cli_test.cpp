// "qhs-cli dos report" on an evaluation just downloaded from a (simulated)
// Acudose Mini, run as a user would: the simulator and each command are
// separate processes. The Mini does not send TWA, NEN, the 8 h and projected
// doses nor its band levels; the screen gets them by opening the evaluation
// (recalculation keeping the instrument's Lavg), and the command line must
// print the same figures.

#include "CliProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qhs::test;

namespace {

CliRun cliRun(const QStringList& args)
{
    return runCli(args, 60000);
}

// A Mini text copy: criterion 85 dB on the three channels with exchange rates
// 3, 5 and 5 dB, a 60 s interval, an 8 h journey, 480 readings (8 h) with
// octave bands 70 to 77 dB, and the instrument's results: Lavg 85, 90 and 80
// dB, Leq 86.4, 91.4 and 81.4 dB.
void escreverCopiaMini(const QString& path)
{
    QStringList l;
    l << QStringLiteral("0001;60;28800;80;85;3;80;000;000;85;5;80;001;001;85;5;80;002;002;95;"
                        "07:55:00 10/11/26;94.0;16:05:00 10/11/26;94.1;08:00:00 10/11/26;12/07/26;1")
      << QStringLiteral("E;1;08:00:00 10/11/26");
    for (int i = 1; i <= 480; ++i) {
        l << QStringLiteral("H;0.25;110.0;95.0;60.0;85.0;0.5;112.0;97.0;62.0;90.0;0.125;108.0;93.0;58.0;80.0;%1")
                 .arg(i * 60)
          << QStringLiteral("B;70.0;71.0;72.0;73.0;74.0;75.0;76.0;77.0");
    }
    l << QStringLiteral("E;0;16:00:00 10/11/26")
      << QStringLiteral("F;120.0;110.0;95.0;60.0;86.4;85.0;240.0;112.0;97.0;62.0;91.4;90.0;"
                        "60.0;108.0;93.0;58.0;81.4;80.0;28800")
      << QStringLiteral("FIM");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(l.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

QJsonObject resultado(const QString& db)
{
    const CliRun r = cliRun({QStringLiteral("--db"), db, QStringLiteral("dos"), QStringLiteral("show"), QStringLiteral("1")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object()[QStringLiteral("tb_dos_res")].toObject();
}

}  // namespace

TEST(DosReportCli, FreshMiniDownloadPrintsWhatTheScreenPrints)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    ScratchDir dir;
    const QString copia = dir.file(QStringLiteral("mini.txt"));
    escreverCopiaMini(copia);
    const QString db = dir.file(QStringLiteral("Database/ibugttalvern.db"));
    {
        SimProcess sim(QStringLiteral("acudose"), {QStringLiteral("--rule"), QStringLiteral("mini"), QStringLiteral("--from-txt"), copia});
        ASSERT_TRUE(sim.port.startsWith(QStringLiteral("/dev/"))) << sim.port.toStdString();
        const CliRun dl = cliRun({QStringLiteral("--db"), db, QStringLiteral("dos"), QStringLiteral("download"),
                               QStringLiteral("--port"), sim.port, QStringLiteral("--all")});
        ASSERT_EQ(dl.code, 0) << dl.err.toStdString();
        ASSERT_TRUE(dl.out.endsWith(QStringLiteral(" ok 1\n"))) << dl.out.toStdString();  // stored as ID 1
    }
    // As downloaded: the figures the Mini does not send are empty.
    const QJsonObject baixado = resultado(db);
    ASSERT_FALSE(baixado.isEmpty());
    for (const char* c : {"dos1_Twa", "dos2_NEN", "dos3_D8h", "dos1_Dosep", "dos1_LEQ125"})
        EXPECT_TRUE(baixado[QString::fromLatin1(c)].isNull()) << c;

    const QString pdf = dir.file(QStringLiteral("relatorio.pdf"));
    const CliRun rel = cliRun({QStringLiteral("--db"), db, QStringLiteral("dos"), QStringLiteral("report"),
                            QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(rel.code, 0) << rel.err.toStdString();
    EXPECT_EQ(rel.err, QString());
    EXPECT_EQ(rel.out, pdf + QStringLiteral(": 1 páginas\n"));

    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(15000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());

    // Every result cell of the three channels, in the columns LAVG, LEQ, TWA,
    // NEN, DOSE, DOSE 8h, Max, Max Time, Pico, Pico Time, Min, DOSEp. With T =
    // the journey = 480 min: TWA = NEN = Lavg; D8h = DOSEp =
    // 100 % x 2^((Lavg - 85) / q): 100 % (q 3, Lavg 85), 200 % (q 5, 90),
    // 50 % (q 5, 80). DOSE is the sum of the readings' doses: 480 x 0.25,
    // 0.5 and 0.125 %. Leq stays as the instrument sent it.
    struct Linha {
        const char* canal;
        const char* esperado;
    } linhas[] = {
        {"Dos 01", "85,0 dB(A) 86,4 dB(A) 85,0 dB(A) 85,0 dB(A) 120,0 % 100,0 % 95,0 dB(A) %1 110,0 dB(A) %2 60,0 dB(A) 100,0 %"},
        {"Dos 02", "90,0 dB(C) 91,4 dB(C) 90,0 dB(C) 90,0 dB(C) 240,0 % 200,0 % 97,0 dB(C) %1 112,0 dB(C) %2 62,0 dB(C) 200,0 %"},
        {"Dos 03", "80,0 dB(Z) 81,4 dB(Z) 80,0 dB(Z) 80,0 dB(Z) 60,0 % 50,0 % 93,0 dB(Z) %1 108,0 dB(Z) %2 58,0 dB(Z) 50,0 %"},
    };
    for (const Linha& l : linhas) {
        const QRegularExpression re(QStringLiteral("^\\s*") + QString::fromUtf8(l.canal) + QStringLiteral("\\s+(.*)$"),
                                    QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = re.match(texto);
        ASSERT_TRUE(m.hasMatch()) << l.canal << "\n" << texto.toStdString();
        const QString celulas = m.captured(1).simplified();
        // The times of the maximum and the peak: the first reading's, 08:01.
        EXPECT_EQ(celulas.toStdString(),
                  QString::fromUtf8(l.esperado).arg(QStringLiteral("08:01"), QStringLiteral("08:01")).toStdString())
            << l.canal;
    }

    // The band charts: the channel-1 octave levels of the readings (every
    // reading 70 to 77 dB from 62.5 Hz to 8 kHz) and their A-weighted form.
    const QJsonObject res = resultado(db);
    const char* bandas[] = {"dos1_LEQ62_5", "dos1_LEQ125", "dos1_LEQ250", "dos1_LEQ500",
                            "dos1_LEQ1K",   "dos1_LEQ2K",  "dos1_LEQ4K",  "dos1_LEQ8K"};
    for (int b = 0; b < 8; ++b)
        EXPECT_NEAR(res[QString::fromLatin1(bandas[b])].toDouble(-1), 70.0 + b, 1e-9) << bandas[b];
    EXPECT_NEAR(res[QStringLiteral("dos1y_LEQ1K")].toDouble(-1), 74.0, 1e-9);  // 1 kHz: no A correction
}
