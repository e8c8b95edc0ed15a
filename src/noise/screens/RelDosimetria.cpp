/*
 * Lists the dosimetry evaluations of the header dataset (tbdosCab) and shows the current one's
 * details and charts on three tabs: the list, "Informações" (the set pages, which hold the summary
 * and images) and "Gráficos". The constructor wires each child's signals to the handlers here.
 * AbreRegistros loads the current evaluation: it records m_idAberto, opens the details, reads the
 * readings into a new LeiturasDos and passes it through setLeituras to the set pages and the
 * charts. m_programatico is raised around tab changes made by code, so that paginaPrincipalMudou
 * reacts only to the user's. Download, reports, import, XML/GPS export and eSocial run through
 * std::function members, and an empty one shows the "function unavailable" message.
 */
#include "noise/screens/RelDosimetria.h"

#include "data/DM.h"
#include "noise/Bandas.h"
#include "noise/BandasDb.h"
#include "noise/Estatistica.h"
#include "noise/Recalculo.h"
#include "noise/RouteMap.h"
#include "noise/reports/DosReportSequence.h"
#include "noise/screens/BaixaLogAcudose.h"
#include "noise/screens/CorteDosimetria.h"
#include "noise/screens/FiltroDos.h"
#include "noise/screens/RelDosCheck.h"
#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaConjuntos.h"
#include "noise/screens/RelDosimetriaGraficos.h"
#include "noise/screens/RelDosimetriaImagens.h"
#include "noise/screens/RelDosimetriaLista.h"
#include "noise/screens/RelDosimetriaResumo.h"
#include "platform/Dialogs.h"
#include "platform/DatasetModel.h"
#include "platform/Formats.h"
#include "platform/Result.h"
#include "platform/Shell.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::noise {

