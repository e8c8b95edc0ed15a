#include "noise/screens/RelDosimetria.h"

#include "data/DM.h"
#include "noise/Bandas.h"
#include "noise/BandasDb.h"
#include "noise/Estatistica.h"
#include "noise/Recalculo.h"
#include "noise/RouteMap.h"
#include "noise/screens/BaixaLogAcudose.h"
#include "noise/screens/CorteDosimetria.h"
#include "noise/screens/FiltroDos.h"
#include "noise/screens/RelDosCheck.h"
#include "noise/screens/RelDosimetriaModels.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/Shell.h"
#include "registers/Pickers.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qhs::noise {

// One header edit: which dataset and column it shows, how, and whether the
// fifteenth click unlocks it.
struct TFRelDosimetria::Campo {
    enum Tipo { Texto, Numero, Data, Hora };
    QString nome;        // "NCDos1", or "vfi.ValorDB" for the final verification
    QString coluna;
    bool verificacao = false;
    Tipo tipo = Texto;
    int decimais = -1;   // -1: as stored
    bool editavel = false;   // always editable
    bool bloqueavel = false; // one of the 21 unlocked by the fifteenth click
    QLineEdit* edit = nullptr;
    QString mostrado;
};

namespace {

const char* const kCaptionsGraficosClassico[] = {"   Dosímetro 1    ", "   Dosímetro 2    ", "   Dosímetro 3    ",
                                                 "   Freq. LEQ      ", "   Freq. LEQ db(A)   ", "   Estatística    "};
const char* const kCaptionsGraficosMini[] = {"   Dosímetro 1    ", "   Dosímetro 2    ", "   Dosímetro 3    ",
                                             "   Freq. LEQ      ", "   Freq. LEQ db(A)", "   Estatística    "};

// The selected tab's caption in red, the others in black.
void pintarAbas(QTabWidget* t)
{
    auto pintar = [t](int atual) {
        for (int i = 0; i < t->count(); ++i)
            t->tabBar()->setTabTextColor(i, i == atual ? Qt::red : Qt::black);
    };
    QObject::connect(t, &QTabWidget::currentChanged, t, pintar);
    pintar(t->currentIndex());
}

QTableView* novaGrade(QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setDefaultSectionSize(78);
    return g;
}

// "31.5", "63", "125", ... "1K", "2K" for the octaves; the third octaves by their frequency.
QString tituloBanda(int banda)
{
    static const QMap<int, QString> oitavas = {{B31_5, QStringLiteral("31.5")}, {B62_5, QStringLiteral("63")},
                                               {B125, QStringLiteral("125")},   {B250, QStringLiteral("250")},
                                               {B500, QStringLiteral("500")},   {B1K, QStringLiteral("1K")},
                                               {B2K, QStringLiteral("2K")},     {B4K, QStringLiteral("4K")},
                                               {B8K, QStringLiteral("8K")}};
    if (oitavas.contains(banda))
        return oitavas.value(banda);
    return QString::fromLatin1(infoBandas()[size_t(banda)].sufixo);
}

QPushButton* botao(const QString& texto, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setAutoDefault(false);
    return b;
}

QToolButton* botaoPequeno(const QString& texto, const QString& dica, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

bool mesmoTexto(const QVariant& a, const QString& b)
{
    return a.toString().trimmed() == b.trimmed();
}

}  // namespace

TFRelDosimetria::TFRelDosimetria(data::DM* dm, const QString& appDir, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_db(dm->Conexao), m_appDir(appDir), m_leituras(std::make_shared<LeiturasDos>())
{
    setWindowTitle(QString::fromUtf8(kCaptionTela));
    abrirDownload = [this](QWidget* pai) { TFBaixaLogAcudoseNovo::executar(m_db, pai); };
    abrirRelatorios = [this](TFRelDosimetria&) {
        // The channel parameters as hints of the report screen's channel boxes.
        QStringList dicas;
        const Dataset* cab = m_dm->tbdosCab;
        for (int c = 1; c <= 2; ++c) {
            const QString n = QString::number(c);
            dicas << QStringLiteral("Nível de critério: ") + formatValue(cab->value(QStringLiteral("NCDos") + n), {}) +
                         QStringLiteral("\nNível limiar: ") + formatValue(cab->value(QStringLiteral("THDos") + n), {}) +
                         QStringLiteral("\nTaxa de dobra: ") + formatValue(cab->value(QStringLiteral("FDDos") + n), {}) +
                         QStringLiteral("\nPond. frequência: ") + cab->text(QStringLiteral("PFDos") + n) +
                         QStringLiteral("\nPond. temporal: ") + cab->text(QStringLiteral("PTDos") + n);
        }
        openDosReportOptions(*m_dm, idAtual(), this, dicas);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_paginas = new QTabWidget(this);
    layout->addWidget(m_paginas);
    m_paginas->addTab(criarLista(), QStringLiteral("Lista de dosimetrias"));

    m_conjuntos = new QStackedWidget(this);
    m_pageAcudose = new QTabWidget(m_conjuntos);
    m_pageMini = new QTabWidget(m_conjuntos);
    m_resumo = criarResumo();

    // Classic page set: two channels.
    m_pageAcudose->addTab(m_resumo, QStringLiteral("Resumo"));
    {
        m_pageAcudose->addTab(criarGradeEventos(m_pageAcudose, QStringLiteral("GridEve")), QStringLiteral("Eventos"));

        m_gridLeiClassica = novaGrade(m_pageAcudose);
        m_modeloLeiClassica = new LeiturasModelo(m_gridLeiClassica);
        m_gridLeiClassica->setModel(m_modeloLeiClassica);
        m_pageAcudose->addTab(m_gridLeiClassica, QStringLiteral("Leituras"));

        auto* res = novaGrade(m_pageAcudose);
        m_modeloResClassico = new DatasetModel(m_dm->tbdosRes, res);
        m_modeloResClassico->setReadOnly(true);
        res->setModel(m_modeloResClassico);
        m_pageAcudose->addTab(res, QStringLiteral("Resultados"));
        m_pageAcudose->addTab(criarImagens(false), QStringLiteral("Imagens"));
    }
    // Mini page set: three channels and the bands.
    {
        for (int c = 0; c < 3; ++c)
            m_pageMini->addTab(criarPaginaCanalMini(c), QStringLiteral("Dosímetro %1").arg(c + 1, 2, 10, QLatin1Char('0')));
        m_paginaFreq = new QWidget(m_pageMini);
        auto* lf = new QVBoxLayout(m_paginaFreq);
        auto* split = new QSplitter(Qt::Vertical, m_paginaFreq);
        m_gridFreqRes = novaGrade(split);
        m_modeloFreqRes = new DatasetModel(m_dm->tbdosRes, m_gridFreqRes);
        m_modeloFreqRes->setReadOnly(true);
        m_gridFreqRes->setModel(m_modeloFreqRes);
        m_gridFreqLei = novaGrade(split);
        m_modeloFreqLei = new LeiturasModelo(m_gridFreqLei);
        m_modeloFreqLei->setDestacarExcluidas(true);
        m_gridFreqLei->setModel(m_modeloFreqLei);
        split->addWidget(m_gridFreqRes);
        split->addWidget(m_gridFreqLei);
        split->setStretchFactor(1, 4);
        lf->addWidget(split);
        m_pageMini->addTab(m_paginaFreq, QStringLiteral("Frenquências"));

        m_pageMini->addTab(criarGradeEventos(m_pageMini, QStringLiteral("GridEveMini")), QStringLiteral("Eventos"));
        m_pageMini->addTab(criarImagens(true), QStringLiteral("Imagens"));
    }
    m_conjuntos->addWidget(m_pageAcudose);
    m_conjuntos->addWidget(m_pageMini);
    pintarAbas(m_pageAcudose);
    pintarAbas(m_pageMini);
    connect(m_pageAcudose, &QTabWidget::currentChanged, this, [this] { conjuntoMudouPagina(); });
    connect(m_pageMini, &QTabWidget::currentChanged, this, [this] { conjuntoMudouPagina(); });

    m_paginas->addTab(m_conjuntos, QStringLiteral("Informações"));
    m_paginas->addTab(criarGraficos(), QStringLiteral("Gráficos"));
    pintarAbas(m_paginas);
    connect(m_paginas, &QTabWidget::currentChanged, this, &TFRelDosimetria::paginaPrincipalMudou);

    connect(m_dm->tbdosCab, &Dataset::currentChanged, this, [this] {
        carregarCampos();
        const int r = m_dm->tbdosCab->recNo();
        if (r >= 0 && m_lista->currentIndex().row() != r) {
            const QSignalBlocker b(m_lista->selectionModel());
            m_lista->setCurrentIndex(m_lista->model()->index(r, 0));
        }
    });
    resize(1200, 760);
}

TFRelDosimetria::~TFRelDosimetria() = default;

// --- Building the pages ------------------------------------------------------------

QWidget* TFRelDosimetria::criarLista()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* barra = new QHBoxLayout;
    auto* btnLog = botao(QStringLiteral("Baixar Histograma"), w);
    auto* btnFiltro = botao(QStringLiteral(" Filtrar"), w);
    auto* btnRel = botao(QStringLiteral("Imprimir"), w);
    auto* btnExcluir = botao(QStringLiteral("Excluir dosimetria"), w);
    auto* btnExportar = botao(QStringLiteral("Exportar"), w);
    auto* btnImportar = botao(QStringLiteral("Importar"), w);
    auto* btnRota = botao(QStringLiteral("Mostrar Rota"), w);
    auto* btnSair = botao(QStringLiteral("Fechar"), w);
    btnLog->setObjectName(QStringLiteral("btnLogHistograma"));
    btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    btnRel->setObjectName(QStringLiteral("btnRelatorios"));
    btnExcluir->setObjectName(QStringLiteral("btnexcluir"));
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnRota->setObjectName(QStringLiteral("btnRota"));
    btnSair->setObjectName(QStringLiteral("btnsair"));
    auto* menu = new QMenu(btnExportar);
    menu->addAction(QStringLiteral("Exportar avaliação (XML)"), this, [this] {
        if (exportarXml)
            exportarXml(*this);
        else
            dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
    });
    menu->addAction(QStringLiteral("Coordenadas GPS (planilha)"), this, [this] {
        if (exportarGps)
            exportarGps(*this);
        else
            dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
    });
    connect(btnExportar, &QPushButton::clicked, this,
            [btnExportar, menu] { menu->popup(btnExportar->mapToGlobal(QPoint(0, btnExportar->height()))); });
    connect(btnLog, &QPushButton::clicked, this, &TFRelDosimetria::btnLogHistogramaClick);
    connect(btnFiltro, &QPushButton::clicked, this, &TFRelDosimetria::btnFiltroClick);
    connect(btnRel, &QPushButton::clicked, this, &TFRelDosimetria::btnRelatoriosClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFRelDosimetria::btnexcluirClick);
    connect(btnImportar, &QPushButton::clicked, this, &TFRelDosimetria::btnImportarClick);
    connect(btnRota, &QPushButton::clicked, this, &TFRelDosimetria::btnRotaClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* b : {btnLog, btnFiltro, btnRel, btnExcluir, btnExportar, btnImportar, btnRota})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(btnSair);
    l->addLayout(barra);

    m_lista = novaGrade(w);
    m_lista->setObjectName(QStringLiteral("DBGrid5"));
    auto* modelo = new ModeloLista(m_dm->tbdosCab, m_lista);
    modelo->setReadOnly(true);
    modelo->setColumns({{QStringLiteral("id_imp"), QStringLiteral("I"), {}, true},
                        {QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("0000"), true},
                        {QStringLiteral("Data"), QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"), true},
                        {QStringLiteral("Hora"), QStringLiteral("Hora"), QStringLiteral("hh:nn:ss"), true},
                        {QStringLiteral("Modelo"), QStringLiteral("Modelo"), {}, true},
                        {QStringLiteral("NumSerie"), QStringLiteral("N de série"), {}, true},
                        {QStringLiteral("EmpresaAvaliada"), QStringLiteral("Empresa Avaliada"), {}, true},
                        {QStringLiteral("NomeAvaliado"), QStringLiteral("Nome Avaliado"), {}, true},
                        {QStringLiteral("Matricula"), QStringLiteral("Matrícula"), {}, true},
                        {QStringLiteral("Departamento"), QStringLiteral("Departamento"), {}, true}});
    m_lista->setModel(modelo);
    m_lista->horizontalHeader()->resizeSection(0, 26);
    m_lista->horizontalHeader()->resizeSection(1, 50);
    for (int c = 4; c <= 9; ++c)
        m_lista->horizontalHeader()->resizeSection(c, c == 6 || c == 7 ? 220 : 110);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    connect(m_lista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, modelo](int s) {
        ordenarPorTitulo(modelo->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString());
    });
    connect(m_lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid() && atual.row() != m_dm->tbdosCab->recNo())
                    m_dm->tbdosCab->moveTo(atual.row());
            });
    connect(m_lista, &QTableView::doubleClicked, this, [this] { abrirAvaliacao(); });
    l->addWidget(m_lista);
    return w;
}

