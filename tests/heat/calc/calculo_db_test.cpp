// The WBGT calculation against a database: reads, one-transaction write,
// NULLs instead of stale limits, rollback, and the shipped reference rows
// (src/data/reference/up1.sql, the source of Database/Up1.db) against the
// ISO 7243:2017 limits they follow.

#include "../GatilhoCalor.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/SqlScript.h"
#include "heat/CalculoIBUTGDb.h"
#include "platform/DbValue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <cmath>

using namespace qhs;
using namespace qhs::heat;
using qhs::test::inserir;

namespace {

// Runs one prepared query with positional binds and returns the first column of its first row,
// passed through db::asStored. If the query fails to run or returns no row, it records a non-fatal
// gtest failure with the SQL and the driver's error and returns a null QVariant, so the caller's
// EXPECT then fails against null instead of crashing.
QVariant valor(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return db::asStored(q.value(0));
}

// Runs raw SQL with no binds. A failure is recorded as a non-fatal test failure, but nothing is
// returned, so callers carry on as if the statement worked.
void executar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Each test gets a fresh database file holding norm ID 1 "NR15" and three tb_normax rows that map
// rate M to a limit: 250 to 28.5, 300 to 27.5 and 500 to 25.0. The rates the tests use are chosen
// against these rows.
class CalculoDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch directory is a member, so it exists before SetUp runs and the file lives
        // only for this one test.
        db = qhs::test::novoBanco(dir.file(QStringLiteral("t.db")));
        inserir(db, "tb_norma", {{"ID", 1}, {"Descricao", "NR15"}, {"Rev", "r"}, {"AnoRev", "1978"}, {"unidade", "ºC"}});
        for (auto [m, i] : {std::pair{250, 28.5}, std::pair{300, 27.5}, std::pair{500, 25.0}})
            inserir(db, "tb_normax", {{"ID_Norma", 1}, {"M", m}, {"IBUTG", i}});
    }

    qint64 avaliacaoNR15(const QString& descanso)
    {
        // Limite starts as "27,5", with a comma decimal, so a test can tell whether the
        // calculation overwrote it, set it to NULL or left it alone.
        return inserir(db, "tb_avaliacao", {{"norma", "NR15"}, {"descanso", descanso}, {"Limite", "27,5"}});
    }

    // An event with readings a minute apart from 08:00 (or `inicio`), each
    // with the given index and rate.
    qint64 evento(qint64 idAv, const char* desc, const QString& jTecnico, int leituras, double ibutg, int taxa,
                  const QString& inicio = QStringLiteral("08:00"))
    {
        // Times are stored as text with a 1899-12-30 date prefix. jTecnico is passed as "HH:MM:SS"
        // and HoraE is built from the "HH:MM" start.
        const qint64 id = inserir(db, "tb_avind", {{"ID_Avaliacao", idAv}, {"DescPonto", desc},
                                                   {"HoraE", "1899-12-30 " + inicio + ":00"},
                                                   {"JTecnico", "1899-12-30 " + jTecnico}, {"TaxaMetab", taxa}});
        // Converts the start to minutes since midnight. For example, "08:46" gives 8 x 60 + 46 =
        // 526.
        const int h0 = inicio.left(2).toInt() * 60 + inicio.mid(3, 2).toInt();
        for (int i = 0; i < leituras; ++i) {
            // Reading i falls at h0 + i minutes and is formatted back as a zero-padded hour and
            // minute: 526 becomes "08:46". Nothing wraps past 23:59.
            const int m = h0 + i;
            // Every reading carries TempBS 30, TempBU 25 and TempBG 40, and a preset IBUTGCalc of
            // 27.5. The preset lets a test see whether the calculation rewrote that value or set
            // it to NULL.
            inserir(db, "tb_tempavind",
                    {{"ID_AvInd", id}, {"ID_Avaliacao", idAv},
                     {"Hora", QStringLiteral("1899-12-30 %1:%2:00").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'))},
                     {"TempBS", 30.0}, {"TempBU", 25.0}, {"TempBG", 40.0}, {"IBUTG", ibutg}, {"MPerfil", taxa},
                     {"IBUTGCalc", 27.5}});
        }
        return id;
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

// The 46 work readings from 08:00 to 08:45 give 45 minutes, and the 16 rest readings from 08:46
// give 15 minutes. That makes (45 x 30 + 15 x 26) / 60 = 29.0 and (45 x 300 + 15 x 100) / 60 =
// 250. Rate 250 selects the row 250, so 28.5 lands in Limite and in every reading.
TEST_F(CalculoDb, GravaMediasTemposELimitesNumaTransacao)
{
    const qint64 av = avaliacaoNR15(QString::fromUtf8(kDescansoOutroLocal));
    const qint64 trab = evento(av, "Trabalho", "00:45:00", 46, 30.0, 300);
    const qint64 desc = evento(av, "Descanso", "00:15:00", 16, 26.0, 100, QStringLiteral("08:46"));

    // calcularAvaliacao reads the assessment from the database, calculates it, and writes the
    // means, times and limits back.
    Result<ResultadoCalculo> r = calcularAvaliacao(db, av);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_TRUE(r.message().isEmpty()) << r.message().toStdString();
    EXPECT_DOUBLE_EQ(r->ributg, 29.0);
    EXPECT_DOUBLE_EQ(r->rmetab, 250.0);

    EXPECT_DOUBLE_EQ(valor(db, "select MediaIBUTG from tb_avind where ID = ?", {trab}).toDouble(), 30.0);
    EXPECT_EQ(valor(db, "select MediaMetab from tb_avind where ID = ?", {desc}).toInt(), 100);
    // Permanence is stored as date-time text with the same 1899-12-30 prefix as the other times.
    EXPECT_EQ(valor(db, "select TempoPerm from tb_avind where ID = ?", {trab}).toString(),
              QStringLiteral("1899-12-30 00:45:00"));
    // tbn is expected to match the TempBU of 25.0 that the fixture gives every reading.
    EXPECT_DOUBLE_EQ(valor(db, "select tbn from tb_avind where ID = ?", {trab}).toDouble(), 25.0);
    EXPECT_EQ(valor(db, "select Limite from tb_avaliacao where ID = ?", {av}).toString(), QStringLiteral("28,5"));
    // All 62 readings of both events are rewritten. IBUTGNA is set to NULL because NR15 defines no
    // action level.
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_Avaliacao = ? and IBUTGCalc = 28.5", {av}).toInt(),
              46 + 16);
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_Avaliacao = ? and IBUTGNA is null", {av}).toInt(),
              46 + 16);
}

