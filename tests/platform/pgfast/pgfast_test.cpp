// RowCursor and BulkInsert give the same values on SQLite and on PostgreSQL.
// Every engine-facing test runs once per engine (a test parameter); the
// PostgreSQL runs need QHS_TEST_PG, the URL of a throw-away cluster
// ("postgresql://postgres@/postgres?host=/tmp/qhs-pg-x"), and are skipped
// without it.

#include "platform/BulkInsert.h"
#include "platform/RowCursor.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qhs::Status;
using qhs::db::BulkInsert;
using qhs::db::PgFetch;
using qhs::db::RowCursor;

namespace {

enum class Engine { Sqlite, Postgres };

const QStringList kColumns = {"id", "n", "d", "s", "ts", "yes", "pic"};

class FastPaths : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        m_name = QStringLiteral("pgfast-%1").arg(::testing::UnitTest::GetInstance()->random_seed());
        if (GetParam() == Engine::Postgres) {
            const QString url = qEnvironmentVariable("QHS_TEST_PG");
            if (url.isEmpty())
                GTEST_SKIP() << "QHS_TEST_PG não definido: sem servidor PostgreSQL de teste";
            const QUrl u(url);
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            m_db.setHostName(QUrlQuery(u).queryItemValue(QStringLiteral("host")).isEmpty()
                                 ? u.host()
                                 : QUrlQuery(u).queryItemValue(QStringLiteral("host")));
            if (u.port() > 0)
                m_db.setPort(u.port());
            m_db.setUserName(u.userName());
            m_db.setPassword(u.password());
            m_db.setDatabaseName(u.path().mid(1));
            ASSERT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
            // A schema of this process's own, thrown away at the end.
            m_schema = QStringLiteral("pgfast_%1").arg(QCoreApplication::applicationPid());
            exec(QStringLiteral("drop schema if exists %1 cascade").arg(m_schema));
            exec(QStringLiteral("create schema %1").arg(m_schema));
            exec(QStringLiteral("set search_path to %1").arg(m_schema));
            exec(QStringLiteral("create table t (id bigint primary key, n bigint not null, d double precision, "
                                "s text, ts timestamp(0) without time zone, yes bigint, pic bytea)"));
            // Reals in a numeric column: COPY's binary form is not written
            // for it, so this table is written as COPY text.
            exec(QStringLiteral("create table tt (id bigint primary key, n bigint not null, d numeric, "
                                "s text, ts timestamp(0) without time zone, yes bigint, pic bytea)"));
            exec(QStringLiteral("create table log (x bigint)"));
        } else {
            ASSERT_TRUE(m_dir.isValid());
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            m_db.setDatabaseName(m_dir.filePath(QStringLiteral("pgfast.db")));
            ASSERT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
            exec(QStringLiteral("create table t (id integer primary key, n integer not null, d real, s text, "
                                "ts text, yes integer, pic blob)"));
            exec(QStringLiteral("create table tt (id integer primary key, n integer not null, d real, s text, "
                                "ts text, yes integer, pic blob)"));
            exec(QStringLiteral("create table log (x integer)"));
        }
    }

    void TearDown() override
    {
        if (m_db.isOpen() && !m_schema.isEmpty()) {
            // Closing ends whatever transaction a failed test left open.
            m_db.close();
            if (m_db.open())
                exec(QStringLiteral("drop schema if exists %1 cascade").arg(m_schema));
        }
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(m_db);
        if (params.isEmpty()) {  // layout statements cannot be prepared on PostgreSQL
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& p : params)
            q.addBindValue(p);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    qint64 count(const QString& table)
    {
        RowCursor c(m_db, QStringLiteral("select count(*) from %1").arg(table));
        EXPECT_TRUE(c.next()) << c.error().toStdString();
        return c.int64(0);
    }

    // Writes the rows in one transaction; the first failure, or ok.
    Status bulk(const QList<QVariantList>& rows, const QString& table = QStringLiteral("t"))
    {
        BulkInsert ins(m_db, table, kColumns);
        for (const QVariantList& r : rows)
            if (Status s = ins.add(r); !s)
                return s;
        return ins.finish();
    }

    QSqlDatabase m_db;
    QString m_name;
    QString m_schema;
    QTemporaryDir m_dir;
};