QWidget* TFRelDosimetria::criarResumo()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* w = new QWidget(scroll);
    auto* grade = new QGridLayout(w);

    auto novoCampo = [this](QWidget* parent, const QString& nome, Campo::Tipo tipo, int decimais, bool editavel,
                            bool bloqueavel) {
        auto c = std::make_unique<Campo>();
        c->nome = nome;
        c->verificacao = nome.startsWith(QLatin1String("vfi."));
        c->coluna = c->verificacao ? nome.mid(4) : nome;
        c->tipo = tipo;
        c->decimais = decimais;
        c->editavel = editavel;
        c->bloqueavel = bloqueavel;
        c->edit = new QLineEdit(parent);
        c->edit->setObjectName(QStringLiteral("edt") + QString(c->coluna).replace(u'.', u'_'));
        c->edit->setReadOnly(!editavel);
        Campo* bruto = c.get();
        connect(c->edit, &QLineEdit::editingFinished, this, [this, bruto] { salvarCampo(*bruto); });
        QLineEdit* e = c->edit;
        m_campos.push_back(std::move(c));
        return e;
    };

    // Companies and people.
    auto* dados = new QGroupBox(QStringLiteral("Dados da avaliação"), w);
    auto* gd = new QGridLayout(dados);
    int linha = 0;
    auto linhaPicker = [&](const QString& rotulo, const QString& coluna, void (TFRelDosimetria::*pick)(),
                           void (TFRelDosimetria::*remover)()) {
        gd->addWidget(new QLabel(rotulo, dados), linha, 0);
        gd->addWidget(novoCampo(dados, coluna, Campo::Texto, -1, false, false), linha, 1, 1, 3);
        auto* p = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar"), dados);
        auto* r = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), dados);
        connect(p, &QToolButton::clicked, this, pick);
        connect(r, &QToolButton::clicked, this, remover);
        gd->addWidget(p, linha, 4);
        gd->addWidget(r, linha, 5);
        ++linha;
    };
    linhaPicker(QStringLiteral("Empresa avaliada"), QStringLiteral("EmpresaAvaliada"), &TFRelDosimetria::pickEmpresaAvaliada,
                &TFRelDosimetria::removerEmpresaAvaliada);
    linhaPicker(QStringLiteral("Avaliado"), QStringLiteral("NomeAvaliado"), &TFRelDosimetria::pickAvaliado,
                &TFRelDosimetria::removerAvaliado);
    gd->addWidget(new QLabel(QStringLiteral("Matrícula"), dados), linha, 0);
    gd->addWidget(novoCampo(dados, QStringLiteral("Matricula"), Campo::Texto, -1, true, false), linha, 1);
    gd->addWidget(new QLabel(QStringLiteral("Departamento"), dados), linha, 2);
    gd->addWidget(novoCampo(dados, QStringLiteral("Departamento"), Campo::Texto, -1, true, false), linha, 3);
    ++linha;
    gd->addWidget(new QLabel(QStringLiteral("GHE"), dados), linha, 0);
    gd->addWidget(novoCampo(dados, QStringLiteral("GrpHomogeneo"), Campo::Texto, -1, true, false), linha, 1);
    gd->addWidget(new QLabel(QStringLiteral("Cargo"), dados), linha, 2);
    gd->addWidget(novoCampo(dados, QStringLiteral("Cargo"), Campo::Texto, -1, false, false), linha, 3);
    ++linha;
    gd->addWidget(new QLabel(QStringLiteral("Função"), dados), linha, 0);
    gd->addWidget(novoCampo(dados, QStringLiteral("Funcao"), Campo::Texto, -1, false, false), linha, 1, 1, 3);
    ++linha;
    linhaPicker(QStringLiteral("Empresa avaliadora"), QStringLiteral("EmpresaAvaliadora"),
                &TFRelDosimetria::pickEmpresaAvaliadora, &TFRelDosimetria::removerEmpresaAvaliadora);
    linhaPicker(QStringLiteral("Avaliador"), QStringLiteral("Avaliador"), &TFRelDosimetria::pickAvaliador,
                &TFRelDosimetria::removerAvaliador);
    grade->addWidget(dados, 0, 0);

    // Calibration certificates.
    auto* cert = new QGroupBox(QStringLiteral("Certificados de calibração"), w);
    auto* gc = new QGridLayout(cert);
    gc->addWidget(new QLabel(QStringLiteral("Calibrador (N. série)"), cert), 0, 0);
    gc->addWidget(novoCampo(cert, QStringLiteral("NSCalibrador"), Campo::Texto, -1, false, false), 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data"), cert), 0, 2);
    gc->addWidget(novoCampo(cert, QStringLiteral("CalibData"), Campo::Data, -1, false, false), 0, 3);
    gc->addWidget(new QLabel(QStringLiteral("Certificado"), cert), 0, 4);
    gc->addWidget(novoCampo(cert, QStringLiteral("NumCertCalib"), Campo::Texto, -1, false, false), 0, 5);
    auto* pc = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar o calibrador"), cert);
    auto* rc = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), cert);
    connect(pc, &QToolButton::clicked, this, &TFRelDosimetria::pickCalibrador);
    connect(rc, &QToolButton::clicked, this, &TFRelDosimetria::removerCalibrador);
    gc->addWidget(pc, 0, 6);
    gc->addWidget(rc, 0, 7);
    gc->addWidget(new QLabel(QStringLiteral("Dosímetro (certificado)"), cert), 1, 0);
    gc->addWidget(novoCampo(cert, QStringLiteral("NumCertAudio"), Campo::Texto, -1, false, false), 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("Data"), cert), 1, 2);
    gc->addWidget(novoCampo(cert, QStringLiteral("dataCertCab"), Campo::Data, -1, false, false), 1, 3);
    auto* pd = botaoPequeno(QStringLiteral("..."), QStringLiteral("Selecionar o certificado"), cert);
    auto* rd = botaoPequeno(QStringLiteral("X"), QStringLiteral("Remover"), cert);
    connect(pd, &QToolButton::clicked, this, &TFRelDosimetria::pickCertificado);
    connect(rd, &QToolButton::clicked, this, &TFRelDosimetria::removerCertificado);
    gc->addWidget(pd, 1, 6);
    gc->addWidget(rd, 1, 7);
    grade->addWidget(cert, 1, 0);

    // Hearing protectors.
    auto* prot = new QGroupBox(QStringLiteral("Protetor auditivo utilizado / N. CA"), w);
    auto* gp = new QHBoxLayout(prot);
    m_gridProt = novaGrade(prot);
    m_gridProt->setObjectName(QStringLiteral("DBGridProt"));
    auto* mp = new ModeloProtetores(m_dm->tbdosProt, m_gridProt);
    mp->setReadOnly(true);
    mp->setColumns({{QStringLiteral("Protetor"), QStringLiteral("Protetor"), {}, true},
                    {QStringLiteral("NCA"), QStringLiteral("N. CA"), {}, true},
                    {QStringLiteral("Validade"), QStringLiteral("Validade"), QStringLiteral("dd/mm/yyyy"), true},
                    {QStringLiteral("CA"), QStringLiteral("CA"), {}, true}});
    m_gridProt->setModel(mp);
    m_gridProt->horizontalHeader()->resizeSection(0, 220);
    m_gridProt->setMaximumHeight(130);
    connect(m_gridProt, &QTableView::clicked, this, [this](const QModelIndex& i) { protetorClick(i.row()); });
    gp->addWidget(m_gridProt);
    auto* bp = new QVBoxLayout;
    auto* inc = botao(QStringLiteral("Incluir"), prot);
    auto* rem = botao(QStringLiteral("Remover"), prot);
    connect(inc, &QPushButton::clicked, this, &TFRelDosimetria::incluirProtetor);
    connect(rem, &QPushButton::clicked, this, &TFRelDosimetria::removerProtetor);
    bp->addWidget(inc);
    bp->addWidget(rem);
    bp->addStretch();
    gp->addLayout(bp);
    grade->addWidget(prot, 2, 0);

    // Instrument and parameters.
    auto* inst = new QGroupBox(QStringLiteral("Parâmetros do equipamento"), w);
    auto* gi = new QGridLayout(inst);
    gi->addWidget(new QLabel(QStringLiteral("Modelo"), inst), 0, 0);
    gi->addWidget(novoCampo(inst, QStringLiteral("Modelo"), Campo::Texto, -1, false, false), 0, 1, 1, 2);
    gi->addWidget(new QLabel(QStringLiteral("N. série"), inst), 0, 3);
    gi->addWidget(novoCampo(inst, QStringLiteral("NumSerie"), Campo::Texto, -1, false, false), 0, 4);
    gi->addWidget(new QLabel(QStringLiteral("Firmware"), inst), 0, 5);
    gi->addWidget(novoCampo(inst, QStringLiteral("VersaoFirmware"), Campo::Texto, -1, false, false), 0, 6);
    const QStringList titulos{QStringLiteral("Nível de critério"), QStringLiteral("Nível limiar"),
                              QStringLiteral("Taxa de dobra"), QStringLiteral("Pond. frequência"),
                              QStringLiteral("Pond. temporal")};
    for (int i = 0; i < 5; ++i)
        gi->addWidget(new QLabel(titulos[i], inst), 1, 1 + i);
    const QStringList prefixos{QStringLiteral("NCDos"), QStringLiteral("THDos"), QStringLiteral("FDDos"),
                               QStringLiteral("PFDos"), QStringLiteral("PTDos")};
    for (int canal = 1; canal <= 3; ++canal) {
        auto* rot = new QLabel(QStringLiteral("Dosímetro %1").arg(canal), inst);
        gi->addWidget(rot, 1 + canal, 0);
        for (int i = 0; i < 5; ++i) {
            QLineEdit* e = novoCampo(inst, prefixos[i] + QString::number(canal), i < 3 ? Campo::Numero : Campo::Texto,
                                     -1, false, canal <= 2);
            gi->addWidget(e, 1 + canal, 1 + i);
            if (canal == 3)
                e->setProperty("canal3", true);
        }
        if (canal == 3)
            rot->setProperty("canal3", true);
    }
    m_campos[size_t(std::distance(m_campos.begin(), std::find_if(m_campos.begin(), m_campos.end(), [](auto& c) {
                 return c->nome == QLatin1String("NCDos1");
             })))]->edit->installEventFilter(this);
    int li = 5;
    auto par = [&](const QString& rotulo, const QString& nome, Campo::Tipo tipo, int dec, bool editavel, bool bloq,
                   int col) {
        gi->addWidget(new QLabel(rotulo, inst), li, col);
        gi->addWidget(novoCampo(inst, nome, tipo, dec, editavel, bloq), li, col + 1);
    };
    par(QStringLiteral("Data"), QStringLiteral("Data"), Campo::Data, -1, false, true, 0);
    par(QStringLiteral("Hora"), QStringLiteral("Hora"), Campo::Hora, -1, false, true, 2);
    par(QStringLiteral("Jornada"), QStringLiteral("Jornada"), Campo::Texto, -1, true, true, 4);
    ++li;
    par(QStringLiteral("Calibração do equip."), QStringLiteral("DataCalibracao"), Campo::Data, -1, false, true, 0);
    par(QStringLiteral("Último ajuste"), QStringLiteral("AJData"), Campo::Data, -1, false, true, 2);
    par(QStringLiteral("Hora do ajuste"), QStringLiteral("AJHora"), Campo::Hora, -1, false, true, 4);
    ++li;
    par(QStringLiteral("Valor do ajuste"), QStringLiteral("AJValorUltimoAjuste"), Campo::Numero, 1, false, true, 0);
    ++li;
    gi->addWidget(new QLabel(QStringLiteral("Verificação final"), inst), li, 0);
    ++li;
    par(QStringLiteral("Data"), QStringLiteral("vfi.Data"), Campo::Data, -1, false, true, 0);
    par(QStringLiteral("Hora"), QStringLiteral("vfi.Hora"), Campo::Hora, -1, false, true, 2);
    ++li;
    par(QStringLiteral("Valor (dB)"), QStringLiteral("vfi.ValorDB"), Campo::Texto, -1, false, true, 0);
    par(QStringLiteral("Desvio (dB)"), QStringLiteral("vfi.DesvioDB"), Campo::Texto, -1, false, true, 2);
    grade->addWidget(inst, 0, 1, 2, 1);

    // Notes and the screen's commands.
    auto* notas = new QGroupBox(QStringLiteral("Registro de Campo / Comentários"), w);
    auto* gn = new QVBoxLayout(notas);
    m_memoFicha = new QPlainTextEdit(notas);
    m_memoComentarios = new QPlainTextEdit(notas);
    m_memoFicha->setObjectName(QStringLiteral("memFichadeCampo"));
    m_memoComentarios->setObjectName(QStringLiteral("memComentarios"));
    m_memoFicha->installEventFilter(this);
    m_memoComentarios->installEventFilter(this);
    gn->addWidget(new QLabel(QStringLiteral("Registro de Campo"), notas));
    gn->addWidget(m_memoFicha);
    gn->addWidget(new QLabel(QStringLiteral("Comentários"), notas));
    gn->addWidget(m_memoComentarios);
    auto* cmds = new QHBoxLayout;
    auto* btnCorte = botao(QStringLiteral("Área de exclusão"), notas);
    auto* btnRecalc = botao(QStringLiteral(" Recalcular"), notas);
    auto* btnExp = botao(QStringLiteral(" Exportar"), notas);
    auto* btnConv = botao(QStringLiteral(" Conversão"), notas);
    auto* btnFicha = botao(QStringLiteral("Ficha de Campo"), notas);
    connect(btnCorte, &QPushButton::clicked, this, &TFRelDosimetria::btnAreaExclusaoClick);
    connect(btnRecalc, &QPushButton::clicked, this, &TFRelDosimetria::btnRecalcularClick);
    connect(btnExp, &QPushButton::clicked, this, [this] {
        if (exportarGps)
            exportarGps(*this);
        else
            dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
    });
    connect(btnConv, &QPushButton::clicked, this, &TFRelDosimetria::btnConversaoClick);
    connect(btnFicha, &QPushButton::clicked, this, &TFRelDosimetria::btnFichaCampoClick);
    for (QPushButton* b : {btnCorte, btnRecalc, btnExp, btnConv, btnFicha})
        cmds->addWidget(b);
    gn->addLayout(cmds);
    grade->addWidget(notas, 2, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    scroll->setWidget(w);
    return scroll;
}

