// The maintenance lists: heat reference refill from Up1.db, data fixes, repeat runs.

#include "DataTestUtil.h"
#include "TestSupport.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "platform/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::data;
using qhs::test::buildReference;
using qhs::test::fixture;
using qhs::test::ScratchDir;
using qhs::test::TestDb;

namespace {

// The copied columns of the six reference tables, as the refill lists them.
const QList<QPair<QString, QString>> kCopied{
    {QStringLiteral("tb_NHO06Q2"), QStringLiteral("TIPO, ADICAO")},
    {QStringLiteral("tb_NHO06tabelas"), QStringLiteral("Tabela, W, IBUTG, IBUTGmax")},
    {QStringLiteral("tb_norma"), QStringLiteral("ID, Descricao, Rev, AnoRev, unidade")},
    {QStringLiteral("tb_normax"), QStringLiteral("ID_Norma, M, IBUTG, W, IBUTG_NA")},
    {QStringLiteral("tb_normay"), QStringLiteral("ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2")},
    {QStringLiteral("tb_tpatividade"),
     QStringLiteral("ID_Norma, Norma, AnoRev, Revisao, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade, Classif")},
};

QStringList rowsAsText(TestDb& t, const QString& table, const QString& columns, const QString& order)
{
    QStringList out;
    QSqlQuery q(t.db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order)));
    const int n = columns.count(u',') + 1;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i)
            cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(u'|');
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A working database in an earlier layout with the user's own reference rows.
// Earlier layouts exist only as SQLite files; on the server the database has
// the full layout and gets the same rows.
void makeWorkingDb(TestDb& t)
{
    if (!t.postgres()) {
        t.runScript(fixture(QStringLiteral("data/earlier_layout.sql")));
        return;
    }
    QFile f(fixture(QStringLiteral("data/earlier_layout.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("INSERT ")))
            t.exec(line.trimmed().chopped(1));
}

// The order rows were written in: the key where the table has one, else the
// row's place (SQLite's rowid; the server's ctid, kept while no row is updated).
QString writeOrder(TestDb& t, const QString& table)
{
    const TableDef* def = findTable(table);
    if (t.postgres() && def && def->key())
        return def->key()->name;
    return qhs::db::rowIdColumn(t.db());
}

}  // namespace

TEST(Calorva, ReplacesTheHeatReferenceRowsAndRunsItsFixes)
{
    ScratchDir dir;
    const QString up1 = dir.file(QStringLiteral("ref/Up1.db"));
    QDir().mkpath(dir.file(QStringLiteral("ref")));
    // The norms' unit as the reference gives it; the list then writes "ºC"
    // for "NR15" and "NHO06" only.
    buildReference(up1, QStringLiteral("UPDATE tb_norma SET unidade = 'ºF' WHERE ID IN (1, 2, 4);"));
    TestDb t(dir.file(QStringLiteral("Database/ibugttalvern.db")));
    makeWorkingDb(t);

    const QByteArray refBefore = fileBytes(up1);
    QStringList progress;
    const Result<MaintenanceReport> r = EstruturaCalorva(t.db(), up1, [&](const QString& l) { progress << l; });
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(r.message(), QStringLiteral("Processo executado."));  // the note shown after a list
    // The reference file is only read.
    EXPECT_EQ(fileBytes(up1), refBefore);
    EXPECT_EQ(progress, r->log);
    EXPECT_EQ(progress.last(), QStringLiteral("Processo executado."));
    if (!t.postgres())  // the earlier layout lacked the column
        EXPECT_TRUE(r->schema.addedColumns.contains(QStringLiteral("tb_norma.unidade")));
    EXPECT_TRUE(schemaIsCurrent(t.db()));

    // Each table now holds exactly the reference rows, in the reference order.
    {
        TestDb ref(up1, TestDb::Onde::ArquivoSqlite);
        ref.exec(QStringLiteral("UPDATE tb_norma SET unidade = 'ºC' WHERE Descricao IN ('NR15', 'NHO06')"));
        for (const auto& [table, cols] : kCopied) {
            SCOPED_TRACE(table.toStdString());
            const QStringList expected = rowsAsText(ref, table, cols, QStringLiteral("rowid"));
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(rowsAsText(t, table, cols, writeOrder(t, table)), expected);
        }
    }
    // The user's own norm is gone; the norms keep the reference keys.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT count(*) FROM tb_norma WHERE Descricao = 'Minha norma'")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Descricao FROM tb_norma WHERE ID = 4")).toString(),
              QStringLiteral("NR15 2019"));
    // Unit: "ºC" for NR15 and NHO06, the reference's own value for the others.
    EXPECT_EQ(rowsAsText(t, QStringLiteral("tb_norma"), QStringLiteral("Descricao, unidade"), QStringLiteral("ID")),
              QStringList({QStringLiteral("NR15|ºC"), QStringLiteral("NHO06|ºC"), QStringLiteral("NHO06 2017|ºC"),
                           QStringLiteral("NR15 2019|ºF"), QStringLiteral("NHO06 2025|ºC")}));
    // Counters are numbered from 1 again (the old clothing rows were 11 and 12),
    // so the clothing numbers that heat evaluations keep stay meaningful.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT min(ID) || '-' || max(ID) || '/' || count(*) FROM tb_NHO06Q2")).toString(),
              QStringLiteral("1-8/8"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT min(ID) FROM tb_NHO06tabelas")).toInt(), 1);
    // Working day "480:00" reads "08:00"; other values are left alone.
    EXPECT_EQ(rowsAsText(t, QStringLiteral("tb_dos_cab"), QStringLiteral("Jornada"), QStringLiteral("ID")),
              QStringList({QStringLiteral("08:00"), QStringLiteral("06:00")}));
}

TEST(Calorva, RunTwiceRefillsTheSameRows)
{
    ScratchDir dir;
    const QString up1 = dir.file(QStringLiteral("Up1.db"));
    buildReference(up1);
    TestDb t(dir.file(QStringLiteral("w.db")));
    makeWorkingDb(t);
    ASSERT_TRUE(EstruturaCalorva(t.db(), up1).isOk());
    const QString once = t.snapshot();
    ASSERT_TRUE(EstruturaCalorva(t.db(), up1).isOk());
    EXPECT_EQ(t.snapshot(), once);
}

namespace {

struct BrokenReference {
    const char* name;
    // How the reference is spoiled: a script run on a good one, "missing" for
    // no file, "garbage" for a file that is not a database.
    const char* spoil;
    const char* errorContains;
};

class CalorvaBroken : public ::testing::TestWithParam<BrokenReference> {};

}  // namespace

TEST_P(CalorvaBroken, LeavesTheOldRowsAndReportsTheError)
{
    const BrokenReference& p = GetParam();
    ScratchDir dir;
    const QString up1 = dir.file(QStringLiteral("Up1.db"));
    const QString spoil = QString::fromUtf8(p.spoil);
    if (spoil == u"garbage") {
        QFile f(up1);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (spoil != u"missing") {
        buildReference(up1, spoil);
    }
    TestDb t(dir.file(QStringLiteral("w.db")));
    makeWorkingDb(t);
    ASSERT_TRUE(ensureSchema(t.db()).isOk());
    const QString before = t.snapshot();

    QStringList progress;
    const Result<MaintenanceReport> r = EstruturaCalorva(t.db(), up1, [&](const QString& l) { progress << l; });
    EXPECT_FALSE(r.isOk());
    EXPECT_TRUE(r.message().contains(QString::fromUtf8(p.errorContains))) << r.message().toStdString();
    EXPECT_FALSE(progress.contains(QStringLiteral("Processo executado.")));
    // Not a row changed: the old reference rows, and the fixes did not run either.
    EXPECT_EQ(t.snapshot(), before);
    // The connection is left without an open transaction.
    t.exec(QStringLiteral("INSERT INTO tb_NHO06Q2 (TIPO, ADICAO) VALUES ('Depois', 1)"));
    EXPECT_EQ(t.count(QStringLiteral("tb_NHO06Q2")), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Maintenance, CalorvaBroken,
    ::testing::Values(
        BrokenReference{"missing_file", "missing", "não encontrado"},
        BrokenReference{"not_a_database", "garbage", "referência"},
        BrokenReference{"missing_table", "DROP TABLE tb_normay;", "não tem a tabela tb_normay"},
        BrokenReference{"missing_column", "ALTER TABLE tb_norma DROP COLUMN unidade;",
                        "não tem a coluna unidade da tabela tb_norma"},
        // Passes the checks but fails while copying the last table: the five
        // tables replaced before it must come back too.
        BrokenReference{"bad_row_in_last_table",
                        "DROP TABLE tb_tpatividade;\n"
                        "CREATE TABLE tb_tpatividade (ID INTEGER PRIMARY KEY, ID_Norma INTEGER, Norma TEXT, "
                        "TaxaMetab REAL, TaxaMetabW REAL, TpAtividade TEXT, DescAtividade TEXT, AnoRev TEXT, "
                        "Revisao TEXT, Classif TEXT);\n"
                        "INSERT INTO tb_tpatividade (ID_Norma, Norma, TpAtividade, DescAtividade, AnoRev, Revisao) "
                        "VALUES (1, NULL, 'Leve', 'x', '1978', 'r');",
                        "tb_tpatividade"}),
    [](const ::testing::TestParamInfo<BrokenReference>& info) { return std::string(info.param.name); });

TEST(Calorva, LooksForTheReferenceInTheCurrentFolderFirst)
{
    ScratchDir dir;
    const QStringList candidates = referenceDatabaseCandidates();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0], QDir(dir.path()).absoluteFilePath(QStringLiteral("Database/Up1.db")));
    EXPECT_EQ(candidates[1], QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("Database/Up1.db")));

    QDir().mkpath(dir.file(QStringLiteral("Database")));
    buildReference(dir.file(QStringLiteral("Database/Up1.db")),
                   QStringLiteral("DELETE FROM tb_normay WHERE rowid > 1;"));
    EXPECT_EQ(referenceDatabasePath(), candidates[0]);

    // Without a path the list reads the one found there.
    TestDb t(dir.file(QStringLiteral("Database/ibugttalvern.db")));
    const Result<MaintenanceReport> r = EstruturaCalorva(t.db());
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(t.count(QStringLiteral("tb_normay")), 1);
}

namespace {

struct StateFix {
    const char* name;
    Result<MaintenanceReport> (*run)(QSqlDatabase&, const QString&, const ProgressFn&);
    const char* table;
    const char* insertRows;  // rows with ATIVO null and one with a value of its own
    const char* expected;    // the ATIVO values in key order after the list
};

class StateFixes : public ::testing::TestWithParam<StateFix> {};

}  // namespace

TEST_P(StateFixes, NullStatesAreSetAndASecondRunEqualsTheFirst)
{
    const StateFix& p = GetParam();
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("w.db")));
    makeWorkingDb(t);

    // On the earlier layout the list also completes the layout.
    Result<MaintenanceReport> r = p.run(t.db(), {}, {});
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(r->schema.changed(), !t.postgres());  // only the earlier layout needs completing
    EXPECT_TRUE(schemaIsCurrent(t.db()));

    const QString table = QString::fromLatin1(p.table);
    t.exec(QStringLiteral("DELETE FROM %1").arg(table));
    t.exec(QString::fromLatin1(p.insertRows));
    r = p.run(t.db(), {}, {});
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_FALSE(r->schema.changed());
    QStringList states;
    {
        QSqlQuery q(t.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ATIVO FROM %1 ORDER BY ID").arg(table)));
        while (q.next())
            states << (q.isNull(0) ? QStringLiteral("null") : QString::number(q.value(0).toLongLong()));
    }
    EXPECT_EQ(states.join(u','), QString::fromLatin1(p.expected));

    const QString once = t.snapshot();
    r = p.run(t.db(), {}, {});
    ASSERT_TRUE(r.isOk());
    EXPECT_EQ(t.snapshot(), once);
}

