#include "vibration/screens/RelVibracao.h"

#include "data/DM.h"
#include "exchange/db/Exportacao.h"
#include "exchange/db/Planilhas.h"
#include "exchange/screens/PlanilhaGps.h"
#include "noise/RouteMap.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "vibration/Componentes.h"
#include "vibration/screens/FiltroVib.h"
#include "vibration/screens/RelVibCheck.h"
#include "vibration/screens/RelVibracaoCanal.h"
#include "vibration/screens/RelVibracaoComum.h"
#include "vibration/screens/RelVibracaoInformacoes.h"
#include "vibration/screens/RelVibracaoLista.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qhs::vibration {

namespace {

const char* const kMsgIndisponivel = "Função não disponível nesta versão.";

QString tipoCanal(QSqlDatabase& db, qint64 idVib, VibCanal c)
{
    return vibLerLinha(db, QStringLiteral("tb_vib_cab"), idVib).value(QStringLiteral("Tipo") + vibSufixoCanal(c)).toString().trimmed();
}

bool conectado(const QString& tipo)
{
    return !tipo.isEmpty() && tipo != u"NC";
}

}  // namespace

TFRelVibracao::TFRelVibracao(data::DM* dm, const QString& appDir, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_db(dm->Conexao), m_appDir(appDir)
{
    setWindowTitle(QStringLiteral("Relatório de vibração"));
    setObjectName(QStringLiteral("FRelVibracao"));
    auto* l = new QVBoxLayout(this);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl1"));
    l->addWidget(m_paginas);

    m_lista = new ListaVib(m_paginas);
    m_paginas->addTab(m_lista, QStringLiteral("Lista de dosimetrias"));
    connect(m_lista, &ListaVib::abrir, this, &TFRelVibracao::DBGrid5DblClick);
    connect(m_lista, &ListaVib::ordenar, this, &TFRelVibracao::DBGrid5TitleClick);
    connect(m_lista, &ListaVib::baixarHistograma, this, &TFRelVibracao::btnLogHistogramaClick);
    connect(m_lista, &ListaVib::filtrar, this, &TFRelVibracao::btnFiltroClick);
    connect(m_lista, &ListaVib::excluir, this, &TFRelVibracao::btnexcluirClick);
    connect(m_lista, &ListaVib::exportarXml, this, &TFRelVibracao::btnExportarXmlClick);
    connect(m_lista, &ListaVib::exportarGps, this, &TFRelVibracao::btnExportarGpsClick);
    connect(m_lista, &ListaVib::importar, this, &TFRelVibracao::btnImportarClick);
    connect(m_lista, &ListaVib::mostrarRota, this, &TFRelVibracao::btnRotaClick);
    connect(m_lista, &ListaVib::esocial, this, [this] { executar(abrirESocial); });
    connect(m_lista, &ListaVib::fechar, this, &QWidget::close);

    m_info = new QTabWidget(m_paginas);
    m_info->setObjectName(QStringLiteral("PageResumo"));
    m_gerais = new InformacoesVib(m_db, m_dm, m_info);
    auto* rolagem = new QScrollArea(m_info);
    rolagem->setWidget(m_gerais);
    rolagem->setWidgetResizable(true);
    m_info->addTab(rolagem, QStringLiteral(" Informações gerais "));
    connect(m_gerais, &InformacoesVib::alterada, this, &TFRelVibracao::atualizarLista);

    auto* resumo = new QWidget(m_info);
    auto* rl = new QVBoxLayout(resumo);
    m_resumo = new QTabWidget(resumo);
    m_resumo->setObjectName(QStringLiteral("PageCanais"));
    auto* gerar = botaoVib(QStringLiteral("Gerar Relatório"), QStringLiteral("btnImprimir"), resumo);
    connect(gerar, &QPushButton::clicked, this, &TFRelVibracao::btnImprimirClick);
    rl->addWidget(gerar, 0, Qt::AlignLeft);
    rl->addWidget(m_resumo);
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        auto* p = new CanalVib(m_db, c, m_appDir, m_resumo);
        m_canal[int(c)] = p;
        p->setPrintFlags(&m_flags);
        m_resumo->addTab(p, QStringLiteral("Canal ") + vibLetraCanal(c));
        connect(p, &CanalVib::selecionarComponente, this, [this, c] { btnMontarAvaliacaoClick(c); });
        connect(p, &CanalVib::eliminarComponente, this, [this, c] { btnEliminarClick(c); });
        connect(p, &CanalVib::areaExclusao, this, [this, c] { btnAreaExclusaoClick(c); });
        connect(p, &CanalVib::redefinir, this, [this, c] { btnRedefinirClick(c); });
        connect(p, &CanalVib::notasEditadas, this, [this](const QString& col, const QString& t) {
            if (m_idAberto > 0)
                (void)gravarCampoVib(m_db, m_idAberto, col, t);
        });
        connect(p->subpaginas(), &QTabWidget::currentChanged, this, [this, p](int i) {
            if (i == 2)
                p->atualizarResultado(&m_flags);
        });
    }
    connect(m_resumo, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < 2)
            m_canal[i]->mostrarSePendente();
    });
    m_info->addTab(resumo, QStringLiteral("Resumo das medições"));
    m_paginas->addTab(m_info, QStringLiteral("Informações"));
    for (QTabWidget* t : {m_paginas, m_info, m_resumo})
        pintarAbasVib(t);
    connect(m_paginas, &QTabWidget::currentChanged, this, &TFRelVibracao::paginaPrincipalMudou);
    connect(m_info, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            canalMostrado();
    });

    abrirRelatorio = [](TFRelVibracao& s) {
        TFRelVibCheck dlg(s.m_db, s.m_idAberto, s.m_appDir, &s);
        dlg.exec();
    };
    abrirPagina = [](const QString& pagina) { (void)shell::execFile(pagina); };
    resize(1200, 760);
}

