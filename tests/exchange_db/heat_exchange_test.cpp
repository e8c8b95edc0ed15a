// Heat evaluations through exchange files (the evaluation with its periods
// and their readings, under new keys in one transaction) and the raw readings
// of one bar and day (bound bar name, one transaction, a plain duplicate message).

#include "TestDatabase.h"
#include "TestSupport.h"
#include "exchange/ExchangeFile.h"
#include "exchange/db/Exportacao.h"
#include "exchange/db/HeatExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::exchange;

namespace {

qint64 contar(QSqlDatabase& db, const QString& sql, const QVariantList& v = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& x : v)
        q.addBindValue(x);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

QStringList linhas(QSqlDatabase& db, const QString& sql, const QVariantList& v, const QStringList& fora)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& x : v)
        q.addBindValue(x);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QStringList r;
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            if (!fora.contains(q.record().fieldName(i), Qt::CaseInsensitive))
                campos << q.record().fieldName(i) + u'=' + q.value(i).toString();
        r << campos.join(u'|');
    }
    return r;
}

// An evaluation with two periods (the later one stored first) and three
// readings, two in the first period and one in the second.
qint64 semear(QSqlDatabase& db, const QString& avaliado = QStringLiteral("Ana O'Neil"))
{
    const qint64 id = test::inserir(db, "tb_avaliacao",
                                    {{"Avaliado", avaliado}, {"EmpresaAvaliada", "Usina; Norte"},
                                     {"IButton", "0000123"}, {"DataInicio", "2026-12-13 00:00:00"},
                                     {"Inicio", "1899-12-30 08:00:00"}, {"Fim", "1899-12-30 10:00:00"},
                                     {"norma", "NR15 2019"}, {"L1", 25.5}, {"L2", 26.7}, {"capuz", 1},
                                     {"chkn1", "S"}, {"Comentarios", "calor\r\nintenso"}});
    const qint64 tarde = test::inserir(db, "tb_avind", {{"ID_Avaliacao", id}, {"HoraE", "1899-12-30 09:00:00"},
                                                        {"HoraS", "1899-12-30 10:00:00"}, {"MediaIBUTG", 27.3},
                                                        {"PontoMedicao", "Forno"}, {"TaxaMetab", 300}});
    const qint64 manha = test::inserir(db, "tb_avind", {{"ID_Avaliacao", id}, {"HoraE", "1899-12-30 08:00:00"},
                                                        {"HoraS", "1899-12-30 09:00:00"}, {"MediaIBUTG", 24.1},
                                                        {"PontoMedicao", "Pátio"}, {"TaxaMetab", 200}});
    const struct {
        qint64 periodo;
        const char* hora;
        double ibutg;
    } leituras[] = {{manha, "08:00:00", 24.0}, {manha, "08:30:00", 24.2}, {tarde, "09:00:00", 27.3}};
    int seq = 0;
    for (const auto& l : leituras)
        test::inserir(db, "tb_tempavind", {{"ID_AvInd", l.periodo}, {"ID_Avaliacao", id},
                                           {"Data", "2026-12-13 00:00:00"}, {"Hora", QString("1899-12-30 ") + l.hora},
                                           {"Regua", "IBU0000000009"}, {"IBUTG", l.ibutg}, {"TempBS", 30.25},
                                           {"Seq", ++seq}});
    return id;
}

class HeatExchange : public ::testing::Test {
protected:
    test::ScratchDir dir;
    QSqlDatabase origem = test::novoBanco(dir.file("origem.db"), "ibu-origem");
    QSqlDatabase destino = test::novoBanco(dir.file("destino.db"), "ibu-destino");
    QString saida = dir.file("saida");

    ~HeatExchange() override
    {
        origem.close();
        destino.close();
        origem = {};
        destino = {};
        QSqlDatabase::removeDatabase("ibu-origem");
        QSqlDatabase::removeDatabase("ibu-destino");
    }
};