INSTANTIATE_TEST_SUITE_P(
    Maintenance, StateFixes,
    ::testing::Values(StateFix{"Acudose", EstruturaAcudose, "tb_dos_lei",
                               "INSERT INTO tb_dos_lei (ID_DOS, ATIVO) VALUES (1, NULL), (1, 1), (2, NULL)", "0,1,0"},
                      StateFix{"TremoraCanalA", EstruturaTremora, "tb_vib_res_c_avCA",
                               "INSERT INTO tb_vib_res_c_avCA (ID_Com, ATIVO) VALUES (1, NULL), (1, 0), (1, NULL)",
                               "1,0,1"},
                      StateFix{"TremoraCanalB", EstruturaTremora, "tb_vib_res_c_avCB",
                               "INSERT INTO tb_vib_res_c_avCB (ID_Com, ATIVO) VALUES (4, 0), (4, NULL)", "0,1"}),
    [](const ::testing::TestParamInfo<StateFix>& info) { return std::string(info.param.name); });

TEST(Maintenance, AcudoseAndTremoraDoNotTouchTheReferenceTables)
{
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("w.db")));
    makeWorkingDb(t);
    ASSERT_TRUE(ensureSchema(t.db()).isOk());
    const QStringList before = rowsAsText(t, QStringLiteral("tb_norma"), QStringLiteral("ID, Descricao, unidade"),
                                          QStringLiteral("ID"));
    ASSERT_TRUE(EstruturaAcudose(t.db()).isOk());
    ASSERT_TRUE(EstruturaTremora(t.db()).isOk());
    EXPECT_EQ(rowsAsText(t, QStringLiteral("tb_norma"), QStringLiteral("ID, Descricao, unidade"), QStringLiteral("ID")),
              before);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Jornada FROM tb_dos_cab WHERE ID = 1")).toString(),
              QStringLiteral("480:00"));
}