TFRelVibracao::~TFRelVibracao() = default;

void TFRelVibracao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

bool TFRelVibracao::event(QEvent* e)
{
    // Back from a modal screen (the download): the list may have grown.
    if (e->type() == QEvent::WindowActivate && m_mostrada && m_paginas->currentIndex() == 0)
        atualizarLista();
    return QWidget::event(e);
}

void TFRelVibracao::closeEvent(QCloseEvent* e)
{
    Q_EMIT fechada();
    QWidget::closeEvent(e);
}

void TFRelVibracao::FormShow()
{
    m_paginas->setCurrentIndex(0);
    m_info->setCurrentIndex(0);
    // Every stored evaluation is a Tremora's.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("update tb_vib_cab set Modelo = ?"));
    q.addBindValue(QStringLiteral("Tremora"));
    q.exec();
    atualizarLista();
}

void TFRelVibracao::atualizarLista()
{
    const qint64 atual = idAtual();
    const Result<std::vector<QVariantMap>> r = listarAvaliacoesVib(m_db, m_filtro, m_ordem);
    if (!r) {
        dialogs().show(r.status());
        return;
    }
    m_lista->mostrar(*r);
    if (atual > 0)
        m_lista->selecionar(atual);
}

qint64 TFRelVibracao::idAtual() const
{
    return m_lista->idAtual();
}

void TFRelVibracao::DBGrid5DblClick()
{
    if (idAtual() <= 0)
        return;
    m_paginas->setCurrentIndex(1);
    abrirInformacoes();
}

void TFRelVibracao::DBGrid5TitleClick(const QString& titulo)
{
    const std::optional<QString> col = vibColunaOrdem(titulo);
    if (!col)
        return;
    m_ordem = *col;
    m_filtro.reset();
    atualizarLista();
}

