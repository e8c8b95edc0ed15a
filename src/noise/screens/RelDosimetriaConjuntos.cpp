/*
 * Builds both page sets of an evaluation inside a stacked widget and keeps their grids fed. The
 * readings models all share one LeiturasDos. The results and events grids read the data module's
 * tbdosRes and tbdosEve, which abrirDetalhes reopens on one evaluation. The single "Resumo" widget
 * is moved by mostrar into whichever set is brought to the front. atualizarTitulos rebuilds every
 * grid's columns from the header row, with each channel's weighting in the titles, and runs again
 * whenever the header changes. Page changes are passed on as paginaMudou and also switch the band
 * page's filter.
 */
#include "noise/screens/RelDosimetriaConjuntos.h"

#include "data/DM.h"
#include "noise/Bandas.h"
#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaImagens.h"
#include "noise/screens/RelDosimetriaModels.h"

#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace qhs::noise {

namespace {

// "31.5", "63", "125", ... "1K", "2K" for the octaves; the third octaves by their frequency.
QString tituloBanda(int banda)
{
    // Only the octave bands have short captions here. Any other band takes its suffix from
    // infoBandas, indexed by the band's value, so the value must be a valid index into that table.
    static const QMap<int, QString> oitavas = {{B31_5, QStringLiteral("31.5")}, {B62_5, QStringLiteral("63")},
                                               {B125, QStringLiteral("125")},   {B250, QStringLiteral("250")},
                                               {B500, QStringLiteral("500")},   {B1K, QStringLiteral("1K")},
                                               {B2K, QStringLiteral("2K")},     {B4K, QStringLiteral("4K")},
                                               {B8K, QStringLiteral("8K")}};
    if (oitavas.contains(banda))
        return oitavas.value(banda);
    return QString::fromLatin1(infoBandas()[size_t(banda)].sufixo);
}

DatasetModel* novoModeloResultados(Dataset* res, QTableView* grade)
{
    // The model is read-only and is already set on the grid, so callers only need to give it
    // columns.
    auto* m = new DatasetModel(res, grade);
    m->setReadOnly(true);
    grade->setModel(m);
    return m;
}

}  // namespace

ConjuntosDosimetria::ConjuntosDosimetria(data::DM& dm, QWidget* resumo, ImagensDosimetria& imagens, QWidget* parent)
    : QStackedWidget(parent), m_dm(dm), m_resumo(resumo)
{
    // Both tab widgets exist before any page is added because the page builders parent their grids
    // to them. The single Resumo widget starts in the classic set.
    m_classica = new QTabWidget(this);
    m_mini = new QTabWidget(this);

    // Classic page set: two channels.
    m_classica->addTab(m_resumo, QStringLiteral("Resumo"));
    m_classica->addTab(criarGradeEventos(m_classica, QStringLiteral("GridEve")), QStringLiteral("Eventos"));
    // Unlike the Mini and band grids, this readings model is not asked to highlight excluded
    // readings.
    m_gridLeiClassica = novaGrade(m_classica);
    m_modeloLeiClassica = new LeiturasModelo(m_gridLeiClassica);
    m_gridLeiClassica->setModel(m_modeloLeiClassica);
    m_classica->addTab(m_gridLeiClassica, QStringLiteral("Leituras"));
    auto* res = novaGrade(m_classica);
    m_modeloResClassico = novoModeloResultados(m_dm.tbdosRes, res);
    m_classica->addTab(res, QStringLiteral("Resultados"));
    // The flag tells ImagensDosimetria which set the page belongs to: false here, true for the
    // Mini page set below.
    m_classica->addTab(imagens.criarPagina(false, m_classica), QStringLiteral("Imagens"));

    // Mini page set: three channels and the bands.
    for (int c = 0; c < 3; ++c)
        m_mini->addTab(criarPaginaCanalMini(c), QStringLiteral("Dosímetro %1").arg(c + 1, 2, 10, QLatin1Char('0')));
    // The band page is always built; prepararMini hides its tab when the evaluation has no band
    // analysis.
    m_mini->addTab(criarPaginaBandas(), QStringLiteral("Frenquências"));
    m_mini->addTab(criarGradeEventos(m_mini, QStringLiteral("GridEveMini")), QStringLiteral("Eventos"));
    m_mini->addTab(imagens.criarPagina(true, m_mini), QStringLiteral("Imagens"));

    // The classic set is the stack's first widget and the Mini set its second. miniNaFrente
    // compares widgets, not indexes.
    addWidget(m_classica);
    addWidget(m_mini);
    // Both sets repaint their captions and report page changes through paginaAtualMudou.
    for (QTabWidget* t : {m_classica, m_mini}) {
        pintarAbas(t);
        connect(t, &QTabWidget::currentChanged, this, &ConjuntosDosimetria::paginaAtualMudou);
    }
}

