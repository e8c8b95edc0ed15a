// The heat evaluation screen (TFRAvIndividual) driven as the user would:
// the list and its orders, the filter, deletion (one transaction, pictures
// kept, "No" changes nothing), the norm change answered No, the results tab
// refused without a norm, the report options dialog printing. Set
// QHS_SCREENSHOT to a folder to also save a picture of the results page.

#include "../GatilhoCalor.h"
#include "AvaliacaoCalorFixture.h"
#include "data/DM.h"
#include "heat/AvaliacaoCalor.h"
#include "heat/screens/RAvIndividual.h"
#include "heat/screens/RAvIndividualCadastro.h"
#include "heat/screens/RAvIndividualComum.h"
#include "heat/screens/RAvIndividualResultados.h"
#include "heat/screens/RelIBUTGCheck.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::heat;
using namespace qhs::test::calor;
using qhs::test::inserir;

namespace {

class TelaCalor : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("t.db")), QStringLiteral("telacalor"));
        referencia(db);
        dm = std::make_unique<data::DM>(db);
        dlg = &installScriptedDialogs();
        appDir = dir.file(QStringLiteral("app"));
        QDir().mkpath(appDir);
    }
    void TearDown() override
    {
        tela.reset();
        dm.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("telacalor"));
    }
    void abrirTela()
    {
        tela = std::make_unique<TFRAvIndividual>(dm.get(), appDir);
        tela->show();
        QApplication::processEvents();
    }
    // IDs of the list's rows, in order.
    QList<qint64> idsDaLista() const
    {
        QList<qint64> ids;
        Dataset* av = tela->avaliacoes();
        for (int r = 0; r < av->recordCount(); ++r)
            ids << av->valueAt(r, av->fieldIndex(QStringLiteral("ID"))).toLongLong();
        return ids;
    }
    int contar(const QString& tabela, qint64 idAvaliacao)
    {
        return valor(db,
                     QStringLiteral("select count(*) from %1 where %2 = ?")
                         .arg(tabela, tabela == QLatin1String("tb_avaliacao") ? QStringLiteral("ID")
                                                                              : QStringLiteral("ID_Avaliacao")),
                     {idAvaliacao})
            .toInt();
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    std::unique_ptr<data::DM> dm;
    std::unique_ptr<TFRAvIndividual> tela;
    ScriptedDialogs* dlg = nullptr;
    QString appDir;
};

TEST_F(TelaCalor, ListaOrdenadaPeloTituloClicado)
{
    const qint64 a = avaliacao(db, QStringLiteral("NR15"), QStringLiteral("Não"), false, QStringLiteral("Zeta")).id;
    const qint64 b = avaliacao(db, QStringLiteral("NR15"), QStringLiteral("Não"), false, QStringLiteral("Alfa")).id;
    const qint64 c = avaliacao(db, QStringLiteral("NR15"), QStringLiteral("Não"), false, QStringLiteral("Meio")).id;
    abrirTela();
    EXPECT_EQ(idsDaLista(), (QList<qint64>{a, b, c}));
    tela->ordenarPorTitulo(QStringLiteral("Empresa Avaliada"));
    EXPECT_EQ(idsDaLista(), (QList<qint64>{b, c, a}));
    // A title without an order keeps the present one.
    tela->ordenarPorTitulo(QStringLiteral("Função"));
    EXPECT_EQ(idsDaLista(), (QList<qint64>{b, c, a}));
    tela->ordenarPorTitulo(QStringLiteral("Código"));
    EXPECT_EQ(idsDaLista(), (QList<qint64>{a, b, c}));
}

