// Two desktops on one database editing the same register row: the later save
// made from a stale copy is refused and writes nothing; the earlier one stands.

#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/Database.h"
#include "platform/Dataset.h"

#include <QSqlQuery>

namespace qhs {
namespace {

// Gives each test one database file reached through two connections, "desktop-a" and "desktop-b",
// holding one tb_empresa row whose key is kept in id.
class DoisDesktops : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = test::novoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db")), QStringLiteral("desktop-a"));
        // The one row both desktops edit; Contato is left unset here, which the first test relies
        // on when it checks that a refused save wrote nothing.
        id = test::inserir(a, QStringLiteral("tb_empresa"), {{QStringLiteral("Empresa"), QStringLiteral("Metalúrgica Sul")},
                                                             {QStringLiteral("Cidade"), QStringLiteral("Joinville")}});
        // B's connection opens the same file through its location, so both desktops see one
        // database.
        Result<QSqlDatabase> outro = data::openDatabase(test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))),
                                                        QStringLiteral("desktop-b"));
        ASSERT_TRUE(outro.isOk()) << outro.message().toStdString();
        b = *outro;
    }
    void TearDown() override
    {
        a.close();
        b.close();
        // Both handles are emptied before removeDatabase, since Qt warns about a connection still
        // in use while a QSqlDatabase copy of it is alive.
        a = b = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("desktop-a"));
        QSqlDatabase::removeDatabase(QStringLiteral("desktop-b"));
    }
    // Reads one column of the test row through A's connection; an invalid QVariant means the query
    // failed or the row is gone.
    QVariant guardado(const QString& coluna)
    {
        QSqlQuery q(a);
        q.prepare(QStringLiteral("select %1 from tb_empresa where ID = ?").arg(coluna));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }

    test::ScratchDir scratch;
    QSqlDatabase a, b;
    qint64 id = 0;
};

TEST_F(DoisDesktops, TheSecondSaveOfTheSameRowIsRefusedAndWritesNothing)
{
    Dataset da(QStringLiteral("tbEmpresa"), a), db(QStringLiteral("tbEmpresa"), b);
    da.setSql(QStringLiteral("select * from tb_empresa"));
    db.setSql(QStringLiteral("select * from tb_empresa"));
    ASSERT_TRUE(da.open()) << da.lastError().toStdString();
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();

    // Both desktops have the form open on the row; A saves first.
    ASSERT_TRUE(da.edit());
    // B takes its copy before A saves, so that copy carries the row version A's save is about to
    // replace.
    ASSERT_TRUE(db.edit());
    ASSERT_TRUE(da.setValue(QStringLiteral("Cidade"), QStringLiteral("Blumenau")));
    ASSERT_TRUE(db.setValue(QStringLiteral("Contato"), QStringLiteral("Rui")));
    ASSERT_TRUE(da.post()) << da.lastError().toStdString();

    // B changed a different column than A, yet its save is still refused: the check is on the
    // row's version, not on which columns clash.
    EXPECT_FALSE(db.post());
    EXPECT_EQ(db.lastError(), QString::fromUtf8(kRowChangedMessage));
    EXPECT_EQ(guardado(QStringLiteral("Cidade")).toString(), QStringLiteral("Blumenau"));
    // Contato was never set on insert, so either null or empty shows that B's refused save wrote
    // nothing.
    EXPECT_TRUE(guardado(QStringLiteral("Contato")).isNull() || guardado(QStringLiteral("Contato")).toString().isEmpty());
    // Each accepted save raises VERSAO_REG by one: 1 after A's save here, 2 after B's retried save
    // below.
    EXPECT_EQ(guardado(QStringLiteral("VERSAO_REG")).toLongLong(), 1);

    // B reads the row again and saves over the current version.
    db.cancel();
    // Cancel drops B's refused edit; refresh rereads the row so B's copy carries version 1 and the
    // retry matches it.
    ASSERT_TRUE(db.refresh()) << db.lastError().toStdString();
    ASSERT_TRUE(db.edit());
    ASSERT_TRUE(db.setValue(QStringLiteral("Contato"), QStringLiteral("Rui")));
    ASSERT_TRUE(db.post()) << db.lastError().toStdString();
    EXPECT_EQ(guardado(QStringLiteral("Contato")).toString(), QStringLiteral("Rui"));
    EXPECT_EQ(guardado(QStringLiteral("Cidade")).toString(), QStringLiteral("Blumenau"));
    EXPECT_EQ(guardado(QStringLiteral("VERSAO_REG")).toLongLong(), 2);

    // A's copy is now the stale one.
    ASSERT_TRUE(da.edit());
    ASSERT_TRUE(da.setValue(QStringLiteral("Cidade"), QStringLiteral("Itajaí")));
    // A's copy predates B's save, which raised the version to 2, so A is refused just as B was.
    EXPECT_FALSE(da.post());
    EXPECT_EQ(da.lastError(), QString::fromUtf8(kRowChangedMessage));
    EXPECT_EQ(guardado(QStringLiteral("Cidade")).toString(), QStringLiteral("Blumenau"));
}

TEST_F(DoisDesktops, ATableWithoutRowVersionKeepsSavingAsBefore)
{
    // The evaluations are not edited by two desktops at once; their rows carry
    // no version and are saved by key as ever.
    const qint64 dos = test::inserir(a, QStringLiteral("tb_dos_cab"), {{QStringLiteral("Modelo"), QStringLiteral("Acudose")}});
    // tb_dos_cab carries no VERSAO_REG, so both stale-copy saves go through; both values survive
    // only because each save writes just the column it changed.
    Dataset da(QStringLiteral("tbdosCab"), a), db(QStringLiteral("tbdosCab"), b);
    da.setSql(QStringLiteral("select * from tb_dos_cab"));
    db.setSql(QStringLiteral("select * from tb_dos_cab"));
    ASSERT_TRUE(da.open() && db.open());
    ASSERT_TRUE(da.edit() && db.edit());
    ASSERT_TRUE(da.setValue(QStringLiteral("NomeAvaliado"), QStringLiteral("Ana")));
    ASSERT_TRUE(db.setValue(QStringLiteral("Matricula"), QStringLiteral("77")));
    EXPECT_TRUE(da.post()) << da.lastError().toStdString();
    EXPECT_TRUE(db.post()) << db.lastError().toStdString();
    QSqlQuery q(a);
    q.prepare(QStringLiteral("select NomeAvaliado, Matricula from tb_dos_cab where ID = ?"));
    q.addBindValue(dos);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("77"));
}

}  // namespace
}  // namespace qhs