// The events grid of either page set (cut records included).
QWidget* ConjuntosDosimetria::criarGradeEventos(QWidget* pai, const QString& nome)
{
    auto* eve = novaGrade(pai);
    // Both events grids read the same tbdosEve dataset, so reopening it refreshes both grids.
    auto* me = new ModeloEventos(m_dm.tbdosEve, eve);
    me->setReadOnly(true);
    // Each entry maps a tbdosEve field to its caption; only Data and Hora carry a display pattern.
    me->setColumns({{QStringLiteral("Data"), QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"), true},
                    {QStringLiteral("Hora"), QStringLiteral("Hora"), QStringLiteral("hh:nn:ss"), true},
                    {QStringLiteral("Status"), QStringLiteral("Status"), {}, true},
                    {QStringLiteral("motivo"), QStringLiteral("Motivo"), {}, true},
                    {QStringLiteral("H1"), QStringLiteral("Início"), {}, true},
                    {QStringLiteral("H2"), QStringLiteral("Fim"), {}, true}});
    eve->setModel(me);
    // The object name is the only thing that tells the two events grids apart.
    eve->setObjectName(nome);
    return eve;
}

QWidget* ConjuntosDosimetria::criarPaginaCanalMini(int canal)
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* res = novaGrade(w);
    // The results grid is capped at 70 pixels high; the readings grid below gets the layout's
    // stretch.
    res->setMaximumHeight(70);
    // All three channels' results models show the same tbdosRes. Only the columns set by
    // atualizarTitulos (dos1_, dos2_, dos3_) tell them apart.
    m_modeloResMini[size_t(canal)] = novoModeloResultados(m_dm.tbdosRes, res);
    l->addWidget(res);
    auto* lei = novaGrade(w);
    m_modeloLeiMini[size_t(canal)] = new LeiturasModelo(lei);
    // The Mini grids highlight readings marked as excluded.
    m_modeloLeiMini[size_t(canal)]->setDestacarExcluidas(true);
    lei->setModel(m_modeloLeiMini[size_t(canal)]);
    m_gridLeiMini[size_t(canal)] = lei;
    l->addWidget(lei, 1);
    return w;
}

QWidget* ConjuntosDosimetria::criarPaginaBandas()
{
    // The page is kept in m_paginaFreq so that prepararMini and paginaAtualMudou can find the band
    // page by widget.
    m_paginaFreq = new QWidget(m_mini);
    auto* lf = new QVBoxLayout(m_paginaFreq);
    auto* split = new QSplitter(Qt::Vertical, m_paginaFreq);
    auto* gridRes = novaGrade(split);
    m_modeloFreqRes = novoModeloResultados(m_dm.tbdosRes, gridRes);
    auto* gridLei = novaGrade(split);
    m_modeloFreqLei = new LeiturasModelo(gridLei);
    m_modeloFreqLei->setDestacarExcluidas(true);
    gridLei->setModel(m_modeloFreqLei);
    split->addWidget(gridRes);
    split->addWidget(gridLei);
    // Only the readings pane gets a stretch factor, so extra height goes to it.
    split->setStretchFactor(1, 4);
    lf->addWidget(split);
    return m_paginaFreq;
}

// --- Which pages ------------------------------------------------------------------------------

bool ConjuntosDosimetria::miniNaFrente() const
{
    return currentWidget() == m_mini;
}

void ConjuntosDosimetria::mostrar(bool mini)
{
    QTabWidget* alvo = mini ? m_mini : m_classica;
    QTabWidget* outro = mini ? m_classica : m_mini;
    // If the Resumo widget sits in the other set, removeTab only takes it off that tab bar without
    // deleting it, and insertTab makes it the target's first page. If it is already in the target,
    // nothing moves.
    const int i = outro->indexOf(m_resumo);
    if (i >= 0) {
        outro->removeTab(i);
        alvo->insertTab(0, m_resumo, QStringLiteral("Resumo"));
    }
    setCurrentWidget(alvo);
}