TEST_F(TelaCalor, FiltroPorPeriodoEEmpresaComApostrofo)
{
    auto nova = [&](const char* empresa, const char* inicio, const char* fim) {
        return inserir(db, "tb_avaliacao", {{"EmpresaAvaliada", QString::fromUtf8(empresa)},
                                            {"DataInicio", QString::fromLatin1(inicio) + " 00:00:00"},
                                            {"DataFim", QString::fromLatin1(fim) + " 00:00:00"}});
    };
    const qint64 dentro = nova("Olaria D'Ávila", "2026-11-02", "2026-11-03");
    nova("Olaria D'Ávila", "2026-10-31", "2026-11-02");  // starts before the period
    nova("Olaria D'Ávila", "2026-11-29", "2026-12-01");  // ends after it
    const qint64 outra = nova("Fundição S/A", "2026-11-10", "2026-11-30");
    const qint64 ultimoDia = nova("Olaria D'Ávila", "2026-11-30", "2026-11-30");
    abrirTela();
    const QDate de(2026, 11, 1), ate(2026, 11, 30);

    const Result<QStringList> empresas = empresasDoPeriodo(db, de, ate);
    ASSERT_TRUE(empresas);
    EXPECT_EQ(*empresas, (QStringList{QStringLiteral("Fundição S/A"), QStringLiteral("Olaria D'Ávila")}));

    tela->escolherFiltro = [&](QWidget*) { return std::optional<FiltroCalor>(FiltroCalor{de, ate, QStringLiteral("Olaria D'Ávila")}); };
    tela->btnFiltroClick();
    EXPECT_EQ(idsDaLista(), (QList<qint64>{dentro, ultimoDia}));
    tela->aplicarFiltro(FiltroCalor{de, ate, QString()});
    EXPECT_EQ(idsDaLista(), (QList<qint64>{dentro, outra, ultimoDia}));
    // "Cancelar": every evaluation again.
    tela->escolherFiltro = [](QWidget*) { return std::optional<FiltroCalor>(); };
    tela->btnFiltroClick();
    EXPECT_EQ(idsDaLista().size(), 5);
}

