#include "noise/screens/CorteDosimetria.h"

#include "noise/screens/MotivoAreaCorte.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace qhs::noise {

// The readings as the three grids show them: the two time lists ("Início",
// "Final") and the grid of all readings with levels and bands.
class ModeloLeiturasCorte : public QAbstractTableModel {
public:
    ModeloLeiturasCorte(std::shared_ptr<std::vector<LeituraCorte>> dados, bool completo, QObject* parent)
        : QAbstractTableModel(parent), m_dados(std::move(dados)), m_completo(completo)
    {
        if (m_completo) {
            m_titulos << QStringLiteral("Data") << QStringLiteral("Hora");
            const QStringList bandas{QStringLiteral("31.5"), QStringLiteral("62.5"), QStringLiteral("125"),
                                     QStringLiteral("250"),  QStringLiteral("500"),  QStringLiteral("1K"),
                                     QStringLiteral("2K"),   QStringLiteral("4K"),   QStringLiteral("8K")};
            for (const QString& sufixo : {QString(), QStringLiteral(" (2)")}) {
                for (const char* t : {"Pico", "MAX", "LAVG", "LEQ"})
                    m_titulos << QString::fromLatin1(t) + sufixo;
                for (const QString& b : bandas)
                    m_titulos << b + sufixo;
            }
        } else {
            m_titulos << QStringLiteral("Hora");
        }
    }

    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_dados->size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_titulos.size()); }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s < m_titulos.size())
            return m_titulos[s];
        return {};
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid() || i.row() >= int(m_dados->size()))
            return {};
        const LeituraCorte& l = (*m_dados)[size_t(i.row())];
        if (role == Qt::UserRole)
            return l.id;
        if (role == Qt::ForegroundRole && m_completo)
            return QBrush(l.ativa ? QColor(Qt::black) : QColor(Qt::red));
        if (role != Qt::DisplayRole)
            return {};
        if (!m_completo)
            return l.hora;
        const int c = i.column();
        if (c == 0)
            return l.data;
        if (c == 1)
            return l.hora;
        const int canal = (c - 2) / 13;
        const int k = (c - 2) % 13;
        double v = 0;
        switch (k) {
        case 0: v = l.pico[canal]; break;
        case 1: v = l.max[canal]; break;
        case 2: v = l.lavg[canal]; break;
        case 3: v = l.leq[canal]; break;
        default: v = l.bandas[canal][k - 4]; break;
        }
        return std::isnan(v) ? QString() : fmt::number(v, 1);
    }

private:
    std::shared_ptr<std::vector<LeituraCorte>> m_dados;
    bool m_completo;
    QStringList m_titulos;
};

namespace {

QTableView* novaLista(QWidget* parent, const char* nome)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(nome));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(20);
    return v;
}

}  // namespace

TFCorteDosimetria::TFCorteDosimetria(QSqlDatabase db, qint64 idDos, QWidget* parent)
    : QDialog(parent), m_db(std::move(db)), m_idDos(idDos), m_pedirMotivo(&TFMotivoAreaCorte::pedir),
      m_leituras(std::make_shared<std::vector<LeituraCorte>>())
{
    setObjectName(QStringLiteral("TFCorteDosimetria"));
    setWindowTitle(QStringLiteral("Área de exclusão"));

    m_btnRemover = new QPushButton(QStringLiteral("Remover período"), this);
    m_btnRemover->setObjectName(QStringLiteral("btnRemover"));
    m_btnAdicionar = new QPushButton(QStringLiteral("Restaurar"), this);
    m_btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    m_btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    m_btnFechar->setObjectName(QStringLiteral("SpeedButton1"));
    for (QPushButton* b : {m_btnRemover, m_btnAdicionar, m_btnFechar})
        b->setAutoDefault(false);
    m_lblAguarde = new QLabel(QStringLiteral("Aguarde um instante enquanto estamos recalculando . . ."), this);
    m_lblAguarde->setObjectName(QStringLiteral("lblAguarde"));
    m_lblAguarde->setVisible(false);

    m_grid1 = novaLista(this, "DBGrid1");
    m_grid2 = novaLista(this, "DBGrid2");
    m_gridLei = novaLista(this, "GridLei");
    m_modeloInicio = new ModeloLeiturasCorte(m_leituras, false, this);
    m_modeloFinal = new ModeloLeiturasCorte(m_leituras, false, this);
    m_modeloTodas = new ModeloLeiturasCorte(m_leituras, true, this);
    m_grid1->setModel(m_modeloInicio);
    m_grid2->setModel(m_modeloFinal);
    m_gridLei->setModel(m_modeloTodas);
    // The selected time is painted red with window-coloured text.
    for (QTableView* v : {m_grid1, m_grid2}) {
        QPalette p = v->palette();
        for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(grupo, QPalette::Highlight, Qt::red);
            p.setColor(grupo, QPalette::HighlightedText, p.color(QPalette::Window));
        }
        v->setPalette(p);
        v->horizontalHeader()->setStretchLastSection(true);
    }

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_btnRemover);
    botoes->addWidget(m_btnAdicionar);
    botoes->addWidget(m_lblAguarde, 1);
    botoes->addWidget(m_btnFechar);

    auto* listas = new QVBoxLayout;
    auto* titulos = new QHBoxLayout;
    titulos->addWidget(new QLabel(QStringLiteral("Início"), this));
    titulos->addWidget(new QLabel(QStringLiteral("Final"), this));
    auto* tempos = new QHBoxLayout;
    tempos->addWidget(m_grid1);
    tempos->addWidget(m_grid2);
    listas->addLayout(titulos);
    listas->addLayout(tempos);

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(listas, 1);
    corpo->addWidget(m_gridLei, 4);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(botoes);
    raiz->addLayout(corpo, 1);
    resize(1100, 600);

    connect(m_btnRemover, &QPushButton::clicked, this, &TFCorteDosimetria::btnRemoverClick);
    connect(m_btnAdicionar, &QPushButton::clicked, this, &TFCorteDosimetria::btnAdicionarClick);
    connect(m_btnFechar, &QPushButton::clicked, this, &QDialog::close);

    carregar();
}

