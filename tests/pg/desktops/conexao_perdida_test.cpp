// The server drops the connection in the middle of storing a download:
// nothing of it stays, the failure says so, and the user's retry (a new
// transaction on the same connection) connects again and stores it whole.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "../../noise/records/records_test_util.h"

#include "data/Database.h"
#include "noise/DosStore.h"

#include <QSqlQuery>

namespace qhs {
namespace {

int contar(QSqlDatabase& db, const char* tabela)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))) && q.next() ? q.value(0).toInt() : -1;
}

TEST(ConexaoPerdida, AStoreCutByTheServerLeavesNothingAndTheRetryStoresItWhole)
{
    if (!test::testandoPostgres())
        GTEST_SKIP() << "a database file has no server connection to lose";
    test::ScratchDir scratch;
    const QString arquivo = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    QSqlDatabase desktop = test::novoBanco(arquivo, QStringLiteral("desktop"));
    QSqlDatabase admin = data::openDatabase(test::localDoBanco(arquivo), QStringLiteral("admin")).value();
    const QStringList linhas = test::recordFixture(QStringLiteral("classic_small.txt"));
    ASSERT_FALSE(linhas.isEmpty());

    // The server ends the storing session at its first reading, after the
    // header and the events went in within the same transaction.
    QSqlQuery a(admin);
    ASSERT_TRUE(a.exec(QStringLiteral(
        "CREATE FUNCTION derruba_sessao() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
    ASSERT_TRUE(a.exec(QStringLiteral(
        "CREATE TRIGGER derruba BEFORE INSERT ON tb_dos_lei FOR EACH ROW EXECUTE FUNCTION derruba_sessao()")));

    const Result<noise::DosStored> cortado =
        noise::importDosDownload(desktop, linhas, noise::DosFormat::Classic, test::classicOptions());
    ASSERT_FALSE(cortado.isOk());
    EXPECT_EQ(cortado.status().severity(), Severity::Error);
    EXPECT_FALSE(cortado.message().isEmpty());
    for (const char* t : {"tb_dos_cab", "tb_dos_eve", "tb_dos_lei", "tb_dos_res"})
        EXPECT_EQ(contar(admin, t), 0) << t;

    // The retry, once the server lets it through.
    ASSERT_TRUE(a.exec(QStringLiteral("DROP TRIGGER derruba ON tb_dos_lei")));
    const Result<noise::DosStored> denovo =
        noise::importDosDownload(desktop, linhas, noise::DosFormat::Classic, test::classicOptions());
    ASSERT_TRUE(denovo.isOk()) << denovo.message().toStdString();
    EXPECT_EQ(contar(admin, "tb_dos_cab"), 1);
    EXPECT_EQ(contar(admin, "tb_dos_lei"), denovo->readings);
    EXPECT_EQ(contar(admin, "tb_dos_eve"), denovo->events);
    EXPECT_GT(denovo->readings, 0);

    desktop.close();
    admin.close();
    desktop = admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("desktop"));
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

}  // namespace
}  // namespace qhs
