#include "noise/screens/DosPerfil.h"

#include "noise/reports/DosReportOptions.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qhs::noise {

using namespace qhs::noise::reports;

TFDosPerfil::TFDosPerfil(Dataset* tb, QWidget* parent) : QDialog(parent), m_tb(tb)
{
    setWindowTitle(QString::fromUtf8(kCaptionPerfil));
    setObjectName(QStringLiteral("TFDosPerfil"));
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Título do Perfil"), this));
    topo->addWidget(novoEdit(QStringLiteral("NomePerfil"), 20, this), 1);
    auto* gravar = new QPushButton(QStringLiteral("Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(gravar, &QPushButton::clicked, this, &TFDosPerfil::btnGravarClick);
    connect(cancelar, &QPushButton::clicked, this, &TFDosPerfil::btnCancelarClick);
    topo->addWidget(gravar);
    topo->addWidget(cancelar);
    raiz->addLayout(topo);

    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    {
        auto* g = new QGroupBox(QStringLiteral(" Informações Avaliados "), this);
        auto* l = new QGridLayout(g);
        const std::pair<const char*, const char*> itens[] = {{"Depto", "Depto"},       {"Cargo", "Cargo"},
                                                             {"GHE / GES", "GHE"},     {"Imagens", "Imagens"},
                                                             {"Função", "Funcao"},     {"Matrícula", "Matricula"},
                                                             {"Qualificação", "Qualificacao"}};
        int i = 0;
        for (const auto& [cap, col] : itens) {
            l->addWidget(novaCaixa(QString::fromUtf8(cap), QString::fromLatin1(col), g), i / 4, i % 4);
            ++i;
        }
        esquerda->addWidget(g);
    }
    {
        auto* g = new QGroupBox(QStringLiteral(" Assinaturas "), this);
        auto* l = new QGridLayout(g);
        for (int n = 1; n <= 2; ++n) {
            l->addWidget(novaCaixa(QString(), QStringLiteral("Assinatura%1").arg(n), g), n, 0);
            l->addWidget(new QLabel(QStringLiteral("Nome:"), g), n, 1);
            l->addWidget(novoEdit(QStringLiteral("Nome%1").arg(n), 100, g), n, 2);
            l->addWidget(new QLabel(QStringLiteral("Identificação:"), g), n, 3);
            l->addWidget(novoEdit(QStringLiteral("Identificacao%1").arg(n), 50, g), n, 4);
        }
        esquerda->addWidget(g);
    }
    auto* paginas = new QTabWidget(this);
    for (int c = 0; c < kCanais; ++c) {
        auto* p = new QWidget(paginas);
        auto* l = new QVBoxLayout(p);
        const QString nomeCanal = QStringLiteral("Dosímetro %1").arg(c + 1);
        l->addWidget(novaCaixa(nomeCanal, QStringLiteral("D%1").arg(c + 1), p));
        auto grupo = [&](const QString& titulo, const QStringList& caps, const QStringList& cols, const QString& todos) {
            auto* g = new QGroupBox(titulo, p);
            auto* gl = new QGridLayout(g);
            for (int i = 0; i < cols.size(); ++i)
                gl->addWidget(novaCaixa(caps[i], cols[i], g), i / 5, i % 5);
            auto* t = new QCheckBox(QStringLiteral("Selecionar todos"), g);
            t->setObjectName(todos);
            m_caixas.insert(todos, t);
            connect(t, &QCheckBox::toggled, this, [this, cols](bool on) { selecionarTodos(cols, on); });
            gl->addWidget(t, 2, 0, 1, 2);
            l->addWidget(g);
            return gl;
        };
        QStringList capsRes;
        for (const char* s : {"LAVG", "LEQ", "TWA", "NEN", "DOSE", "DOSE 8h", "LMAX", "Pico", "Min", "DOSEp"})
            capsRes << QString::fromUtf8(s);
        // Profile order of the boxes: LAVG, LEQ, TWA, NEN, DOSE, LMAX, DOSE 8h ... (column per caption).
        grupo(QStringLiteral("Resultados "), capsRes, colunasPerfilResultados(c), QStringLiteral("todosResultados%1").arg(c + 1));
        QStringList capsTipo;
        for (const char* s : captionsTipos())
            capsTipo << QString::fromUtf8(s);
        grupo(QStringLiteral("Histogramas"), capsTipo, colunasPerfilHistogramas(c),
              QStringLiteral("todosHistogramas%1").arg(c + 1));
        QGridLayout* gg = grupo(QStringLiteral("Gráficos"), capsTipo, colunasPerfilGraficos(c),
                                QStringLiteral("todosGraficos%1").arg(c + 1));
        auto* est = new QGroupBox(QStringLiteral("Estatística"), p);
        auto* el = new QHBoxLayout(est);
        el->addWidget(novaCaixa(QStringLiteral("LEQ"), colunaPerfilEstatistica(c, ELeq), est));
        el->addWidget(novaCaixa(QStringLiteral("LAVG"), colunaPerfilEstatistica(c, ELavg), est));
        gg->addWidget(est, 3, 0, 1, 5);
        paginas->addTab(p, nomeCanal);
    }
    esquerda->addWidget(paginas);
    meio->addLayout(esquerda, 3);
    {
        auto* g = new QGroupBox(QStringLiteral("Nível Médio das bandas - LEQ "), this);
        auto* l = new QVBoxLayout(g);
        const QStringList cols = colunasPerfilBandas();
        for (int b = 0; b < kNumBandas; ++b)
            l->addWidget(novaCaixa(QString::fromUtf8(captionsBandas()[size_t(b)]), cols[b], g));
        auto* t = new QCheckBox(QStringLiteral("Selecionar todos"), g);
        t->setObjectName(QStringLiteral("todasBandas"));
        m_caixas.insert(QStringLiteral("todasBandas"), t);
        connect(t, &QCheckBox::toggled, this, [this, cols](bool on) { selecionarTodos(cols, on); });
        l->addWidget(t);
        meio->addWidget(g, 1);
    }
    raiz->addLayout(meio);
}

QCheckBox* TFDosPerfil::novaCaixa(const QString& caption, const QString& coluna, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(coluna);
    c->setChecked(m_tb && m_tb->value(coluna).toInt() != 0);
    m_caixas.insert(coluna, c);
    connect(c, &QCheckBox::toggled, this, [this, coluna](bool on) {
        if (m_tb && (m_tb->state() == Dataset::State::Edit || m_tb->state() == Dataset::State::Insert))
            m_tb->setValue(coluna, on ? 1 : 0);
    });
    return c;
}

QLineEdit* TFDosPerfil::novoEdit(const QString& coluna, int maxLen, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(coluna);
    e->setMaxLength(maxLen);
    if (m_tb)
        e->setText(m_tb->text(coluna));
    m_edits.insert(coluna, e);
    connect(e, &QLineEdit::textChanged, this, [this, coluna](const QString& t) {
        if (m_tb && (m_tb->state() == Dataset::State::Edit || m_tb->state() == Dataset::State::Insert))
            m_tb->setValue(coluna, t);
    });
    return e;
}

void TFDosPerfil::selecionarTodos(const QStringList& colunas, bool on)
{
    for (const QString& c : colunas)
        if (QCheckBox* b = m_caixas.value(c))
            b->setChecked(on);
}

QCheckBox* TFDosPerfil::caixa(const QString& coluna) const
{
    return m_caixas.value(coluna);
}

QLineEdit* TFDosPerfil::edit(const QString& coluna) const
{
    return m_edits.value(coluna);
}

void TFDosPerfil::btnGravarClick()
{
    if (m_tb && (m_tb->state() == Dataset::State::Edit || m_tb->state() == Dataset::State::Insert)) {
        if (m_tb->text(QStringLiteral("NomePerfil")).trimmed().isEmpty()) {
            dialogs().atencao(QStringLiteral("Informe o título do perfil."));
            return;
        }
        if (!m_tb->post()) {
            dialogs().erro(QStringLiteral("O perfil não foi gravado: ") + m_tb->lastError());
            return;
        }
    }
    accept();
}

void TFDosPerfil::btnCancelarClick()
{
    reject();
}

void TFDosPerfil::reject()
{
    if (m_tb && (m_tb->state() == Dataset::State::Edit || m_tb->state() == Dataset::State::Insert))
        m_tb->cancel();
    QDialog::reject();
}

}  // namespace qhs::noise