// The events grid of either page set (cut records included).
QTableView* TFRelDosimetria::criarGradeEventos(QWidget* pai, const QString& nome)
{
    auto* eve = novaGrade(pai);
    auto* me = new ModeloEventos(m_dm->tbdosEve, eve);
    me->setReadOnly(true);
    me->setColumns({{QStringLiteral("Data"), QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"), true},
                    {QStringLiteral("Hora"), QStringLiteral("Hora"), QStringLiteral("hh:nn:ss"), true},
                    {QStringLiteral("Status"), QStringLiteral("Status"), {}, true},
                    {QStringLiteral("motivo"), QStringLiteral("Motivo"), {}, true},
                    {QStringLiteral("H1"), QStringLiteral("Início"), {}, true},
                    {QStringLiteral("H2"), QStringLiteral("Fim"), {}, true}});
    eve->setModel(me);
    eve->setObjectName(nome);
    return eve;
}

QWidget* TFRelDosimetria::criarImagens(bool mini)
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    for (int n = 1; n <= 2; ++n) {
        auto* col = new QVBoxLayout;
        auto* cab = new QHBoxLayout;
        cab->addWidget(new QLabel(QStringLiteral("Imagem %1 (duplo clique para escolher)").arg(n), w));
        auto* del = botaoPequeno(QStringLiteral("X"), QStringLiteral("Excluir a imagem"), w);
        connect(del, &QToolButton::clicked, this, [this, n] { excluirImagemClick(n); });
        cab->addStretch();
        cab->addWidget(del);
        col->addLayout(cab);
        auto* caixa = new QLabel(w);
        caixa->setMinimumSize(320, 240);
        caixa->setAlignment(Qt::AlignCenter);
        caixa->setFrameShape(QFrame::Box);
        caixa->setProperty("imagem", n);
        caixa->installEventFilter(this);
        col->addWidget(caixa, 1);
        l->addLayout(col);
        (mini ? m_imgMini : m_img)[size_t(n - 1)] = caixa;
    }
    return w;
}