void ConjuntosDosimetria::prepararMini(int analiseFreq)
{
    // Index 0 is the Resumo when mostrar(true) ran first; otherwise it is "Dosímetro 01".
    m_mini->setCurrentIndex(0);
    // The band page starts unfiltered; paginaAtualMudou turns the filter on only while that page
    // is current.
    m_modeloFreqLei->setSoBandas(false);
    // analiseFreq 0 hides the band tab; any other value shows it.
    m_mini->setTabVisible(m_mini->indexOf(m_paginaFreq), analiseFreq != 0);
}

void ConjuntosDosimetria::paginaAtualMudou()
{
    // The signal is emitted for every page change in either set, before the filter is touched.
    Q_EMIT paginaMudou();
    // Only the Mini set has the band page. The filter is on exactly while that page is current, so
    // leaving it shows every reading again. Changes in the classic set leave the filter as it is.
    if (miniNaFrente())
        m_modeloFreqLei->setSoBandas(m_mini->currentWidget() == m_paginaFreq);
}

void ConjuntosDosimetria::semFiltroDeBandas()
{
    m_modeloFreqLei->setSoBandas(false);
}

// --- Contents ---------------------------------------------------------------------------------

void ConjuntosDosimetria::abrirDetalhes(qint64 idDos)
{
    // Both steps go through reabrirDetalhe, so a table that fails to open stays closed without
    // stopping the other.
    reabrirEventos(idDos);
    reabrirResultados(idDos);
}

void ConjuntosDosimetria::reabrirResultados(qint64 idDos)
{
    reabrirDetalhe(*m_dm.tbdosRes, QStringLiteral("tb_dos_res"), idDos);
}

void ConjuntosDosimetria::reabrirEventos(qint64 idDos)
{
    reabrirDetalhe(*m_dm.tbdosEve, QStringLiteral("tb_dos_eve"), idDos);
}

void ConjuntosDosimetria::fecharDetalhes()
{
    m_dm.tbdosEve->close();
    m_dm.tbdosRes->close();
}

void ConjuntosDosimetria::setLeituras(const std::shared_ptr<const LeiturasDos>& l)
{
    // All five readings models share one LeiturasDos. Loading the readings once fills the classic
    // grid, the three Mini channels and the band page.
    m_modeloLeiClassica->setLeituras(l);
    for (LeiturasModelo* m : m_modeloLeiMini)
        m->setLeituras(l);
    m_modeloFreqLei->setLeituras(l);
}

LeiturasModelo* ConjuntosDosimetria::modeloLeituras(int canalMini) const
{
    // 3 picks the band page and any negative value picks the classic model. 0 to 2 pick a Mini
    // channel, and larger values are clamped: 4 gives the third channel's model.
    if (canalMini == 3)
        return m_modeloFreqLei;
    return canalMini < 0 ? m_modeloLeiClassica : m_modeloLeiMini[size_t(std::clamp(canalMini, 0, 2))];
}

QTableView* ConjuntosDosimetria::gradeLeituras(int canalMini) const
{
    // Here 3 and above also clamp to index 2, so they give the third Mini channel's grid.
    return canalMini < 0 ? m_gridLeiClassica : m_gridLeiMini[size_t(std::clamp(canalMini, 0, 2))];
}

// --- Titles -----------------------------------------------------------------------------------