void TFRelVibracao::paginaPrincipalMudou(int i)
{
    m_info->setCurrentIndex(0);
    m_resumo->setCurrentIndex(0);
    for (CanalVib* c : m_canal)
        c->subpaginas()->setCurrentIndex(0);
    if (i == 1)
        abrirInformacoes();
}

void TFRelVibracao::abrirInformacoes()
{
    const qint64 id = idAtual();
    if (id <= 0)
        return;
    if (id != m_idAberto)
        m_flags = VibPrintFlags{};
    m_idAberto = id;
    m_gerais->carregar(id);
    // The channel page in front reads its samples now, the other when shown.
    const VibCanal frente = conectado(tipoCanal(m_db, id, VibCanal::A)) ? VibCanal::A : VibCanal::B;
    for (VibCanal c : {VibCanal::A, VibCanal::B}) {
        const QString tipo = tipoCanal(m_db, id, c);
        m_resumo->setTabVisible(int(c), conectado(tipo));
        if (conectado(tipo))
            m_canal[int(c)]->carregar(id, tipo, c != frente);
        else
            m_canal[int(c)]->limpar();
    }
}

void TFRelVibracao::canalMostrado()
{
    // The channel page in front is a connected one: A when connected, else B.
    if (m_idAberto > 0 && !conectado(tipoCanal(m_db, m_idAberto, VibCanal::A)))
        m_resumo->setCurrentIndex(1);
}

void TFRelVibracao::executar(const std::function<void(TFRelVibracao&)>& comando)
{
    if (comando)
        comando(*this);
    else
        dialogs().aviso(QString::fromUtf8(kMsgIndisponivel));
}

void TFRelVibracao::btnLogHistogramaClick()
{
    if (!abrirDownload) {
        dialogs().aviso(QString::fromUtf8(kMsgIndisponivel));
        return;
    }
    abrirDownload(this);
    atualizarLista();
}

void TFRelVibracao::btnFiltroClick()
{
    TFFiltroVib dlg(m_db, QDate::currentDate(), this);
    if (dlg.exec() == QDialog::Accepted)
        m_filtro = dlg.filtro();
    else
        m_filtro.reset();
    atualizarLista();
}

void TFRelVibracao::btnexcluirClick()
{
    const qint64 id = idAtual();
    if (id <= 0)
        return;
    if (!dialogs().askYesNo(QStringLiteral("ATENÇÃO"), QStringLiteral("Deseja excluir o registro selecionado?")))
        return;
    dialogs().show(excluirAvaliacaoVib(m_db, id));
    if (id == m_idAberto) {
        m_idAberto = 0;
        for (CanalVib* c : m_canal)
            c->limpar();
    }
    atualizarLista();
}

void TFRelVibracao::btnExportarXmlClick()
{
    if (exportarXml) {
        exportarXml(*this);
        return;
    }
    const qint64 id = idAtual();
    if (id <= 0)
        return;
    const QString pasta = dialogs().chooseFolder(QStringLiteral("Selecione uma pasta"), m_appDir);
    if (pasta.isEmpty())
        return;  // a cancelled dialog writes nothing
    dialogs().show(exchange::exportarAvaliacao(m_db, exchange::TipoAvaliacao::Vibracao, id, pasta).status());
}

void TFRelVibracao::btnExportarGpsClick()
{
    if (exportarGps) {
        exportarGps(*this);
        return;
    }
    const qint64 id = idAtual();
    if (id <= 0)
        return;
    exchange::salvarPlanilhaGps(m_appDir, [&](const QString& arquivo) { return exchange::exportarGpsVib(m_db, id, arquivo); });
}

void TFRelVibracao::btnImportarClick()
{
    executar(abrirImportacao);
}

