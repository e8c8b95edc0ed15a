// Vibration evaluations through exchange files: every component of each
// channel travels with its own samples and final values, the import appends
// under new keys in one transaction with every link remapped, the imported
// evaluation recalculates to the same figures, and folders of older
// installations (first component's results only) still import.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "exchange/ExchangeFile.h"
#include "exchange/db/Exportacao.h"
#include "exchange/db/VibExchange.h"
#include "platform/SqlDialect.h"
#include "vibration/VibCalculo.h"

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

// Rows of a statement as "column=value" texts, leaving out the given columns
// (keys and links, which differ between the databases by design).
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
        for (int i = 0; i < q.record().count(); ++i) {
            const QString n = q.record().fieldName(i);
            if (!fora.contains(n, Qt::CaseInsensitive))
                campos << n + u'=' + q.value(i).toString();
        }
        r << campos.join(u'|');
    }
    return r;
}

struct Semeada {
    qint64 idVib = 0;
    QList<qint64> comA;  // two components
    qint64 comB = 0;
};

QString hora(int s) { return QStringLiteral("1899-12-30 08:00:%1").arg(s, 2, 10, QLatin1Char('0')); }

// An evaluation of six one-second readings: channel A split into two
// components (readings 1-3 and 4-6), channel B one component (readings 1-6),
// two events, one pair of events, a GPS point, history and final results, one
// spectrum per reading and one final spectrum per axis; each component
// calculated as the screen does.
Semeada semear(QSqlDatabase& db, const QString& numSerie = QStringLiteral("0012345"))
{
    Semeada s;
    s.idVib = test::inserir(db, "tb_vib_cab",
                            {{"NumSerie", numSerie}, {"Modelo", "Tremora"}, {"Data", "2024-03-12 00:00:00"},
                             {"Hora", hora(0)}, {"Jornada", "08:00"}, {"InterDL", 1.0}, {"Avaliado", "Ana; Souza"},
                             {"Tipo_CanalA", "00001"}, {"Eixo1_CanalA", "X"}, {"Eixo2_CanalA", "Y"},
                             {"Eixo3_CanalA", "Z"}, {"Eixo1F_CanalA", 1.4}, {"Eixo2F_CanalA", 1.4},
                             {"Eixo3F_CanalA", 1.0}, {"Tipo_CanalB", "00002"}, {"Eixo1_CanalB", "X"},
                             {"Eixo2_CanalB", "Y"}, {"Eixo3_CanalB", "Z"}, {"Eixo1F_CanalB", 1.0},
                             {"Eixo2F_CanalB", 1.0}, {"Eixo3F_CanalB", 1.0}, {"comentarios", "linha 1\r\nlinha 2"}});
    test::inserir(db, "tb_vib_eve", {{"ID_Vib", s.idVib}, {"Data", "2024-03-12 00:00:00"}, {"Hora", hora(0)},
                                     {"Status", "1"}, {"Origem", "T"}, {"NivelBat", 87.0}});
    test::inserir(db, "tb_vib_eve", {{"ID_Vib", s.idVib}, {"Data", "2024-03-12 00:00:00"}, {"Hora", hora(7)},
                                     {"Status", "0"}, {"Origem", "T"}, {"NivelBat", 86.0}});
    test::inserir(db, "tb_vib_eve_c", {{"ID_Vib", s.idVib}, {"Data1", "2024-03-12 00:00:00"}, {"Hora1", hora(0)},
                                       {"Origem1", "T"}, {"Data2", "2024-03-12 00:00:00"}, {"Hora2", hora(7)},
                                       {"Origem2", "T"}, {"Selecao", "1"}});
    test::inserir(db, "tb_vib_gps", {{"ID_VIB", s.idVib}, {"DATA", "2024-03-12 00:00:00"}, {"HORA", hora(1)},
                                     {"LATITUDE", "-23.5"}, {"LONGITUDE", "-46.6"}});
    for (int i = 1; i <= 6; ++i) {
        QVariantMap m{{"ID_Vib", s.idVib}, {"Data", "2024-03-12 00:00:00"}, {"Hora", hora(i)}, {"NivelBat", 87.0}};
        for (const char* eixo : {"AX", "AY", "AZ", "BX", "BY", "BZ"}) {
            const QString e = QString::fromLatin1(eixo);
            m.insert(e, e.right(1));
            m.insert("VMedAMR_" + e, 0.1 * i + (e.startsWith('B') ? 1.0 : 0.0));
            m.insert("VMax_" + e, 0.3 * i);
            m.insert("VMin_" + e, 0.01);
            m.insert("VPico_" + e, 0.5 * i);
            m.insert("VPicoPico_" + e, 0.9 * i);
            m.insert("VVDVj_" + e, 0.2 * i);
        }
        const qint64 med = test::inserir(db, "tb_vib_med", m);
        test::inserir(db, "tb_vib_freq", {{"ID_Vib_Med", med}, {"Canal", "AX"}, {"F_1_00", 0.5 * i}, {"F_8_00", 2.0}});
    }
    for (const char* t : {"tb_vib_res_c", "tb_vib_res_f"})
        test::inserir(db, t, {{"ID_Vib", s.idVib}, {"Data", "2024-03-12 00:00:00"}, {"Hora", hora(6)},
                              {"VMedAMR_AX", 0.35}, {"TempoAmostrado", "1899-12-30 00:00:06"}});
    for (const char* eixo : {"AX", "AY", "AZ", "BX", "BY", "BZ"})
        test::inserir(db, "tb_vib_freq_f", {{"ID_Vib", s.idVib}, {"Canal", eixo}, {"F_1_00", 1.5}, {"F_8_00", 3.0}});

    // Components and their samples, copied from the history as the component screen does.
    const auto componente = [&](const char* tabCom, const char* tabAm, const QString& nome, int de, int ate,
                                const char* canal) {
        const qint64 id = test::inserir(db, tabCom, {{"ID_Vib", s.idVib}, {"Componente", nome}, {"NRep", 1.0},
                                                     {"NCiclo", 1.0}, {"TempoExp", "1899-12-30 04:00:00"}});
        QSqlQuery q(db);
        QStringList cols;
        for (const char* l : {"X", "Y", "Z"})
            for (const char* v : {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"})
                cols << QString::fromLatin1(v) + l;
        QStringList origem;
        for (const QString& c : cols)
            origem << c.left(c.size() - 1) + QString::fromLatin1(canal) + c.right(1);
        q.prepare(QStringLiteral("insert into %1 (ID_Com, Data, Hora, EixoX, EixoY, EixoZ, Seq, ATIVO, %2) "
                                 "select ?, Data, Hora, 'X', 'Y', 'Z', ID, 1, %3 from tb_vib_med "
                                 "where ID_Vib = ? and Hora >= ? and Hora <= ? order by ID")
                      .arg(QString::fromLatin1(tabAm), cols.join(','), origem.join(',')));
        q.addBindValue(id);
        q.addBindValue(s.idVib);
        q.addBindValue(hora(de));
        q.addBindValue(hora(ate));
        EXPECT_TRUE(q.exec());
        return id;
    };
    s.comA << componente("tb_vib_comCA", "tb_vib_res_c_avCA", "Lixadeira", 1, 3, "A");
    s.comA << componente("tb_vib_comCA", "tb_vib_res_c_avCA", "Furadeira", 4, 6, "A");
    s.comB = componente("tb_vib_comCB", "tb_vib_res_c_avCB", "Martelete", 1, 6, "B");
    for (qint64 c : s.comA)
        EXPECT_TRUE(vibration::calcularComponente(db, vibration::VibCanal::A, c).isOk());
    EXPECT_TRUE(vibration::calcularComponente(db, vibration::VibCanal::B, s.comB).isOk());
    // One sample of the second component cut out of it.
    QSqlQuery q(db);
    q.prepare("select min(ID) from tb_vib_res_c_avCA where ID_Com = ?");
    q.addBindValue(s.comA[1]);
    EXPECT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(vibration::cortarAmostras(db, vibration::VibCanal::A, s.comA[1], {q.value(0).toLongLong()}).isOk());
    test::inserir(db, "tb_vib_res", {{"ID_Vib", s.idVib}, {"ARE_CanalA", 0.42}, {"TempoTotExp_CanalA", "1899-12-30 04:00:00"}});
    return s;
}

class VibExchange : public ::testing::Test {
protected:
    test::ScratchDir dir;
    QSqlDatabase origem = test::novoBanco(dir.file("origem.db"), "vib-origem");
    QSqlDatabase destino = test::novoBanco(dir.file("destino.db"), "vib-destino");
    QString saida = dir.file("saida");

    ~VibExchange() override
    {
        origem.close();
        destino.close();
        origem = {};
        destino = {};
        QSqlDatabase::removeDatabase("vib-origem");
        QSqlDatabase::removeDatabase("vib-destino");
    }

    QString exportar(qint64 id)
    {
        Result<QString> r = exportarVibracao(origem, id, saida);
        EXPECT_TRUE(r.isOk()) << r.message().toStdString();
        return r.isOk() ? *r : QString();
    }

    int linhasNoBanco(QSqlDatabase& db)
    {
        int n = 0;
        for (const char* t : kTabelasVib)
            n += int(contar(db, QStringLiteral("select count(*) from %1").arg(t)));
        return n;
    }
};

TEST_F(VibExchange, ExportWritesEveryFileWithEveryComponentsOwnResults)
{
    semear(origem, "OUTRA");  // another evaluation's rows stay out
    const Semeada s = semear(origem);
    Result<QString> r = exportarAvaliacao(origem, TipoAvaliacao::Vibracao, s.idVib, saida);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QDir(saida).filePath("Export-VIB/VIB0012345_12032024_080000"), *r);
    EXPECT_TRUE(r.message().startsWith("Registro selecionado exportado com sucesso.\r\rLocal da pasta: "));
    QStringList esperados;
    for (const char* a : kArquivosVib)
        esperados << a;
    esperados.sort(Qt::CaseInsensitive);
    QStringList presentes = QDir(*r).entryList(QDir::Files);
    presentes.sort(Qt::CaseInsensitive);
    EXPECT_EQ(esperados, presentes);

    // Samples: 3 of each channel A component, 6 of the channel B one; finals: 3 axes each.
    struct Caso {
        const char* arquivo;
        QList<qint64> componentes;
        QList<int> porComponente;
    } casos[] = {{"vibResCAvCA.xml", s.comA, {3, 3}},
                 {"vibResFAvCA.xml", s.comA, {3, 3}},
                 {"vibFreqFCA.xml", s.comA, {3, 3}},
                 {"vibResCAvCB.xml", {s.comB}, {6}},
                 {"vibResFAvCB.xml", {s.comB}, {3}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Result<ExchangeTable> t = readExchangeFile(QDir(*r).filePath(c.arquivo));
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        int total = 0;
        for (int i = 0; i < c.componentes.size(); ++i) {
            EXPECT_EQ(c.porComponente[i], t->rowsWhere("ID_Com", c.componentes[i]).size());
            total += c.porComponente[i];
        }
        EXPECT_EQ(total, t->rowCount());
    }
    Result<ExchangeTable> med = readExchangeFile(QDir(*r).filePath("vibMed.xml"));
    ASSERT_TRUE(med.isOk());
    EXPECT_EQ(6, med->rowCount());
    EXPECT_GE(med->indexOf("VVDVj_AXi"), 0);  // every column of the table
}

TEST_F(VibExchange, RoundTripGivesTheSameRowsAndTheSameFigures)
{
    const Semeada s = semear(origem);
    const QString pasta = exportar(s.idVib);
    Result<ImportacaoVib> r = importarPastaVibracao(destino, pasta);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(QString::fromUtf8(kMsgImportadosComSucesso), r.message());
    EXPECT_EQ(2, r->componentesA);
    EXPECT_EQ(1, r->componentesB);

    // Every table, apart from keys and links, row for row.
    const QStringList fora{"ID", "ID_Vib", "ID_Com", "ID_Vib_Med"};
    struct Tabela {
        const char* sql;
    } tabelas[] = {
        {"select * from tb_vib_cab where ID = ?"},
        {"select * from tb_vib_eve where ID_Vib = ? order by ID"},
        {"select * from tb_vib_eve_c where ID_Vib = ? order by ID"},
        {"select * from tb_vib_med where ID_Vib = ? order by ID"},
        {"select * from tb_vib_res_c where ID_Vib = ? order by ID"},
        {"select * from tb_vib_res_f where ID_Vib = ? order by ID"},
        {"select * from tb_vib_res where ID_Vib = ? order by ID"},
        {"select * from tb_vib_gps where ID_VIB = ? order by ID"},
        {"select * from tb_vib_freq_f where ID_Vib = ? order by ID"},
        {"select f.* from tb_vib_freq f join tb_vib_med m on m.ID = f.ID_Vib_Med where m.ID_Vib = ? order by f.ID"},
        {"select * from tb_vib_comCA where ID_Vib = ? order by ID"},
        {"select * from tb_vib_comCB where ID_Vib = ? order by ID"},
        // Samples, finals and spectra listed with their component's name: each reaches its own component.
        {"select c.Componente, a.* from tb_vib_res_c_avCA a join tb_vib_comCA c on c.ID = a.ID_Com "
         "where c.ID_Vib = ? order by a.ID"},
        {"select c.Componente, a.* from tb_vib_res_f_avCA a join tb_vib_comCA c on c.ID = a.ID_Com "
         "where c.ID_Vib = ? order by a.ID"},
        {"select c.Componente, a.* from tb_vib_freq_f_ca a join tb_vib_comCA c on c.ID = a.ID_Com "
         "where c.ID_Vib = ? order by a.rowid"},
        {"select c.Componente, a.* from tb_vib_res_c_avCB a join tb_vib_comCB c on c.ID = a.ID_Com "
         "where c.ID_Vib = ? order by a.ID"},
        {"select c.Componente, a.* from tb_vib_res_f_avCB a join tb_vib_comCB c on c.ID = a.ID_Com "
         "where c.ID_Vib = ? order by a.ID"},
    };
    for (const Tabela& t : tabelas) {
        // A keyless table's rows in the order they were stored, on either engine.
        const QString sql = QString::fromLatin1(t.sql).replace(QStringLiteral("a.rowid"),
                                                               QStringLiteral("a.") + qhs::db::rowIdColumn(origem));
        SCOPED_TRACE(sql.toStdString());
        const QStringList a = linhas(origem, sql, {s.idVib}, fora);
        EXPECT_FALSE(a.isEmpty());
        EXPECT_EQ(a, linhas(destino, sql, {r->novoId}, fora));
    }
    // The samples point at the new evaluation too.
    EXPECT_EQ(12, contar(destino, "select count(*) from tb_vib_res_c_avCA a join tb_vib_comCA c on c.ID = a.ID_Com "
                                  "where a.ID_VIB = c.ID_Vib and c.ID_Vib = ?", {r->novoId}) +
                      contar(destino, "select count(*) from tb_vib_res_c_avCB where ID_VIB = ?", {r->novoId}));

    // Recalculating every imported component gives the original's figures.
    const char* figuras = "select Componente, AREP, VDVjix, VDVjiy, VDVjiz, FC, TempoAmost from %1 "
                          "where ID_Vib = ? order by ID";
    const QList<std::pair<const char*, vibration::VibCanal>> canais{{"tb_vib_comCA", vibration::VibCanal::A},
                                                                     {"tb_vib_comCB", vibration::VibCanal::B}};
    for (const auto& [tab, canal] : canais) {
        QSqlQuery q(destino);
        q.prepare(QString("select ID from %1 where ID_Vib = ?").arg(tab));
        q.addBindValue(r->novoId);
        ASSERT_TRUE(q.exec());
        while (q.next())
            EXPECT_TRUE(vibration::calcularComponente(destino, canal, q.value(0).toLongLong()).isOk());
        EXPECT_EQ(linhas(origem, QString(figuras).arg(tab), {s.idVib}, {}),
                  linhas(destino, QString(figuras).arg(tab), {r->novoId}, {}));
    }
    // The cut sample stays cut: the second component's AREP comes from 2 samples (readings 5 and 6).
    EXPECT_EQ(2, contar(destino, "select count(*) from tb_vib_res_c_avCA a join tb_vib_comCA c on c.ID = a.ID_Com "
                                 "where c.Componente = 'Furadeira' and a.ATIVO = 1"));
}

TEST_F(VibExchange, FolderOfAnOlderInstallationImportsTheFirstComponentsResultsWhereTheyBelong)
{
    const Semeada s = semear(origem);
    const QString pasta = exportar(s.idVib);
    // As the older program wrote it: the thirteen files, results of the first component of each channel only.
    for (int i = kArquivosVibObrigatorios; i < int(kArquivosVib.size()); ++i)
        ASSERT_TRUE(QFile::remove(QDir(pasta).filePath(kArquivosVib[size_t(i)])));
    for (const char* f : {"vibResCAvCA.xml", "vibResFAvCA.xml"}) {
        Result<ExchangeTable> t = readExchangeFile(QDir(pasta).filePath(f));
        ASSERT_TRUE(t.isOk());
        ExchangeTable so;
        for (const Column& c : t->columns())
            ASSERT_TRUE(so.addColumn(c).isOk());
        for (int row : t->rowsWhere("ID_Com", s.comA[0]))
            ASSERT_TRUE(so.appendRow(t->row(row)).isOk());
        ASSERT_TRUE(writeExchangeFile(QDir(pasta).filePath(f), so).isOk());
    }
    Result<ImportacaoVib> r = importarPastaVibracao(destino, pasta);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_TRUE(r.message().startsWith(QString::fromUtf8(kMsgImportadosComSucesso)));
    EXPECT_TRUE(r.message().contains("Furadeira (canal A)")) << r.message().toStdString();
    EXPECT_FALSE(r.message().contains("Lixadeira")) << r.message().toStdString();
    EXPECT_FALSE(r.message().contains("Martelete")) << r.message().toStdString();
    const char* porComponente = "select count(*) from tb_vib_res_c_avCA a join tb_vib_comCA c on c.ID = a.ID_Com "
                                "where c.Componente = ? and c.ID_Vib = ?";
    EXPECT_EQ(3, contar(destino, porComponente, {"Lixadeira", r->novoId}));
    EXPECT_EQ(0, contar(destino, porComponente, {"Furadeira", r->novoId}));
    EXPECT_EQ(0, contar(destino, "select count(*) from tb_vib_freq"));
}

TEST_F(VibExchange, ResultsOfAComponentTheFileDoesNotListReachTheOnlyComponentOrRefuse)
{
    const Semeada s = semear(origem);
    Result<ArquivosVib> a = carregarVibracao(exportar(s.idVib));
    ASSERT_TRUE(a.isOk());
    // Channel B has one component: samples naming an unknown component go to it.
    const auto trocarIdCom = [](ExchangeTable& t, qint64 novo) {
        ExchangeTable outra;
        for (const Column& c : t.columns())
            ASSERT_TRUE(outra.addColumn(c).isOk());
        const int col = t.indexOf("ID_Com");
        for (int i = 0; i < t.rowCount(); ++i) {
            QList<QVariant> v = t.row(i);
            v[col] = QVariant(double(novo));
            ASSERT_TRUE(outra.appendRow(v).isOk());
        }
        t = outra;
    };
    ArquivosVib b = *a;
    trocarIdCom(b.tabelas[11], 999);  // vibResCAvCB
    Result<ImportacaoVib> r = importarVibracao(destino, b);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(6, contar(destino, "select count(*) from tb_vib_res_c_avCB a join tb_vib_comCB c on c.ID = a.ID_Com "
                                 "where c.Componente = 'Martelete'"));
    // Channel A has two: the file is refused and nothing stays.
    ArquivosVib c = *a;
    trocarIdCom(c.tabelas[8], 999);  // vibResCAvCA
    const int antes = linhasNoBanco(destino);
    Result<ImportacaoVib> r2 = importarVibracao(destino, c, SeJaExistir::Importar);
    ASSERT_FALSE(r2.isOk());
    EXPECT_EQ(Severity::Error, r2.status().severity());
    EXPECT_TRUE(r2.message().contains("vibResCAvCA.xml")) << r2.message().toStdString();
    EXPECT_EQ(antes, linhasNoBanco(destino));
}

TEST_F(VibExchange, RefusalsAndFailuresLeaveNothing)
{
    const Semeada s = semear(origem);
    const QString pasta = exportar(s.idVib);

    // A missing required file: nothing is loaded.
    const QString incompleta = dir.file("incompleta");
    ASSERT_TRUE(QDir().mkpath(incompleta));
    for (const char* f : kArquivosVib)
        if (QString(f) != "vibComCB.xml")
            ASSERT_TRUE(QFile::copy(QDir(pasta).filePath(f), QDir(incompleta).filePath(f)));
    Result<ImportacaoVib> falta = importarPastaVibracao(destino, incompleta);
    ASSERT_FALSE(falta.isOk());
    EXPECT_EQ(Severity::Warning, falta.status().severity());
    EXPECT_EQ(QString("Arquivos não localizados: vibComCB.xml"), falta.message());

    // A damaged value in the last table written: the whole import rolls back.
    Result<ArquivosVib> a = carregarVibracao(pasta);
    ASSERT_TRUE(a.isOk());
    ExchangeTable finais;
    ASSERT_TRUE(finais.addColumn({"ID_Com", ColumnType::Integer, 0, true}).isOk());
    ASSERT_TRUE(finais.addColumn({"VMedAMR", ColumnType::Text, 10, true}).isOk());
    ASSERT_TRUE(finais.appendRow({s.comB, "abc"}).isOk());
    a->tabelas[12] = finais;  // vibResFAvCB
    Result<ImportacaoVib> r = importarVibracao(destino, *a);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().contains("VMedAMR")) << r.message().toStdString();
    EXPECT_EQ(0, linhasNoBanco(destino));

    // The same folder twice: a warning naming the stored evaluation, then a second copy when asked.
    ASSERT_TRUE(importarPastaVibracao(destino, pasta).isOk());
    Result<ImportacaoVib> dup = importarPastaVibracao(destino, pasta);
    ASSERT_FALSE(dup.isOk());
    EXPECT_EQ(Severity::Warning, dup.status().severity());
    EXPECT_TRUE(dup.message().contains("série 0012345, 12/03/2024 08:00:00")) << dup.message().toStdString();
    Result<ImportacaoVib> denovo = importarPastaVibracao(destino, pasta, SeJaExistir::Importar);
    ASSERT_TRUE(denovo.isOk());
    EXPECT_EQ(2, contar(destino, "select count(*) from tb_vib_cab"));
}

TEST_F(VibExchange, ExportRefusalsWriteNothing)
{
    const Semeada s = semear(origem);
    // A cancelled folder dialog: no folder, nothing anywhere.
    const QStringList antes = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Result<QString> cancelada = exportarAvaliacao(origem, TipoAvaliacao::Vibracao, s.idVib, QString());
    ASSERT_FALSE(cancelada.isOk());
    EXPECT_EQ(Severity::Warning, cancelada.status().severity());
    EXPECT_EQ(QString::fromUtf8(kMsgExportacaoCancelada), cancelada.message());
    EXPECT_EQ(antes, QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));

    Result<QString> falta = exportarVibracao(origem, s.idVib + 10, saida);
    ASSERT_FALSE(falta.isOk());
    EXPECT_EQ(Severity::Warning, falta.status().severity());
    EXPECT_FALSE(QFileInfo::exists(saida));

    // A file that cannot be written (a folder of its name is in the way): an error, no file, no folder.
    const QString pasta = QDir(saida).filePath("Export-VIB/VIB0012345_12032024_080000");
    ASSERT_TRUE(QDir().mkpath(QDir(pasta).filePath("vibResCAvCB.xml")));
    Result<QString> r = exportarVibracao(origem, s.idVib, saida);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(Severity::Error, r.status().severity());
    EXPECT_TRUE(r.message().startsWith("Não foi possível exportar o registro selecionado")) << r.message().toStdString();
    EXPECT_EQ(QStringList{"vibResCAvCB.xml"}, QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

}  // namespace
