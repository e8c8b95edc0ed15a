// The command line against the simulated meter run as a separate process, as
// a user or a script would: "sim tremora" on one side, "vib list / download /
// show" on the other.

#include "TestDatabase.h"
#include "CliProcess.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "platform/DbValue.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs::test;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

CliRun cliRun(const QStringList& args)
{
    return runCli(args, 30000);
}

// One value read from the test's database on a connection of its own
// (dates as stored text, whichever engine).
QVariant valor(const QString& path, const QString& sql)
{
    QVariant v;
    {
        qhs::Result<QSqlDatabase> db = qhs::data::openDatabase(localDoBanco(path), QStringLiteral("leitura"));
        if (db) {
            QSqlQuery q(*db);
            if (q.exec(sql) && q.next())
                v = qhs::db::asStored(q.value(0));
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("leitura"));
    return v;
}

}  // namespace

TEST(VibCli, ListDownloadAllAndShowAgainstTheSimulator)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("vib.db"));
    SimProcess sim(QStringLiteral("tremora"), {"--dialect", "v3", "--evaluations", "2", "--samples", "3"});
    ASSERT_TRUE(sim.port.startsWith(QStringLiteral("/dev/"))) << sim.port.toStdString();

    const CliRun list = cliRun({"--db", db, "vib", "list", "--port", sim.port});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("1;11/03/24;08:10:00\n2;12/03/24;08:20:00\n"));
    EXPECT_TRUE(list.err.contains(QStringLiteral("Regra=V3")));

    const CliRun down = cliRun({"--db", db, "vib", "download", "--port", sim.port, "--all"});
    ASSERT_EQ(down.code, 0) << down.err.toStdString();
    EXPECT_EQ(down.out, QStringLiteral("1 ok 1\n2 ok 2\n"));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("TXT-Vib"))).entryList(QDir::Files).size(), 2);

    const CliRun show = cliRun({"--db", db, "vib", "show", "2"});
    ASSERT_EQ(show.code, 0) << show.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(show.out.toUtf8()).object();
    ASSERT_TRUE(o.contains(QStringLiteral("tb_vib_cab")));
    EXPECT_EQ(o.value(QStringLiteral("tb_vib_cab")).toObject().value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("tb_vib_cab")).toObject().value(QStringLiteral("NumSerie")).toString(),
              QStringLiteral("TR-0042"));
    EXPECT_TRUE(o.value(QStringLiteral("tb_vib_res")).isNull());  // not calculated yet
    EXPECT_TRUE(o.value(QStringLiteral("componentes")).isArray());

    const CliRun missing = cliRun({"--db", db, "vib", "show", "99"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Avaliação 99 não encontrada.")));
}

TEST(VibCli, FailedDownloadPrintsTheReasonAndExitsOne)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("vib.db"));
    SimProcess sim(QStringLiteral("tremora"), {"--dialect", "legacy", "--evaluations", "1", "--samples", "3", "--fault", "no-fim"});
    ASSERT_FALSE(sim.port.isEmpty());
    const CliRun down = cliRun({"--db", db, "vib", "download", "--port", sim.port, "001"});
    EXPECT_EQ(down.code, 1);
    EXPECT_TRUE(down.out.startsWith(QStringLiteral("001 failed Download LEGADO incompleto"))) << down.out.toStdString();

    const CliRun show = cliRun({"--db", db, "vib", "show", "1"});
    EXPECT_EQ(show.code, 1);  // nothing was stored
}