void TFRelVibracao::btnRotaClick()
{
    const qint64 id = idAtual();
    if (id <= 0)
        return;
    const Result<std::vector<std::pair<double, double>>> pontos = lerPontosGpsVib(m_db, id);
    if (!pontos) {
        dialogs().show(pontos.status());
        return;
    }
    const QDir app(m_appDir);
    QFile modelo(app.filePath(QString::fromLatin1(noise::kArquivoModeloMapa)));
    if (!modelo.open(QIODevice::ReadOnly)) {
        dialogs().atencao(QStringLiteral("Modelo do mapa não encontrado: ") + modelo.fileName());
        return;
    }
    std::vector<noise::PontoGps> p;
    for (const auto& [lat, lng] : *pontos)
        p.push_back({lat, lng});
    const QString pagina = noise::gerarPaginaMapa(QString::fromUtf8(modelo.readAll()), p);
    QFile saida(app.filePath(QString::fromLatin1(noise::kArquivoMapa)));
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(pagina.toUtf8()) < 0) {
        dialogs().erro(QStringLiteral("Não foi possível gravar o mapa: ") + saida.errorString());
        return;
    }
    saida.close();
    if (abrirPagina)
        abrirPagina(saida.fileName());
}

void TFRelVibracao::btnMontarAvaliacaoClick(VibCanal c)
{
    if (m_idAberto <= 0)
        return;
    if (!selecionarComponente) {
        dialogs().aviso(QString::fromUtf8(kMsgIndisponivel));
        return;
    }
    const QList<qint64> novos = selecionarComponente(m_db, m_idAberto, c, this, &m_flags);
    m_canal[int(c)]->carregar(m_idAberto, tipoCanal(m_db, m_idAberto, c));
    if (!novos.isEmpty())
        for (int r = 0; r < m_canal[int(c)]->gradeComponentes()->rowCount(); ++r)
            if (idDaLinha(m_canal[int(c)]->gradeComponentes(), r) == novos.last())
                m_canal[int(c)]->gradeComponentes()->setCurrentCell(r, 0);
}

void TFRelVibracao::btnEliminarClick(VibCanal c)
{
    const qint64 idCom = m_canal[int(c)]->componenteAtual();
    if (idCom <= 0)
        return;
    if (!dialogs().askYesNo(QStringLiteral("Exclusão da Componente"), QStringLiteral("Deseja excluir a componente selecionada")))
        return;
    // "Componente excluída" only when the deletion went through; a failure is said as such.
    dialogs().show(excluirComponente(m_db, c, idCom, &m_flags));
    m_canal[int(c)]->carregar(m_idAberto, tipoCanal(m_db, m_idAberto, c));
}

void TFRelVibracao::btnAreaExclusaoClick(VibCanal c)
{
    CanalVib* p = m_canal[int(c)];
    const QList<qint64> ids = p->amostrasSelecionadas();
    if (p->componenteAtual() <= 0 || ids.isEmpty())
        return;
    dialogs().show(cortarAmostras(m_db, c, p->componenteAtual(), ids, &m_flags));
    p->carregar(m_idAberto, tipoCanal(m_db, m_idAberto, c));
}

void TFRelVibracao::btnRedefinirClick(VibCanal c)
{
    CanalVib* p = m_canal[int(c)];
    if (p->componenteAtual() <= 0)
        return;
    const qint64 atual = p->componenteAtual();
    dialogs().show(redefinirAmostras(m_db, c, atual, &m_flags));
    p->carregar(m_idAberto, tipoCanal(m_db, m_idAberto, c));
}

void TFRelVibracao::btnImprimirClick()
{
    if (m_idAberto <= 0)
        return;
    // A described component without exposure time stops before any calculation.
    if (const Status st = verificarTemposExposicao(m_db, m_idAberto); !st) {
        if (st.severity() == Severity::Warning)
            dialogs().atencao(st.message());
        else
            dialogs().show(st);
        return;
    }
    if (abrirRelatorio)
        abrirRelatorio(*this);
    for (VibCanal c : {VibCanal::A, VibCanal::B})
        if (m_canal[int(c)]->componentes() > 0)
            m_canal[int(c)]->carregar(m_idAberto, tipoCanal(m_db, m_idAberto, c));
}

}  // namespace qhs::vibration
