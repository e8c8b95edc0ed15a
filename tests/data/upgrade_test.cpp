// Databases of earlier layouts reach the full layout in one run, keeping every row.

#include "DataTestUtil.h"
#include "TestSupport.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::data;
using qhs::test::fixture;
using qhs::test::ScratchDir;
using qhs::test::TestDb;

namespace {

struct EarlierLayout {
    const char* fixture;
    // Columns the run must report as added (a sample of what the layout lacked).
    QStringList mustAdd;
    // Value a column added to existing rows must read: "table.column" -> value
    // (an invalid QVariant: null).
    QList<QPair<QString, QVariant>> addedValues;
};

class Upgrade : public ::testing::TestWithParam<EarlierLayout> {};

}  // namespace

TEST_P(Upgrade, OneRunReachesTheFullLayoutAndKeepsEveryRow)
{
    const EarlierLayout& p = GetParam();
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("old.db")));
    t.runScript(fixture(QStringLiteral("data/") + QString::fromLatin1(p.fixture)));

    // Everything stored before the upgrade, table by table.
    QMap<QString, QList<QVariantMap>> before;
    for (const QString& table : t.tables())
        if (table != u"sqlite_sequence")
            before.insert(table, t.rows(table));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(schemaIsCurrent(t.db()));

    const SchemaReport report = ensureSchema(t.db()).value();
    for (const QString& c : p.mustAdd)
        EXPECT_TRUE(report.addedColumns.contains(c)) << c.toStdString();

    // One run is enough: the layout is complete and a second run has nothing to do.
    EXPECT_TRUE(schemaIsCurrent(t.db()));
    EXPECT_FALSE(ensureSchema(t.db())->changed());

    // Every row is still there with every value it had.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QList<QVariantMap> after = t.rows(it.key());
        ASSERT_EQ(after.size(), it.value().size()) << it.key().toStdString();
        for (int r = 0; r < after.size(); ++r)
            for (auto col = it.value()[r].cbegin(); col != it.value()[r].cend(); ++col)
                EXPECT_EQ(after[r].value(col.key()), col.value())
                    << it.key().toStdString() << " row " << r << " " << col.key().toStdString();
    }

    // Columns added to existing rows carry their defaults (or null).
    for (const auto& [where, value] : p.addedValues) {
        const QStringList tc = where.split(u'.');
        const QList<QVariantMap> rows = t.rows(tc[0]);
        ASSERT_FALSE(rows.isEmpty()) << where.toStdString();
        for (const QVariantMap& r : rows) {
            const QVariant v = r.value(tc[1].toLower());
            if (value.isValid())
                EXPECT_EQ(v.toString(), value.toString()) << where.toStdString();
            else
                EXPECT_TRUE(v.isNull()) << where.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schema, Upgrade,
    ::testing::Values(
        // An early database: many columns and tables missing.
        EarlierLayout{"earlier_layout.sql",
                      {QStringLiteral("tb_dos_cab.NCDos3"), QStringLiteral("tb_dos_cab.AnaliseFreq"),
                       QStringLiteral("tb_dos_lei.ATIVO"), QStringLiteral("tb_dos_lei.dos3_Dose"),
                       QStringLiteral("tb_dos_res.dos3x_NEN"), QStringLiteral("tb_dos_res.dos1y_LEQ6300"),
                       QStringLiteral("tb_avaliado.tipodoc"), QStringLiteral("tb_norma.unidade"),
                       QStringLiteral("tb_vib_med.VVDVj_BZi"), QStringLiteral("tb_vib_res_c_avCA.ATIVO"),
                       QStringLiteral("tb_tempavind.IBUTGCorr"), QStringLiteral("tb_avaliacao.capuz")},
                      {{QStringLiteral("tb_dos_lei.ATIVO"), 0},
                       {QStringLiteral("tb_norma.unidade"), QStringLiteral("ºC")},
                       {QStringLiteral("tb_vib_res_c_avCA.ATIVO"), 1},
                       {QStringLiteral("tb_avaliacao.capuz"), 0},
                       {QStringLiteral("tb_dos_cab.NCDos3"), QVariant()},
                       {QStringLiteral("tb_avaliado.tipodoc"), QVariant()}}},
        // The profile table as the first start of an earlier version left it:
        // the channel-3 and third-octave flags arrive in the same run.
        EarlierLayout{"first_start_layout.sql",
                      {QStringLiteral("tb_dos_perfil.D3"), QStringLiteral("tb_dos_perfil.D3e_LAVG"),
                       QStringLiteral("tb_dos_perfil.D1b_80"), QStringLiteral("tb_dos_perfil.D3b_6300")},
                      {{QStringLiteral("tb_dos_perfil.D3"), QVariant()},
                       {QStringLiteral("tb_dos_perfil.D2b_315"), QVariant()}}}));

TEST(Upgrade, MissingTablesAreCreatedAndReported)
{
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("old.db")));
    t.runScript(fixture(QStringLiteral("data/earlier_layout.sql")));
    const SchemaReport report = ensureSchema(t.db()).value();
    for (const char* name : {"tb_dos_perfil", "tb_dos_gps", "tb_certaudio", "tb_tempevento", "tb_temp_gps",
                             "tb_vib_gps", "tb_normaVib", "tb_vib_freq_f_cb"})
        EXPECT_TRUE(report.createdTables.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(report.createdTables.contains(QStringLiteral("tb_dos_cab")));
    // The report's lines name each action.
    EXPECT_TRUE(report.lines().contains(QStringLiteral("Coluna adicionada: tb_dos_cab.NCDos3")));
    EXPECT_TRUE(report.lines().contains(QStringLiteral("Tabela criada: tb_dos_perfil")));
}