// One value written to one column, and what every engine must give back.
struct ValueCase {
    const char* what;
    int column;  // index in kColumns
    QVariant in;
    QVariant out;  // value(): type and content
};

QVariant bytes(const char* s, int n)
{
    return QVariant(QByteArray(s, n));
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<ValueCase>& valueCases()
{
    static const std::vector<ValueCase> cases = {
        {"inteiro negativo", 1, qlonglong(-5), qlonglong(-5)},
        {"inteiro de 32 bits", 1, int(7), qlonglong(7)},
        {"inteiro acima de 2^31", 1, qlonglong(2147483648LL), qlonglong(2147483648LL)},
        {"maior inteiro", 1, qlonglong(9223372036854775807LL), qlonglong(9223372036854775807LL)},
        {"menor inteiro", 1, qlonglong(-9223372036854775807LL - 1), qlonglong(-9223372036854775807LL - 1)},
        {"sim", 5, true, qlonglong(1)},
        {"não", 5, false, qlonglong(0)},
        {"real 0,1", 2, 0.1, 0.1},
        {"real 1e-300", 2, 1e-300, 1e-300},
        {"real de 17 algarismos", 2, -1234.5678901234567, -1234.5678901234567},
        {"infinito", 2, kInf, kInf},
        {"menos infinito", 2, -kInf, -kInf},
        {"NaN é vazio", 2, kNaN, QVariant()},
        {"tab, quebra de linha, CR, barra invertida", 3, QStringLiteral("a\tb\nc\rd\\e"),
         QStringLiteral("a\tb\nc\rd\\e")},
        {"aspas", 3, QStringLiteral("it's \"x\""), QStringLiteral("it's \"x\"")},
        {"acentos", 3, QStringLiteral("ação"), QStringLiteral("ação")},
        {"\\N escrito não é nulo", 3, QStringLiteral("\\N"), QStringLiteral("\\N")},
        {"texto vazio não é nulo", 3, QString(""), QString("")},
        {"nulo", 3, QVariant(), QVariant()},
        {"data e hora", 4, QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)), QStringLiteral("2026-12-13 08:05:09")},
        {"data", 4, QDate(2026, 2, 28), QStringLiteral("2026-02-28 00:00:00")},
        {"hora do dia", 4, QTime(23, 59, 0), QStringLiteral("1899-12-30 23:59:00")},
        {"data e hora em texto", 4, QStringLiteral("2024-02-29 00:00:01"), QStringLiteral("2024-02-29 00:00:01")},
        {"figura", 6, bytes("\x00\x01\xff\\\t\n", 6), bytes("\x00\x01\xff\\\t\n", 6)},
    };
    return cases;
}