// m_leituras starts as an empty LeiturasDos, so RecalculoNovo can read m_leituras->idDos before
// any evaluation has been opened.
TFRelDosimetria::TFRelDosimetria(data::DM* dm, const QString& appDir, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_db(dm->Conexao), m_appDir(appDir), m_leituras(std::make_shared<LeiturasDos>())
{
    setWindowTitle(QString::fromUtf8(kCaptionTela));
    // These are the default commands. btnLogHistogramaClick and btnRelatoriosClick show the
    // "unavailable" message when they are empty.
    abrirDownload = [this](QWidget* pai) { TFBaixaLogAcudoseNovo::executar(m_db, pai); };
    // The channel boxes' hints are the channel parameters (reports::dicasCanais).
    abrirRelatorios = [this](TFRelDosimetria&) { openDosReportOptions(*m_dm, idAtual(), this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_paginas = new QTabWidget(this);
    layout->addWidget(m_paginas);

    m_lista = new ListaDosimetrias(m_dm->tbdosCab, this);
    connect(m_lista, &ListaDosimetrias::baixarHistograma, this, &TFRelDosimetria::btnLogHistogramaClick);
    connect(m_lista, &ListaDosimetrias::filtrar, this, &TFRelDosimetria::btnFiltroClick);
    connect(m_lista, &ListaDosimetrias::imprimir, this, &TFRelDosimetria::btnRelatoriosClick);
    connect(m_lista, &ListaDosimetrias::excluir, this, &TFRelDosimetria::btnexcluirClick);
    // XML, GPS and eSocial go through executar, which checks for an empty command.
    connect(m_lista, &ListaDosimetrias::exportarXml, this, [this] { executar(exportarXml); });
    connect(m_lista, &ListaDosimetrias::exportarGps, this, [this] { executar(exportarGps); });
    connect(m_lista, &ListaDosimetrias::importar, this, &TFRelDosimetria::btnImportarClick);
    connect(m_lista, &ListaDosimetrias::mostrarRota, this, &TFRelDosimetria::btnRotaClick);
    connect(m_lista, &ListaDosimetrias::esocial, this, [this] { executar(abrirESocial); });
    connect(m_lista, &ListaDosimetrias::fechar, this, &QWidget::close);
    connect(m_lista, &ListaDosimetrias::abrir, this, &TFRelDosimetria::abrirAvaliacao);
    connect(m_lista, &ListaDosimetrias::ordenar, this, &TFRelDosimetria::ordenarPorTitulo);
    m_paginas->addTab(m_lista, QStringLiteral("Lista de dosimetrias"));

    // The summary is not a tab of its own. It is handed to ConjuntosDosimetria below, and its
    // signals still come here.
    m_resumo = new ResumoDosimetria(*m_dm, m_appDir, this);
    connect(m_resumo, &ResumoDosimetria::areaExclusao, this, &TFRelDosimetria::btnAreaExclusaoClick);
    connect(m_resumo, &ResumoDosimetria::recalcular, this, &TFRelDosimetria::btnRecalcularClick);
    connect(m_resumo, &ResumoDosimetria::exportar, this, [this] { executar(exportarLeituras); });
    connect(m_resumo, &ResumoDosimetria::conversao, this, &TFRelDosimetria::btnConversaoClick);
    connect(m_resumo, &ResumoDosimetria::jornadaRecalculada, this, [this](qint64 id) {
        // A recalculated workday reloads the details only if that evaluation is the one now open.
        if (m_idAberto == id)
            AbreRegistros();
    });

    // The images ask for the current id through a callback at each load, rather than keeping one.
    // They are built before the set pages, which take them by reference.
    m_imagens = new ImagensDosimetria(m_db, m_appDir, [this] { return idAtual(); }, this);
    m_conjuntos = new ConjuntosDosimetria(*m_dm, m_resumo, *m_imagens, this);
    connect(m_conjuntos, &ConjuntosDosimetria::paginaMudou, m_imagens, &ImagensDosimetria::carregar);
    m_paginas->addTab(m_conjuntos, QStringLiteral("Informações"));

    m_graficos = new GraficosDosimetria(this);
    connect(m_graficos, &GraficosDosimetria::estatisticaPedida, this, &TFRelDosimetria::Estatistica);
    m_paginas->addTab(m_graficos, QStringLiteral("Gráficos"));
    pintarAbas(m_paginas);
    // Connected after the tabs are added, so adding the first tab does not reach
    // paginaPrincipalMudou.
    connect(m_paginas, &QTabWidget::currentChanged, this, &TFRelDosimetria::paginaPrincipalMudou);

    // Every move of the header row reloads the summary fields.
    connect(m_dm->tbdosCab, &Dataset::currentChanged, m_resumo, &ResumoDosimetria::carregarCampos);
    resize(1200, 760);
}

TFRelDosimetria::~TFRelDosimetria() = default;

// --- Showing and closing -------------------------------------------------------------

void TFRelDosimetria::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only shows requested by code run FormShow. A show sent by the window system, such as
    // restoring a minimized window, keeps the tabs and the list as they were.
    if (!e->spontaneous())
        FormShow();
}

void TFRelDosimetria::FormShow()
{
    m_resumo->bloquearParametros();
    // Guards the tab resets so they do not reach paginaPrincipalMudou.
    m_programatico = true;
    m_paginas->setCurrentIndex(0);
    m_conjuntos->paginasClassicas()->setCurrentIndex(0);
    m_programatico = false;
    Dataset* cab = m_dm->tbdosCab;
    cab->close();
    // The list is reopened on each show. The default SQL is set only when none is there, so a
    // filter or an order set earlier is kept.
    if (cab->sql().isEmpty())
        cab->setSql(sqlListaPadrao());
    if (!cab->open())
        dialogs().erro(QStringLiteral("Erro ao abrir as avaliações: ") + cab->lastError());
    m_resumo->carregarCampos();
}

void TFRelDosimetria::closeEvent(QCloseEvent* e)
{
    // The list dataset and the details are closed before fechada is emitted.
    m_dm->tbdosCab->close();
    m_conjuntos->fecharDetalhes();
    Q_EMIT fechada();
    QWidget::closeEvent(e);
}

qint64 TFRelDosimetria::idAtual() const
{
    return idCorrente(*m_dm->tbdosCab);
}

bool TFRelDosimetria::conjuntoMini() const
{
    return m_conjuntos->miniNaFrente();
}

void TFRelDosimetria::ordenarPorTitulo(const QString& titulo)
{
    const auto sql = sqlListaOrdenada(titulo);
    // No SQL for this title means the column has no order, and the list stays as it is.
    if (!sql)
        return;
    Dataset* cab = m_dm->tbdosCab;
    cab->close();
    cab->setSql(*sql);
    cab->open();  // errors are ignored: the list stays closed
}

void TFRelDosimetria::atualizarLista()
{
    Dataset* cab = m_dm->tbdosCab;
    // A closed list, for example after a failed reorder, is opened rather than refreshed.
    if (cab->isOpen())
        cab->refresh();
    else
        cab->open();
    m_resumo->carregarCampos();
}

// --- Opening an evaluation --------------------------------------------------------------

void TFRelDosimetria::mostrarConjunto(bool mini)
{
    m_programatico = true;
    m_conjuntos->mostrar(mini);
    m_resumo->mostrarCanal3(mini);
    m_programatico = false;
}

void TFRelDosimetria::abrirAvaliacao()
{
    // An id of 0 means the list has no current row.
    if (idAtual() == 0)
        return;
    // Without the guard, this switch to "Informações" would enter paginaPrincipalMudou, which
    // calls abrirAvaliacao again.
    m_programatico = true;
    m_paginas->setCurrentIndex(1);
    m_programatico = false;
    const Dataset* cab = m_dm->tbdosCab;
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    mostrarConjunto(mini);
    // The Mini pages are prepared for the evaluation's kind of analysis before AbreRegistros fills
    // them.
    if (mini)
        m_conjuntos->prepararMini(cab->value(QStringLiteral("AnaliseFreq")).toInt());
    AbreRegistros();
    m_conjuntos->paginaAtualMudou();
}

void TFRelDosimetria::paginaPrincipalMudou(int index)
{
    // Tab changes made by code and an empty list are ignored. Index 0, the list, needs no work.
    if (m_programatico || idAtual() == 0)
        return;
    const Dataset* cab = m_dm->tbdosCab;
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    if (index == 1) {
        // A Mini is recalculated keeping its Lavg, then shown.
        if (mini)
            RecalculoNovo(true);
        abrirAvaliacao();
    } else if (index == 2) {
        if (mini)
            RecalculoNovo(true);
        // For "Gráficos", the report data and bands are prepared first. The chart tabs then depend
        // on the model and on whether AnaliseFreq is nonzero.
        PrepRelatorio();
        m_graficos->prepararAbas(mini, cab->value(QStringLiteral("AnaliseFreq")).toInt() != 0);
    }
}

void TFRelDosimetria::setLeituras(std::shared_ptr<LeiturasDos> l)
{
    m_leituras = std::move(l);
    // One shared LeiturasDos is used by this window and the set pages. The charts reload their
    // channels from it on every call.
    m_conjuntos->setLeituras(m_leituras);
    m_graficos->carregarCanais(*m_leituras);
}

void TFRelDosimetria::AbreRegistros()
{
    // Other handlers compare an id with m_idAberto to decide whether the shown details must be
    // reloaded.
    m_idAberto = idAtual();
    m_conjuntos->abrirDetalhes(m_idAberto);
    m_resumo->abrirDetalhes(m_idAberto);
    // The readings are read once, only the shown columns, for grids and charts.
    auto l = std::make_shared<LeiturasDos>();
    const Dataset* cab = m_dm->tbdosCab;
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    // The classic grid shows 31.5 Hz and the octaves of both channels; the
    // Mini only its channel-1 bands of the kind of analysis.
    std::vector<int> bandas;
    if (mini)
        bandas = bandasExibidas(true, cab->value(QStringLiteral("AnaliseFreq")).toInt());
    else
        bandas.assign(bandasOitava().begin(), bandasOitava().end());
    lerLeiturasDos(m_db, m_idAberto, *l, nullptr, &bandas, !mini);
    // Read after the details are opened, from the results dataset's current row.
    Tempo_Pausado = m_dm->tbdosRes->text(QStringLiteral("TempoPausa"));
    m_conjuntos->atualizarTitulos(*cab);
    setLeituras(std::move(l));
    // Fits the columns of small grids (at most 5 rows), such as result grids. The list grid is
    // never resized here.
    for (QTableView* g : findChildren<QTableView*>())
        if (g->model() && g->model()->rowCount() <= 5 && g != m_lista->grade())
            g->resizeColumnsToContents();
    m_resumo->carregarCampos();
}

// --- Commands of the list ---------------------------------------------------------------

void TFRelDosimetria::executar(const std::function<void(TFRelDosimetria&)>& comando)
{
    // An empty command, one that was never set, shows a message instead of being called.
    if (comando)
        comando(*this);
    else
        dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
}

void TFRelDosimetria::btnLogHistogramaClick()
{
    if (!abrirDownload) {
        dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
        return;
    }
    abrirDownload(this);
    // The list is refreshed after the download so that new evaluations appear.
    atualizarLista();
}

void TFRelDosimetria::btnFiltroClick()
{
    // The filter dialog works on tbdosCab itself. Afterwards the summary follows the new current
    // row.
    TFFiltroDos f(m_db, m_dm->tbdosCab, this);
    f.exec();
    m_resumo->carregarCampos();
}

void TFRelDosimetria::btnRelatoriosClick()
{
    if (idAtual() == 0) {
        dialogs().message(MsgIcon::Warning, QStringLiteral("Acudose"), QString::fromUtf8(kMsgRegistroNaoEncontrado));
        return;
    }
    if (!abrirRelatorios) {
        dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
        return;
    }
    // Order matters: band filtering is dropped, the evaluation is opened for the report, the
    // details and bands are reloaded from that state, and only then is the options screen opened.
    // A failure is shown, but the steps still run.
    m_conjuntos->semFiltroDeBandas();
    // Opened as qhs-cli opens it (a Mini recalculated keeping its Lavg, then
    // prepared), so that both print the same pages.
    mostrarFalha(reports::abrirAvaliacaoParaRelatorio(m_db, idAtual()));
    AbreRegistros();
    PreparaBandas();
    abrirRelatorios(*this);
}

void TFRelDosimetria::btnImportarClick()
{
    if (!abrirImportacao) {
        dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
        return;
    }
    abrirImportacao(*this);
    atualizarLista();
}

void TFRelDosimetria::btnexcluirClick()
{
    const qint64 id = idAtual();
    if (id == 0) {
        dialogs().message(MsgIcon::Warning, QStringLiteral("Acudose"), QString::fromUtf8(kMsgRegistroNaoEncontrado));
        return;
    }
    if (!dialogs().askYesNo(QStringLiteral("Aviso"), QString::fromUtf8(kPerguntaExcluirAvaliacao)))
        return;
    // A failure is shown, but the rest still runs. If the deleted evaluation was the open one, its
    // details are closed and the readings are replaced by an empty set, so no grid or chart keeps
    // showing it.
    mostrarFalha(excluirAvaliacao(m_db, id));
    if (m_idAberto == id) {
        m_idAberto = 0;
        m_conjuntos->fecharDetalhes();
        m_resumo->fecharDetalhes();
        setLeituras(std::make_shared<LeiturasDos>());
    }
    atualizarLista();
}

void TFRelDosimetria::btnRotaClick()
{
    const qint64 id = idAtual();
    if (id == 0) {
        dialogs().message(MsgIcon::Warning, QStringLiteral("Acudose"), QString::fromUtf8(kMsgRegistroNaoEncontrado));
        return;
    }
    QString pagina;
    // gerarMapaRota writes the generated page's path into pagina, which the shell then opens. A
    // failure to open it is only a warning.
    const Status st = gerarMapaRota(m_db, id, m_appDir, &pagina);
    if (!st) {
        mostrarFalha(st);
        return;
    }
    if (const Status aberto = shell::execFile(pagina); !aberto)
        dialogs().aviso(aberto.message());
}

// --- Commands of the "Resumo" page ---------------------------------------------------------

void TFRelDosimetria::btnAreaExclusaoClick()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    TFCorteDosimetria corte(m_db, id, this);
    // While the modal cut dialog is open, each change it reports reloads the details and the
    // report data.
    connect(&corte, &TFCorteDosimetria::avaliacaoAlterada, this, [this] {
        AbreRegistros();
        PrepRelatorio();
    });
    corte.exec();
}

void TFRelDosimetria::btnRecalcularClick()
{
    if (idAtual() == 0)
        return;
    if (!dialogs().askYesNo(QStringLiteral("Recálculo"), QString::fromUtf8(kPerguntaRecalcular)))
        return;
    // The message appears only on success, because RecalculoNovo shows its own failures.
    if (RecalculoNovo(false))
        dialogs().info(QString::fromUtf8(kMsgCalculoConcluido));
}

// Returns false with no current row or when the recalculation fails; otherwise true.
bool TFRelDosimetria::RecalculoNovo(bool manterLavg)
{
    const qint64 id = idAtual();
    if (id == 0)
        return false;
    RecalculoOpcoes op;
    op.manterLavg = manterLavg;
    const Result<ResultadoDos> st = recalculoNovo(m_db, id, op);
    if (!st) {
        mostrarFalha(st.status());
        return false;
    }
    // The results, events and the Mini's per-reading Lavg changed.
    if (m_idAberto == id) {
        // Fast path: when the loaded readings belong to this evaluation and their Lavg can be
        // reread, only results, events and Lavg are refreshed. setLeituras with the same pointer
        // pushes the changed data to the charts. Any other case does a full AbreRegistros.
        if (m_leituras->idDos == id && relerLavg(m_db, *m_leituras)) {
            m_conjuntos->reabrirResultados(id);
            m_conjuntos->reabrirEventos(id);
            Tempo_Pausado = m_dm->tbdosRes->text(QStringLiteral("TempoPausa"));
            setLeituras(m_leituras);
            m_resumo->carregarCampos();
        } else {
            AbreRegistros();
        }
    }
    return true;
}

void TFRelDosimetria::btnConversaoClick()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    const Dataset* cab = m_dm->tbdosCab;
    const int af = cab->value(QStringLiteral("AnaliseFreq")).toInt();
    // Conversion exists only for a Mini whose analysis is third-octave (grouped into octaves) or
    // already regrouped (the grouping is undone).
    if (!ehModeloMini(cab->text(QStringLiteral("Modelo"))) || (af != TercosOitava && af != TercosReagrupados)) {
        dialogs().message(MsgIcon::Warning, QStringLiteral("Atenção"), QString::fromUtf8(kMsgRecursoIndisponivel));
        return;
    }
    const bool reagrupar = af == TercosOitava;
    if (!dialogs().askYesNo(QStringLiteral("Conversão"),
                            reagrupar ? QStringLiteral("Deseja agrupar as bandas de terço de oitava em oitavas?")
                                      : QStringLiteral("Deseja desfazer o agrupamento em oitavas?")))
        return;
    const Result<ResultadoDos> st = reagrupar ? reagruparEmOitavas(m_db, id) : desfazerReagrupamento(m_db, id);
    if (!st) {
        mostrarFalha(st.status());
        return;
    }
    // The header row is refreshed because the conversion changes the evaluation's stored analysis.
    m_dm->tbdosCab->refresh();
    if (m_idAberto == id)
        AbreRegistros();
}