QWidget* TFRelDosimetria::criarPaginaCanalMini(int canal)
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* res = novaGrade(w);
    res->setMaximumHeight(70);
    m_modeloResMini[size_t(canal)] = new DatasetModel(m_dm->tbdosRes, res);
    m_modeloResMini[size_t(canal)]->setReadOnly(true);
    res->setModel(m_modeloResMini[size_t(canal)]);
    l->addWidget(res);
    auto* lei = novaGrade(w);
    m_modeloLeiMini[size_t(canal)] = new LeiturasModelo(lei);
    m_modeloLeiMini[size_t(canal)]->setDestacarExcluidas(true);
    lei->setModel(m_modeloLeiMini[size_t(canal)]);
    m_gridLeiMini[size_t(canal)] = lei;
    l->addWidget(lei, 1);
    return w;
}

QWidget* TFRelDosimetria::criarGraficos()
{
    m_pageGraficos = new QTabWidget(this);
    static const char* const nomesBotoes[] = {"LAVG", "LEQ", "Lmáx", "Lpico"};
    for (int c = 0; c < 3; ++c) {
        auto* w = new QWidget(m_pageGraficos);
        auto* l = new QVBoxLayout(w);
        m_chartCanal[size_t(c)] = new ChartView(w);
        m_chartCanal[size_t(c)]->setPainter(
            [this, c](QPainter* p, const QRectF& r) { charts::desenharGraficoCanal(p, r, m_graficos[size_t(c)]); });
        l->addWidget(m_chartCanal[size_t(c)], 1);
        auto* bl = new QHBoxLayout;
        for (int s = 0; s < 4; ++s) {
            auto* b = botao(QString::fromUtf8(nomesBotoes[s]), w);
            b->setCheckable(true);
            b->setChecked(true);
            connect(b, &QPushButton::toggled, this, [this, c, s](bool on) {
                m_graficos[size_t(c)].visivel[size_t(s)] = on;
                m_chartCanal[size_t(c)]->update();
            });
            m_botoesSerie[size_t(c)][size_t(s)] = b;
            bl->addWidget(b);
        }
        bl->addStretch();
        l->addLayout(bl);
        m_pageGraficos->addTab(w, QString::fromUtf8(kCaptionsGraficosClassico[c]));
    }
    for (int a = 0; a < 2; ++a) {
        m_chartBandas[size_t(a)] = new ChartView(m_pageGraficos);
        m_chartBandas[size_t(a)]->setPainter(
            [this, a](QPainter* p, const QRectF& r) { charts::desenharGraficoBandas(p, r, m_bandas[size_t(a)]); });
        m_pageGraficos->addTab(m_chartBandas[size_t(a)], QString::fromUtf8(kCaptionsGraficosClassico[3 + a]));
    }
    m_bandas[0].titulo = QStringLiteral("Freq. LEQ");
    m_bandas[1].titulo = QStringLiteral("Freq. LEQ dB(A)");
    m_bandas[1].cor = QColor(0xd6, 0x27, 0x28);
    auto* est = new QWidget(m_pageGraficos);
    auto* le = new QVBoxLayout(est);
    m_chartEstatistica = new ChartView(est);
    m_chartEstatistica->setPainter(
        [this](QPainter* p, const QRectF& r) { charts::desenharGraficoEstatistica(p, r, m_estatistica); });
    le->addWidget(m_chartEstatistica, 1);
    auto* bl = new QHBoxLayout;
    for (int c = 0; c < 3; ++c) {
        auto* g = new QGroupBox(QStringLiteral("Dosímetro %1").arg(c + 1), est);
        auto* gl = new QHBoxLayout(g);
        for (int k = 0; k < 2; ++k) {
            const int serie = k == 0 ? c : 3 + c;  // LEQ1..3, then LAVG1..3
            auto* b = botao(k == 0 ? QStringLiteral("LEQ - dB") : QStringLiteral("LAVG - dB"), g);
            b->setCheckable(true);
            b->setChecked(true);
            b->setStyleSheet(QStringLiteral("QPushButton:checked { border-bottom: 3px solid %1; }")
                                 .arg(QString::fromLatin1(coresSeries()[size_t(serie)])));
            connect(b, &QPushButton::toggled, this, [this, serie](bool on) {
                m_estatistica.visivel[size_t(serie)] = on;
                m_chartEstatistica->update();
            });
            m_botoesEstatistica[size_t(serie)] = b;
            gl->addWidget(b);
        }
        bl->addWidget(g);
    }
    bl->addStretch();
    le->addLayout(bl);
    m_pageGraficos->addTab(est, QString::fromUtf8(kCaptionsGraficosClassico[5]));
    pintarAbas(m_pageGraficos);
    connect(m_pageGraficos, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 5 && !m_programatico)
            Estatistica();
    });
    return m_pageGraficos;
}

