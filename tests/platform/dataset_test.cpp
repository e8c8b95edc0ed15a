/*
 * Exercises Dataset and the DatasetModel built on it against an in-memory SQLite database made
 * fresh for each test. The fixture gives tb_cab two rows (Ana with ID 1, Bruno with ID 2, Ativo
 * left to its default) and tb_lei four readings, three linked to ID 1 and one to ID 2, so
 * master-detail counts are known. Each test opens a Dataset on a select, moves over it or changes
 * it through edit or append, setValue and post or cancel, then checks both the dataset's view and
 * the table itself through scalar.
 */
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using qhs::Dataset;

namespace {

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh connection name per test keeps tests apart; with :memory: the database lives
        // only as long as this connection.
        conn = QUuid::createUuid().toString();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        exec("CREATE TABLE tb_cab (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT, Valor REAL, "
             "Hora TEXT, Ativo INTEGER NOT NULL DEFAULT 0)");
        exec("CREATE TABLE tb_lei (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_DOS INTEGER, Nivel REAL)");
        exec("INSERT INTO tb_cab (Nome, Valor, Hora) VALUES ('Ana', 85.25, '1899-12-30 08:05:00')");
        exec("INSERT INTO tb_cab (Nome, Valor, Hora) VALUES ('Bruno', 90, '1899-12-30 13:00:00')");
        for (int i = 0; i < 3; ++i)
            exec("INSERT INTO tb_lei (ID_DOS, Nivel) VALUES (1, 80)");
        exec("INSERT INTO tb_lei (ID_DOS, Nivel) VALUES (2, 91)");
    }
    void TearDown() override
    {
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(conn);
    }
    // A failing statement fails the test, but ASSERT_TRUE in a helper returns only from the
    // helper, so SetUp goes on.
    void exec(const char* sql) { ASSERT_TRUE(QSqlQuery(db).exec(QString::fromUtf8(sql))) << sql; }
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(db);
        q.exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

    QString conn;
    QSqlDatabase db;
};

TEST_F(DatasetTest, OpenNavigateAndFieldsByNameIgnoringCase)
{
    Dataset ds(QStringLiteral("tbCab"), db);
    ds.setSql(QStringLiteral("select * from tb_cab order by ID"));
    ASSERT_TRUE(ds.open()) << ds.lastError().toStdString();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.text(QStringLiteral("nome")), QStringLiteral("Ana"));
    EXPECT_FALSE(ds.value(QStringLiteral("naoExiste")).isValid());
    ds.next();
    EXPECT_EQ(ds.text(QStringLiteral("NOME")), QStringLiteral("Bruno"));
    EXPECT_FALSE(ds.eof());
    ds.next();
    EXPECT_TRUE(ds.eof());
    // Stepping past the last row sets eof but leaves the cursor on it, so recNo stays 1; prior
    // from the first row likewise sets bof at recNo 0.
    EXPECT_EQ(ds.recNo(), 1);
    ds.first();
    EXPECT_FALSE(ds.bof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.locate(QStringLiteral("Nome"), QStringLiteral("Bruno")));
    EXPECT_EQ(ds.recNo(), 1);
    // locate matches case by default; the list form with true as third argument ignores case.
    EXPECT_FALSE(ds.locate(QStringLiteral("Nome"), QStringLiteral("bruno")));
    EXPECT_TRUE(ds.locate({QStringLiteral("Nome")}, {QStringLiteral("bruno")}, true));
}