// Rate 520 is above the last row, 500. The calculation still succeeds, but with a Warning, and it
// writes NULL both to Limite and to each reading's IBUTGCalc instead of keeping the old 27.5.
TEST_F(CalculoDb, TaxaForaDaTabelaGravaNuloNoLugarDoLimiteAntigo)
{
    const qint64 av = avaliacaoNR15(QString::fromUtf8(kDescansoOutroLocal));
    evento(av, "Trabalho", "01:00:00", 10, 30.0, 520);
    Result<ResultadoCalculo> r = calcularAvaliacao(db, av);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r.status().severity(), Severity::Warning);
    EXPECT_TRUE(r.message().contains(QStringLiteral("fora da tabela"))) << r.message().toStdString();
    EXPECT_TRUE(valor(db, "select Limite from tb_avaliacao where ID = ?", {av}).isNull());
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_Avaliacao = ? and IBUTGCalc is null", {av}).toInt(),
              10);
}

// NR99 is not in tb_norma, so the calculation fails and names the norm. The event's mean stays
// NULL and Limite keeps "27,5", which shows nothing was written.
TEST_F(CalculoDb, NormaDesconhecidaNaoMudaNada)
{
    const qint64 av = inserir(db, "tb_avaliacao", {{"norma", "NR99"}, {"Limite", "27,5"}});
    const qint64 ev = evento(av, "Trabalho", "01:00:00", 10, 30.0, 250);
    Result<ResultadoCalculo> r = calcularAvaliacao(db, av);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.message().contains(QStringLiteral("NR99")));
    EXPECT_TRUE(valor(db, "select MediaIBUTG from tb_avind where ID = ?", {ev}).isNull());
    EXPECT_EQ(valor(db, "select Limite from tb_avaliacao where ID = ?", {av}).toString(), QStringLiteral("27,5"));
}