// --- Showing and closing -------------------------------------------------------------

void TFRelDosimetria::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFRelDosimetria::FormShow()
{
    m_pi.zerar();
    bloquearParametros(true);
    m_programatico = true;
    m_paginas->setCurrentIndex(0);
    m_pageAcudose->setCurrentIndex(0);
    m_programatico = false;
    Dataset* cab = m_dm->tbdosCab;
    cab->close();
    if (cab->sql().isEmpty())
        cab->setSql(sqlListaPadrao());
    if (!cab->open())
        dialogs().erro(QStringLiteral("Erro ao abrir as avaliações: ") + cab->lastError());
    carregarCampos();
}

void TFRelDosimetria::closeEvent(QCloseEvent* e)
{
    for (Dataset* d : {m_dm->tbdosCab, m_dm->tbdosEve, m_dm->tbdosLei, m_dm->tbdosRes, m_dm->tbdosVfi})
        d->close();
    Q_EMIT fechada();
    QWidget::closeEvent(e);
}

qint64 TFRelDosimetria::idAtual() const
{
    const Dataset* cab = m_dm->tbdosCab;
    if (!cab->isOpen() || cab->isEmpty())
        return 0;
    return cab->value(QStringLiteral("ID")).toLongLong();
}

bool TFRelDosimetria::conjuntoMini() const
{
    return m_conjuntos->currentWidget() == m_pageMini;
}

void TFRelDosimetria::ordenarPorTitulo(const QString& titulo)
{
    const auto sql = sqlListaOrdenada(titulo);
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
    if (cab->isOpen())
        cab->refresh();
    else
        cab->open();
    carregarCampos();
}

// --- Opening an evaluation --------------------------------------------------------------

void TFRelDosimetria::mostrarConjunto(bool mini)
{
    QTabWidget* alvo = mini ? m_pageMini : m_pageAcudose;
    QTabWidget* outro = mini ? m_pageAcudose : m_pageMini;
    m_programatico = true;
    const int i = outro->indexOf(m_resumo);
    if (i >= 0) {
        outro->removeTab(i);
        alvo->insertTab(0, m_resumo, QStringLiteral("Resumo"));
    }
    m_conjuntos->setCurrentWidget(alvo);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->property("canal3").toBool())
            e->setVisible(mini);
    for (QLabel* l : findChildren<QLabel*>())
        if (l->property("canal3").toBool())
            l->setVisible(mini);
    m_programatico = false;
}

void TFRelDosimetria::abrirAvaliacao()
{
    if (idAtual() == 0)
        return;
    m_programatico = true;
    m_paginas->setCurrentIndex(1);
    m_programatico = false;
    const bool mini = ehModeloMini(m_dm->tbdosCab->text(QStringLiteral("Modelo")));
    mostrarConjunto(mini);
    if (mini) {
        m_programatico = true;
        m_pageMini->setCurrentIndex(0);
        m_programatico = false;
        m_modeloFreqLei->setSoBandas(false);
        m_pageMini->setTabVisible(m_pageMini->indexOf(m_paginaFreq),
                                  m_dm->tbdosCab->value(QStringLiteral("AnaliseFreq")).toInt() != 0);
    }
    AbreRegistros();
    conjuntoMudouPagina();
}

void TFRelDosimetria::paginaPrincipalMudou(int index)
{
    if (m_programatico || idAtual() == 0)
        return;
    const bool mini = ehModeloMini(m_dm->tbdosCab->text(QStringLiteral("Modelo")));
    if (index == 1) {
        // A Mini is recalculated keeping its Lavg, then shown.
        if (mini)
            RecalculoNovo(true);
        abrirAvaliacao();
    } else if (index == 2) {
        if (mini)
            RecalculoNovo(true);
        PrepRelatorio();
        m_programatico = true;
        const bool bandas = m_dm->tbdosCab->value(QStringLiteral("AnaliseFreq")).toInt() != 0;
        m_pageGraficos->setTabVisible(2, mini);
        m_pageGraficos->setTabVisible(3, bandas);
        m_pageGraficos->setTabVisible(4, bandas);
        const auto* captions = mini ? kCaptionsGraficosMini : kCaptionsGraficosClassico;
        for (int i = 0; i < 6; ++i)
            m_pageGraficos->setTabText(i, QString::fromUtf8(captions[i]));
        m_pageGraficos->setCurrentIndex(0);
        m_programatico = false;
    }
}

void TFRelDosimetria::reabrirDetalhe(Dataset* ds, const QString& tabela)
{
    ds->close();
    ds->setSql(QStringLiteral("select * from %1 where id_dos = ? order by id").arg(tabela), {m_idAberto});
    ds->open();  // a detail that fails to open stays closed
}

void TFRelDosimetria::AbreRegistros()
{
    m_idAberto = idAtual();
    reabrirDetalhe(m_dm->tbdosEve, QStringLiteral("tb_dos_eve"));
    reabrirDetalhe(m_dm->tbdosRes, QStringLiteral("tb_dos_res"));
    reabrirDetalhe(m_dm->tbdosVfi, QStringLiteral("tb_dos_vfi"));
    reabrirDetalhe(m_dm->tbdosProt, QStringLiteral("tb_dos_prot"));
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
    m_leituras = l;
    m_modeloLeiClassica->setLeituras(l);
    for (LeiturasModelo* m : m_modeloLeiMini)
        m->setLeituras(l);
    m_modeloFreqLei->setLeituras(l);
    Tempo_Pausado = m_dm->tbdosRes->text(QStringLiteral("TempoPausa"));
    atualizarTitulos();
    for (QTableView* g : findChildren<QTableView*>())
        if (g->model() && g->model()->rowCount() <= 5 && g != m_lista)
            g->resizeColumnsToContents();
    carregarGraficos();
    carregarCampos();
}

// --- Grid titles ------------------------------------------------------------------------

void TFRelDosimetria::atualizarTitulos()
{
    const Dataset* cab = m_dm->tbdosCab;
    const QString pf[3] = {cab->text(QStringLiteral("PFDos1")), cab->text(QStringLiteral("PFDos2")),
                           cab->text(QStringLiteral("PFDos3"))};
    using G = LeiturasDos;
    // Classic readings: channel 1 levels and octaves, then channel 2.
    QVector<ColunaLeitura> cl{{ColunaLeitura::Data, 0, 0, QStringLiteral("Data")},
                              {ColunaLeitura::Hora, 0, 0, QStringLiteral("Hora")}};
    for (int c = 0; c < 2; ++c) {
        const int canal = c + 1;
        cl << ColunaLeitura{ColunaLeitura::Canal, c, G::Pico, tituloLeitura(QStringLiteral("Pico"), pf[c], canal)}
           << ColunaLeitura{ColunaLeitura::Canal, c, G::Max, tituloLeitura(QStringLiteral("MAX"), pf[c], canal)}
           << ColunaLeitura{ColunaLeitura::Canal, c, G::Lavg, tituloLeitura(QStringLiteral("LAVG"), pf[c], canal)}
           << ColunaLeitura{ColunaLeitura::Canal, c, G::Leq, tituloLeitura(QStringLiteral("LEQ"), pf[c], canal)};
        int k = 0;
        for (int b : bandasOitava()) {
            cl << ColunaLeitura{c == 0 ? ColunaLeitura::Banda1 : ColunaLeitura::Banda2, c, c == 0 ? b : k,
                                tituloLeitura(tituloBanda(b), pf[c], canal)};
            ++k;
        }
    }
    m_modeloLeiClassica->setColunas(cl);

    for (int c = 0; c < 3; ++c) {
        QVector<ColunaLeitura> cm{{ColunaLeitura::Data, 0, 0, QStringLiteral("Data")},
                                  {ColunaLeitura::Hora, 0, 0, QStringLiteral("Hora")}};
        const std::pair<int, const char*> gs[] = {{G::Pico, "Pico"}, {G::Max, "MAX"}, {G::Min, "MIN"},
                                                  {G::Lavg, "LAVG"}, {G::Leq, "LEQ"}};
        for (const auto& [g, nome] : gs)
            cm << ColunaLeitura{ColunaLeitura::Canal, c, g, tituloLeitura(QString::fromLatin1(nome), pf[c], 1)};
        m_modeloLeiMini[size_t(c)]->setColunas(cm);
    }

    // Results.
    auto colunasResultado = [&](int c, bool comBandas) {
        const int canal = c + 1;
        const QString p = QStringLiteral("dos%1_").arg(canal);
        const int tituloCanal = comBandas ? canal : 1;
        QVector<DatasetColumn> r{
            {p + QStringLiteral("Dose"), tituloResultado(QStringLiteral("DOSE %"), {}, tituloCanal), QStringLiteral("0.00"), true},
            {p + QStringLiteral("Dosep"), tituloResultado(QStringLiteral("DOSEp %"), {}, tituloCanal), QStringLiteral("0.00"), true},
            {p + QStringLiteral("D8h"), tituloResultado(QStringLiteral("D8h %"), {}, tituloCanal), QStringLiteral("0.00"), true}};
        const char* const niveis[][2] = {{"Leq", "LEQ"}, {"Lavg", "LAVG"}, {"Pico", "Pico"}, {"Max", "MAX"},
                                         {"Twa", "TWA"}, {"NEN", "NEN"},   {"Min", "MIN"}};
        for (const auto& n : niveis)
            r << DatasetColumn{p + QLatin1String(n[0]),
                               tituloResultado(QString::fromLatin1(n[1]), pf[c], tituloCanal), QStringLiteral("0.0"), true};
        if (comBandas)
            for (int b : bandasOitava())
                r << DatasetColumn{colunaBanda(canal == 1 ? "dos1_" : "dos2_", b),
                                   tituloResultado(tituloBanda(b), pf[c], canal), QStringLiteral("0.0"), true};
        return r;
    };
    QVector<DatasetColumn> rc{{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true},
                              {QStringLiteral("TempoPausa"), QStringLiteral("Tempo em pausa"), {}, true}};
    rc << colunasResultado(0, true) << colunasResultado(1, true);
    m_modeloResClassico->setColumns(rc);
    for (int c = 0; c < 3; ++c) {
        QVector<DatasetColumn> rm{{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true}};
        rm << colunasResultado(c, false);
        m_modeloResMini[size_t(c)]->setColumns(rm);
    }
    atualizarColunasBandas();
}