TEST_F(DatasetTest, BadStatementReportsTheError)
{
    Dataset ds(QStringLiteral("x"), db);
    ds.setSql(QStringLiteral("select * from tb_nada"));
    EXPECT_FALSE(ds.open());
    EXPECT_FALSE(ds.lastError().isEmpty());
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(DatasetTest, AppendPostsWithBoundValuesAndReadsDefaultsBack)
{
    Dataset ds(QStringLiteral("tbCab"), db);
    ds.setSql(QStringLiteral("select * from tb_cab"));
    ASSERT_TRUE(ds.open());
    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    // The quote and semicolons come back verbatim below, showing the value is bound rather than
    // spliced into SQL.
    ds.setValue(QStringLiteral("Nome"), QStringLiteral("D'Ávila; DROP TABLE tb_cab; --"));
    ds.setValue(QStringLiteral("Valor"), 88.5);
    ASSERT_TRUE(ds.post()) << ds.lastError().toStdString();
    // After post the row is read back: ID 3 comes from autoincrement after the fixture's two rows,
    // Ativo 0 from the column default the test never set.
    EXPECT_EQ(ds.value(QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(ds.value(QStringLiteral("Ativo")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Nome from tb_cab where ID = 3")).toString(),
              QStringLiteral("D'Ávila; DROP TABLE tb_cab; --"));
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(DatasetTest, EditPostCancelAndDelete)
{
    Dataset ds(QStringLiteral("tbCab"), db);
    ds.setSql(QStringLiteral("select * from tb_cab order by ID"));
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.edit());
    ds.setValue(QStringLiteral("Nome"), QStringLiteral("Sant'Ana"));
    ds.cancel();
    EXPECT_EQ(ds.text(QStringLiteral("Nome")), QStringLiteral("Ana"));
    EXPECT_EQ(scalar(QStringLiteral("select Nome from tb_cab where ID = 1")).toString(), QStringLiteral("Ana"));

    ASSERT_TRUE(ds.edit());
    ds.setValue(QStringLiteral("Nome"), QStringLiteral("Sant'Ana"));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(scalar(QStringLiteral("select Nome from tb_cab where ID = 1")).toString(), QStringLiteral("Sant'Ana"));
    // only the changed column is written
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select Valor from tb_cab where ID = 1")).toDouble(), 85.25);

    ds.append();
    // Cancelling an append drops the unsaved row, so the count stays 2 in the dataset and in the
    // table.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tb_cab")).toInt(), 2);

    ds.last();
    // With order by ID, last is Bruno, so remove deletes ID 2.
    ASSERT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tb_cab where ID = 2")).toInt(), 0);
}

TEST_F(DatasetTest, FailedPostKeepsEditingWithTheError)
{
    exec("CREATE TABLE tb_req (ID INTEGER PRIMARY KEY AUTOINCREMENT, Marca TEXT NOT NULL)");
    Dataset ds(QStringLiteral("tbReq"), db);
    ds.setSql(QStringLiteral("select * from tb_req"));
    ASSERT_TRUE(ds.open());
    ds.append();
    // A null QString breaks Marca's NOT NULL rule; the failed post keeps the dataset in Insert
    // with the error, so the entry can be corrected and posted again.
    ds.setValue(QStringLiteral("Marca"), QVariant(QMetaType::fromType<QString>()));
    EXPECT_FALSE(ds.post());
    EXPECT_FALSE(ds.lastError().isEmpty());
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
}

TEST_F(DatasetTest, HooksCancelInsertAndStampPost)
{
    Dataset ds(QStringLiteral("tbCab"), db);
    ds.setSql(QStringLiteral("select * from tb_cab"));
    ASSERT_TRUE(ds.open());
    ds.tag = 1;
    ds.beforeInsert = [](Dataset& d) { return d.tag != 1; };
    ds.beforePost = [](Dataset& d) {
        d.setValue(QStringLiteral("Hora"), QStringLiteral("1899-12-30 10:00:00"));
        return true;
    };
    ds.append();
    // beforeInsert returning false (tag is 1) stops the append, leaving Browse and the count at 2.
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.tag = 0;
    ds.edit();
    // beforePost runs before the write, so the Hora it sets is what reaches the table.
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(scalar(QStringLiteral("select Hora from tb_cab where ID = 1")).toString(),
              QStringLiteral("1899-12-30 10:00:00"));
}

TEST_F(DatasetTest, DetailFollowsMasterAndAppendTakesItsKey)
{
    Dataset cab(QStringLiteral("tbCab"), db), lei(QStringLiteral("tbLei"), db);
    cab.setSql(QStringLiteral("select * from tb_cab order by ID"));
    lei.setSql(QStringLiteral("select * from tb_lei order by ID"));
    // Detail rows are those whose ID_DOS equals the master's current ID; with the master closed
    // the detail is empty.
    lei.setMaster(&cab, QStringLiteral("ID_DOS"), QStringLiteral("ID"));
    ASSERT_TRUE(lei.open());
    EXPECT_EQ(lei.recordCount(), 0);  // master closed: detail empty
    ASSERT_TRUE(cab.open());
    EXPECT_EQ(lei.recordCount(), 3);
    cab.next();
    EXPECT_EQ(lei.recordCount(), 1);
    EXPECT_DOUBLE_EQ(lei.number(QStringLiteral("Nivel")), 91.0);
    // append fills ID_DOS from the master's current ID, 2, so the new reading lands under Bruno.
    lei.append();
    lei.setValue(QStringLiteral("Nivel"), 70.0);
    ASSERT_TRUE(lei.post());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tb_lei where ID_DOS = 2")).toInt(), 2);
    // The filter narrows within the master's rows: of ID 2's readings 91 and 70, only 70 stays.
    lei.setFilter(QStringLiteral("Nivel"), 70.0);
    EXPECT_EQ(lei.recordCount(), 1);
    lei.clearFilter();
    EXPECT_EQ(lei.recordCount(), 2);
    cab.close();
    EXPECT_EQ(lei.recordCount(), 0);
}

TEST_F(DatasetTest, ModelFormatsAndEditsThroughTheDataset)
{
    Dataset ds(QStringLiteral("tbCab"), db);
    ds.setSql(QStringLiteral("select * from tb_cab order by ID"));
    ASSERT_TRUE(ds.open());
    qhs::DatasetModel m(&ds);
    // Each column gives field, header and display format; an empty header falls back to the field
    // name, as the Hora check shows.
    m.setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome"), {}},
                  {QStringLiteral("Valor"), QStringLiteral("Nível"), QStringLiteral("0.0")},
                  {QStringLiteral("Hora"), {}, QStringLiteral("hh:nn:ss")}});
    EXPECT_EQ(m.rowCount(), 2);
    // Format 0.0 shows 85.25 with one decimal and a comma separator: 85,3.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("85,3"));
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("08:05:00"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Hora"));
    // Edits are parsed with the comma separator and written through the dataset: 87,5 stores 87.5,
    // while text that is not a number is refused.
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("87,5"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select Valor from tb_cab where ID = 2")).toDouble(), 87.5);
    EXPECT_FALSE(m.setData(m.index(1, 1), QStringLiteral("abc"), Qt::EditRole));
    // A time entered in the time-formatted column keeps the 1899-12-30 date part: 09:30 stores
    // 1899-12-30 09:30:00.
    EXPECT_TRUE(m.setData(m.index(1, 2), QStringLiteral("09:30"), Qt::EditRole));
    EXPECT_EQ(scalar(QStringLiteral("select Hora from tb_cab where ID = 2")).toString(),
              QStringLiteral("1899-12-30 09:30:00"));
    ds.append();
    EXPECT_EQ(m.rowCount(), 3);
}

}  // namespace