class ExclusaoCalor : public TelaCalor {
protected:
    void SetUp() override
    {
        TelaCalor::SetUp();
        alvo = avaliacao(db, QStringLiteral("NHO06 2017"), QStringLiteral("Sim"), true);
        outra = avaliacao(db, QStringLiteral("NR15"), QStringLiteral("Não"), false);
        // A picture of the first event, kept on deletion.
        QDir().mkpath(pastaImagensEvento(appDir, alvo.ev1));
        QFile f(caminhoImagemEvento(appDir, alvo.ev1, 1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
        f.close();
        abrirTela();
        ASSERT_TRUE(tela->avaliacoes()->locate(QStringLiteral("ID"), alvo.id));
    }
    void esperarIntacta(const Avaliacao& a, int leituras)
    {
        EXPECT_EQ(contar(QStringLiteral("tb_avaliacao"), a.id), 1);
        EXPECT_EQ(contar(QStringLiteral("tb_avind"), a.id), 2);
        EXPECT_EQ(contar(QStringLiteral("tb_tempavind"), a.id), leituras);
    }
    Avaliacao alvo, outra;
};

TEST_F(ExclusaoCalor, SimApagaCabecalhoEventosELeiturasEGuardaAsImagens)
{
    dlg->yesNoAnswers = {true};
    tela->btnexcluirClick();
    ASSERT_FALSE(dlg->shown.empty());
    EXPECT_EQ(dlg->shown.front().caption, QStringLiteral("Exclusão de avaliação"));
    EXPECT_EQ(dlg->shown.front().text, QStringLiteral("Deseja apagar o registro?"));
    EXPECT_EQ(contar(QStringLiteral("tb_avaliacao"), alvo.id), 0);
    EXPECT_EQ(contar(QStringLiteral("tb_avind"), alvo.id), 0);
    EXPECT_EQ(contar(QStringLiteral("tb_tempavind"), alvo.id), 0);
    // Readings are found by their event too (a reading whose ID_Avaliacao was lost).
    EXPECT_EQ(valor(db, QStringLiteral("select count(*) from tb_tempavind where ID_AvInd in (?, ?)"), {alvo.ev1, alvo.ev2})
                  .toInt(),
              0);
    EXPECT_TRUE(QFile::exists(caminhoImagemEvento(appDir, alvo.ev1, 1)));
    esperarIntacta(outra, 46 + 16);
    EXPECT_FALSE(idsDaLista().contains(alvo.id));
}

TEST_F(ExclusaoCalor, NaoNaoMudaNada)
{
    dlg->yesNoAnswers = {false};
    tela->btnexcluirClick();
    esperarIntacta(alvo, 46 + 16);
    EXPECT_TRUE(idsDaLista().contains(alvo.id));
}

TEST_F(ExclusaoCalor, FalhaNoCabecalhoDesfazEventosELeituras)
{
    // The header's delete is refused after the readings' and events' went.
    ASSERT_TRUE(qhs::test::gatilhoRecusa(db, "recusa", "before delete", "tb_avaliacao", "recusado"));
    dlg->yesNoAnswers = {true};
    dlg->expectErrors(1);
    tela->btnexcluirClick();
    EXPECT_TRUE(dlg->messages().join(u'\n').contains(QStringLiteral("recusado")));
    esperarIntacta(alvo, 46 + 16);
}

TEST_F(TelaCalor, TrocaDeNormaRespondidaNaoNaoMudaNada)
{
    const Avaliacao a = avaliacao(db, QStringLiteral("NHO06 2017"), QStringLiteral("Sim"), false);
    abrirTela();
    ASSERT_TRUE(tela->avaliacoes()->locate(QStringLiteral("ID"), a.id));
    tela->btnEditarAvClick();
    QComboBox* norma = tela->cadastro()->campoNorma();
    ASSERT_EQ(norma->currentText(), QStringLiteral("NHO06 2017"));

    dlg->yesNoAnswers = {false};
    norma->setCurrentIndex(norma->findText(QStringLiteral("NR15 2019")));
    ASSERT_FALSE(dlg->shown.empty());
    EXPECT_EQ(dlg->shown.back().caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dlg->shown.back().text,
              QStringLiteral("Existem 1 ou mais eventos selecionados.\r\nEsta alteração removerá estes eventos, confirma?"));
    EXPECT_EQ(norma->currentText(), QStringLiteral("NHO06 2017"));
    EXPECT_EQ(valor(db, QStringLiteral("select norma from tb_avaliacao where ID = ?"), {a.id}).toString(),
              QStringLiteral("NHO06 2017"));
    EXPECT_EQ(valor(db, QStringLiteral("select aclimatizado from tb_avaliacao where ID = ?"), {a.id}).toString(),
              QStringLiteral("Sim"));
    EXPECT_EQ(valor(db, QStringLiteral("select count(*) from tb_avind where ID_Avaliacao = ? and TaxaMetab = 300"), {a.id})
                  .toInt(),
              2);

    // Yes: the norm changes, acclimatisation goes back to "Não", the events' activity data go.
    dlg->yesNoAnswers = {true};
    norma->setCurrentIndex(norma->findText(QStringLiteral("NR15 2019")));
    EXPECT_EQ(valor(db, QStringLiteral("select norma from tb_avaliacao where ID = ?"), {a.id}).toString(),
              QStringLiteral("NR15 2019"));
    EXPECT_EQ(valor(db, QStringLiteral("select aclimatizado from tb_avaliacao where ID = ?"), {a.id}).toString(),
              QStringLiteral("Não"));
    EXPECT_EQ(valor(db, QStringLiteral("select count(*) from tb_avind where ID_Avaliacao = ? and TaxaMetab is null"), {a.id})
                  .toInt(),
              2);
}

TEST_F(TelaCalor, FecharComEdicoesPendentesPergunta)
{
    const Avaliacao a = avaliacao(db, QStringLiteral("NR15"), QStringLiteral("Não"), false);
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "Sim" : "Não");
        abrirTela();
        ASSERT_TRUE(tela->avaliacoes()->locate(QStringLiteral("ID"), a.id));
        tela->btnEditarAvClick();
        QLineEdit* depto = tela->cadastro()->campo(QStringLiteral("Depto"));
        ASSERT_NE(depto, nullptr);
        depto->setText(QStringLiteral("Fornos D'Água"));
        Q_EMIT depto->textEdited(depto->text());
        dlg->clear();
        dlg->yesNoAnswers = {sim};
        tela->close();
        ASSERT_EQ(dlg->shown.size(), 1u);
        EXPECT_EQ(dlg->shown.front().caption, QStringLiteral("Aviso"));
        EXPECT_EQ(dlg->shown.front().text, QStringLiteral("Deseja salvar as alterações?"));
        EXPECT_EQ(valor(db, QStringLiteral("select Depto from tb_avaliacao where ID = ?"), {a.id}).toString(),
                  sim ? QStringLiteral("Fornos D'Água") : QString());
        tela.reset();
    }
}