void TFRelDosimetria::atualizarColunasBandas()
{
    const Dataset* cab = m_dm->tbdosCab;
    const QString pf = cab->text(QStringLiteral("PFDos1"));
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    const auto bandas = bandasExibidas(mini, cab->value(QStringLiteral("AnaliseFreq")).toInt());
    QVector<ColunaLeitura> cl{{ColunaLeitura::Data, 0, 0, QStringLiteral("Data")},
                              {ColunaLeitura::Hora, 0, 0, QStringLiteral("Hora")}};
    QVector<DatasetColumn> cr;
    for (int b : bandas) {
        cl << ColunaLeitura{ColunaLeitura::Banda1, 0, b, tituloLeitura(tituloBanda(b), pf, 1)};
        cr << DatasetColumn{colunaBanda("dos1_", b), tituloLeitura(tituloBanda(b), pf, 1), QStringLiteral("0.0"), true};
    }
    m_modeloFreqLei->setColunas(cl);
    if (cr.isEmpty())
        cr << DatasetColumn{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true};
    m_modeloFreqRes->setColumns(cr);
}

// --- Header edits -------------------------------------------------------------------------

void TFRelDosimetria::carregarCampos()
{
    const Dataset* cab = m_dm->tbdosCab;
    const Dataset* vfi = m_dm->tbdosVfi;
    const bool temCab = cab->isOpen() && !cab->isEmpty();
    for (auto& c : m_campos) {
        const Dataset* ds = c->verificacao ? vfi : cab;
        QVariant v;
        if (temCab && ds->isOpen() && !ds->isEmpty() && (!c->verificacao || m_idAberto == idAtual()))
            v = ds->value(c->coluna);
        QString t;
        switch (c->tipo) {
        case Campo::Data: t = formatValue(v, QStringLiteral("dd/mm/yyyy")); break;
        case Campo::Hora: t = formatValue(v, QStringLiteral("hh:nn:ss")); break;
        case Campo::Numero: t = c->decimais < 0 ? formatValue(v, {}) : formatValue(v, c->decimais == 1 ? QStringLiteral("0.0") : QStringLiteral("0")); break;
        case Campo::Texto: t = v.toString(); break;
        }
        c->mostrado = t;
        const QSignalBlocker b(c->edit);
        c->edit->setText(t);
        c->edit->setCursorPosition(0);
    }
    const QSignalBlocker b1(m_memoFicha);
    const QSignalBlocker b2(m_memoComentarios);
    m_memoFicha->setPlainText(temCab ? cab->text(QStringLiteral("FichadeCampo")) : QString());
    m_memoComentarios->setPlainText(temCab ? cab->text(QStringLiteral("comentarios")) : QString());
}

bool TFRelDosimetria::gravar(const QVariantMap& valores)
{
    const qint64 id = idAtual();
    if (id == 0)
        return false;
    const StatusDos st = atualizarCabecalho(m_db, id, valores);
    if (!st.ok) {
        mostrar(st);
        return false;
    }
    m_dm->tbdosCab->refresh();
    carregarCampos();
    return true;
}

void TFRelDosimetria::salvarCampo(Campo& c)
{
    if (c.edit->isReadOnly() || c.edit->text() == c.mostrado || idAtual() == 0)
        return;
    const QString t = c.edit->text().trimmed();
    QVariant v;
    if (t.isEmpty()) {
        v = QVariant();
    } else if (c.tipo == Campo::Data) {
        const auto d = fmt::parseDate(t);
        if (!d) {
            dialogs().atencao(QStringLiteral("Data inválida: ") + t);
            c.edit->setText(c.mostrado);
            return;
        }
        v = db::fromDate(*d);
    } else if (c.tipo == Campo::Hora) {
        const auto h = fmt::parseTime(t);
        if (!h) {
            dialogs().atencao(QStringLiteral("Hora inválida: ") + t);
            c.edit->setText(c.mostrado);
            return;
        }
        v = db::fromTime(*h);
    } else if (c.tipo == Campo::Numero) {
        const auto n = fmt::parseUserDouble(t);
        if (!n) {
            dialogs().atencao(QStringLiteral("Número inválido: ") + t);
            c.edit->setText(c.mostrado);
            return;
        }
        v = *n;
    } else {
        v = t;
    }
    if (c.coluna == QLatin1String("Jornada") &&
        !QRegularExpression(QStringLiteral("^\\d{1,3}:\\d{2}(:\\d{2})?$")).match(t).hasMatch()) {
        dialogs().atencao(QStringLiteral("Jornada inválida: ") + t + QStringLiteral(" (use hh:mm)"));
        c.edit->setText(c.mostrado);
        return;
    }
    if (c.verificacao) {
        const Dataset* vfi = m_dm->tbdosVfi;
        if (!vfi->isOpen() || vfi->isEmpty())
            return;
        const StatusDos st = atualizarLinha(m_db, QStringLiteral("tb_dos_vfi"), vfi->value(QStringLiteral("ID")).toLongLong(),
                                            {{c.coluna, v}});
        if (!st.ok)
            mostrar(st);
        m_dm->tbdosVfi->refresh();
        carregarCampos();
        return;
    }
    if (!gravar({{c.coluna, v}}))
        return;
    if (c.coluna == QLatin1String("Jornada")) {
        const RecalculoStatus st = recalculoNovo(m_db, idAtual(), RecalculoOpcoes{});
        if (!st.ok)
            dialogs().erro(QString::fromUtf8(kMsgErroRecalcularJornada));
        if (m_idAberto == idAtual())
            AbreRegistros();
    }
}

void TFRelDosimetria::salvarMemo(QPlainTextEdit* memo, const QString& coluna)
{
    if (idAtual() == 0 || memo->toPlainText() == m_dm->tbdosCab->text(coluna))
        return;
    gravar({{coluna, memo->toPlainText()}});
}

void TFRelDosimetria::bloquearParametros(bool bloquear)
{
    m_desbloqueado = !bloquear;
    for (auto& c : m_campos)
        if (c->bloqueavel && !c->editavel)
            c->edit->setReadOnly(bloquear);
}

bool TFRelDosimetria::parametrosEditaveis() const
{
    return m_desbloqueado;
}

void TFRelDosimetria::edtNCDos1Click()
{
    if (m_pi.clicar())
        bloquearParametros(false);
}

QLineEdit* TFRelDosimetria::campo(const QString& nome) const
{
    for (const auto& c : m_campos)
        if (c->nome.compare(nome, Qt::CaseInsensitive) == 0)
            return c->edit;
    return nullptr;
}

