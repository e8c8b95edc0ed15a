#include "DataTestUtil.h"

#include "TestSupport.h"
#include "data/Database.h"
#include "data/SqlScript.h"
#include "TestEngine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace qhs::test {

namespace {
int g_serial = 0;
}

TestDb::TestDb(const QString& path)
    : m_path(path), m_connection(QStringLiteral("test-db-%1").arg(++g_serial))
{
    Result<QSqlDatabase> db = qhs::data::openDatabase(qhs::test::localDoBanco(path), m_connection);
    EXPECT_TRUE(db.isOk()) << qPrintable(db.message());
    if (db)
        m_db = *db;
}

TestDb::~TestDb()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void TestDb::exec(const QString& sql)
{
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
}

void TestDb::runScript(const QString& path)
{
    const Status st = qhs::data::runSqlFile(m_db, path);
    ASSERT_TRUE(st.isOk()) << qPrintable(st.message());
}

QVariant TestDb::scalar(const QString& sql)
{
    QSqlQuery q(m_db);
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
    return q.next() ? q.value(0) : QVariant();
}

qint64 TestDb::count(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

QList<QVariantMap> TestDb::rows(const QString& table)
{
    QList<QVariantMap> out;
    QSqlQuery q(m_db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) << qPrintable(q.lastError().text());
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), q.value(i));
        out << row;
    }
    return out;
}

QStringList TestDb::tables()
{
    QStringList names;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString TestDb::snapshot()
{
    QString text;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    QStringList tableNames;
    while (q.next()) {
        text += q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString() + u'\n';
        if (q.value(0).toString() == u"table")
            tableNames << q.value(1).toString();
    }
    for (const QString& t : tableNames) {
        text += QStringLiteral("== ") + t + u'\n';
        for (const QVariantMap& r : rows(t)) {
            QStringList cells;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            text += cells.join(u'|') + u'\n';
        }
    }
    return text;
}

void buildReference(const QString& path, const QString& extraSql)
{
    TestDb ref(path);
    ref.runScript(sourceDir() + QStringLiteral("/src/data/reference/up1.sql"));
    if (!extraSql.isEmpty()) {
        const Status st = qhs::data::runSqlScript(ref.db(), extraSql);
        ASSERT_TRUE(st.isOk()) << qPrintable(st.message());
    }
    ref.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

}  // namespace qhs::test