TEST_F(CalculoDb, FalhaNaGravacaoDesfazTudo)
{
    const qint64 av = avaliacaoNR15(QString::fromUtf8(kDescansoOutroLocal));
    const qint64 ev = evento(av, "Trabalho", "01:00:00", 10, 30.0, 250);
    // The readings' update is refused after the event's means were written.
    ASSERT_TRUE(qhs::test::gatilhoRecusa(db, "recusa", "before update", "tb_tempavind", "recusado"));
    Result<ResultadoCalculo> r = calcularAvaliacao(db, av);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.status().severity(), Severity::Error);
    EXPECT_TRUE(r.message().contains(QStringLiteral("recusado"))) << r.message().toStdString();
    // MediaIBUTG is still NULL even though it was written before the refused update. This is only
    // possible if every write shares one transaction that is rolled back.
    EXPECT_TRUE(valor(db, "select MediaIBUTG from tb_avind where ID = ?", {ev}).isNull());
    EXPECT_EQ(valor(db, "select Limite from tb_avaliacao where ID = ?", {av}).toString(), QStringLiteral("27,5"));
}

// The readings start with IBUTG 0 and rate 0. After the event is set to Externo with rate 320,
// completarEvento must fill in each reading's index from its stored temperatures and copy the
// event's rate into MPerfil.
TEST_F(CalculoDb, CompletarEventoCalculaOIndiceDasLeituras)
{
    const qint64 av = avaliacaoNR15(QString::fromUtf8(kDescansoOutroLocal));
    const qint64 ev = evento(av, "Trabalho", "01:00:00", 3, 0.0, 0);
    executar(db, QStringLiteral("update tb_avind set Ambiente = 'Externo', TaxaMetab = 320 where ID = %1").arg(ev));
    ASSERT_TRUE(completarEvento(db, ev).isOk());
    // 0.7 x 25.0 + 0.1 x 30.0 + 0.2 x 40.0 = 28.5
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_AvInd = ? and IBUTG = 28.5 and MPerfil = 320", {ev})
                  .toInt(),
              3);
}

// Norm ID 3 gets one row at 300 W in each of Tabelas 1 to 4, with IBUTG 21, 22, 23 and 24. Only
// Tabela 4 has an IBUTGmax, 27. The clothing adds 0.5.
TEST_F(CalculoDb, NormaNovaGravaCorrecaoETetoESoReescreveOQueMudou)
{
    inserir(db, "tb_norma", {{"ID", 3}, {"Descricao", "NHO06 2017"}, {"Rev", "2"}, {"AnoRev", "2017"}, {"unidade", "ºC"}});
    for (int t = 1; t <= 4; ++t)
        inserir(db, "tb_NHO06tabelas", {{"Tabela", t}, {"W", 300}, {"IBUTG", 20.0 + t}, {"IBUTGmax", t == 4 ? 27.0 : QVariant()}});
    const qint64 vest = inserir(db, "tb_NHO06Q2", {{"TIPO", "Macacão SMS"}, {"ADICAO", 0.5}});
    const qint64 av = inserir(db, "tb_avaliacao", {{"norma", "NHO06 2017"}, {"aclimatizado", "Sim"}});
    const qint64 ev = evento(av, "Trabalho", "01:00:00", 10, 28.0, 250);
    executar(db, QStringLiteral("update tb_avind set id_vestimenta = %1 where ID = %2").arg(vest).arg(ev));

    ASSERT_TRUE(calcularAvaliacao(db, av));
    // 28.0 + 0.5; ceiling Tabela 3, limit Tabela 2, action level Tabela 1, region Tabela 4.
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_AvInd = ? and IBUTGCorr = 28.5 and IBUTGTeto = 23 "
                        "and IBUTGCalc = 22 and IBUTGNA = 21 and L1 = 24 and L2 = 27", {ev}).toInt(),
              10);
    EXPECT_DOUBLE_EQ(valor(db, "select MediaIBUTGCorr from tb_avind where ID = ?", {ev}).toDouble(), 28.5);

    // Run again with nothing changed: no reading is rewritten.
    executar(db, "create table regravadas (n integer)");
    ASSERT_TRUE(qhs::test::gatilhoContaAtualizacoes(db, "conta", "tb_tempavind", "regravadas"));
    ASSERT_TRUE(calcularAvaliacao(db, av));
    EXPECT_EQ(valor(db, "select count(*) from regravadas").toInt(), 0);

    // A hood added: every reading's corrected index changes.
    executar(db, QStringLiteral("update tb_avind set capuz = 1 where ID = %1").arg(ev));
    ASSERT_TRUE(calcularAvaliacao(db, av));
    // All 10 readings change: 28.0 + 0.5 for the clothing + 1.0 for the hood = 29.5.
    EXPECT_EQ(valor(db, "select count(*) from regravadas").toInt(), 10);
    EXPECT_EQ(valor(db, "select count(*) from tb_tempavind where ID_AvInd = ? and IBUTGCorr = 29.5", {ev}).toInt(), 10);
}