TEST_F(HeatExchange, RoundTripGivesTheSameEvaluationPeriodsAndReadings)
{
    semear(origem, "Outro");  // ID 1: its rows stay out
    const qint64 id = semear(origem);
    ASSERT_EQ(2, id);
    Result<QString> pasta = exportarAvaliacao(origem, TipoAvaliacao::Calor, id, saida);
    ASSERT_TRUE(pasta.isOk()) << pasta.message().toStdString();
    EXPECT_EQ(QDir(saida).filePath("IBU0002_13122026"), *pasta);
    // Periods by entry time: the morning first although it was stored second.
    Result<ExchangeTable> ind = readExchangeFile(QDir(*pasta).filePath("ibuAvInd.xml"));
    ASSERT_TRUE(ind.isOk());
    ASSERT_EQ(2, ind->rowCount());
    EXPECT_EQ(QString("Pátio"), ind->value(0, "PontoMedicao").toString());

    Result<ImportacaoCalor> r = importarPastaCalor(destino, *pasta);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QString::fromUtf8(kMsgImportadosComSucesso), r.message());
    EXPECT_EQ(2, r->periodos);
    EXPECT_EQ(3, r->leituras);
    const QStringList fora{"ID", "ID_Avaliacao", "ID_AvInd"};
    const char* sqls[] = {
        "select * from tb_avaliacao where ID = ?",
        "select * from tb_avind where ID_Avaliacao = ? order by HoraE",
        // Each reading listed with its period's point: it reached its own period.
        "select p.PontoMedicao, t.* from tb_tempavind t join tb_avind p on p.ID = t.ID_AvInd "
        "where t.ID_Avaliacao = ? and p.ID_Avaliacao = t.ID_Avaliacao order by t.Hora",
    };
    for (const char* sql : sqls) {
        SCOPED_TRACE(sql);
        const QStringList a = linhas(origem, sql, {id}, fora);
        EXPECT_FALSE(a.isEmpty());
        EXPECT_EQ(a, linhas(destino, sql, {r->novoId}, fora));
    }
}

TEST_F(HeatExchange, EvaluationWithoutPeriodsImportsAloneAndTwiceOnlyWhenAsked)
{
    const qint64 id = test::inserir(origem, "tb_avaliacao", {{"Avaliado", "Sem eventos"},
                                                             {"DataInicio", "2026-12-13 00:00:00"}});
    Result<QString> pasta = exportarCalor(origem, id, saida);
    ASSERT_TRUE(pasta.isOk());
    Result<ExchangeTable> vazia = readExchangeFile(QDir(*pasta).filePath("ibuTempAv.xml"));
    ASSERT_TRUE(vazia.isOk());
    EXPECT_EQ(0, vazia->rowCount());
    EXPECT_GE(vazia->indexOf("IBUTGCorr"), 0);  // the columns travel even without rows
    ASSERT_TRUE(importarPastaCalor(destino, *pasta).isOk());
    Result<ImportacaoCalor> dup = importarPastaCalor(destino, *pasta);
    ASSERT_FALSE(dup.isOk());
    EXPECT_EQ(Severity::Warning, dup.status().severity());
    EXPECT_TRUE(dup.message().contains("avaliação 0001 (Sem eventos, 13/12/2026)")) << dup.message().toStdString();
    ASSERT_TRUE(importarPastaCalor(destino, *pasta, SeJaExistir::Importar).isOk());
    EXPECT_EQ(2, contar(destino, "select count(*) from tb_avaliacao"));
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_avind"));
}

TEST_F(HeatExchange, FailedImportLeavesNothingAndAMissingFileLoadsNothing)
{
    Result<QString> pasta = exportarCalor(origem, semear(origem), saida);
    ASSERT_TRUE(pasta.isOk());
    Result<ArquivosCalor> a = carregarCalor(*pasta);
    ASSERT_TRUE(a.isOk());
    // The last reading holds a text where a temperature belongs.
    ExchangeTable temp;
    for (const Column& c : a->tabelas[2].columns())
        ASSERT_TRUE(temp.addColumn(c.name == "TempBS" ? Column{"TempBS", ColumnType::Text, 10, true} : c).isOk());
    for (int i = 0; i < a->tabelas[2].rowCount(); ++i) {
        QList<QVariant> v = a->tabelas[2].row(i);
        if (i == 2)
            v[temp.indexOf("TempBS")] = "quente";
        ASSERT_TRUE(temp.appendRow(v).isOk());
    }
    a->tabelas[2] = temp;
    Result<ImportacaoCalor> r = importarCalor(destino, *a);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().contains("ibuTempAv.xml")) << r.message().toStdString();
    for (const char* t : kTabelasCalor)
        EXPECT_EQ(0, contar(destino, QString("select count(*) from %1").arg(t))) << t;

    ASSERT_TRUE(QFile::remove(QDir(*pasta).filePath("ibuAvInd.xml")));
    Result<ArquivosCalor> falta = carregarCalor(*pasta);
    ASSERT_FALSE(falta.isOk());
    EXPECT_EQ(QString("Arquivos não localizados: ibuAvInd.xml"), falta.message());
}

// --- Readings of one bar and day --------------------------------------------------------