TEST(ReferenceDatabase, HasTheSixTablesWithTheWorkingLayoutAndTheFiveNorms)
{
    ScratchDir dir;
    const QString up1 = dir.file(QStringLiteral("Up1.db"));
    buildReference(up1);
    TestDb ref(up1, TestDb::Onde::ArquivoSqlite);
    for (const QString& table : heatReferenceTables()) {
        SCOPED_TRACE(table.toStdString());
        const TableDef* def = findTable(table);
        ASSERT_NE(def, nullptr);
        QSqlQuery q(ref.db());
        q.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(table);
        ASSERT_TRUE(q.exec());
        int i = 0;
        for (; q.next(); ++i) {
            ASSERT_LT(i, def->columns.size());
            const ColumnDef& c = def->columns[i];
            EXPECT_EQ(q.value(0).toString(), c.name);
            EXPECT_EQ(q.value(1).toString(), c.sqlType());
            EXPECT_EQ(q.value(2).toInt() != 0, c.notNull && !c.primaryKey) << c.name.toStdString();
            EXPECT_EQ(q.value(3).toInt() != 0, c.primaryKey) << c.name.toStdString();
        }
        // The row keys added later (ID_REG of tb_normax and tb_normay) are
        // numbered by the working database; the reference has no need of them.
        EXPECT_EQ(i, def->columns.size() - (def->keyAddedLater ? 1 : 0));
    }
    EXPECT_EQ(rowsAsText(ref, QStringLiteral("tb_norma"), QStringLiteral("Descricao, unidade"), QStringLiteral("ID")),
              QStringList({QStringLiteral("NR15|ºC"), QStringLiteral("NHO06|ºC"), QStringLiteral("NHO06 2017|ºC"),
                           QStringLiteral("NR15 2019|ºC"), QStringLiteral("NHO06 2025|ºC")}));
    // Every detail row points at one of the norms.
    for (const char* t : {"tb_normax", "tb_normay", "tb_tpatividade"})
        EXPECT_EQ(ref.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ID_Norma NOT IN (SELECT ID FROM tb_norma)")
                                 .arg(QString::fromLatin1(t)))
                      .toInt(),
                  0)
            << t;
}