// Three channel-A components of 2 h each, AREP 1, 2 and 0.5 m/s2, VDVexp X 2:
//   journey 480 min: ARE = sqrt((1 + 4 + 0.25) x 120 / 480) = 1.146 -> 1,1; AREN = ARE -> 1,1
//   journey 06:00:   ARE = sqrt(5.25 x 120 / 360) = 1.323 -> 1,3; AREN = 1.323 x sqrt(360/480) = 1.146 -> 1,1
//   VDVR = (3 x 2^4)^(1/4) = 2.632 -> 2,6 whatever the journey
TEST(VibCli, CalcWritesTheChannelResultOrRefusesLeavingEverythingAsItWas)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("vib.db"));
    qint64 id = 0;
    {
        QSqlDatabase db = novoBanco(path);
        id = inserir(db, QStringLiteral("tb_vib_cab"), {{"InterDL", 1.0}, {"Jornada", "480"}});
        for (double arep : {1.0, 2.0, 0.5})
            inserir(db, QStringLiteral("tb_vib_comCA"),
                    {{"ID_Vib", id}, {"AREP", arep}, {"TempoExpTotJornada", "1899-12-30 02:00:00"}, {"VDVexpjix", 2.0}});
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    const QString ids = QString::number(id);

    const CliRun first = cliRun({"--db", path, "vib", "calc", ids});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("Canal A: ARE 1,1; AREN 1,1; VDVR 2,6\n"));

    const CliRun six = cliRun({"--db", path, "vib", "calc", ids, "--journey", "06:00"});
    ASSERT_EQ(six.code, 0) << six.err.toStdString();
    EXPECT_EQ(six.out, QStringLiteral("Canal A: ARE 1,3; AREN 1,1; VDVR 2,6\n"));
    EXPECT_EQ(valor(path, QStringLiteral("select Jornada from tb_vib_cab")).toString(), QStringLiteral("06:00"));

    struct Case {
        const char* journey;
        const char* part;
    };
    for (const Case& c : {Case{"25:00", "24 horas"}, Case{"05:00", "supera a jornada"}}) {
        SCOPED_TRACE(c.journey);
        const CliRun r = cliRun({"--db", path, "vib", "calc", ids, "--journey", QString::fromLatin1(c.journey)});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.part))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_DOUBLE_EQ(valor(path, QStringLiteral("select ARE_CanalA from tb_vib_res")).toDouble(), 1.3);
        EXPECT_EQ(valor(path, QStringLiteral("select count(*) from tb_vib_res")).toInt(), 1);
        EXPECT_EQ(valor(path, QStringLiteral("select Jornada from tb_vib_cab")).toString(), QStringLiteral("06:00"));
    }

    const CliRun missing = cliRun({"--db", path, "vib", "calc", "99"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Avaliação 99 não encontrada.")));

    // The components appear in the JSON view, channel A's in ID order.
    const CliRun show = cliRun({"--db", path, "vib", "show", ids});
    ASSERT_EQ(show.code, 0) << show.err.toStdString() << show.out.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(show.out.toUtf8()).object();
    const QJsonArray comps = o.value(QStringLiteral("componentes")).toArray();
    ASSERT_EQ(comps.size(), 3);
    EXPECT_DOUBLE_EQ(comps[1].toObject().value(QStringLiteral("tb_vib_comCA")).toObject().value(QStringLiteral("AREP")).toDouble(),
                     2.0);
    EXPECT_TRUE(comps[0].toObject().value(QStringLiteral("tb_vib_res_c_avCA")).isArray());
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("tb_vib_res")).toObject().value(QStringLiteral("VDVR_CanalA")).toDouble(), 2.6);
}

TEST(VibCli, ImportTxtStoresTheCopyOrSaysWhy)
{
    const QString copy = QFileInfo(fixture(QStringLiteral("vibration/legado_ab.txt"))).absoluteFilePath();
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("vib.db"));
    const CliRun ok = cliRun({"--db", path, "vib", "import-txt", copy});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("legado_ab.txt ok 1\n"));
    EXPECT_TRUE(ok.err.contains(QStringLiteral("Arquivo TXT importado (LEGADO)")));
    EXPECT_EQ(valor(path, QStringLiteral("select count(*) from tb_vib_med")).toInt(), 2);  // the fixture's two L# lines

    const CliRun missing = cliRun({"--db", path, "vib", "import-txt", dir.file(QStringLiteral("nada.txt"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Arquivo nao encontrado: "))) << missing.err.toStdString();
    EXPECT_EQ(valor(path, QStringLiteral("select count(*) from tb_vib_cab")).toInt(), 1);
}
