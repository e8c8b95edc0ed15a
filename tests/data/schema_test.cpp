// The registry and the creation of a new database from it.

#include "DataTestUtil.h"
#include "TestSupport.h"
#include "data/Schema.h"
#include "platform/SqlDialect.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::data;
using qhs::test::ScratchDir;
using qhs::test::TestDb;

namespace {

// One column as the live database reports it, filled by dbColumns and compared field by field with
// the registry's ColumnDef; dflt stays a QVariant so that isNull() tells whether the catalogue
// holds any default expression at all.
struct DbColumn {
    QString name, type;
    bool notNull = false;
    bool pk = false;
    QVariant dflt;
};

// Reads a table's columns in declaration order from whichever engine the connection uses, so index
// i lines up with the registry's columns[i]. An unknown table gives no rows on either engine, so
// the list comes back empty. A failed exec is recorded by EXPECT_TRUE, but the function still
// returns what it has.
QList<DbColumn> dbColumns(QSqlDatabase& db, const QString& table)
{
    QList<DbColumn> cols;
    QSqlQuery q(db);
    // On the server the name is lowered before to_regclass, attnum > 0 skips the system columns,
    // and dropped columns are left out. Without these filters the count would not match the
    // registry.
    if (qhs::db::isPostgres(db)) {
        // The same five facts from the server's catalogue (names in lower case).
        q.prepare(QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary "
            "AND a.attnum = ANY (i.indkey)), pg_get_expr(d.adbin, d.adrelid) "
            "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = to_regclass(lower(CAST(? AS text))) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum"));
    } else {
        // notnull is quoted because it is an SQL keyword; ORDER BY cid gives declaration order,
        // matching the server branch's ORDER BY attnum.
        q.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk, dflt_value FROM pragma_table_info(?) ORDER BY cid"));
    }
    q.addBindValue(table);
    EXPECT_TRUE(q.exec());
    // notnull arrives as 0/1 from SQLite and as a boolean from the server, and toInt() != 0 reads
    // both the same way; the pk flag is converted with toBool.
    while (q.next())
        cols << DbColumn{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0,
                         q.value(3).toBool(), q.value(4)};
    return cols;
}