// --- Charts ------------------------------------------------------------------------------------

void TFRelDosimetria::PrepRelatorio()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    // A failure to prepare is shown, and the details are still refreshed. They are fully reopened
    // if another evaluation was open, otherwise only the results are.
    mostrarFalha(prepararRelatorio(m_db, id));
    if (m_idAberto != id)
        AbreRegistros();
    else
        m_conjuntos->reabrirResultados(id);
    PreparaBandas();
}

void TFRelDosimetria::PreparaBandas()
{
    const qint64 id = idAtual();
    const Dataset* cab = m_dm->tbdosCab;
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    const int af = cab->value(QStringLiteral("AnaliseFreq")).toInt();
    // Two band sets are read, a = 0 and a = 1, with the flag a == 1, and each goes to chart slot
    // a. With no current row both slots get empty points, which clears them. A read error shows
    // its status and leaves that slot empty.
    for (int a = 0; a < 2; ++a) {
        std::vector<PontoBanda> pontos;
        if (id != 0) {
            const Result<NiveisBandas> niveis = lerBandasResultado(m_db, id, a == 1);
            if (niveis)
                pontos = pontosBandas(mini, af, *niveis);
            else
                dialogs().show(niveis.status());
        }
        m_graficos->setBandas(a, std::move(pontos));
    }
}

void TFRelDosimetria::Estatistica()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    // Fails with the error message; on success the statistics go to the charts.
    const Result<Estatisticas> e = estatistica(m_db, id);
    if (!e) {
        dialogs().erro(QStringLiteral("Erro ao calcular a estatística: ") + e.message());
        return;
    }
    m_graficos->setEstatistica(*e);
}

}  // namespace qhs::noise
