// Dosimetry evaluations through exchange files: the export's folder and files,
// the import under new keys in one transaction, and a whole round trip of a
// simulated download with a cut into a second database.

#include "AdtgTestEncoder.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "exchange/ExchangeFile.h"
#include "exchange/db/DosExchange.h"
#include "noise/Corte.h"
#include "noise/DosStore.h"
#include "noise/Recalculo.h"
#include "tools/sim/DosGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::exchange;
namespace adtg = qhs::exchange::test;

namespace {

qint64 contar(QSqlDatabase& db, const QString& sql, const QVariant& v = QVariant())
{
    QSqlQuery q(db);
    q.prepare(sql);
    if (v.isValid())
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << sql.toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

// The rows of a table that belong to an evaluation, in ID order, every column
// but the keys (ID, ID_DOS).
QList<QVariantMap> linhasSemChaves(QSqlDatabase& db, const QString& tabela, qint64 idDos)
{
    QSqlQuery q(db);
    const bool cab = tabela == QLatin1String("tb_dos_cab");
    q.prepare(QStringLiteral("select * from %1 where %2 = ? order by ID").arg(tabela, cab ? "ID" : "ID_DOS"));
    q.addBindValue(idDos);
    EXPECT_TRUE(q.exec());
    QList<QVariantMap> linhas;
    while (q.next()) {
        QVariantMap m;
        for (int i = 0; i < q.record().count(); ++i) {
            const QString n = q.record().fieldName(i);
            if (n.compare("ID", Qt::CaseInsensitive) != 0 && n.compare("ID_DOS", Qt::CaseInsensitive) != 0)
                m.insert(n, q.value(i));
        }
        linhas << m;
    }
    return linhas;
}

void esperarIguais(QSqlDatabase& a, qint64 idA, QSqlDatabase& b, qint64 idB)
{
    for (const char* t : kTabelasDos) {
        SCOPED_TRACE(t);
        const QList<QVariantMap> la = linhasSemChaves(a, t, idA), lb = linhasSemChaves(b, t, idB);
        ASSERT_EQ(la.size(), lb.size());
        for (int r = 0; r < la.size(); ++r)
            for (auto it = la[r].begin(); it != la[r].end(); ++it)
                EXPECT_EQ(it.value().toString(), lb[r].value(it.key()).toString())
                    << "row " << r << " column " << it.key().toStdString();
    }
}

// A small two-channel evaluation written straight into the tables: three
// readings (the second in a cut), a start, a cut record and a stop, one
// result row with its downloaded copies, one final check.
qint64 semearAvaliacao(QSqlDatabase& db, const QString& numSerie = QStringLiteral("0012345678"))
{
    const qint64 id = qhs::test::inserir(db, "tb_dos_cab",
                                    {{"Modelo", "Acudose"},
                                     {"NumSerie", numSerie},
                                     {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:30:00"},
                                     {"NomeAvaliado", "José; da Silva"},
                                     {"Jornada", "08:00"},
                                     {"NCDos1", 85.0},
                                     {"FichadeCampo", "linha 1\r\nlinha 2"},
                                     {"AnaliseFreq", 1}});
    qhs::test::inserir(db, "tb_dos_eve", {{"ID_DOS", id}, {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:30:00"}, {"Status", 1}});
    qhs::test::inserir(db, "tb_dos_eve", {{"ID_DOS", id}, {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:31:00"}, {"Status", 99},
                                     {"motivo", "almoço"}, {"H1", "08:31"}, {"H2", "08:31"}});
    qhs::test::inserir(db, "tb_dos_eve", {{"ID_DOS", id}, {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:33:00"}, {"Status", 0}});
    const double doses[] = {0.5, 0.7, 0.4};
    for (int i = 0; i < 3; ++i)
        qhs::test::inserir(db, "tb_dos_lei",
                      {{"ID_DOS", id},
                       {"Data", "2026-12-13 00:00:00"},
                       {"Hora", QString("1899-12-30 08:3%1:00").arg(i)},
                       {"SEQ", i + 1},
                       {"ATIVO", i == 1 ? 1 : 0},
                       {"Bandas", 9},
                       {"dos1_Dose", doses[i]},
                       {"dos1_Lavg_min", 85.3 + i},
                       {"dos1_LEQ1K", 80.1},
                       {"dos1_LAVG_x", 85.3}});
    qhs::test::inserir(db, "tb_dos_res", {{"ID_DOS", id}, {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:30:00"}, {"TempoDecorrido", "00:03:00"},
                                     {"dos1_Dose", 1.1}, {"dos1x_Dose", 1.6}, {"dos1x_Lavg", 86.2},
                                     {"dos1x_NEN", 86.2}, {"dos1y_LEQ1K", 80.1}});
    qhs::test::inserir(db, "tb_dos_vfi", {{"ID_DOS", id}, {"Data", "2026-12-13 00:00:00"},
                                     {"Hora", "1899-12-30 08:34:00"}, {"ValorDB", "114,0"}, {"DesvioDB", "0,1"}});
    return id;
}

class DosExchange : public ::testing::Test {
protected:
    qhs::test::ScratchDir dir;
    QSqlDatabase origem = qhs::test::novoBanco(dir.file("origem.db"), "xchg-origem");
    QSqlDatabase destino = qhs::test::novoBanco(dir.file("destino.db"), "xchg-destino");
    QString saida = dir.file("saida");

    void TearDown() override
    {
        origem.close();
        destino.close();
    }
    ~DosExchange() override
    {
        origem = {};
        destino = {};
        QSqlDatabase::removeDatabase("xchg-origem");
        QSqlDatabase::removeDatabase("xchg-destino");
    }

    QString exportar(qint64 id)
    {
        Result<QString> r = exportarDosimetria(origem, id, saida);
        EXPECT_TRUE(r.isOk()) << r.message().toStdString();
        return r.isOk() ? *r : QString();
    }
};

// --- Export ------------------------------------------------------------------------------

TEST_F(DosExchange, ExportWritesTheFiveFilesWithEveryColumnAndOnlyThisEvaluationsRows)
{
    semearAvaliacao(origem, "OUTRA");  // rows of another evaluation stay out
    const qint64 id = semearAvaliacao(origem);
    Result<QString> r = exportarDosimetria(origem, id, saida);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QDir(saida).filePath("DOS0012345678_13122026_083000"), *r);
    EXPECT_EQ(Severity::Info, r.status().severity());
    EXPECT_TRUE(r.message().startsWith("Registro selecionado exportado com sucesso.\r\rLocal da pasta: "));

    const int linhas[] = {1, 3, 3, 1, 1};
    for (size_t i = 0; i < kArquivosDos.size(); ++i) {
        SCOPED_TRACE(kArquivosDos[i]);
        const QString arquivo = QDir(*r).filePath(kArquivosDos[i]);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(ExchangeFormat::Xml, sniffFormat(f.readAll()));
        Result<ExchangeTable> t = readExchangeFile(arquivo);
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        EXPECT_EQ(data::findTable(QString(kTabelasDos[i]))->columns.size(), t->columnCount());
        EXPECT_EQ(linhas[i], t->rowCount());
        if (i > 0) {
            for (int row = 0; row < t->rowCount(); ++row)
                EXPECT_EQ(id, t->value(row, "ID_DOS").toLongLong());
        }
    }
    Result<ExchangeTable> cab = readExchangeFile(QDir(*r).filePath("dosCab.xml"));
    ASSERT_TRUE(cab.isOk());
    EXPECT_EQ(ColumnType::DateTime, cab->columns()[cab->indexOf("Hora")].type);
    EXPECT_EQ(QTime(8, 30), cab->value(0, "Hora").toDateTime().time());
    EXPECT_EQ(QString("José; da Silva"), cab->value(0, "NomeAvaliado").toString());
}

TEST_F(DosExchange, ExportOfAMissingEvaluationWritesNothing)
{
    Result<QString> r = exportarDosimetria(origem, 42, saida);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Warning, r.status().severity());
    EXPECT_FALSE(QFileInfo::exists(saida));
}

TEST_F(DosExchange, ExportThatCannotWriteAFileSaysSoAndLeavesNoFile)
{
    const qint64 id = semearAvaliacao(origem);
    // The third file's name is taken by a folder: the first two are written, then removed again.
    const QString pasta = QDir(saida).filePath("DOS0012345678_13122026_083000");
    ASSERT_TRUE(QDir().mkpath(QDir(pasta).filePath("dosLei.xml")));
    Result<QString> r = exportarDosimetria(origem, id, saida);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().startsWith("Não foi possível exportar o registro selecionado"));
    EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath("dosCab.xml")));
    EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath("dosEve.xml")));

    // A destination that is a file, not a folder.
    QFile f(dir.file("arquivo"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Result<QString> r2 = exportarDosimetria(origem, id, dir.file("arquivo"));
    ASSERT_FALSE(r2.isOk());
    EXPECT_EQ(Severity::Error, r2.status().severity());
}

// A value that cannot be read in its column's type, found while the readings
// file is being written: the export says which, and leaves no folder or file.
TEST_F(DosExchange, ExportOfAnUnreadableValueLeavesNoFolder)
{
    if (origem.driverName() != QLatin1String("QSQLITE"))
        GTEST_SKIP() << "the value planted here is one only SQLite's loosely typed columns keep";
    const qint64 id = semearAvaliacao(origem);
    QSqlQuery q(origem);
    ASSERT_TRUE(q.exec("update tb_dos_lei set Hora = 'meio-dia' where SEQ = 3"));
    Result<QString> r = exportarDosimetria(origem, id, saida);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().startsWith("Não foi possível exportar o registro selecionado\n")) << r.message().toStdString();
    EXPECT_TRUE(r.message().contains("tb_dos_lei.Hora: o valor \"meio-dia\" não é data/hora")) << r.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(saida));
}

// Files go from the database straight to the disk with every integer column
// declared 32-bit; a value beyond that makes the file again with the column i8.
TEST_F(DosExchange, ExportOfAnIntegerBeyond32BitsDeclaresItsColumnI8)
{
    const qint64 id = semearAvaliacao(origem);
    QSqlQuery q(origem);
    ASSERT_TRUE(q.exec("update tb_dos_lei set SEQ = 5000000000 where SEQ = 2"));
    const QString pasta = exportar(id);
    EXPECT_EQ(5, QDir(pasta).entryList(QDir::Files | QDir::Hidden).size());  // no file begun and dropped stays
    QFile f(QDir(pasta).filePath("dosLei.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    const auto tipo = [&texto](const char* coluna) {
        const QRegularExpression re(QStringLiteral("<s:AttributeType name=\"%1\"[^>]*>\n<s:datatype dt:type=\"(\\w+)\"")
                                        .arg(QLatin1String(coluna)));
        return re.match(texto).captured(1);
    };
    EXPECT_EQ(QString("i8"), tipo("SEQ"));
    EXPECT_EQ(QString("int"), tipo("ATIVO"));
    Result<ExchangeTable> t = readExchangeFile(f.fileName());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    ASSERT_EQ(3, t->rowCount());
    EXPECT_EQ(5000000000LL, t->value(1, "SEQ").toLongLong());
    EXPECT_EQ(3, t->value(2, "SEQ").toLongLong());
}

// --- Import ------------------------------------------------------------------------------

TEST_F(DosExchange, ImportCopiesEveryColumnUnderNewKeys)
{
    qhs::test::inserir(destino, "tb_dos_cab", {{"NumSerie", "JA_EXISTE"}});  // new keys differ from the file's
    const qint64 id = semearAvaliacao(origem);
    const QString pasta = exportar(id);
    Result<ImportacaoDos> r = importarPastaDosimetria(destino, pasta);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QString("Registros importados com sucesso"), r.message());
    EXPECT_EQ(2, r->novoId);
    EXPECT_EQ(3, r->eventos);
    EXPECT_EQ(3, r->leituras);
    EXPECT_EQ(1, r->resultados);
    EXPECT_EQ(1, r->verificacoes);
    esperarIguais(origem, id, destino, r->novoId);

    // The columns an import used to drop, one by one.
    struct Caso {
        const char* nome;
        const char* sql;
        QVariant esperado;
    };
    const Caso casos[] = {
        {"reading state ATIVO", "select ATIVO from tb_dos_lei where ID_DOS = ? order by ID", "0,1,0"},
        {"cut reason", "select motivo from tb_dos_eve where ID_DOS = ? and Status = 99", QString("almoço")},
        {"cut H1/H2", "select H1 || '-' || H2 from tb_dos_eve where ID_DOS = ? and Status = 99", "08:31-08:31"},
        {"Bandas without third-octave data", "select min(Bandas) from tb_dos_lei where ID_DOS = ?", 9},
        {"downloaded dose", "select dos1x_Dose from tb_dos_res where ID_DOS = ?", 1.6},
        {"downloaded Lavg", "select dos1x_Lavg from tb_dos_res where ID_DOS = ?", 86.2},
        {"reading's downloaded Lavg", "select max(dos1_LAVG_x) from tb_dos_lei where ID_DOS = ?", 85.3},
        {"A-weighted band", "select dos1y_LEQ1K from tb_dos_res where ID_DOS = ?", 80.1},
        {"memo with line ends", "select FichadeCampo from tb_dos_cab where ID = ?", "linha 1\r\nlinha 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QSqlQuery q(destino);
        q.prepare(c.sql);
        q.addBindValue(r->novoId);
        ASSERT_TRUE(q.exec() && q.next());
        // Several rows are compared as their values joined by commas.
        QStringList valores{q.value(0).toString()};
        while (q.next())
            valores << q.value(0).toString();
        EXPECT_EQ(c.esperado.toString(), valores.join(','));
    }
}

TEST_F(DosExchange, ImportWithAMissingFileImportsNothing)
{
    const QString pasta = exportar(semearAvaliacao(origem));
    ASSERT_TRUE(QFile::remove(QDir(pasta).filePath("dosVfi.xml")));
    Result<ImportacaoDos> r = importarPastaDosimetria(destino, pasta);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Warning, r.status().severity());
    EXPECT_TRUE(r.message().startsWith("Arquivos não localizados"));
    EXPECT_TRUE(r.message().contains("dosVfi.xml"));
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_dos_cab"));
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_dos_eve"));
}

TEST_F(DosExchange, ImportThatFailsHalfWayLeavesNothing)
{
    Result<ArquivosDos> a = carregarDosimetria(exportar(semearAvaliacao(origem)));
    ASSERT_TRUE(a.isOk());
    // Readings whose first row is fine and whose second holds a text where a level belongs.
    ExchangeTable lei;
    ASSERT_TRUE(lei.addColumn({"ID_DOS", ColumnType::Integer, 0, true}).isOk());
    ASSERT_TRUE(lei.addColumn({"dos1_Dose", ColumnType::Text, 10, true}).isOk());
    const qlonglong idArquivo = a->cab().value(0, "ID").toLongLong();
    ASSERT_TRUE(lei.appendRow({idArquivo, "0.5"}).isOk());
    ASSERT_TRUE(lei.appendRow({idArquivo, "abc"}).isOk());
    a->tabelas[2] = lei;
    Result<ImportacaoDos> r = importarDosimetria(destino, *a);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().contains("dos1_Dose")) << r.message().toStdString();
    for (const char* t : kTabelasDos)
        EXPECT_EQ(0, contar(destino, QString("select count(*) from %1").arg(t))) << t;
}

TEST_F(DosExchange, ReadingsOfAFileWithoutStatesCountAndOtherEvaluationsRowsStayOut)
{
    Result<ArquivosDos> a = carregarDosimetria(exportar(semearAvaliacao(origem)));
    ASSERT_TRUE(a.isOk());
    ExchangeTable lei;
    ASSERT_TRUE(lei.addColumn({"ID_DOS", ColumnType::Integer, 0, true}).isOk());
    ASSERT_TRUE(lei.addColumn({"dos1_Dose", ColumnType::Double, 0, true}).isOk());
    ASSERT_TRUE(lei.appendRow({a->cab().value(0, "ID"), 0.5}).isOk());
    ASSERT_TRUE(lei.appendRow({a->cab().value(0, "ID").toLongLong() + 1, 0.9}).isOk());  // another evaluation's
    a->tabelas[2] = lei;
    Result<ImportacaoDos> r = importarDosimetria(destino, *a);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(1, r->leituras);
    EXPECT_EQ(1, contar(destino, "select count(*) from tb_dos_lei"));
    EXPECT_EQ(0, contar(destino, "select ATIVO from tb_dos_lei where ID_DOS = ?", r->novoId));
}

TEST_F(DosExchange, ImportingTheSameFolderTwiceAsksFirst)
{
    const qint64 id = semearAvaliacao(origem);
    const QString pasta = exportar(id);
    Result<ImportacaoDos> primeira = importarPastaDosimetria(destino, pasta);
    ASSERT_TRUE(primeira.isOk()) << primeira.message().toStdString();

    Result<ImportacaoDos> segunda = importarPastaDosimetria(destino, pasta);
    ASSERT_FALSE(segunda.isOk());
    EXPECT_EQ(Severity::Warning, segunda.status().severity());
    EXPECT_TRUE(segunda.message().contains(QString("avaliação %1 ").arg(primeira->novoId)))
        << segunda.message().toStdString();
    EXPECT_EQ(1, contar(destino, "select count(*) from tb_dos_cab"));

    Result<ImportacaoDos> outra = importarPastaDosimetria(destino, pasta, SeJaExistir::Importar);
    ASSERT_TRUE(outra.isOk()) << outra.message().toStdString();
    EXPECT_NE(primeira->novoId, outra->novoId);
    esperarIguais(destino, primeira->novoId, destino, outra->novoId);

    // Into the database it came from: the original is named.
    Result<ImportacaoDos> deVolta = importarPastaDosimetria(origem, pasta);
    ASSERT_FALSE(deVolta.isOk());
    EXPECT_TRUE(deVolta.message().contains(QString("avaliação %1 ").arg(id)));
}

// --- Round trip of a simulated download --------------------------------------------------

struct CasoIdaVolta {
    const char* nome;
    bool mini;
};

class DosIdaVolta : public DosExchange, public ::testing::WithParamInterface<CasoIdaVolta> {};

qint64 armazenarSimulada(QSqlDatabase& db, bool mini)
{
    sim::GenerateOptions go;
    go.index = 2;
    go.readings = 40;
    go.intervalSec = 60;
    go.seed = 7;
    go.firmware = QStringLiteral("4.10");
    go.analiseFreq = 2;
    const sim::GeneratedEvaluation ev = mini ? sim::generateMini(go) : sim::generateClassic(go);
    noise::DosParseOptions o;
    o.modelo = mini ? QStringLiteral("ACUMINI") : QStringLiteral("Acudose");
    o.numSerie = QStringLiteral("0012345678");
    o.firmware = mini ? QStringLiteral("2.3") : QStringLiteral("4.10");
    o.requestedNumber = ev.numero;
    o.today = QDate(2026, 12, 13);
    const qhs::Result<noise::DosStored> stored =
        noise::importDosDownload(db, ev.lines, mini ? noise::DosFormat::Mini : noise::DosFormat::Classic, o);
    EXPECT_TRUE(stored.isOk()) << stored.message().toStdString();
    return stored->headerId;
}

void cortar(QSqlDatabase& db, qint64 id)
{
    Result<std::vector<noise::LeituraCorte>> l = noise::lerLeiturasCorte(db, id);
    ASSERT_TRUE(l.isOk());
    ASSERT_GE(l->size(), 20u);
    noise::PedidoCorte p;
    p.idDos = id;
    p.idPrimeira = (*l)[10].id;
    p.idUltima = (*l)[14].id;
    p.motivo = QStringLiteral("pausa para almoço");
    Result<noise::ResultadoDos> r = noise::removerPeriodo(db, p);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
}

void esperarMesmosNumeros(const noise::ResultadoDos& a, const noise::ResultadoDos& b)
{
    EXPECT_EQ(a.leiturasAtivas, b.leiturasAtivas);
    EXPECT_EQ(a.segundosEfetivos, b.segundosEfetivos);
    for (int c = 0; c < a.canais; ++c) {
        SCOPED_TRACE(c + 1);
        for (auto [x, y] : {std::pair{a.dose[c], b.dose[c]}, {a.lavg[c], b.lavg[c]}, {a.leq[c], b.leq[c]},
                            {a.twa[c], b.twa[c]}, {a.pico[c], b.pico[c]}, {a.max[c], b.max[c]}})
            if (!(std::isnan(x) && std::isnan(y))) {
                EXPECT_DOUBLE_EQ(x, y);
            }
    }
}

TEST_P(DosIdaVolta, ExportedAndImportedEvaluationIsTheSameAndWorksAsTheOriginal)
{
    const qint64 id = armazenarSimulada(origem, GetParam().mini);
    ASSERT_GT(id, 0);
    ASSERT_NO_FATAL_FAILURE(cortar(origem, id));
    ASSERT_EQ(5, contar(origem, "select count(*) from tb_dos_lei where ATIVO = 1 and ID_DOS = ?", id));

    const QString pasta = exportar(id);
    Result<ImportacaoDos> imp = importarPastaDosimetria(destino, pasta);
    ASSERT_TRUE(imp.isOk()) << imp.message().toStdString();
    esperarIguais(origem, id, destino, imp->novoId);
    EXPECT_EQ(1, contar(destino, "select count(*) from tb_dos_eve where Status = 99 and ID_DOS = ?", imp->novoId));

    Result<noise::ResultadoDos> a = noise::recalculoNovo(origem, id);
    Result<noise::ResultadoDos> b = noise::recalculoNovo(destino, imp->novoId);
    ASSERT_TRUE(a.isOk()) << a.message().toStdString();
    ASSERT_TRUE(b.isOk()) << b.message().toStdString();
    esperarMesmosNumeros(*a, *b);
    esperarIguais(origem, id, destino, imp->novoId);

    // Restoring brings back the downloaded figures on both; a new cut works on the copy.
    Result<noise::ResultadoDos> ra = noise::restaurarCortes(origem, id);
    Result<noise::ResultadoDos> rb = noise::restaurarCortes(destino, imp->novoId);
    ASSERT_TRUE(ra.isOk()) << ra.message().toStdString();
    ASSERT_TRUE(rb.isOk()) << rb.message().toStdString();
    esperarMesmosNumeros(*ra, *rb);
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_dos_lei where ATIVO = 1 and ID_DOS = ?", imp->novoId));
    esperarIguais(origem, id, destino, imp->novoId);
    ASSERT_NO_FATAL_FAILURE(cortar(destino, imp->novoId));
    Result<int> cortes = noise::contarCortes(destino, imp->novoId);
    ASSERT_TRUE(cortes.isOk());
    EXPECT_EQ(1, *cortes);
}

INSTANTIATE_TEST_SUITE_P(Modelos, DosIdaVolta,
                         ::testing::Values(CasoIdaVolta{"Classic", false}, CasoIdaVolta{"Mini", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Files in the binary form (the installed base's default) import as the XML ones do.
TEST_F(DosExchange, BinaryFilesImportAsTheXmlOnes)
{
    const qint64 id = armazenarSimulada(origem, true);
    ASSERT_NO_FATAL_FAILURE(cortar(origem, id));
    const QString pasta = dir.file("binario");
    ASSERT_TRUE(QDir().mkpath(pasta));
    for (size_t i = 0; i < kTabelasDos.size(); ++i) {
        Result<ExchangeTable> t = lerTabelaDosimetria(origem, kTabelasDos[i], id);
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        QList<adtg::AdtgColumn> cols;
        for (const Column& c : t->columns()) {
            using namespace adtg::dbtype;
            switch (c.type) {
            case ColumnType::Integer: cols << adtg::nullableColumn(c.name, I4, 4); break;
            case ColumnType::Double: cols << adtg::nullableColumn(c.name, R8, 8); break;
            case ColumnType::DateTime: cols << adtg::nullableColumn(c.name, DATE, 8); break;
            case ColumnType::Bool: cols << adtg::nullableColumn(c.name, BOOL, 2); break;
            case ColumnType::Text: {
                adtg::AdtgColumn col = adtg::nullableColumn(c.name, WSTR, c.size > 0 ? c.size : 1073741823);
                if (c.size == 0)
                    col.flags |= adtg::colflag::ISLONG;
                cols << col;
                break;
            }
            }
        }
        adtg::AdtgEncoder enc(cols);
        for (int r = 0; r < t->rowCount(); ++r)
            enc.addRow(t->row(r));
        // One name in capitals, as a folder copied from Windows may carry it.
        QFile f(QDir(pasta).filePath(i == 2 ? QString("DOSLEI.XML") : QString(kArquivosDos[i])));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(enc.bytes());
    }
    Result<ArquivosDos> a = carregarDosimetria(pasta);
    ASSERT_TRUE(a.isOk()) << a.message().toStdString();
    Result<ImportacaoDos> imp = importarDosimetria(destino, *a);
    ASSERT_TRUE(imp.isOk()) << imp.message().toStdString();
    esperarIguais(origem, id, destino, imp->novoId);
}

}  // namespace