TFCorteDosimetria::~TFCorteDosimetria() = default;

void TFCorteDosimetria::carregar()
{
    const qint64 inicio = idSelecionado(m_grid1);
    const qint64 final_ = idSelecionado(m_grid2);
    Result<std::vector<LeituraCorte>> lidas = lerLeiturasCorte(m_db, m_idDos);
    if (lidas) {
        *m_leituras = std::move(*lidas);
    } else {
        m_leituras->clear();
        dialogs().show(lidas.status());
    }
    for (ModeloLeiturasCorte* m : {m_modeloInicio, m_modeloFinal, m_modeloTodas})
        m->recarregar();
    const bool tem = !m_leituras->empty();
    m_btnRemover->setEnabled(tem);
    m_btnAdicionar->setEnabled(tem);
    if (tem) {
        if (!inicio || !selecionar(true, inicio))
            m_grid1->selectRow(0);
        if (!final_ || !selecionar(false, final_))
            m_grid2->selectRow(0);
    }
}

bool TFCorteDosimetria::selecionar(bool inicio, qint64 idLeitura)
{
    for (size_t i = 0; i < m_leituras->size(); ++i) {
        if ((*m_leituras)[i].id == idLeitura) {
            QTableView* v = inicio ? m_grid1 : m_grid2;
            v->selectRow(int(i));
            v->scrollTo(v->model()->index(int(i), 0));
            return true;
        }
    }
    return false;
}

qint64 TFCorteDosimetria::idSelecionado(QTableView* v) const
{
    if (!v || !v->selectionModel())
        return 0;
    const QModelIndexList linhas = v->selectionModel()->selectedRows();
    if (linhas.isEmpty())
        return 0;
    return linhas.first().data(Qt::UserRole).toLongLong();
}

void TFCorteDosimetria::mostrar(const Status& st)
{
    // The limit of cuts has a caption of its own.
    if (st.message() == QString::fromUtf8(kMsgLimiteCortes))
        dialogs().message(MsgIcon::Warning, QString::fromUtf8(kLegendaLimiteCortes), st.message());
    else
        dialogs().show(st);
}

void TFCorteDosimetria::aguardar(bool sim)
{
    m_gridLei->setVisible(!sim);
    m_lblAguarde->setVisible(sim);
    repaint();
}

void TFCorteDosimetria::btnRemoverClick()
{
    PedidoCorte p;
    p.idDos = m_idDos;
    p.idPrimeira = idSelecionado(m_grid1);
    p.idUltima = idSelecionado(m_grid2);
    const Status v = verificarCorte(m_db, p);
    if (!v) {
        mostrar(v);
        return;
    }
    if (!dialogs().askYesNo(QStringLiteral("Aviso"), QString::fromUtf8(kPerguntaRemover)))
        return;
    const std::optional<QString> motivo = m_pedirMotivo(this);
    if (!motivo)
        return;
    p.motivo = *motivo;

    aguardar(true);
    const Result<ResultadoDos> st = removerPeriodo(m_db, p);
    aguardar(false);
    carregar();
    mostrar(st.status());
    if (st)
        emit avaliacaoAlterada();
}

void TFCorteDosimetria::btnAdicionarClick()
{
    if (!dialogs().askYesNo(QStringLiteral("Aviso"), QString::fromUtf8(kPerguntaRestaurar)))
        return;
    aguardar(true);
    const Result<ResultadoDos> st = restaurarCortes(m_db, m_idDos);
    aguardar(false);
    carregar();
    mostrar(st.status());
    if (st)
        emit avaliacaoAlterada();
}

}  // namespace qhs::noise