bool TFRelDosimetria::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(o); edit && edit == campo(QStringLiteral("NCDos1")))
            edtNCDos1Click();
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        if (auto* l = qobject_cast<QLabel*>(o); l && l->property("imagem").isValid()) {
            imagemDblClick(l->property("imagem").toInt());
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (o == m_memoFicha)
            salvarMemo(m_memoFicha, QStringLiteral("FichadeCampo"));
        else if (o == m_memoComentarios)
            salvarMemo(m_memoComentarios, QStringLiteral("comentarios"));
    }
    return QWidget::eventFilter(o, e);
}

// --- Pictures ---------------------------------------------------------------------------------

void TFRelDosimetria::conjuntoMudouPagina()
{
    carregarImagens();
    if (conjuntoMini()) {
        // The readings of the band page: only those with bands while it is selected.
        m_modeloFreqLei->setSoBandas(m_pageMini->currentWidget() == m_paginaFreq);
    }
}

QLabel* TFRelDosimetria::caixaImagem(int n, bool mini) const
{
    return (mini ? m_imgMini : m_img)[size_t(std::clamp(n, 1, 2) - 1)];
}

void TFRelDosimetria::carregarImagens()
{
    for (int n = 1; n <= 2; ++n) {
        QLabel* caixas[] = {m_img[size_t(n - 1)], m_imgMini[size_t(n - 1)]};
        const QString arq = caminhoImagem(m_appDir, idAtual(), n);
        QPixmap pm;
        if (idAtual() > 0 && QFileInfo::exists(arq))
            pm.load(arq);
        for (QLabel* l : caixas) {
            l->clear();
            if (!pm.isNull())
                l->setPixmap(pm.scaled(l->size().expandedTo(QSize(320, 240)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
}

void TFRelDosimetria::imagemDblClick(int n)
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    const QString arq = dialogs().openFile(QStringLiteral("Imagem"), QString(), QStringLiteral("Jpeg (*.jpg)"));
    if (arq.isEmpty())
        return;
    const StatusDos st = anexarImagem(m_db, m_appDir, id, n, arq);
    if (!st.ok) {
        mostrar(st);
        return;
    }
    carregarImagens();
}

void TFRelDosimetria::excluirImagemClick(int n)
{
    const QString arq = caminhoImagem(m_appDir, idAtual(), n);
    if (idAtual() == 0 || !QFileInfo::exists(arq))
        return;
    if (!dialogs().askYesNo(QStringLiteral("Atenção"), QString::fromUtf8(kPerguntaExcluirImagem)))
        return;
    if (!QFile::remove(arq))
        dialogs().erro(QStringLiteral("Não foi possível excluir a imagem ") + arq);
    carregarImagens();
}

// --- Companies, people, certificates ---------------------------------------------------------

void TFRelDosimetria::pickEmpresa(int kind, const QString& nameColumn, const QString& idColumn,
                                  const QString& question)
{
    if (idAtual() == 0)
        return;
    const QString atual = m_dm->tbdosCab->text(nameColumn);
    const auto r = registers::pickEmpresa(*m_dm, this, registers::EmpresaKind(kind), atual);
    if (!r || r->text(QStringLiteral("Empresa")) == atual)
        return;
    if (!atual.isEmpty() && !dialogs().askYesNo(QStringLiteral("Alteração"), question))
        return;
    gravar({{nameColumn, r->text(QStringLiteral("Empresa"))}, {idColumn, r->id}});
}

void TFRelDosimetria::pickEmpresaAvaliada()
{
    pickEmpresa(int(registers::EmpresaKind::Avaliada), QStringLiteral("EmpresaAvaliada"),
                QStringLiteral("id_emp_avaliada"), QStringLiteral("Deseja alterar a empresa avaliada?"));
}

void TFRelDosimetria::pickEmpresaAvaliadora()
{
    pickEmpresa(int(registers::EmpresaKind::Avaliadora), QStringLiteral("EmpresaAvaliadora"),
                QStringLiteral("id_emp_avaliadora"), QStringLiteral("Deseja alterar a empresa avaliadora?"));
}

void TFRelDosimetria::pickPessoa(int kind, const QString& companyColumn, const QString& nameColumn,
                                 const QString& question, QVariantMap (*valores)(const QVariantMap&))
{
    if (idAtual() == 0)
        return;
    const QString empresa = m_dm->tbdosCab->text(companyColumn);
    const QString atual = m_dm->tbdosCab->text(nameColumn);
    const auto r = registers::pickAvaliado(*m_dm, this, registers::PessoaKind(kind), empresa, atual);
    if (!r)
        return;
    if (!mesmoTexto(r->value(QStringLiteral("Nome")), atual) && !dialogs().askYesNo(QStringLiteral("Alteração"), question))
        return;
    gravar(valores(r->fields));
}

void TFRelDosimetria::pickAvaliado()
{
    pickPessoa(int(registers::PessoaKind::Avaliado), QStringLiteral("EmpresaAvaliada"), QStringLiteral("NomeAvaliado"),
               QStringLiteral("Deseja alterar o avaliado?"), &valoresAvaliado);
}

void TFRelDosimetria::pickAvaliador()
{
    pickPessoa(int(registers::PessoaKind::Avaliador), QStringLiteral("EmpresaAvaliadora"), QStringLiteral("Avaliador"),
               QStringLiteral("Deseja alterar o avaliador?"), &valoresAvaliador);
}

void TFRelDosimetria::pickCalibrador()
{
    if (idAtual() == 0)
        return;
    if (const auto r = registers::pickCalibrador(*m_dm, this))
        gravar(valoresCalibrador(r->fields));
}

void TFRelDosimetria::pickCertificado()
{
    if (idAtual() == 0)
        return;
    if (const auto r = registers::pickCertAudio(*m_dm, this))
        gravar(valoresCertificadoDosimetro(r->fields));
}

void TFRelDosimetria::removerAvaliado()
{
    if (idAtual() > 0 && dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover o avaliado?")))
        gravar(valoresVazios(colunasRemoverAvaliado()));
}

void TFRelDosimetria::removerEmpresaAvaliada()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover a empresa avaliada?")))
        gravar(valoresVazios(colunasRemoverEmpresaAvaliada()));
}

void TFRelDosimetria::removerAvaliador()
{
    if (idAtual() > 0 && dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover o avaliador?")))
        gravar(valoresVazios(colunasRemoverAvaliador()));
}

void TFRelDosimetria::removerEmpresaAvaliadora()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"), QStringLiteral("Deseja remover a empresa avaliadora?")))
        gravar(valoresVazios(colunasRemoverEmpresaAvaliadora()));
}

void TFRelDosimetria::removerCalibrador()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"),
                           QStringLiteral("Deseja remover os dados do Certificado de Calibração do Calibrador?")))
        gravar(valoresVazios(colunasRemoverCalibrador()));
}

void TFRelDosimetria::removerCertificado()
{
    if (idAtual() > 0 &&
        dialogs().askYesNo(QStringLiteral("Aviso"),
                           QStringLiteral("Deseja remover os dados do Certificado de Calibração do Dosímetro?")))
        gravar(valoresVazios(colunasRemoverCertificadoDosimetro()));
}

// --- Hearing protectors --------------------------------------------------------------------------

void TFRelDosimetria::incluirProtetor()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    const Dataset* cab = m_dm->tbdosCab;
    const StatusDos pode = podeIncluirProtetor(cab->text(QStringLiteral("Modelo")),
                                               cab->value(QStringLiteral("AnaliseFreq")).toInt(),
                                               contarProtetores(m_db, id));
    if (!pode.ok) {
        mostrar(pode);
        return;
    }
    const auto r = registers::pickEpi(*m_dm, this);
    if (!r)
        return;
    if (protetorJaAnexado(m_db, id, r->id)) {
        dialogs().aviso(QString::fromUtf8(kMsgProtetorJaSelecionado));
        return;
    }
    if (protetorVencido(db::toDate(r->value(QStringLiteral("Validade"))), db::toDate(cab->value(QStringLiteral("Data")))) &&
        !dialogs().askYesNo(QStringLiteral("Atenção"), QString::fromUtf8(kPerguntaProtetorVencido)))
        return;
    const StatusDos st = anexarProtetor(m_db, id, r->id);
    if (!st.ok)
        mostrar(st);
    if (m_idAberto == id)
        reabrirDetalhe(m_dm->tbdosProt, QStringLiteral("tb_dos_prot"));
}

void TFRelDosimetria::removerProtetor()
{
    Dataset* prot = m_dm->tbdosProt;
    if (!prot->isOpen() || prot->isEmpty())
        return;
    const int linha = m_gridProt->currentIndex().isValid() ? m_gridProt->currentIndex().row() : prot->recNo();
    prot->moveTo(linha);
    if (!dialogs().askYesNo(QStringLiteral("Aviso"), QString::fromUtf8(kPerguntaRemoverProtetor)))
        return;
    const StatusDos st = noise::removerProtetor(m_db, prot->value(QStringLiteral("ID")).toLongLong());
    if (!st.ok)
        mostrar(st);
    reabrirDetalhe(prot, QStringLiteral("tb_dos_prot"));
}