// segundosDoDia takes only the time of day from stored text, accepting a space or "T" separator or
// a bare "HH:MM". For example, 01:15:30 gives 3600 + 900 + 30 = 4530. Null or unparsable input
// gives -1.
TEST(SegundosDoDia, TextosGuardados)
{
    EXPECT_EQ(segundosDoDia(QStringLiteral("1899-12-30 01:15:30")), 4530);
    EXPECT_EQ(segundosDoDia(QStringLiteral("01:15")), 4500);
    EXPECT_EQ(segundosDoDia(QStringLiteral("2026-01-02T08:00:00")), 8 * 3600);
    EXPECT_EQ(segundosDoDia(QVariant()), -1);
    EXPECT_EQ(segundosDoDia(QStringLiteral("abc")), -1);
}

// ---- The shipped reference rows -------------------------------------------------------

namespace {

// ISO 7243:2017, M in W: acclimatised 56.7 - 11.5 log10 M, not acclimatised 59.9 - 14.1 log10 M.
double limiteAclimatizado(double m) { return 56.7 - 11.5 * std::log10(m); }
double limiteNaoAclimatizado(double m) { return 59.9 - 14.1 * std::log10(m); }

// Loads the shipped reference script into an in-memory SQLite database, then reads it with
// lerReferenciaCalor. A failed ASSERT in SetUp stops the test before it runs.
class Up1 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A named connection keeps the default connection untouched. The name must match the one
        // passed to removeDatabase in TearDown.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("up1_heat"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        const Status carregado = data::runSqlFile(db, QStringLiteral(QHS_UP1_SQL));
        ASSERT_TRUE(carregado.isOk()) << carregado.message().toStdString();
        Result<ReferenciaCalor> r = lerReferenciaCalor(db);
        ASSERT_TRUE(r) << r.message().toStdString();
        ref = *r;
    }
    void TearDown() override
    {
        db.close();
        // The handle is reset before removeDatabase because Qt warns about, and keeps, a
        // connection that a live QSqlDatabase still refers to.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("up1_heat"));
    }
    QSqlDatabase db;
    ReferenciaCalor ref;
};

}  // namespace

