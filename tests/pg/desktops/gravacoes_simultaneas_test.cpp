// Two desktops store at the same time into one database: desktop A holds its
// store open (a dosimetry header written, not yet committed) while desktop B
// stores a download of each instrument. B's store waits for A where the
// engine allows one writer at a time (a SQLite file) and then stores whole,
// even the store that first reads what is already there and then writes
// (the heat monitor's); A's store is kept too.

#include "Gravacoes.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/Database.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace qhs {
namespace {

using test::contar;
using test::Gravacao;

// How long desktop A keeps its store open once B has been let go.
constexpr auto kSegurando = std::chrono::milliseconds(600);

class GravacoesSimultaneas : public ::testing::TestWithParam<Gravacao> {};

TEST_P(GravacoesSimultaneas, AStoreWhileAnotherDesktopHoldsItsOwnOpenIsStoredWhole)
{
    const Gravacao& g = GetParam();
    test::ScratchDir scratch;
    const QString arquivo = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase b = test::novoBanco(arquivo, QStringLiteral("desktop-b"));
        const QString onde = test::localDoBanco(arquivo);

        // Desktop A: its own connection on its own thread.
        std::promise<bool> aberta;
        std::future<bool> aAberta = aberta.get_future();
        std::atomic<bool> aConfirmou{false};
        std::thread a([&] {
            {
                Result<QSqlDatabase> db = data::openDatabase(onde, QStringLiteral("desktop-a"));
                bool ok = db && data::beginTransaction(*db);
                if (ok) {
                    QSqlQuery q(*db);
                    q.prepare(QStringLiteral("insert into tb_dos_cab (NumSerie) values (?)"));
                    q.addBindValue(QStringLiteral("A"));
                    ok = q.exec();
                }
                aberta.set_value(ok);
                if (ok) {
                    std::this_thread::sleep_for(kSegurando);
                    aConfirmou = db->commit();
                }
                if (db)
                    db->close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("desktop-a"));
        });
        const bool aSegura = aAberta.get();
        const Status gravado = aSegura ? g.gravar(b) : Status::error(QStringLiteral("A did not open its store"));
        a.join();
        ASSERT_TRUE(aSegura);
        EXPECT_TRUE(gravado.isOk()) << gravado.message().toStdString();
        EXPECT_TRUE(aConfirmou);

        for (const auto& [tabela, linhas] : g.linhas)
            EXPECT_EQ(contar(b, tabela), linhas + (tabela == "tb_dos_cab" ? 1 : 0)) << tabela;
        QSqlQuery q(b);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tb_dos_cab where NumSerie = 'A'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        q.finish();
        b.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desktop-b"));
}

INSTANTIATE_TEST_SUITE_P(Lojas, GravacoesSimultaneas, ::testing::ValuesIn(test::kGravacoes),
                         [](const ::testing::TestParamInfo<Gravacao>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace qhs
