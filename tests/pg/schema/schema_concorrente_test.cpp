// Two desktops starting together on a new database: both lay it out, one
// creates the tables, the other waits for it and finds the work done.

#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>

#include <latch>
#include <thread>

namespace qhs {
namespace {

// What one simulated desktop saw at start: whether its connection opened, any error text, and how
// many tables ensureSchema reported creating, left at -1 when ensureSchema did not succeed.
struct Partida {
    bool aberto = false;
    QString erro;
    int tabelasCriadas = -1;
};

void partir(const QString& local, const QString& conexao, std::latch& largada, Partida& p)
{
    {
        // The connection is opened before the latch so both desktops are connected when
        // ensureSchema starts; the inner block ends the Result before removeDatabase.
        Result<QSqlDatabase> db = data::openDatabase(local, conexao);
        // Both threads reach the latch even when opening failed; skipping it would leave the other
        // thread waiting forever.
        largada.arrive_and_wait();
        if (!db) {
            p.erro = db.message();
        } else {
            p.aberto = true;
            const Result<data::SchemaReport> r = data::ensureSchema(*db);
            if (r)
                p.tabelasCriadas = int(r->createdTables.size());
            else
                p.erro = r.message();
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(conexao);
}

TEST(SchemaConcorrente, TwoStartsTogetherOnANewDatabaseBothSucceedAndOnlyOneCreates)
{
    test::ScratchDir scratch;
    const QString local = test::localVazio(scratch.file(QStringLiteral("novo.db")));
    // Three rounds, each on a fresh empty file, give the race more than one chance to show; round
    // 0 reuses the location made before the loop.
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        // A new, empty database each round.
        const QString onde = rodada == 0 ? local : test::localVazio(scratch.file(QStringLiteral("novo%1.db").arg(rodada)));
        std::latch largada(2);
        Partida a, b;
        std::thread ta(partir, onde, QStringLiteral("desktop-a"), std::ref(largada), std::ref(a));
        std::thread tb(partir, onde, QStringLiteral("desktop-b"), std::ref(largada), std::ref(b));
        ta.join();
        tb.join();
        ASSERT_TRUE(a.aberto && b.aberto) << a.erro.toStdString() << b.erro.toStdString();
        EXPECT_TRUE(a.erro.isEmpty()) << a.erro.toStdString();
        EXPECT_TRUE(b.erro.isEmpty()) << b.erro.toStdString();
        const int total = int(data::schemaTables().size());
        // One created every table, the other none.
        EXPECT_EQ(std::max(a.tabelasCriadas, b.tabelasCriadas), total);
        EXPECT_EQ(std::min(a.tabelasCriadas, b.tabelasCriadas), 0);

        // A third connection confirms the layout left behind is current, whichever thread created
        // it.
        Result<QSqlDatabase> db = data::openDatabase(onde, QStringLiteral("verifica"));
        ASSERT_TRUE(db.isOk()) << db.message().toStdString();
        EXPECT_TRUE(data::schemaIsCurrent(*db));
        db->close();
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
    }
}

}  // namespace
}  // namespace qhs
