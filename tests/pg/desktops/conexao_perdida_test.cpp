// The server drops the connection in the middle of storing a download:
// nothing of it stays, the failure says in the user's words that the
// connection was lost (the driver's text only on the line below), and the
// user's retry (a new transaction on the same connection) connects again and
// stores it whole. One case per store: dosimetry, vibration, heat monitor.

#include "Gravacoes.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace qhs {
namespace {

using test::Gravacao;
using test::contar;

class ConexaoPerdida : public ::testing::TestWithParam<Gravacao> {};

// Stores `g` while the trigger `gatilho` (made on the store's cut table by
// `criarGatilho`, %1 = the table) ends the session: the store fails with
// `mensagem` as its first line and leaves nothing; once the trigger is gone the
// retry on the same connection stores it whole. The failed store's outcome is
// left in *cortado.
void cortarERepetir(const Gravacao& g, const QString& criarGatilho, const char* mensagem, Status* cortado)
{
    test::ScratchDir scratch;
    const QString arquivo = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase desktop = test::novoBanco(arquivo, QStringLiteral("desktop"));
        QSqlDatabase admin = data::openDatabase(test::localDoBanco(arquivo), QStringLiteral("admin")).value();
        QSqlQuery a(admin);
        ASSERT_TRUE(a.exec(QStringLiteral(
            "CREATE FUNCTION derruba_sessao() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
        ASSERT_TRUE(a.exec(criarGatilho.arg(QLatin1String(g.tabelaCortada))));

        *cortado = g.gravar(desktop);
        ASSERT_FALSE(cortado->isOk());
        EXPECT_EQ(cortado->message().split(u'\n').first(), QString::fromUtf8(mensagem)) << cortado->message().toStdString();
        for (const auto& [tabela, linhas] : g.linhas)
            EXPECT_EQ(contar(admin, tabela), 0) << tabela;

        // The retry, once the server lets it through.
        ASSERT_TRUE(a.exec(QStringLiteral("DROP TRIGGER derruba ON %1").arg(QLatin1String(g.tabelaCortada))));
        const Status denovo = g.gravar(desktop);
        ASSERT_TRUE(denovo.isOk()) << denovo.message().toStdString();
        for (const auto& [tabela, linhas] : g.linhas)
            EXPECT_EQ(contar(admin, tabela), linhas) << tabela;

        desktop.close();
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desktop"));
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

// The server ends the storing session at the table's first row, after the
// rows before it went in within the same transaction.
TEST_P(ConexaoPerdida, AStoreCutByTheServerLeavesNothingSaysSoAndTheRetryStoresItWhole)
{
    if (!test::testandoPostgres())
        GTEST_SKIP() << "a database file has no server connection to lose";
    Status cortado = Status::ok();
    ASSERT_NO_FATAL_FAILURE(cortarERepetir(
        GetParam(),
        QStringLiteral("CREATE TRIGGER derruba BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION derruba_sessao()"),
        data::kConexaoPerdidaGravacao, &cortado));
    EXPECT_EQ(cortado.severity(), Severity::Error);
    // The driver's words follow for support, never in front.
    EXPECT_GE(cortado.message().split(u'\n').size(), 2) << cortado.message().toStdString();
}

// The session ends while the server confirms the store (a deferred trigger
// runs at COMMIT): the server keeps nothing here, but a program cannot tell
// whether a commit it lost went through, so the message asks the user to
// look before storing again.
TEST_P(ConexaoPerdida, ASessionEndedAtTheCommitAsksToCheckBeforeStoringAgain)
{
    if (!test::testandoPostgres())
        GTEST_SKIP() << "a database file has no server connection to lose";
    Status cortado = Status::ok();
    ASSERT_NO_FATAL_FAILURE(cortarERepetir(GetParam(),
                                           QStringLiteral("CREATE CONSTRAINT TRIGGER derruba AFTER INSERT ON %1 "
                                                          "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                                          "EXECUTE FUNCTION derruba_sessao()"),
                                           data::kConexaoPerdidaConfirmacao, &cortado));
}

INSTANTIATE_TEST_SUITE_P(Lojas, ConexaoPerdida, ::testing::ValuesIn(test::kGravacoes),
                         [](const ::testing::TestParamInfo<Gravacao>& i) { return std::string(i.param.nome); });

// A failure that is not a lost connection keeps the store's own message.
TEST(FalhaGravacao, OtherFailuresKeepTheirMessage)
{
    test::ScratchDir scratch;
    const QString arquivo = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase db = test::novoBanco(arquivo, QStringLiteral("falha"));
        const QString texto = QStringLiteral("erro ao gravar tb_dos_lei (linha 4): valor recusado");
        EXPECT_EQ(data::falhaGravacao(db, QSqlError(), texto).message(), texto);
        EXPECT_FALSE(data::conexaoPerdida(db, QSqlError()));
        const QSqlError recusa(QStringLiteral("new row violates check constraint"), {}, QSqlError::StatementError,
                               QStringLiteral("23514"));
        EXPECT_FALSE(data::conexaoPerdida(db, recusa));
        const QSqlError terminada(QStringLiteral("terminating connection due to administrator command"), {},
                                  QSqlError::StatementError, QStringLiteral("57P01"));
        // A server connection: the error names the lost session. A file: no
        // connection to lose, whatever the error says.
        EXPECT_EQ(data::conexaoPerdida(db, terminada), test::testandoPostgres());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("falha"));
}

}  // namespace
}  // namespace qhs
