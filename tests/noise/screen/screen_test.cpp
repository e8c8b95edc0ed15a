// The dosimetry evaluation screen driven as the user would: page sets by
// model, the unlock of the parameters, protectors through the picker,
// deletion, list order, charts' data. Set QHS_SCREENSHOT to a folder to also
// save pictures of the pages (for looking at them, not for checking).

#include "AvaliacaoDosTeste.h"
#include "data/DM.h"
#include "noise/screens/FiltroDos.h"
#include "noise/screens/RelDosimetria.h"
#include "noise/screens/RelDosimetriaConjuntos.h"
#include "noise/screens/RelDosimetriaGraficos.h"
#include "noise/screens/RelDosimetriaLista.h"
#include "noise/screens/RelDosimetriaModels.h"
#include "noise/screens/RelDosimetriaProtetores.h"
#include "noise/screens/RelDosimetriaResumo.h"
#include "platform/Dialogs.h"
#include "registers/Pickers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::dos;

namespace {

// Shared state of the screen tests: the scripted picker returns whatever proximoPicker holds at
// the time of the call, whatever its title or rows.
class Tela : public ::testing::Test {
protected:
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    std::unique_ptr<data::DM> dm;
    std::unique_ptr<TFRelDosimetria> tela;
    ScriptedDialogs* dlg = nullptr;
    std::optional<int> proximoPicker;

    void SetUp() override
    {
        db = novoBanco(dir.file(QStringLiteral("t.db")), QStringLiteral("tela"));
        dm = std::make_unique<data::DM>(db);
        dlg = &installScriptedDialogs();
        // The lambda captures this, so TearDown must clear the script before the fixture goes
        // away.
        registers::setPickerScript([this](const QString&, const QList<registers::PickedRow>&) { return proximoPicker; });
    }
    void TearDown() override
    {
        // Clearing the picker script comes first; the screen goes before the DM it was built over,
        // and the handle is emptied before removeDatabase.
        registers::setPickerScript({});
        tela.reset();
        dm.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tela"));
    }
    // Builds and shows the main screen over the DM, then processes events so the show and layout
    // work is done before the test looks at widgets.
    void abrirTela()
    {
        tela = std::make_unique<TFRelDosimetria>(dm.get(), dir.file(QStringLiteral("app")));
        tela->show();
        QApplication::processEvents();
    }
    // The screen acts on the header dataset's current row, so tests move that cursor instead of
    // clicking the list.
    void selecionar(qint64 id)
    {
        ASSERT_TRUE(dm->tbdosCab->locate(QStringLiteral("ID"), id));
    }
    // Always grabs the widget and checks the picture is not empty, but writes a file only when
    // QHS_SCREENSHOT names a folder.
    void salvarFoto(QWidget* w, const QString& nome)
    {
        const QString pasta = qEnvironmentVariable("QHS_SCREENSHOT");
        QApplication::processEvents();
        const QPixmap pm = w->grab();
        EXPECT_FALSE(pm.isNull());
        if (!pasta.isEmpty())
            pm.save(QDir(pasta).filePath(nome));
    }
    // Sends only a synchronous left-button press at (2,2) inside the widget, with its global
    // position from mapToGlobal; no release event follows.
    void clicar(QWidget* w)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

}  // namespace

// Three evaluations: a Mini with 480 readings, a Mini without band analysis (analiseFreq 0, 5
// readings) and a classic one (analiseFreq 1, 20 readings).
TEST_F(Tela, ConjuntoDePaginasPeloModelo)
{
    Avaliacao mini;
    mini.leituras = 480;
    mini.empresa = QStringLiteral("Metalúrgica D'Ávila");
    mini.nome = QStringLiteral("José Sant'Ana");
    const qint64 idMini = criarAvaliacao(db, mini);
    Avaliacao semBandas = mini;
    semBandas.analiseFreq = 0;
    semBandas.leituras = 5;
    const qint64 idMiniSemBandas = criarAvaliacao(db, semBandas);
    Avaliacao classica = mini;
    classica.modelo = QStringLiteral("Acudose");
    classica.analiseFreq = 1;
    classica.leituras = 20;
    const qint64 idClassica = criarAvaliacao(db, classica);
    abrirTela();
    EXPECT_EQ(dm->tbdosCab->recordCount(), 3);
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("# Relatório de dosimetria"));