void ConjuntosDosimetria::atualizarTitulos(const Dataset& cab)
{
    // Each channel's weighting, from the header's PFDos1 to PFDos3, goes into that channel's
    // column titles.
    const QString pf[3] = {cab.text(QStringLiteral("PFDos1")), cab.text(QStringLiteral("PFDos2")),
                           cab.text(QStringLiteral("PFDos3"))};
    using G = LeiturasDos;
    // Classic readings: channel 1 levels and octaves, then channel 2.
    QVector<ColunaLeitura> cl{{ColunaLeitura::Data, 0, 0, QStringLiteral("Data")},
                              {ColunaLeitura::Hora, 0, 0, QStringLiteral("Hora")}};
    // The classic grid shows two channels. Channel 1's band columns address a band by its value b,
    // while channel 2's use its position k in the octave list. For the first octave, Banda1 gets
    // B31_5 and Banda2 gets 0.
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

    // Each Mini grid shows one channel, so titles always pass channel 1 while taking that
    // channel's own weighting. MIN is included here but not in the classic grid.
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
        // Example: c = 1 gives the prefix "dos2_", so the first field is "dos2_Dose".
        const QString p = QStringLiteral("dos%1_").arg(canal);
        const int tituloCanal = comBandas ? canal : 1;
        QVector<DatasetColumn> r{
            {p + QStringLiteral("Dose"), tituloResultado(QStringLiteral("DOSE %"), {}, tituloCanal), QStringLiteral("0.00"), true},
            {p + QStringLiteral("Dosep"), tituloResultado(QStringLiteral("DOSEp %"), {}, tituloCanal), QStringLiteral("0.00"), true},
            {p + QStringLiteral("D8h"), tituloResultado(QStringLiteral("D8h %"), {}, tituloCanal), QStringLiteral("0.00"), true}};
        // Each pair is a field suffix and its caption. The level titles carry the weighting; the
        // three dose columns are built above with an empty weighting.
        const char* const niveis[][2] = {{"Leq", "LEQ"}, {"Lavg", "LAVG"}, {"Pico", "Pico"}, {"Max", "MAX"},
                                         {"Twa", "TWA"}, {"NEN", "NEN"},   {"Min", "MIN"}};
        for (const auto& n : niveis)
            r << DatasetColumn{p + QLatin1String(n[0]), tituloResultado(QString::fromLatin1(n[1]), pf[c], tituloCanal),
                               QStringLiteral("0.0"), true};
        if (comBandas)
            for (int b : bandasOitava())
                r << DatasetColumn{colunaBanda(canal == 1 ? "dos1_" : "dos2_", b),
                                   tituloResultado(tituloBanda(b), pf[c], canal), QStringLiteral("0.0"), true};
        return r;
    };
    // The classic results add paused time; the Mini results only show elapsed time.
    QVector<DatasetColumn> rc{{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true},
                              {QStringLiteral("TempoPausa"), QStringLiteral("Tempo em pausa"), {}, true}};
    rc << colunasResultado(0, true) << colunasResultado(1, true);
    m_modeloResClassico->setColumns(rc);
    for (int c = 0; c < 3; ++c) {
        QVector<DatasetColumn> rm{{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true}};
        rm << colunasResultado(c, false);
        m_modeloResMini[size_t(c)]->setColumns(rm);
    }
    // The band columns come last because they depend on the header's model and analysis, not only
    // on its weightings.
    atualizarColunasBandas(cab);
}

void ConjuntosDosimetria::atualizarColunasBandas(const Dataset& cab)
{
    // The band page shows channel 1 only, with its weighting. bandasExibidas chooses the bands
    // from whether the model is Mini and from the header's AnaliseFreq.
    const QString pf = cab.text(QStringLiteral("PFDos1"));
    const bool mini = ehModeloMini(cab.text(QStringLiteral("Modelo")));
    const auto bandas = bandasExibidas(mini, cab.value(QStringLiteral("AnaliseFreq")).toInt());
    QVector<ColunaLeitura> cl{{ColunaLeitura::Data, 0, 0, QStringLiteral("Data")},
                              {ColunaLeitura::Hora, 0, 0, QStringLiteral("Hora")}};
    QVector<DatasetColumn> cr;
    for (int b : bandas) {
        cl << ColunaLeitura{ColunaLeitura::Banda1, 0, b, tituloLeitura(tituloBanda(b), pf, 1)};
        cr << DatasetColumn{colunaBanda("dos1_", b), tituloLeitura(tituloBanda(b), pf, 1), QStringLiteral("0.0"), true};
    }
    m_modeloFreqLei->setColunas(cl);
    // With no bands to show, the results grid still gets one column, the elapsed time, instead of
    // none.
    if (cr.isEmpty())
        cr << DatasetColumn{QStringLiteral("TempoDecorrido"), QStringLiteral("Tempo decorrido"), {}, true};
    m_modeloFreqRes->setColumns(cr);
}

}  // namespace qhs::noise