TEST(Upgrade, NullReadingStatesOfAnOlderLayoutAreFixed)
{
    // tb_dos_lei already had ATIVO, written null by an older version, while
    // another column is missing: the upgrade makes those readings count.
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("old.db")));
    t.exec(QStringLiteral("CREATE TABLE tb_dos_lei (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_DOS INTEGER, ATIVO INTEGER)"));
    t.exec(QStringLiteral("INSERT INTO tb_dos_lei (ID_DOS, ATIVO) VALUES (1, NULL), (1, 1), (1, NULL)"));
    const SchemaReport report = ensureSchema(t.db()).value();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT group_concat(ATIVO) FROM tb_dos_lei")).toString(),
              QStringLiteral("0,1,0"));
    ASSERT_EQ(report.fixes.size(), 1);
    EXPECT_TRUE(report.fixes.first().contains(u"2 linha")) << report.fixes.first().toStdString();
}

TEST(Upgrade, AFailedRunChangesNothing)
{
    // A table without its key cannot be completed in place: the run stops,
    // and nothing of it stays (no table created, no column added).
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("old.db")));
    t.exec(QStringLiteral("CREATE TABLE tb_avaliado (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT)"));
    t.exec(QStringLiteral("CREATE TABLE tb_dos_gps (ID_DOS INTEGER, LATITUDE TEXT)"));
    t.exec(QStringLiteral("INSERT INTO tb_dos_gps VALUES (1, '-23.55')"));
    const QString before = t.snapshot();
    const Result<SchemaReport> r = ensureSchema(t.db());
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(r.status().severity(), Severity::Error);
    EXPECT_TRUE(r.message().contains(u"tb_dos_gps")) << r.message().toStdString();
    EXPECT_EQ(t.snapshot(), before);
    // The connection is usable afterwards (no transaction left open).
    t.exec(QStringLiteral("INSERT INTO tb_dos_gps VALUES (2, '-23.56')"));
    EXPECT_EQ(t.count(QStringLiteral("tb_dos_gps")), 2);
}