TEST_F(Up1, TabelasUmEDoisSeguemAIso7243)
{
    // Each row (W, IBUTG) is the whole watt at or below the rate where the
    // formula reaches that index: the formula at W gives at least the index,
    // at W + 1 less.
    struct Tab {
        int indice;
        double (*f)(double);
    };
    // Index 0 is Tabela 1 and is checked against the not-acclimatised formula. Index 1 is Tabela 2
    // and is checked against the acclimatised formula.
    for (const Tab& t : {Tab{0, limiteNaoAclimatizado}, Tab{1, limiteAclimatizado}}) {
        const auto& linhas = ref.tabelasNHO06[static_cast<size_t>(t.indice)];
        // Requiring more than 50 rows stops an empty table from passing the loop without any
        // check.
        ASSERT_GT(linhas.size(), 50u);
        double anterior = 0;
        for (const LinhaNHO06& l : linhas) {
            ASSERT_TRUE(l.ibutg.has_value());
            EXPECT_GT(l.w, anterior) << "ordem";  // ascending: "first W >= rate" relies on it
            anterior = l.w;
            // Worked example for Tabela 2 at 300 W: 56.7 - 11.5 x log10(300) = 28.21, which is at
            // least 28.2. At 301 W the formula gives 28.197, which is below 28.2. The 1e-9 allows
            // for floating-point error in the first comparison.
            EXPECT_GE(t.f(l.w), *l.ibutg - 1e-9) << "Tabela " << t.indice + 1 << " W " << l.w;
            EXPECT_LT(t.f(l.w + 1), *l.ibutg) << "Tabela " << t.indice + 1 << " W " << l.w;
        }
    }
    // Rows seen in published tables: 178 W -> 30.8, 261 W -> 28.9, 332 W ->
    // 27.7, 414 W -> 26.6, and the last row 606 W -> 24.7.
    const auto& t2 = ref.tabelasNHO06[1];
    struct Ponto {
        double w, ibutg;
    };
    // Searches Tabela 2 for an exact W match. Each point must be found, and its index must equal
    // the published value.
    for (const Ponto p : {Ponto{178, 30.8}, Ponto{261, 28.9}, Ponto{332, 27.7}, Ponto{414, 26.6}, Ponto{606, 24.7}}) {
        bool achou = false;
        for (const LinhaNHO06& l : t2)
            if (l.w == p.w) {
                achou = true;
                EXPECT_DOUBLE_EQ(l.ibutg.value_or(0), p.ibutg) << p.w;
            }
        EXPECT_TRUE(achou) << p.w;
    }
    EXPECT_DOUBLE_EQ(t2.back().w, 606);
    EXPECT_DOUBLE_EQ(ref.tabelasNHO06[0].back().w, 602);
}

TEST_F(Up1, AvaliacoesComAsLinhasDistribuidas)
{
    // Builds the event directly in memory, with no database: three readings of 27.0 one minute
    // apart, each at the given rate, and one hour of JTecnico.
    auto evento = [](int taxa) {
        EventoCalor ev;
        ev.id = 1;
        ev.descPonto = QStringLiteral("Trabalho");
        ev.jTecnicoSegundos = 3600;
        ev.taxaMetab = taxa;
        for (int i = 0; i < 3; ++i) {
            LeituraCalor l;
            l.horaSegundos = 8 * 3600 + 60 * i;
            l.ibutg = 27.0;
            l.mPerfil = taxa;
            ev.leituras.push_back(l);
        }
        return ev;
    };
    // NR15 2019 at 300 W: limit 28.2 (REL(300) = 28.21, row 300), action level
    // 24.9 (RAL(300) = 24.97; the row at or above 300 W is 303 W -> 24.9).
    AvaliacaoCalor av;
    av.norma = QString::fromUtf8(kNR152019);
    av.eventos = {evento(300)};
    QString erro;
    auto r = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(r) << erro.toStdString();
    EXPECT_EQ(r->limites.limite.valor.value_or(QString()), QStringLiteral("28,2"));
    EXPECT_DOUBLE_EQ(r->limites.ibutgNA.valor.value_or(0), 24.9);

    // NR15 rest elsewhere at 250 kcal/h: Quadro 2 gives 28.5.
    av.norma = QString::fromUtf8(kNR15);
    av.descanso = QString::fromUtf8(kDescansoOutroLocal);
    av.eventos = {evento(250)};
    r = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(r) << erro.toStdString();
    EXPECT_EQ(r->limites.limite.valor.value_or(QString()), QStringLiteral("28,5"));

    // NHO06 2017, acclimatised: the shipped data lack Tabelas 3 and 4, and the
    // calculation says so instead of printing 0.
    av.norma = QString::fromUtf8(kNHO062017);
    av.aclimatizado = QStringLiteral("Sim");
    av.eventos = {evento(300)};
    r = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(r) << erro.toStdString();
    // The warning check runs only while the shipped data lack Tabela 4, so it still holds once
    // that table is added.
    if (ref.tabelasNHO06[3].empty()) {
        EXPECT_TRUE(r->avisos.join(u'|').contains(QStringLiteral("Tabela 4")));
        EXPECT_FALSE(r->limites.l1.valor.has_value());
    }
    // The limit still comes from Tabela 2's row at 300 W, even when Tabelas 3 and 4 are missing.
    EXPECT_DOUBLE_EQ(r->limites.ibutgCalc.valor.value_or(0), 28.2);
}
