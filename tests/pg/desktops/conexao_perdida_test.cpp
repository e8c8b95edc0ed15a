// The server drops the connection in the middle of storing a download:
// nothing of it stays, the failure says in the user's words that the
// connection was lost (the driver's text only on the line below), and the
// user's retry (a new transaction on the same connection) connects again and
// stores it whole. One case per store: dosimetry, vibration, heat monitor.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "../../noise/records/records_test_util.h"

#include "data/Database.h"
#include "heat/CalorvaStore.h"
#include "noise/DosStore.h"
#include "vibration/VibStore.h"

#include <QFile>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <string>

namespace qhs {
namespace {

int contar(QSqlDatabase& db, const std::string& tabela)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from %1").arg(QString::fromStdString(tabela))) && q.next()
               ? q.value(0).toInt()
               : -1;
}

// Lines of a vibration fixture (CR LF ended, Latin-1).
QStringList vibFixture(const QString& nome)
{
    QFile f(test::fixture(QStringLiteral("vibration/") + nome));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
        return {};
    }
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A heat monitor's memory: three readings of bar IBU0000000001, then two
// tag points (the cut falls on the first point, after the readings).
heat::StagingMonitor memoriaCalor()
{
    heat::StagingMonitor st;
    st.regua = QStringLiteral("IBU0000000001");
    for (int i = 0; i < 3; ++i) {
        heat::LeituraMonitor l;
        l.data = QDate(2024, 3, 12);
        l.hora = QTime(8, i, 0);
        l.tempBS = 25.0 + i;
        l.tempBU = 20.0;
        l.tempBG = 30.0;
        l.umidade = 60.0;
        st.leituras.push_back(l);
    }
    st.pontos.push_back({QDate(2024, 3, 12), QTime(8, 0, 30), QStringLiteral("0000000A1B2C"), QStringLiteral("E")});
    st.pontos.push_back({QDate(2024, 3, 12), QTime(8, 2, 30), QStringLiteral("0000000A1B2C"), QStringLiteral("S")});
    return st;
}

struct Gravacao {
    const char* nome;
    const char* tabelaCortada;  // the server ends the session at its first row
    // Rows each table holds after the whole store (counted in the fixture).
    std::map<std::string, int> linhas;
    std::function<Status(QSqlDatabase&)> gravar;
};

void PrintTo(const Gravacao& g, std::ostream* os) { *os << g.nome; }

const Gravacao kGravacoes[] = {
    // classic_small.txt: 3 "L*" readings, 4 "E*" events, one "R#" result.
    {"dosimetria", "tb_dos_lei",
     {{"tb_dos_cab", 1}, {"tb_dos_eve", 4}, {"tb_dos_lei", 3}, {"tb_dos_res", 1}},
     [](QSqlDatabase& db) {
         return noise::importDosDownload(db, test::recordFixture(QStringLiteral("classic_small.txt")),
                                         noise::DosFormat::Classic, test::classicOptions())
             .status();
     }},
    // legado_ab.txt: 2 "L#" history rows, 2 "E#" events, one "C#", one "F#", one "G#".
    {"vibracao", "tb_vib_med",
     {{"tb_vib_cab", 1}, {"tb_vib_eve", 2}, {"tb_vib_med", 2}, {"tb_vib_res_c", 1}, {"tb_vib_res_f", 1}, {"tb_vib_gps", 1}},
     [](QSqlDatabase& db) {
         return vibration::importVibLines(db, vibFixture(QStringLiteral("legado_ab.txt")),
                                          vibration::VibDialect::Legado)
             .status();
     }},
    {"calor", "tb_ponto",
     {{"tb_temperatura", 3}, {"tb_ponto", 2}},
     [](QSqlDatabase& db) { return heat::gravarMonitor(db, memoriaCalor()).status(); }},
};

class ConexaoPerdida : public ::testing::TestWithParam<Gravacao> {};

TEST_P(ConexaoPerdida, AStoreCutByTheServerLeavesNothingSaysSoAndTheRetryStoresItWhole)
{
    if (!test::testandoPostgres())
        GTEST_SKIP() << "a database file has no server connection to lose";
    const Gravacao& g = GetParam();
    test::ScratchDir scratch;
    const QString arquivo = scratch.file(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase desktop = test::novoBanco(arquivo, QStringLiteral("desktop"));
        QSqlDatabase admin = data::openDatabase(test::localDoBanco(arquivo), QStringLiteral("admin")).value();

        // The server ends the storing session at the table's first row, after
        // the rows before it went in within the same transaction.
        QSqlQuery a(admin);
        ASSERT_TRUE(a.exec(QStringLiteral(
            "CREATE FUNCTION derruba_sessao() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$")));
        ASSERT_TRUE(a.exec(QStringLiteral("CREATE TRIGGER derruba BEFORE INSERT ON %1 FOR EACH ROW "
                                          "EXECUTE FUNCTION derruba_sessao()")
                               .arg(QLatin1String(g.tabelaCortada))));

        const Status cortado = g.gravar(desktop);
        ASSERT_FALSE(cortado.isOk());
        EXPECT_EQ(cortado.severity(), Severity::Error);
        const QStringList partes = cortado.message().split(u'\n');
        EXPECT_EQ(partes.first(), QString::fromUtf8(data::kConexaoPerdidaGravacao)) << cortado.message().toStdString();
        // The driver's words follow for support, never in front.
        EXPECT_GE(partes.size(), 2) << cortado.message().toStdString();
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

INSTANTIATE_TEST_SUITE_P(Lojas, ConexaoPerdida, ::testing::ValuesIn(kGravacoes),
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