void TFRelDosimetria::protetorClick(int row)
{
    Dataset* prot = m_dm->tbdosProt;
    if (!prot->isOpen() || !prot->moveTo(row))
        return;
    const QString arq = caminhoCertificado(m_appDir, prot->value(QStringLiteral("ID_EPI")).toLongLong());
    if (QFileInfo::exists(arq)) {
        shell::execFile(arq);
        return;
    }
    const QString origem = dialogs().openFile(QStringLiteral("Certificado de aprovação"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (origem.isEmpty())
        return;
    const StatusDos st = anexarCertificado(m_db, m_appDir, prot->value(QStringLiteral("ID")).toLongLong(), origem);
    if (!st.ok)
        mostrar(st);
    prot->refresh();
}

// --- Commands ---------------------------------------------------------------------------------------

void TFRelDosimetria::mostrar(const StatusDos& st)
{
    if (st.ok)
        return;
    const MsgIcon icone = st.severidade == Severidade::Erro ? MsgIcon::Error : MsgIcon::Warning;
    dialogs().message(icone, st.legenda.isEmpty() ? QStringLiteral("Aviso") : st.legenda, st.mensagem);
}

void TFRelDosimetria::btnLogHistogramaClick()
{
    if (!abrirDownload) {
        dialogs().info(QString::fromUtf8(kMsgFuncaoIndisponivel));
        return;
    }
    abrirDownload(this);
    atualizarLista();
}

void TFRelDosimetria::btnFiltroClick()
{
    TFFiltroDos f(m_db, m_dm->tbdosCab, this);
    f.exec();
    carregarCampos();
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
    m_modeloFreqLei->setSoBandas(false);
    PrepRelatorio();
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
    const StatusDos st = excluirAvaliacao(m_db, id);
    if (!st.ok)
        mostrar(st);
    if (m_idAberto == id) {
        m_idAberto = 0;
        for (Dataset* d : {m_dm->tbdosEve, m_dm->tbdosRes, m_dm->tbdosVfi, m_dm->tbdosProt})
            d->close();
        m_leituras = std::make_shared<LeiturasDos>();
        m_modeloLeiClassica->setLeituras(m_leituras);
        for (LeiturasModelo* m : m_modeloLeiMini)
            m->setLeituras(m_leituras);
        m_modeloFreqLei->setLeituras(m_leituras);
        carregarGraficos();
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
    const StatusDos st = gerarMapaRota(m_db, id, m_appDir, &pagina);
    if (!st.ok) {
        mostrar(st);
        return;
    }
    shell::execFile(pagina);
}

void TFRelDosimetria::btnAreaExclusaoClick()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    TFCorteDosimetria corte(m_db, id, this);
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
    if (RecalculoNovo(false))
        dialogs().info(QString::fromUtf8(kMsgCalculoConcluido));
}

bool TFRelDosimetria::RecalculoNovo(bool manterLavg)
{
    const qint64 id = idAtual();
    if (id == 0)
        return false;
    RecalculoOpcoes op;
    op.manterLavg = manterLavg;
    const RecalculoStatus st = recalculoNovo(m_db, id, op);
    if (!st.ok) {
        mostrar(st);
        return false;
    }
    // The results, events and the Mini's per-reading Lavg changed.
    if (m_idAberto == id) {
        if (m_leituras->idDos == id && relerLavg(m_db, *m_leituras)) {
            reabrirDetalhe(m_dm->tbdosRes, QStringLiteral("tb_dos_res"));
            reabrirDetalhe(m_dm->tbdosEve, QStringLiteral("tb_dos_eve"));
            Tempo_Pausado = m_dm->tbdosRes->text(QStringLiteral("TempoPausa"));
            for (LeiturasModelo* m : m_modeloLeiMini)
                m->setLeituras(m_leituras);
            m_modeloLeiClassica->setLeituras(m_leituras);
            m_modeloFreqLei->setLeituras(m_leituras);
            carregarGraficos();
            carregarCampos();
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
    if (!ehModeloMini(cab->text(QStringLiteral("Modelo"))) || (af != TercosOitava && af != TercosReagrupados)) {
        dialogs().message(MsgIcon::Warning, QStringLiteral("Atenção"), QString::fromUtf8(kMsgRecursoIndisponivel));
        return;
    }
    const bool reagrupar = af == TercosOitava;
    if (!dialogs().askYesNo(QStringLiteral("Conversão"),
                            reagrupar ? QStringLiteral("Deseja agrupar as bandas de terço de oitava em oitavas?")
                                      : QStringLiteral("Deseja desfazer o agrupamento em oitavas?")))
        return;
    const RecalculoStatus st = reagrupar ? reagruparEmOitavas(m_db, id) : desfazerReagrupamento(m_db, id);
    if (!st.ok) {
        mostrar(st);
        return;
    }
    m_dm->tbdosCab->refresh();
    if (m_idAberto == id)
        AbreRegistros();
}

void TFRelDosimetria::btnFichaCampoClick()
{
    if (idAtual() == 0)
        return;
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Registro de Campo"));
    auto* l = new QVBoxLayout(&d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setPlainText(m_dm->tbdosCab->text(QStringLiteral("FichadeCampo")));
    l->addWidget(memo);
    auto* fechar = botao(QStringLiteral("Fechar"), &d);
    connect(fechar, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(fechar, 0, Qt::AlignRight);
    d.resize(520, 360);
    d.exec();
    if (memo->toPlainText() != m_dm->tbdosCab->text(QStringLiteral("FichadeCampo")))
        gravar({{QStringLiteral("FichadeCampo"), memo->toPlainText()}});
}

// --- Charts ------------------------------------------------------------------------------------

void TFRelDosimetria::carregarGraficos()
{
    for (int c = 0; c < 3; ++c) {
        const auto vis = m_graficos[size_t(c)].visivel;
        m_graficos[size_t(c)] = charts::dadosCanal(*m_leituras, c, QStringLiteral("Dosímetro %1").arg(c + 1));
        m_graficos[size_t(c)].visivel = vis;
        m_chartCanal[size_t(c)]->update();
    }
}

void TFRelDosimetria::PrepRelatorio()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    const StatusDos st = prepararRelatorio(m_db, id);
    if (!st.ok)
        mostrar(st);
    if (m_idAberto != id)
        AbreRegistros();
    else
        reabrirDetalhe(m_dm->tbdosRes, QStringLiteral("tb_dos_res"));
    PreparaBandas();
}

void TFRelDosimetria::PreparaBandas()
{
    const qint64 id = idAtual();
    const Dataset* cab = m_dm->tbdosCab;
    const bool mini = ehModeloMini(cab->text(QStringLiteral("Modelo")));
    const int af = cab->value(QStringLiteral("AnaliseFreq")).toInt();
    for (int a = 0; a < 2; ++a) {
        m_bandas[size_t(a)].pontos = id == 0 ? std::vector<PontoBanda>{}
                                             : pontosBandas(mini, af, lerBandasResultado(m_db, id, a == 1));
        m_chartBandas[size_t(a)]->update();
    }
}

void TFRelDosimetria::Estatistica()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    Estatisticas e;
    QString erro;
    if (!estatistica(m_db, id, e, &erro)) {
        dialogs().erro(QStringLiteral("Erro ao calcular a estatística: ") + erro);
        return;
    }
    m_estatistica.series = e;
    m_chartEstatistica->update();
}

// --- Accessors ---------------------------------------------------------------------------------

QTableView* TFRelDosimetria::gridLeituras(int canalMini) const
{
    return canalMini < 0 ? m_gridLeiClassica : m_gridLeiMini[size_t(std::clamp(canalMini, 0, 2))];
}

LeiturasModelo* TFRelDosimetria::modeloLeituras(int canalMini) const
{
    if (canalMini == 3)
        return m_modeloFreqLei;
    return canalMini < 0 ? m_modeloLeiClassica : m_modeloLeiMini[size_t(std::clamp(canalMini, 0, 2))];
}

QPushButton* TFRelDosimetria::botaoSerie(int canal, int serie) const
{
    return m_botoesSerie[size_t(canal)][size_t(serie)];
}

QPushButton* TFRelDosimetria::botaoEstatistica(int serie) const
{
    return m_botoesEstatistica[size_t(serie)];
}

}  // namespace qhs::noise