    selecionar(idMini);
    tela->abrirAvaliacao();
    // Opening a Mini picks the Mini page set and moves to page 1; set 2 is channel 3, whose peak
    // is titled in dB(C).
    EXPECT_TRUE(tela->conjuntoMini());
    EXPECT_EQ(tela->paginas()->currentIndex(), 1);
    EXPECT_EQ(tela->idAberto(), idMini);
    EXPECT_EQ(tela->conjuntos()->modeloLeituras(0)->rowCount(), 480);
    EXPECT_EQ(tela->conjuntos()->modeloLeituras(2)->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pico dB(C)"));
    // The frequency tab is found by its caption, spelled as the screen writes it; -1 when no tab
    // has it.
    const int freq = [&] {
        for (int i = 0; i < tela->conjuntos()->paginasMini()->count(); ++i)
            if (tela->conjuntos()->paginasMini()->tabText(i) == QStringLiteral("Frenquências"))
                return i;
        return -1;
    }();
    ASSERT_GE(freq, 0);
    EXPECT_TRUE(tela->conjuntos()->paginasMini()->isTabVisible(freq));
    EXPECT_EQ(tela->resumo()->campo(QStringLiteral("EmpresaAvaliada"))->text(), QStringLiteral("Metalúrgica D'Ávila"));
    EXPECT_EQ(tela->resumo()->campo(QStringLiteral("Data"))->text(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(tela->resumo()->campo(QStringLiteral("AJValorUltimoAjuste"))->text(), QStringLiteral("114,0"));
    EXPECT_EQ(tela->resumo()->campo(QStringLiteral("vfi.ValorDB"))->text(), QStringLiteral("114,0"));
    // Readings shown with a decimal comma and dd/mm/yyyy.
    const QModelIndex primeira = tela->conjuntos()->modeloLeituras(0)->index(0, 0);
    EXPECT_EQ(primeira.data().toString(), QStringLiteral("10/03/2026"));
    EXPECT_TRUE(tela->conjuntos()->modeloLeituras(0)->index(0, 6).data().toString().contains(u',')) << "LEQ";

    // Band page only shows readings with bands while it is selected.
    tela->conjuntos()->paginasMini()->setCurrentIndex(freq);
    EXPECT_TRUE(tela->conjuntos()->modeloLeituras(3)->soBandas());
    tela->conjuntos()->paginasMini()->setCurrentIndex(0);
    EXPECT_FALSE(tela->conjuntos()->modeloLeituras(3)->soBandas());

    // Graphs: charts' data loaded once, band charts by the analysis kind.
    tela->paginas()->setCurrentIndex(2);
    EXPECT_EQ(tela->graficos()->dadosCanais()[0].x.size(), 480u);
    ASSERT_EQ(tela->graficos()->dadosBandas(false).pontos.size(), 22u);
    EXPECT_EQ(tela->graficos()->dadosBandas(false).pontos.front().rotulo, QStringLiteral("62,5Hz"));
    EXPECT_EQ(tela->graficos()->dadosBandas(true).pontos.back().rotulo, QStringLiteral("8000Hz"));
    EXPECT_TRUE(tela->graficos()->isTabVisible(2));
    tela->graficos()->setCurrentIndex(5);
    double soma = 0;
    // The first statistics series is in percent, so its values add up to 100 within 1e-6.
    for (double v : tela->graficos()->dadosEstatistica().series[0].percentual)
        soma += v;
    EXPECT_NEAR(soma, 100.0, 1e-6);
    // Unchecking a series or statistics button clears its visible flag in the chart data.
    tela->graficos()->botaoSerie(0, charts::SMax)->setChecked(false);
    EXPECT_FALSE(tela->graficos()->dadosCanais()[0].visivel[charts::SMax]);
    tela->graficos()->botaoEstatistica(3)->setChecked(false);
    EXPECT_FALSE(tela->graficos()->dadosEstatistica().visivel[3]);
    salvarFoto(tela.get(), QStringLiteral("graficos_estatistica.png"));
    tela->graficos()->setCurrentIndex(0);
    salvarFoto(tela.get(), QStringLiteral("graficos_canal1.png"));
    tela->graficos()->setCurrentIndex(3);
    salvarFoto(tela.get(), QStringLiteral("graficos_bandas.png"));

    // The Mini without band analysis hides the frequency tab.
    selecionar(idMiniSemBandas);
    tela->abrirAvaliacao();
    EXPECT_FALSE(tela->conjuntos()->paginasMini()->isTabVisible(freq));

    // The classic evaluation uses one reading set, asked for as index -1, with the peak in dB(A)
    // and the last band column titled "8K dB(A)*2".
    selecionar(idClassica);
    tela->abrirAvaliacao();
    EXPECT_FALSE(tela->conjuntoMini());
    EXPECT_EQ(tela->conjuntos()->modeloLeituras(-1)->rowCount(), 20);
    const int colunas = tela->conjuntos()->modeloLeituras(-1)->columnCount();
    EXPECT_EQ(tela->conjuntos()->modeloLeituras(-1)->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pico dB(A)"));
    EXPECT_EQ(tela->conjuntos()->modeloLeituras(-1)->headerData(colunas - 1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("8K dB(A)*2"));
    // Leaving page 2 and coming back reloads the charts for the classic model: 9 band points.
    tela->paginas()->setCurrentIndex(0);
    tela->paginas()->setCurrentIndex(2);
    EXPECT_FALSE(tela->graficos()->isTabVisible(2));  // no channel 3 on the classic model
    EXPECT_EQ(tela->graficos()->dadosBandas(false).pontos.size(), 9u);
}

// Fourteen clicks on NCDos1 leave the listed parameters read-only, while "Jornada" is editable all
// along; the fifteenth unlocks them, but NCDos3 and "Modelo" stay locked.
TEST_F(Tela, DecimoQuintoCliqueLiberaOsParametros)
{
    const qint64 id = criarAvaliacao(db, Avaliacao{});
    abrirTela();
    selecionar(id);
    tela->abrirAvaliacao();
    QLineEdit* nc = tela->resumo()->campo(QStringLiteral("NCDos1"));
    ASSERT_NE(nc, nullptr);
    const QStringList bloqueados{QStringLiteral("NCDos1"), QStringLiteral("PTDos2"), QStringLiteral("Data"), QStringLiteral("AJHora"),
                                 QStringLiteral("vfi.ValorDB"), QStringLiteral("vfi.DesvioDB"), QStringLiteral("DataCalibracao")};
    for (int i = 0; i < 14; ++i)
        clicar(nc);
    for (const QString& c : bloqueados)
        EXPECT_TRUE(tela->resumo()->campo(c)->isReadOnly()) << c.toStdString();
    EXPECT_FALSE(tela->resumo()->campo(QStringLiteral("Jornada"))->isReadOnly());
    clicar(nc);
    for (const QString& c : bloqueados)
        EXPECT_FALSE(tela->resumo()->campo(c)->isReadOnly()) << c.toStdString();
    EXPECT_TRUE(tela->resumo()->campo(QStringLiteral("NCDos3"))->isReadOnly());  // not one of the 21
    EXPECT_TRUE(tela->resumo()->campo(QStringLiteral("Modelo"))->isReadOnly());
    // Showing the screen again locks them and restarts the count.
    tela->FormShow();
    EXPECT_TRUE(nc->isReadOnly());
    for (int i = 0; i < 14; ++i)
        clicar(nc);
    EXPECT_TRUE(nc->isReadOnly());
}

// Six protectors valid on the evaluation's day and one that expired the day before; the picker
// returns each in turn.
TEST_F(Tela, ProtetoresLimiteDuplicadoEValidade)
{
    Avaliacao a;
    a.leituras = 5;
    const qint64 id = criarAvaliacao(db, a);
    QList<int> epis;
    for (int i = 0; i < 6; ++i)
        epis << int(inserir(db, QStringLiteral("tb_epi"), {{QStringLiteral("Num_CA"), QString::number(1000 + i)},
                                                         {QStringLiteral("Tipo_Protetor"), QStringLiteral("Plug %1").arg(i)},
                                                         {QStringLiteral("Validade"), db::fromDate(a.data)}}));
    const int vencido = int(inserir(db, QStringLiteral("tb_epi"), {{QStringLiteral("Num_CA"), QStringLiteral("9")},
                                                                  {QStringLiteral("Tipo_Protetor"), QStringLiteral("Velho")},
                                                                  {QStringLiteral("Validade"), db::fromDate(a.data.addDays(-1))}}));
    abrirTela();
    selecionar(id);
    tela->abrirAvaliacao();

    // Valid on the evaluation's day: no question.
    proximoPicker = epis[0];
    tela->resumo()->protetores()->incluirProtetor();
    EXPECT_TRUE(dlg->shown.empty());
    EXPECT_EQ(contarProtetores(db, id), 1);
    // The same again.
    tela->resumo()->protetores()->incluirProtetor();
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Protetor auditivo já selecionado"));
    EXPECT_EQ(contarProtetores(db, id), 1);
    // Expired the day before: asked, and No keeps it out.
    dlg->clear();
    proximoPicker = vencido;
    dlg->yesNoAnswers = {false};
    tela->resumo()->protetores()->incluirProtetor();
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].text, QString::fromUtf8(kPerguntaProtetorVencido));
    EXPECT_EQ(contarProtetores(db, id), 1);
    // Protectors 1 to 4 bring the count to 5, which the table shown also reaches; the sixth is
    // refused with the limit message.
    for (int i = 1; i < 5; ++i) {
        proximoPicker = epis[i];
        tela->resumo()->protetores()->incluirProtetor();
    }
    EXPECT_EQ(contarProtetores(db, id), 5);
    EXPECT_EQ(dm->tbdosProt->recordCount(), 5);
    dlg->clear();
    proximoPicker = epis[5];
    tela->resumo()->protetores()->incluirProtetor();
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Limite máximo de Protetores excedido."));
    EXPECT_EQ(contarProtetores(db, id), 5);

    // Removing asks and deletes the selected row.
    dlg->clear();
    dlg->yesNoAnswers = {true};
    // Removal asks first; with Yes the selected row is deleted, leaving 4.
    tela->resumo()->protetores()->removerProtetor();
    EXPECT_EQ(contarProtetores(db, id), 4);

    // A Mini without band analysis takes no protector.
    Avaliacao semBandas = a;
    semBandas.analiseFreq = 0;
    const qint64 idSemBandas = criarAvaliacao(db, semBandas);
    // The refresh lets locate find the header row inserted after the dataset was opened.
    dm->tbdosCab->refresh();
    selecionar(idSemBandas);
    dlg->clear();
    tela->resumo()->protetores()->incluirProtetor();
    EXPECT_EQ(dlg->messages().value(0), QString::fromUtf8(kMsgRecursoIndisponivel));
}

// Two evaluations of 30 readings and 5 GPS points each: No keeps everything, Yes deletes the
// selected header with its readings and GPS points while the other keeps its 30 readings.
TEST_F(Tela, ExcluirPerguntaEApagaTudo)
{
    Avaliacao a;
    a.leituras = 30;
    a.gps = 5;
    const qint64 id1 = criarAvaliacao(db, a);
    const qint64 id2 = criarAvaliacao(db, a);
    abrirTela();
    selecionar(id1);
    tela->abrirAvaliacao();
    dlg->yesNoAnswers = {false};
    tela->btnexcluirClick();
    EXPECT_EQ(dm->tbdosCab->recordCount(), 2);
    dlg->yesNoAnswers = {true};
    tela->btnexcluirClick();
    EXPECT_EQ(dlg->shown.back().text, QStringLiteral("Deseja excluir o registro selecionado?"));
    EXPECT_EQ(dm->tbdosCab->recordCount(), 1);
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_lei where ID_DOS = ?"), {id1}), 0);
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_gps where ID_DOS = ?"), {id1}), 0);
    EXPECT_EQ(contar(db, QStringLiteral("select count(*) from tb_dos_lei where ID_DOS = ?"), {id2}), 30);
    EXPECT_EQ(tela->leituras()->size(), 0);  // the deleted evaluation's readings are gone from the screen

    // With nothing listed: "Registro não encontrado".
    selecionar(id2);
    dlg->yesNoAnswers = {true};
    tela->btnexcluirClick();
    dlg->clear();
    tela->btnexcluirClick();
    ASSERT_FALSE(dlg->shown.empty());
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Acudose"));
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Registro não encontrado"));
}

// A column title sorts the list ascending by company; an unknown title such as "I" keeps the
// current order, and so does showing the screen again.
TEST_F(Tela, OrdenarPeloTituloEFiltroSemRota)
{
    Avaliacao a;
    a.leituras = 2;
    for (const char* empresa : {"Zeta", "Alfa D'Ávila", "Meio"}) {
        a.empresa = QString::fromUtf8(empresa);
        criarAvaliacao(db, a);
    }
    abrirTela();
    tela->ordenarPorTitulo(QStringLiteral("Empresa Avaliada"));
    dm->tbdosCab->first();
    EXPECT_EQ(dm->tbdosCab->text(QStringLiteral("EmpresaAvaliada")), QStringLiteral("Alfa D'Ávila"));
    tela->ordenarPorTitulo(QStringLiteral("I"));  // keeps the order
    dm->tbdosCab->first();
    EXPECT_EQ(dm->tbdosCab->text(QStringLiteral("EmpresaAvaliada")), QStringLiteral("Alfa D'Ávila"));
    // The order stays when the screen is shown again.
    tela->FormShow();
    dm->tbdosCab->first();
    EXPECT_EQ(dm->tbdosCab->text(QStringLiteral("EmpresaAvaliada")), QStringLiteral("Alfa D'Ávila"));

    // The evaluations made here carry no GPS points, so the route answers kMsgSemGps.
    tela->btnRotaClick();
    EXPECT_EQ(dlg->messages().value(0), QString::fromUtf8(kMsgSemGps));
}

// A plausible 8-hour Mini evaluation on the information pages, for a look.
TEST_F(Tela, FotosDasPaginas)
{
    Avaliacao a;
    a.leituras = 480;
    a.empresa = QStringLiteral("Metalúrgica D'Ávila Ltda");
    a.nome = QStringLiteral("José Sant'Ana");
    const qint64 id = criarAvaliacao(db, a);
    abrirTela();
    tela->resize(1280, 800);
    salvarFoto(tela.get(), QStringLiteral("lista.png"));
    selecionar(id);
    tela->abrirAvaliacao();
    salvarFoto(tela.get(), QStringLiteral("resumo.png"));
    tela->conjuntos()->paginasMini()->setCurrentIndex(1);
    salvarFoto(tela.get(), QStringLiteral("dosimetro1.png"));
    tela->conjuntos()->paginasMini()->setCurrentIndex(4);
    salvarFoto(tela.get(), QStringLiteral("frequencias.png"));
    tela->conjuntos()->paginasMini()->setCurrentIndex(5);
    salvarFoto(tela.get(), QStringLiteral("eventos.png"));
}

// Two evaluations from 3 days ago (companies Sant'Ana and Outra) and one from 90 days ago, so the
// filter's default 30-day period holds two of them.
TEST_F(Tela, FiltroPeloDialogoECancelar)
{
    Avaliacao a;
    a.leituras = 2;
    a.data = QDate::currentDate().addDays(-3);
    a.empresa = QStringLiteral("Sant'Ana");
    const qint64 recente = criarAvaliacao(db, a);
    a.empresa = QStringLiteral("Outra");
    criarAvaliacao(db, a);
    a.data = QDate::currentDate().addDays(-90);
    criarAvaliacao(db, a);
    abrirTela();
    ASSERT_EQ(dm->tbdosCab->recordCount(), 3);

    TFFiltroDos f(db, dm->tbdosCab);
    // Shown: the last 30 days, combos filled from that period (empty entry first).
    EXPECT_EQ(f.edtInicio()->date(), QDate::currentDate().addDays(-30));
    // Three entries: the empty one first, then the two companies inside the period.
    EXPECT_EQ(f.cbEmpresa()->count(), 3);
    // With no serial and no company chosen, the whole period is filtered in: 2 rows.
    f.btnFiltrarClick();
    EXPECT_EQ(dm->tbdosCab->recordCount(), 2);  // no serial, no company: the whole period
    f.cbEmpresa()->setCurrentText(QStringLiteral("Sant'Ana"));
    f.btnFiltrarClick();
    ASSERT_EQ(dm->tbdosCab->recordCount(), 1);
    EXPECT_EQ(dm->tbdosCab->value(QStringLiteral("ID")).toLongLong(), recente);
    // Widening the period refills the combos.
    f.edtInicio()->setDate(QDate::currentDate().addDays(-120));
    EXPECT_EQ(f.cbEquipamento()->count(), 2);
    f.btnCancelarClick();
    EXPECT_EQ(dm->tbdosCab->recordCount(), 3);
}

// The pages report the user's commands to the screen: each button, clicked as
// the user would, reaches its command (seen by the message it gives).
TEST_F(Tela, BotoesDasPaginasChegamAosComandos)
{
    Avaliacao classica;
    classica.modelo = QStringLiteral("Acudose");
    classica.analiseFreq = 1;
    classica.leituras = 3;
    const qint64 id = criarAvaliacao(db, classica);
    abrirTela();
    // Emptying abrirDownload keeps any download screen from opening during the test.
    tela->abrirDownload = {};
    int fechou = 0;
    QObject::connect(tela.get(), &TFRelDosimetria::fechada, [&fechou] { ++fechou; });

    // List buttons are found by object name, summary buttons by their exact caption, leading space
    // included.
    auto botaoLista = [&](const char* nome) { return tela->lista()->findChild<QPushButton*>(QString::fromLatin1(nome)); };
    auto botaoResumo = [&](const char* texto) {
        for (QPushButton* b : tela->resumo()->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(texto))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    const QString indisponivel = QString::fromUtf8(kMsgFuncaoIndisponivel);
    const struct {
        const char* nome;
        bool lista;       // a list button (by object name) or a "Resumo" one (by caption)
        bool comAvaliacao;
        const char* legenda;
        QString texto;
    } casos[] = {
        {"btnexcluir", true, false, "Acudose", QStringLiteral("Registro não encontrado")},
        {"btnRelatorios", true, false, "Acudose", QStringLiteral("Registro não encontrado")},
        {"btnRota", true, false, "Acudose", QStringLiteral("Registro não encontrado")},
        {"btnLogHistograma", true, false, "Aviso", indisponivel},
        {"btnImportar", true, false, "Aviso", indisponivel},
        {"btnRota", true, true, "Aviso", QString::fromUtf8(kMsgSemGps)},
        {" Recalcular", false, true, "Recálculo", QString::fromUtf8(kPerguntaRecalcular)},
        {" Exportar", false, true, "Aviso", indisponivel},
        {" Conversão", false, true, "Atenção", QString::fromUtf8(kMsgRecursoIndisponivel)},
    };
    // Each case starts with the header dataset closed, so "Registro não encontrado" shows under
    // caption "Acudose"; only cases marked comAvaliacao reopen it and select the evaluation. No is
    // queued, so the recalculation question leaves the data unchanged.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->tbdosCab->close();
        if (c.comAvaliacao) {
            ASSERT_TRUE(dm->tbdosCab->open());
            selecionar(id);
        }
        dlg->clear();
        dlg->yesNoAnswers = {false};
        QPushButton* b = c.lista ? botaoLista(c.nome) : botaoResumo(c.nome);
        ASSERT_NE(b, nullptr);
        b->click();
        ASSERT_EQ(dlg->shown.size(), 1u);
        EXPECT_EQ(dlg->shown[0].caption, QString::fromUtf8(c.legenda));
        EXPECT_EQ(dlg->shown[0].text, c.texto);
    }

    // "Exportar" drops down the two exports; neither is available here.
    QPushButton* exportar = botaoLista("btnExportar");
    ASSERT_NE(exportar, nullptr);
    auto* menu = exportar->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    dlg->clear();
    for (QAction* a : menu->actions())
        a->trigger();
    EXPECT_EQ(dlg->messages(), QStringList({indisponivel, indisponivel}));

    // A column title orders the list; a double click opens the evaluation.
    ASSERT_TRUE(dm->tbdosCab->open());
    QTableView* grade = tela->lista()->grade();
    // The header signal is emitted directly; column 6 must sort the list with exactly this SQL.
    Q_EMIT grade->horizontalHeader()->sectionClicked(6);  // "Empresa Avaliada"
    EXPECT_EQ(dm->tbdosCab->sql(), QStringLiteral("select * from tb_dos_cab order by EmpresaAvaliada"));
    // Double-clicking the only row opens its evaluation and moves to page 1.
    Q_EMIT grade->doubleClicked(grade->model()->index(0, 1));
    EXPECT_EQ(tela->idAberto(), id);
    EXPECT_EQ(tela->paginas()->currentIndex(), 1);

    // "Sair" emits fechada once.
    botaoLista("btnsair")->click();
    EXPECT_EQ(fechou, 1);
}