void leitura(QSqlDatabase& db, const QString& regua, const char* data, const char* hora, double bs)
{
    test::inserir(db, "tb_temperatura", {{"Regua", regua}, {"Data", QString(data) + " 00:00:00"},
                                         {"Hora", QString("1899-12-30 ") + hora}, {"TempBS", bs}, {"TempBU", 20.5},
                                         {"TempBG", 31.0}, {"Umidade", 60.0}, {"IBUTG", 24.4},
                                         {"DataCalibracao", "2026-01-02 00:00:00"}});
}

TEST_F(HeatExchange, ReadingsOfABarAndDayTravelWithAQuoteInTheBarName)
{
    const QString regua = "IBU'0000000009";  // a quote breaks any statement that pastes the name
    leitura(origem, regua, "2026-12-13", "08:01:00", 30.5);
    leitura(origem, regua, "2026-12-13", "08:00:00", 30.25);
    leitura(origem, regua, "2026-12-14", "08:00:00", 29.0);         // another day
    leitura(origem, "IBU0000000001", "2026-12-13", "08:00:00", 28.0);  // another bar
    Result<QString> f = exportarMedicoesCalor(origem, regua, QDate(2026, 12, 13), dir.path());
    ASSERT_TRUE(f.isOk()) << f.message().toStdString();
    EXPECT_EQ(QDir(dir.path()).filePath("IBU'0000000009_13122026.xml"), *f);

    Result<ImportacaoMedicoes> r = importarMedicoesCalor(destino, *f);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QString::fromUtf8(kMsgArquivoImportado), r.message());
    EXPECT_EQ(2, r->leituras);
    const char* sql = "select * from tb_temperatura where Regua = ? order by Hora";
    EXPECT_EQ(linhas(origem, "select * from tb_temperatura where Regua = ? and substr(Data, 1, 10) = '2026-12-13' order by Hora",
                     {regua}, {"ID"}),
              linhas(destino, sql, {regua}, {"ID"}));

    // Again: refused with what is there, and nothing added.
    Result<ImportacaoMedicoes> dup = importarMedicoesCalor(destino, *f);
    ASSERT_FALSE(dup.isOk());
    EXPECT_EQ(Severity::Warning, dup.status().severity());
    EXPECT_EQ(QString("As medições da régua IBU'0000000009 de 13/12/2026 já estão na base de dados "
                      "(2 de 2 leituras). Nada foi importado."),
              dup.message());
    EXPECT_EQ(2, contar(destino, "select count(*) from tb_temperatura"));
}

TEST_F(HeatExchange, ReadingsFileRefusals)
{
    leitura(origem, "IBU0000000009", "2026-12-13", "08:00:00", 30.0);
    struct Caso {
        const char* nome;
        QString regua;
        QDate dia;
        QString pasta;
        Severity severidade;
    } casos[] = {
        {"cancelled folder dialog", "IBU0000000009", QDate(2026, 12, 13), QString(), Severity::Warning},
        {"a day without readings", "IBU0000000009", QDate(2026, 12, 12), dir.path(), Severity::Warning},
        {"a folder that does not exist", "IBU0000000009", QDate(2026, 12, 13), dir.file("nao/existe"), Severity::Error},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList antes = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Result<QString> r = exportarMedicoesCalor(origem, c.regua, c.dia, c.pasta);
        ASSERT_FALSE(r.isOk());
        EXPECT_EQ(c.severidade, r.status().severity());
        EXPECT_EQ(antes, QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
    // A file whose second reading cannot be stored: nothing of it stays.
    ExchangeTable t;
    ASSERT_TRUE(t.addColumn({"Regua", ColumnType::Text, 13, true}).isOk());
    ASSERT_TRUE(t.addColumn({"Data", ColumnType::DateTime, 0, true}).isOk());
    ASSERT_TRUE(t.addColumn({"Hora", ColumnType::DateTime, 0, true}).isOk());
    ASSERT_TRUE(t.addColumn({"TempBS", ColumnType::Text, 10, true}).isOk());
    ASSERT_TRUE(t.appendRow({"IBU1", "2026-12-13", "08:00:00", "30.5"}).isOk());
    ASSERT_TRUE(t.appendRow({"IBU1", "2026-12-13", "08:01:00", "xx"}).isOk());
    const QString f = dir.file("IBU1_13122026.xml");
    ASSERT_TRUE(writeExchangeFile(f, t).isOk());
    Result<ImportacaoMedicoes> r = importarMedicoesCalor(destino, f);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_temperatura"));
}

}  // namespace