// Gives the type text each catalogue reports for a registry kind: the server's format_type
// spelling, or SQLite's declared type as written. Counter, Integer and YesNo all share one integer
// type. On SQLite, DateTime has no case of its own and falls to the default, so it is expected as
// TEXT, like Text and Memo.
QString expectedType(ColumnType t, bool postgres)
{
    if (postgres) {
        switch (t) {
        case ColumnType::Counter:
        case ColumnType::Integer:
        case ColumnType::YesNo:
            return QStringLiteral("bigint");
        case ColumnType::Double:
            return QStringLiteral("double precision");
        case ColumnType::Picture:
            return QStringLiteral("bytea");
        case ColumnType::DateTime:
            return QStringLiteral("timestamp(0) without time zone");
        default:
            return QStringLiteral("text");
        }
    }
    switch (t) {
    case ColumnType::Counter:
    case ColumnType::Integer:
    case ColumnType::YesNo:
        return QStringLiteral("INTEGER");
    case ColumnType::Double:
        return QStringLiteral("REAL");
    case ColumnType::Picture:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

}  // namespace

// Builds the whole registry into a fresh database and checks every column's name, type, key flag,
// not-null flag and default presence. It then checks the indexes and that a repeat run changes
// nothing.
TEST(Schema, NewDatabaseHasEveryTableAndColumnOfTheRegistry)
{
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("Database/ibugttalvern.db")));
    t.esvaziar();

    // Every table must be reported as created and no column as added, since a table made fresh
    // already carries all its columns.
    const SchemaReport report = ensureSchema(t.db()).value();
    EXPECT_EQ(report.createdTables.size(), schemaTables().size());
    EXPECT_TRUE(report.addedColumns.isEmpty());

    for (const TableDef& table : schemaTables()) {
        SCOPED_TRACE(table.name.toStdString());
        const QList<DbColumn> cols = dbColumns(t.db(), table.name);
        // ASSERT rather than EXPECT, so a size mismatch ends this table's checks before columns[i]
        // is indexed past its end.
        ASSERT_EQ(cols.size(), table.columns.size());
        for (int i = 0; i < cols.size(); ++i) {
            const ColumnDef& def = table.columns[i];
            SCOPED_TRACE(def.name.toStdString());
            // Exact spelling and case (the server keeps names in lower case).
            EXPECT_EQ(cols[i].name, t.postgres() ? def.name.toLower() : def.name);
            EXPECT_EQ(cols[i].type, expectedType(def.type, t.postgres()));
            EXPECT_EQ(cols[i].pk, def.primaryKey);
            // Key columns are skipped for not-null because the engines report it differently for
            // keys; the server marks every primary-key column not null whatever the registry says.
            if (!def.primaryKey) {
                EXPECT_EQ(cols[i].notNull, def.notNull);
            }
            // A default must exist in the catalogue exactly when the registry gives one, so an
            // unexpected default fails here as well as a missing one.
            EXPECT_EQ(cols[i].dflt.isNull(), !def.defaultValue.isValid());
        }
    }
    // The counters are AUTOINCREMENT (a deleted key is never handed out again).
    t.exec(QStringLiteral("INSERT INTO tb_empresa (Empresa) VALUES ('A')"));
    t.exec(QStringLiteral("INSERT INTO tb_empresa (Empresa) VALUES ('B')"));
    // Worked case: A and B get 1 and 2, and B is deleted. A table without AUTOINCREMENT would
    // reuse max+1 = 2 for C, so 3 proves the counter never goes back.
    t.exec(QStringLiteral("DELETE FROM tb_empresa WHERE ID = 2"));
    t.exec(QStringLiteral("INSERT INTO tb_empresa (Empresa) VALUES ('C')"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT ID FROM tb_empresa WHERE Empresa = 'C'")).toInt(), 3);

    // Every detail link has its index.
    for (const TableDef& table : schemaTables())
        for (const IndexDef& ix : table.indexes)
            EXPECT_EQ(t.scalar((t.postgres() ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = lower('%1')")
                                             : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'"))
                                   .arg(ix.name))
                          .toInt(),
                      1)
                << ix.name.toStdString();

    // A second run finds nothing to do and changes nothing.
    const QString before = t.snapshot();
    // The report's lines are printed on failure to show what a second run wrongly thought it had
    // to do; the snapshot compare checks the data as well as the layout.
    const SchemaReport again = ensureSchema(t.db()).value();
    EXPECT_FALSE(again.changed()) << again.lines().join(u'\n').toStdString();
    EXPECT_TRUE(schemaIsCurrent(t.db()));
    EXPECT_EQ(t.snapshot(), before);
}

// Inserts rows that name only a few columns, then reads the omitted ones to confirm that the
// registry defaults reach the created tables.
TEST(Schema, NotNullDefaultsApplyToRowsWrittenWithoutThem)
{
    ScratchDir dir;
    TestDb t(dir.file(QStringLiteral("w.db")));
    ASSERT_TRUE(ensureSchema(t.db()).isOk());
    // A new profile with only its name: every not-null flag reads "no",
    // the later (nullable) flags read null = not shown.
    t.exec(QStringLiteral("INSERT INTO tb_dos_perfil (NomePerfil) VALUES ('Mínimo')"));
    // D1_LAVG is in the not-null flag family and reads 0, while D3_LAVG is in the nullable family
    // and stays null. This matches the tb_dos_perfil families listed further down.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT D1_LAVG FROM tb_dos_perfil")).toInt(), 0);
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT D3_LAVG FROM tb_dos_perfil")).isNull());
    t.exec(QStringLiteral("INSERT INTO tb_norma (ID, Descricao, Rev, AnoRev) VALUES (9, 'X', 'r', '2000')"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT unidade FROM tb_norma WHERE ID = 9")).toString(), QStringLiteral("ºC"));
    t.exec(QStringLiteral("INSERT INTO tb_dos_lei (ID_DOS) VALUES (1)"));
    // The ATIVO defaults differ per table: 0 here and 1 in tb_vib_res_c_avCB. The maintenance
    // tests expect the same values when they fill null states.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT ATIVO FROM tb_dos_lei")).toInt(), 0);
    t.exec(QStringLiteral("INSERT INTO tb_vib_res_c_avCB (ID_Com) VALUES (1)"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT ATIVO FROM tb_vib_res_c_avCB")).toInt(), 1);
    // Not-null text columns refuse a missing value.
    QSqlQuery q(t.db());
    // A plain QSqlQuery is used so that the refused insert shows up as a false return. LONGITUDE
    // and TEMPODECORRIDO are left out of the statement.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO tb_dos_gps (ID_DOS, LATITUDE) VALUES (1, '-23.5')")));
}

// Families of columns that come in sets: every member must be in the registry
// with the right kind. The expected names are spelled out here from the
// descriptions of the tables, independently of how the registry builds them.
struct Family {
    // Table name as a Latin-1 C string, converted at lookup; one table can appear in several
    // families with different types or not-null rules.
    const char* table;
    QStringList columns;
    ColumnType type;
    bool notNull;
};

// Parameterised over Family values; with no name generator given, gtest names each instance by its
// index.
class SchemaFamilies : public ::testing::TestWithParam<Family> {};

TEST_P(SchemaFamilies, EveryMemberIsRegisteredWithItsKind)
{
    const Family& f = GetParam();
    const TableDef* table = findTable(QString::fromLatin1(f.table));
    ASSERT_NE(table, nullptr);
    for (const QString& c : f.columns) {
        const ColumnDef* col = table->column(c);
        ASSERT_NE(col, nullptr) << f.table << "." << c.toStdString();
        // col->name is compared exactly, so a difference in case is reported here as a spelling
        // error.
        EXPECT_EQ(col->name, c) << "spelling";
        EXPECT_EQ(col->type, f.type) << c.toStdString();
        EXPECT_EQ(col->notNull, f.notNull) << c.toStdString();
    }
}

namespace {
// Joins every prefix to every name, prefix first: {D1, D2} × {_LAVG, _LEQ} gives D1_LAVG, D1_LEQ,
// D2_LAVG, D2_LEQ. Either list empty gives an empty result.
QStringList cross(const QStringList& prefixes, const QStringList& names)
{
    QStringList out;
    for (const QString& p : prefixes)
        for (const QString& n : names)
            out << p + n;
    return out;
}
const QStringList kOct = QStringLiteral("LEQ31_5 LEQ62_5 LEQ125 LEQ250 LEQ500 LEQ1K LEQ2K LEQ4K LEQ8K").split(u' ');
const QStringList kThird =
    QStringLiteral("LEQ80 LEQ100 LEQ160 LEQ200 LEQ315 LEQ400 LEQ630 LEQ800 LEQ1250 LEQ1600 LEQ2500 LEQ3150 LEQ5000 LEQ6300")
        .split(u' ');
// The string starts with a space, so split yields an empty first element. As a result, cross also
// produces each bare prefix (D1, D2, D3) as a member, which must then exist as a YesNo column.
const QStringList kFlags = QStringLiteral(
                               " _LAVG _LEQ _TWA _NEN _DOSE _DOSE8 _LMAX _PICO _MIN _DOSEp h_LAVG h_LEQ h_LMAX h_PICO "
                               "g_LAVG g_LEQ g_LMAX g_PICO b_31 b_62 b_125 b_250 b_500 b_1 b_2 b_4 b_8 e_LEQ e_LAVG")
                               .split(u' ');
// Added to D1, D2 and D3 alike in the nullable family, unlike kFlags, whose D1 and D2 members are
// not null.
const QStringList kThirdFlags =
    QStringLiteral("b_80 b_100 b_160 b_200 b_315 b_400 b_630 b_800 b_1250 b_1600 b_2500 b_3150 b_5000 b_6300").split(u' ');
const QStringList kBands = QStringLiteral(
                               "F_0_50 F_0_63 F_0_80 F_1_00 F_1_25 F_1_60 F_2_00 F_2_50 F_3_15 F_4_00 F_5_00 F_6_30 "
                               "F_8_00 F_10_00 F_12_50 F_16_00 F_20_00 F_25_00 F_31_50 F_40_00 F_50_00 F_63_00 F_80_00 "
                               "F_100_00 F_125_00 F_160_00 F_200_00 F_250_00 F_315_00 F_400_00 F_500_00 F_630_00 "
                               "F_800_00 F_1000_00")
                               .split(u' ');
const QStringList kAxes = QStringLiteral("AX AY AZ BX BY BZ").split(u' ');
}  // namespace

// The families are written out by hand rather than taken from the registry, so a column the
// registry drops or renames fails here instead of passing by construction.
INSTANTIATE_TEST_SUITE_P(
    Registry, SchemaFamilies,
    ::testing::Values(
        Family{"tb_dos_perfil", cross({QStringLiteral("D1"), QStringLiteral("D2")}, kFlags), ColumnType::YesNo, true},
        Family{"tb_dos_perfil",
               cross({QStringLiteral("D3")}, kFlags) +
                   cross({QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}, kThirdFlags),
               ColumnType::YesNo, false},
        Family{"tb_dos_perfil",
               QStringLiteral("Depto Cargo GHE Imagens Funcao Matricula Qualificacao Assinatura1 Assinatura2").split(u' '),
               ColumnType::YesNo, true},
        Family{"tb_dos_res",
               cross({QStringLiteral("dos1_"), QStringLiteral("dos2_"), QStringLiteral("dos3_")},
                     QStringLiteral("Dose Dosep D8h Leq Lavg Pico Max Twa NEN Min").split(u' ')) +
                   cross({QStringLiteral("dos1x_"), QStringLiteral("dos2x_"), QStringLiteral("dos3x_")},
                         QStringLiteral("Dose Dosep D8h Leq Lavg Twa NEN Pico Max").split(u' ')) +
                   cross({QStringLiteral("dos1_"), QStringLiteral("dos2_"), QStringLiteral("dos1x_"),
                          QStringLiteral("dos2x_"), QStringLiteral("dos1y_")},
                         kOct) +
                   cross({QStringLiteral("dos1_"), QStringLiteral("dos1x_"), QStringLiteral("dos1y_")}, kThird),
               ColumnType::Double, false},
        Family{"tb_dos_lei",
               cross({QStringLiteral("dos1_"), QStringLiteral("dos2_"), QStringLiteral("dos3_")},
                     QStringLiteral("Dose Pico_min Max_min Lavg_min Leq_min Min_min LAVG_x LEQ_x Max_x Pico_x Min_x")
                         .split(u' ')) +
                   cross({QStringLiteral("dos1_"), QStringLiteral("dos2_")}, kOct) +
                   cross({QStringLiteral("dos1_")}, kThird) +
                   cross({QStringLiteral("dos1x_")},
                         QStringLiteral("LEQ125 LEQ250 LEQ500 LEQ1K LEQ2K LEQ4K").split(u' ')),
               ColumnType::Double, false},
        Family{"tb_dos_lei", QStringLiteral("ID_DOS SEQ ATIVO Bandas").split(u' '), ColumnType::Integer, false},
        Family{"tb_vib_freq", kBands, ColumnType::Double, false},
        Family{"tb_vib_freq_f", kBands, ColumnType::Double, false},
        Family{"tb_vib_freq_f_ca", kBands, ColumnType::Double, false},
        Family{"tb_vib_freq_f_cb", kBands, ColumnType::Double, false},
        Family{"tb_vib_med",
               cross(QStringLiteral("VMedAMR_ VMax_ VMin_ VPico_ VPicoPico_ VVDVj_").split(u' '), kAxes) +
                   QStringLiteral("VVDVj_AXi VVDVj_AYi VVDVj_AZi VVDVj_BXi VVDVj_BYi VVDVj_BZi").split(u' '),
               ColumnType::Double, false},
        Family{"tb_vib_res_c", QStringLiteral("TempoAmostrado Data Hora").split(u' '), ColumnType::DateTime, false},
        Family{"tb_vib_res_c_avCA",
               cross(QStringLiteral("VMedAMR_ VMax_ VMin_ VPico_ VPicoPico_ VVDVj_").split(u' '),
                     QStringLiteral("X Y Z").split(u' ')),
               ColumnType::Double, false},
        Family{"tb_vib_cab",
               cross(QStringLiteral("Sns1_ Sns2_ Sns3_ Eixo1F_ Eixo2F_ Eixo3F_").split(u' '),
                     QStringLiteral("CanalA CanalB").split(u' ')),
               ColumnType::Double, false},
        Family{"tb_vib_res",
               cross(QStringLiteral("ARE_ AREN_ VDVexpjX_ VDVexpjY_ VDVexpjZ_ VDVR_").split(u' '),
                     QStringLiteral("CanalA CanalB").split(u' ')),
               ColumnType::Double, false},
        Family{"tb_vib_comCB", QStringLiteral("TempoExp TempoTotalExp TempoExpTotJornada TempoAmost").split(u' '),
               ColumnType::DateTime, false},
        Family{"tb_dos_cab", QStringLiteral("NCDos3 FDDos3 THDos3 NivelBat").split(u' '), ColumnType::Double, false},
        Family{"tb_dos_cab", QStringLiteral("interDL AnaliseFreq id_imp chkn1 chkn2").split(u' '), ColumnType::Integer,
               false},
        Family{"tb_norma", QStringLiteral("Descricao Rev AnoRev unidade").split(u' '), ColumnType::Text, true},
        Family{"tb_dos_gps", QStringLiteral("LATITUDE LONGITUDE TEMPODECORRIDO").split(u' '), ColumnType::Text, true},
        Family{"tb_epi", QStringLiteral("Descricao Laudo_AprovadoPara").split(u' '), ColumnType::Memo, false},
        Family{"tb_empresa", {QStringLiteral("Imagem")}, ColumnType::Picture, false}));

TEST(Schema, LookupIsCaseInsensitiveAndGivesWidths)
{
    // The lookup ignores case in both the table and the column name, but returns the registry's
    // own spelling, "Componente".
    const ColumnDef* c = findColumn(u"TB_VIB_COMCA", u"componente");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, QStringLiteral("Componente"));
    EXPECT_EQ(c->width, 200);
    EXPECT_EQ(findColumn(u"tb_avaliado", u"TIPODOC")->width, 20);
    EXPECT_EQ(findTable(u"tb_dos_cab")->key()->name, QStringLiteral("ID"));
    EXPECT_EQ(findTable(u"tb_dos_cab")->key()->type, ColumnType::Counter);
    // tb_norma's key is assigned by the data, not a counter.
    EXPECT_EQ(findTable(u"tb_norma")->key()->type, ColumnType::Integer);
    // The limits and regimes got a row key of their own after they shipped.
    EXPECT_EQ(findTable(u"tb_normax")->key()->name, QStringLiteral("ID_REG"));
    // keyAddedLater marks the tables whose key column the reference file lacks; the reference test
    // subtracts one column for them.
    EXPECT_TRUE(findTable(u"tb_normay")->keyAddedLater);
    EXPECT_FALSE(findTable(u"tb_dos_cab")->keyAddedLater);
    // key() is null for a table with no key column, so callers must check it before use;
    // writeOrder in the maintenance test does.
    EXPECT_EQ(findTable(u"tb_ponto")->key(), nullptr);
    EXPECT_EQ(findTable(u"tb_no_such_table"), nullptr);
    EXPECT_EQ(findColumn(u"tb_dos_cab", u"no_such_column"), nullptr);
    // No table lists a column twice (names are case-insensitive in SQL).
    for (const TableDef& t : schemaTables()) {
        // Names are lowered before insertion, so two columns that differ only in case collapse
        // into one entry and make the set smaller than the column list.
        QSet<QString> seen;
        for (const ColumnDef& col : t.columns)
            seen.insert(col.name.toLower());
        EXPECT_EQ(seen.size(), t.columns.size()) << t.name.toStdString();
    }
}

TEST(Schema, EnsureOnAClosedDatabaseFails)
{
    // A named connection that is never opened, so the default connection used elsewhere is not
    // touched.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("closed-db"));
    const Result<SchemaReport> r = ensureSchema(closed);
    EXPECT_FALSE(r.isOk());
    EXPECT_EQ(r.status().severity(), Severity::Error);
    EXPECT_EQ(r.message(), QStringLiteral("O banco de dados não está aberto."));
    // The handle is cleared before removeDatabase because Qt warns, and keeps the connection,
    // while any QSqlDatabase copy of it is still alive.
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("closed-db"));
}