TEST_F(TelaCalor, ResultadosPedemCriterioEDescanso)
{
    abrirTela();
    tela->btnCriarAvClick();
    const qint64 id = tela->idAberto();
    ASSERT_GT(id, 0);
    EXPECT_EQ(valor(db, QStringLiteral("select Tipo from tb_avaliacao where ID = ?"), {id}).toString(),
              QStringLiteral("Individuo"));
    ASSERT_EQ(tela->informacoes()->currentIndex(), 0);
    tela->informacoes()->setCurrentIndex(1);
    EXPECT_EQ(tela->informacoes()->currentIndex(), 0);
    ASSERT_FALSE(dlg->messages().isEmpty());
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Informe o \"Critério de julgamento\" antes de continuar"));

    // NR15 without a rest place: the second message; with it, the results open.
    QComboBox* norma = tela->cadastro()->campoNorma();
    norma->setCurrentIndex(norma->findText(QStringLiteral("NR15")));
    EXPECT_TRUE(tela->cadastro()->campoDescanso()->isVisibleTo(tela.get()));
    EXPECT_FALSE(tela->cadastro()->campoAclimatizado()->isVisibleTo(tela.get()));
    tela->informacoes()->setCurrentIndex(1);
    EXPECT_EQ(tela->informacoes()->currentIndex(), 0);
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Informe o Local de descanso antes de continuar"));
    tela->cadastro()->campoDescanso()->setCurrentIndex(
        tela->cadastro()->campoDescanso()->findText(QStringLiteral("Descanso em outro local")));
    tela->informacoes()->setCurrentIndex(1);
    EXPECT_EQ(tela->informacoes()->currentIndex(), 1);
    // The pending rest place was stored on the way.
    EXPECT_EQ(valor(db, QStringLiteral("select descanso from tb_avaliacao where ID = ?"), {id}).toString(),
              QStringLiteral("Descanso em outro local"));
}

TEST_F(TelaCalor, ResultadosMostramEventosLeiturasTotaisEGrafico)
{
    const Avaliacao a = avaliacao(db, QStringLiteral("NHO06 2017"), QStringLiteral("Sim"), true);
    abrirTela();
    ASSERT_TRUE(tela->avaliacoes()->locate(QStringLiteral("ID"), a.id));
    tela->btnEditarAvClick();
    tela->informacoes()->setCurrentIndex(1);
    ResultadosAvaliacaoCalor* r = tela->resultados();
    EXPECT_EQ(r->eventos()->recordCount(), 2);
    EXPECT_EQ(r->leituras()->recordCount(), 46);  // event 1's readings
    EXPECT_EQ(r->painelTotalPermJ()->text(), QStringLiteral("01:00:00"));  // 00:45 + 00:15
    // The newer norms show the clothing columns.
    QStringList titulos;
    for (int c = 0; c < r->gradeEventos()->model()->columnCount(); ++c)
        titulos << r->gradeEventos()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(titulos.contains(QStringLiteral("IBUTG Corrigido")));
    r->atualizarGrafico();
    EXPECT_TRUE(r->grafico()->temPintor());
    EXPECT_DOUBLE_EQ(valor(db, QStringLiteral("select MediaIBUTGCorr from tb_avind where ID = ?"), {a.ev1}).toDouble(), 31.5);
    if (const QString pasta = qEnvironmentVariable("QHS_SCREENSHOT"); !pasta.isEmpty()) {
        tela->resize(1366, 768);
        QApplication::processEvents();
        tela->grab().save(QDir(pasta).filePath(QStringLiteral("tela_calor_resultados.png")));
    }
}

TEST_F(TelaCalor, OpcoesImprimemOPdfEMarcamAAvaliacao)
{
    const Avaliacao a = avaliacao(db, QStringLiteral("NR15 2019"), QStringLiteral("Não"), false);
    TFRelIBUTGCheck d(db, a.id, appDir);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("# Impressão do relatório do Calorva"));
    // "Selecionar todos" clears the four columns; the worker's lines start unchecked.
    d.caixa(QStringLiteral("Selecionar todos"))->click();
    const reports::OpcoesRelIBUTG o = d.opcoes();
    EXPECT_FALSE(o.tbs || o.tbn || o.tg || o.ur);
    EXPECT_FALSE(o.depto || o.qualificacao);
    EXPECT_TRUE(o.termometros && o.resumoPorEvento && o.imagensPorEvento);
    int paginas = 0;
    d.mostrar = [&](const report::Document& doc) { paginas = doc.pageCount(); };
    d.btnRelatoriosClick();
    EXPECT_TRUE(d.imprimiu());
    EXPECT_GE(paginas, 4);
    EXPECT_EQ(valor(db, QStringLiteral("select Status from tb_avaliacao where ID = ?"), {a.id}).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(QFile::exists(QDir(appDir).filePath(
        QStringLiteral("Avaliacoes Calorva/Fundicao_S_A_%1.pdf").arg(a.id, 3, 10, QLatin1Char('0')))));
}

}  // namespace