// The row written for case i: its value in its column, n = 0 where n is not
// the case (n is required), null elsewhere.
QVariantList rowFor(int i, const ValueCase& c)
{
    QVariantList row = {qlonglong(i + 1), qlonglong(0), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    row[c.column] = c.in;
    return row;
}

// Into t and back (on PostgreSQL: COPY's binary form, results in binary form) and
// into tt and back (a numeric column: COPY text, results as text).
TEST_P(FastPaths, EveryValueKindRoundTripsTheSame)
{
    for (const QString& table : {QStringLiteral("t"), QStringLiteral("tt")}) {
        SCOPED_TRACE(table.toStdString());
        const auto& cases = valueCases();
        QList<QVariantList> rows;
        for (int i = 0; i < int(cases.size()); ++i)
            rows << rowFor(i, cases[size_t(i)]);
        ASSERT_TRUE(m_db.transaction());
        const Status s = bulk(rows, table);
        ASSERT_TRUE(s.isOk()) << s.message().toStdString();
        ASSERT_TRUE(m_db.commit());

        RowCursor c(m_db, QStringLiteral("select id, n, d, s, ts, yes, pic from %1 order by id").arg(table));
        ASSERT_EQ(c.columnCount(), 7);
        for (const ValueCase& k : cases) {
            SCOPED_TRACE(k.what);
            ASSERT_TRUE(c.next()) << c.error().toStdString();
            const int col = k.column;
            const QVariant v = c.value(col);
            EXPECT_EQ(v.isNull(), k.out.isNull());
            EXPECT_EQ(c.isNull(col), k.out.isNull());
            EXPECT_EQ(v.metaType(), k.out.metaType()) << v.metaType().name() << " / " << k.out.metaType().name();
            switch (k.out.metaType().id()) {
            case QMetaType::LongLong:
                EXPECT_EQ(v.toLongLong(), k.out.toLongLong());
                EXPECT_EQ(c.int64(col), k.out.toLongLong());
                EXPECT_EQ(c.number(col), double(k.out.toLongLong()));
                EXPECT_EQ(c.text(col), QString::number(k.out.toLongLong()));
                break;
            case QMetaType::Double:
                EXPECT_EQ(v.toDouble(), k.out.toDouble());  // exact: no digit lost on the way
                EXPECT_EQ(c.number(col), k.out.toDouble());
                break;
            case QMetaType::QString:
                EXPECT_EQ(v.toString(), k.out.toString());
                EXPECT_FALSE(v.toString().isNull());
                EXPECT_EQ(c.text(col), k.out.toString());
                break;
            case QMetaType::QByteArray:
                EXPECT_EQ(v.toByteArray(), k.out.toByteArray());
                break;
            default:  // null
                EXPECT_TRUE(std::isnan(c.number(col)));
                EXPECT_EQ(c.int64(col), 0);
                EXPECT_TRUE(c.text(col).isNull());
            }
        }
        EXPECT_FALSE(c.next());
        EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
    }
}

TEST_P(FastPaths, EveryParameterKindFindsItsRow)
{
    const auto& cases = valueCases();
    QList<QVariantList> rows;
    for (int i = 0; i < int(cases.size()); ++i)
        rows << rowFor(i, cases[size_t(i)]);
    ASSERT_TRUE(m_db.transaction());
    ASSERT_TRUE(bulk(rows).isOk());
    ASSERT_TRUE(m_db.commit());

    for (int i = 0; i < int(cases.size()); ++i) {
        const ValueCase& k = cases[size_t(i)];
        if (k.out.isNull() || k.column == 6)  // "= null" finds nothing; pictures are not searched by
            continue;
        SCOPED_TRACE(k.what);
        RowCursor c(m_db, QStringLiteral("select id from t where %1 = ? order by id").arg(kColumns[k.column]), {k.in});
        ASSERT_TRUE(c.next()) << c.error().toStdString();
        EXPECT_EQ(c.int64(0), i + 1);
        EXPECT_FALSE(c.next());
        EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
    }
}

TEST_P(FastPaths, QuestionMarkInsideQuotesOrCommentsIsNoParameter)
{
    ASSERT_TRUE(bulk({{qlonglong(1), qlonglong(3), QVariant(), QStringLiteral("?"), QVariant(), QVariant(), QVariant()},
                      {qlonglong(2), qlonglong(3), QVariant(), QStringLiteral("x"), QVariant(), QVariant(), QVariant()}})
                    .isOk());
    RowCursor c(m_db,
                QStringLiteral("select id, 'quem?' from t -- por quê?\n"
                               "where s = '?' and n = ? /* ? */"),
                {qlonglong(3)});
    ASSERT_TRUE(c.next()) << c.error().toStdString();
    EXPECT_EQ(c.int64(0), 1);
    EXPECT_EQ(c.text(1), QStringLiteral("quem?"));
    EXPECT_FALSE(c.next());
    EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
}

TEST_P(FastPaths, ABadStatementGivesTheServersMessage)
{
    struct Case {
        const char* sql;
        const char* names;  // what the server's message names
    };
    for (const Case& k : {Case{"select * from nao_existe where id = ?", "nao_existe"},
                          Case{"selec id from t", "selec"}}) {
        SCOPED_TRACE(k.sql);
        RowCursor c(m_db, QString::fromLatin1(k.sql), {qlonglong(1)});
        EXPECT_FALSE(c.error().isEmpty());  // known at once, as SQLite's prepare knows it
        EXPECT_FALSE(c.next());
        EXPECT_TRUE(c.error().contains(QString::fromUtf8(k.names))) << c.error().toStdString();
    }

    // A failure at the third row: the rows before it, then the error (SQLite
    // divides by zero into NULL and reads on).
    QList<QVariantList> rows;
    for (int i = 1; i <= 5; ++i)
        rows << QVariantList{i, qlonglong(0), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    ASSERT_TRUE(bulk(rows).isOk());
    // (OFFSET 0 keeps PostgreSQL from dividing before it sorts.)
    RowCursor c(m_db, GetParam() == Engine::Sqlite
                          ? QStringLiteral("select 12 / (id - 3) from t order by id")
                          : QStringLiteral("select 12 / (id - 3) from (select id from t order by id offset 0) s"));
    QList<qint64> got;
    while (c.next())
        got << (c.isNull(0) ? -99 : c.int64(0));
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(got, (QList<qint64>{-6, -12, -99, 12, 6}));
        EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
    } else {
        EXPECT_EQ(got, (QList<qint64>{-6, -12}));
        EXPECT_TRUE(c.error().contains(QStringLiteral("division by zero"))) << c.error().toStdString();
    }
}

TEST_P(FastPaths, AggregatesComeOutAsOnSqlite)
{
    ASSERT_TRUE(bulk({{qlonglong(1), qlonglong(1), 1.0, QVariant(), QVariant(), QVariant(), QVariant()},
                      {qlonglong(2), qlonglong(2), 2.0, QVariant(), QVariant(), QVariant(), QVariant()},
                      {qlonglong(3), qlonglong(4), 6.0, QVariant(), QVariant(), QVariant(), QVariant()}})
                    .isOk());
    RowCursor c(m_db, QStringLiteral("select count(*), sum(n), avg(d), max(s) from t"));
    ASSERT_TRUE(c.next()) << c.error().toStdString();
    // The type as well: QVariant's == takes 7.0 for 7.
    const std::vector<QVariant> expected = {qlonglong(3), qlonglong(7), 3.0, QVariant()};
    for (int i = 0; i < int(expected.size()); ++i) {
        EXPECT_EQ(c.value(i).metaType(), expected[size_t(i)].metaType()) << "column " << i;
        EXPECT_EQ(c.value(i), expected[size_t(i)]) << "column " << i;
    }

    // Narrower types read as the wide ones (on PostgreSQL: integer, real).
    RowCursor n(m_db, QStringLiteral("select cast(? as integer), cast(? as real), cast(? as integer)"),
                {-7, -2.5, 2147483647});
    ASSERT_TRUE(n.next()) << n.error().toStdString();
    EXPECT_EQ(n.value(0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(n.int64(0), -7);
    EXPECT_EQ(n.value(1).metaType().id(), QMetaType::Double);
    EXPECT_EQ(n.number(1), -2.5);
    EXPECT_EQ(n.int64(2), 2147483647);

    if (GetParam() == Engine::Postgres) {
        // Dates and finer timestamps, which the program's own tables do not
        // use, come out as PostgreSQL writes them.
        RowCursor d(m_db, QStringLiteral("select cast(? as date), cast(? as timestamp(3)), cast(? as date)"),
                    {QStringLiteral("2026-12-13"), QStringLiteral("1999-12-31 23:59:59.25"),
                     QStringLiteral("1600-02-29")});
        ASSERT_TRUE(d.next()) << d.error().toStdString();
        EXPECT_EQ(d.value(0), QVariant(QStringLiteral("2026-12-13")));
        EXPECT_EQ(d.text(1), QStringLiteral("1999-12-31 23:59:59.25"));
        EXPECT_EQ(d.text(2), QStringLiteral("1600-02-29"));
        EXPECT_TRUE(std::isnan(d.number(0)));
    }
}

// Many rows (several blocks of COPY text), both ways of fetching them, other
// statements on the same connection while a whole result is walked, and a
// row-by-row cursor dropped before its end.
TEST_P(FastPaths, ManyRowsBothFetchModes)
{
    const int kRows = 20000;
    ASSERT_TRUE(m_db.transaction());
    {
        BulkInsert ins(m_db, QStringLiteral("t"), {"id", "n", "d", "s"});
        for (int i = 1; i <= kRows; ++i)
            ASSERT_TRUE(ins.add({i, qlonglong(i) * 3, i * 0.5, QStringLiteral("leitura número %1 ação").arg(i)}).isOk());
        ASSERT_TRUE(ins.finish().isOk());
        EXPECT_EQ(ins.rows(), kRows);
    }
    ASSERT_TRUE(m_db.commit());

    for (const PgFetch mode : {PgFetch::Whole, PgFetch::SingleRow}) {
        SCOPED_TRACE(mode == PgFetch::Whole ? "whole" : "single row");
        RowCursor c(m_db, QStringLiteral("select id, n, d, s from t where id > ? order by id"), {0}, mode);
        qint64 ids = 0, ns = 0, rows = 0;
        double ds = 0;
        bool textsOk = true;
        while (c.next()) {
            ++rows;
            ids += c.int64(0);
            ns += c.int64(1);
            ds += c.number(2);
            textsOk = textsOk && c.text(3) == QStringLiteral("leitura número %1 ação").arg(c.int64(0));
        }
        EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
        EXPECT_EQ(rows, kRows);
        EXPECT_EQ(ids, 200010000);   // 20000 * 20001 / 2
        EXPECT_EQ(ns, 600030000);    // 3 x that
        EXPECT_EQ(ds, 100005000.0);  // half of it, exact in a double
        EXPECT_TRUE(textsOk);
    }

    // A whole result is read at once: the connection takes other statements
    // while its rows are walked, as on SQLite.
    RowCursor c(m_db, QStringLiteral("select id from t where id <= ? order by id"), {3}, PgFetch::Whole);
    int walked = 0;
    while (c.next()) {
        ++walked;
        exec(QStringLiteral("insert into log (x) values (?)"), {c.int64(0)});
    }
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(count(QStringLiteral("log")), 3);

    // Row by row, the connection is busy until the cursor is gone; dropping
    // it early frees the connection for the next statement.
    {
        RowCursor early(m_db, QStringLiteral("select id from t order by id"));
        ASSERT_TRUE(early.next()) << early.error().toStdString();
        EXPECT_EQ(early.int64(0), 1);
    }
    EXPECT_EQ(count(QStringLiteral("t")), kRows);

    // A second read or write while a row-by-row read is under way: SQLite
    // takes both; PostgreSQL refuses the second, and the first reads on whole.
    {
        RowCursor first(m_db, QStringLiteral("select id from t order by id"));
        ASSERT_TRUE(first.next()) << first.error().toStdString();
        RowCursor second(m_db, QStringLiteral("select count(*) from t"));
        BulkInsert third(m_db, QStringLiteral("log"), {"x"});
        const Status wrote = third.add({1});
        if (GetParam() == Engine::Sqlite) {
            ASSERT_TRUE(second.next()) << second.error().toStdString();
            EXPECT_EQ(second.int64(0), kRows);
            EXPECT_TRUE(wrote.isOk()) << wrote.message().toStdString();
        } else {
            EXPECT_FALSE(second.next());
            EXPECT_EQ(second.error(), QString::fromUtf8(qhs::db::kConnectionBusy));
            EXPECT_EQ(wrote.message(), QStringLiteral("Falha ao gravar em log: ") + QString::fromUtf8(qhs::db::kConnectionBusy));
        }
        int rest = 0;
        while (first.next())
            ++rest;
        EXPECT_TRUE(first.error().isEmpty()) << first.error().toStdString();
        EXPECT_EQ(rest, kRows - 1);
    }

    // A statement run in the middle of a row-by-row read: SQLite carries on;
    // on PostgreSQL it takes the rest of the rows, and the cursor says so
    // instead of ending short as if it had read them all.
    {
        RowCursor c(m_db, QStringLiteral("select id from t order by id"));
        ASSERT_TRUE(c.next()) << c.error().toStdString();
        exec(QStringLiteral("insert into log (x) values (?)"), {7});
        int more = 0;
        while (c.next())
            ++more;
        if (GetParam() == Engine::Sqlite) {
            EXPECT_EQ(more, kRows - 1);
            EXPECT_TRUE(c.error().isEmpty()) << c.error().toStdString();
        } else {
            EXPECT_LT(more, kRows - 1);
            EXPECT_TRUE(c.error().startsWith(QStringLiteral("Leitura interrompida"))) << c.error().toStdString();
        }
    }
}

// A failure in the middle of a bulk write: an error with the server's words,
// every later call gives the same error, and the caller's rollback leaves
// nothing (not even the row written before by another statement).
TEST_P(FastPaths, AFailedBulkWriteLeavesNothingAfterRollback)
{
    struct Case {
        const char* what;
        int goodRows;  // rows before the bad one
        QVariantList bad;
        const char* sqliteSays;  // nullptr: SQLite takes the row (column types are advisory there)
        const char* postgresSays;
    };
    const QString pad(40, u'x');  // wider rows, so the good rows take several blocks
    const std::vector<Case> cases = {
        {"chave repetida", 3, {qlonglong(2), qlonglong(0), 1.0, pad, QVariant(), QVariant(), QVariant()}, "UNIQUE",
         "duplicate key"},
        {"nulo em coluna obrigatória", 3, {qlonglong(9), QVariant(), 1.0, pad, QVariant(), QVariant(), QVariant()},
         "NOT NULL", "not-null"},
        {"texto em coluna inteira", 3, {qlonglong(9), QStringLiteral("abc"), 1.0, pad, QVariant(), QVariant(), QVariant()},
         nullptr, "bigint"},
        {"fração em coluna inteira", 3, {qlonglong(9), 1.5, 1.0, pad, QVariant(), QVariant(), QVariant()}, nullptr,
         "bigint"},
        {"data em outro formato", 3, {qlonglong(9), qlonglong(0), 1.0, pad, QStringLiteral("13/12/2026"), QVariant(),
         QVariant()}, nullptr, "13/12/2026"},
        {"chave repetida depois de vários blocos", 60000,
         {qlonglong(1), qlonglong(0), 1.0, pad, QVariant(), QVariant(), QVariant()}, "UNIQUE", "duplicate key"},
    };
    for (const QString& table : {QStringLiteral("t"), QStringLiteral("tt")})  // binary and text COPY
    for (const Case& k : cases) {
        SCOPED_TRACE(table.toStdString() + ": " + k.what);
        const char* says = GetParam() == Engine::Sqlite ? k.sqliteSays : k.postgresSays;
        if (!says)
            continue;
        ASSERT_TRUE(m_db.transaction());
        exec(QStringLiteral("insert into log (x) values (?)"), {42});
        Status failure;
        {
            BulkInsert ins(m_db, table, kColumns);
            for (int i = 1; i <= k.goodRows && failure.isOk(); ++i)
                failure = ins.add({i, qlonglong(i), i * 0.25, pad, QVariant(), QVariant(), QVariant()});
            ASSERT_TRUE(failure.isOk()) << failure.message().toStdString();
            failure = ins.add(k.bad);
            if (failure.isOk())
                failure = ins.finish();  // PostgreSQL may tell only at the end
            EXPECT_EQ(failure.severity(), qhs::Severity::Error);
            EXPECT_TRUE(failure.message().contains(QString::fromUtf8(says))) << failure.message().toStdString();
            EXPECT_TRUE(failure.message().startsWith(QStringLiteral("Falha ao gravar em %1: ").arg(table)))
                << failure.message().toStdString();
            const Status again = ins.add({qlonglong(k.goodRows + 100), qlonglong(0), 1.0, pad, QVariant(),
                                          QVariant(), QVariant()});
            EXPECT_EQ(again.message(), failure.message());
            EXPECT_EQ(ins.finish().message(), failure.message());
        }
        ASSERT_TRUE(m_db.rollback()) << m_db.lastError().text().toStdString();
        EXPECT_EQ(count(table), 0);
        EXPECT_EQ(count(QStringLiteral("log")), 0);
    }
}

TEST_P(FastPaths, MisuseIsRefusedWithoutWriting)
{
    struct Case {
        const char* what;
        QString table;
        QStringList columns;
        QVariantList row;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"valores a menos", "t", kColumns, {qlonglong(1), qlonglong(2)}, "2 valores para 7 colunas"},
        {"nome de coluna que não é identificador", "t", {"id", "n; drop table t"}, {1, 2}, "inválido"},
        {"tabela que não existe", "nao_existe", {"id"}, {1}, "nao_existe"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(m_db.transaction());
        BulkInsert ins(m_db, k.table, k.columns);
        Status s = ins.add(k.row);
        if (s.isOk())
            s = ins.finish();
        EXPECT_FALSE(s.isOk());
        EXPECT_TRUE(s.message().contains(QString::fromUtf8(k.says))) << s.message().toStdString();
        ASSERT_TRUE(m_db.rollback());
    }
    // Nothing to write is no failure.
    BulkInsert none(m_db, QStringLiteral("t"), kColumns);
    EXPECT_TRUE(none.finish().isOk());
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, FastPaths, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& i) {
                             return i.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
                         });

TEST(FastPathsNoConnection, AClosedConnectionIsAnError)
{
    RowCursor c(QSqlDatabase(), QStringLiteral("select 1"));
    EXPECT_FALSE(c.next());
    EXPECT_FALSE(c.error().isEmpty());
    BulkInsert ins(QSqlDatabase(), QStringLiteral("t"), {"id"});
    EXPECT_FALSE(ins.add({1}).isOk());
}

TEST(Placeholders, NumberedOnlyOutsideQuotesAndComments)
{
    struct Case {
        const char* in;
        const char* out;
        int count;
    };
    for (const Case& k : {
             Case{"select ?, ?", "select $1, $2", 2},
             Case{"where s = '?' and n = ?", "where s = '?' and n = $1", 1},
             Case{"where s = 'it''s ?' and n = ?", "where s = 'it''s ?' and n = $1", 1},
             Case{"where \"col?\" = ?", "where \"col?\" = $1", 1},
             Case{"where s = E'\\'?' and n = ?", "where s = E'\\'?' and n = $1", 1},
             Case{"where s = '\\' and n = ?", "where s = '\\' and n = $1", 1},  // a plain string keeps its backslash
             Case{"select 1 -- quem?\n, ?", "select 1 -- quem?\n, $1", 1},
             Case{"select /* ? */ ?", "select /* ? */ $1", 1},
             Case{"select 'aberto ?", "select 'aberto ?", 0},
             Case{"select 1", "select 1", 0},
         }) {
        SCOPED_TRACE(k.in);
        int n = -1;
        EXPECT_EQ(qhs::db::numberedPlaceholders(QString::fromLatin1(k.in), &n), QString::fromLatin1(k.out));
        EXPECT_EQ(n, k.count);
    }
}

}  // namespace
