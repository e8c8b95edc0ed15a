#include "noise/screens/RelDosimetriaLista.h"

#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaModels.h"
#include "platform/Dataset.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::noise {

ListaDosimetrias::ListaDosimetrias(Dataset* cab, QWidget* parent) : QWidget(parent), m_cab(cab)
{
    auto* l = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    struct Comando {
        const char* nome;
        const char* texto;
        void (ListaDosimetrias::*sinal)();
    };
    static const Comando comandos[] = {
        {"btnLogHistograma", "Baixar Histograma", &ListaDosimetrias::baixarHistograma},
        {"btnFiltro", " Filtrar", &ListaDosimetrias::filtrar},
        {"btnRelatorios", "Imprimir", &ListaDosimetrias::imprimir},
        {"btnexcluir", "Excluir dosimetria", &ListaDosimetrias::excluir},
        {"btnExportar", "Exportar", nullptr},  // drops down its menu
        {"btnImportar", "Importar", &ListaDosimetrias::importar},
        {"btnRota", "Mostrar Rota", &ListaDosimetrias::mostrarRota},
        {"btnESocial", "eSocial (S-2240)", &ListaDosimetrias::esocial},
    };
    for (const Comando& c : comandos) {
        auto* b = botao(QString::fromUtf8(c.texto), this);
        b->setObjectName(QString::fromLatin1(c.nome));
        if (c.sinal) {
            connect(b, &QPushButton::clicked, this, c.sinal);
        } else {
            auto* menu = new QMenu(b);
            menu->addAction(QStringLiteral("Exportar avaliação (XML)"), this, &ListaDosimetrias::exportarXml);
            menu->addAction(QStringLiteral("Coordenadas GPS (XLS)"), this, &ListaDosimetrias::exportarGps);
            connect(b, &QPushButton::clicked, this, [b, menu] { menu->popup(b->mapToGlobal(QPoint(0, b->height()))); });
        }
        barra->addWidget(b);
    }
    barra->addStretch();
    auto* btnSair = botao(QStringLiteral("Fechar"), this);
    btnSair->setObjectName(QStringLiteral("btnsair"));
    connect(btnSair, &QPushButton::clicked, this, &ListaDosimetrias::fechar);
    barra->addWidget(btnSair);
    l->addLayout(barra);

    m_grade = novaGrade(this);
    m_grade->setObjectName(QStringLiteral("DBGrid5"));
    auto* modelo = new ModeloLista(m_cab, m_grade);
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
    m_grade->setModel(modelo);
    QHeaderView* titulos = m_grade->horizontalHeader();
    titulos->resizeSection(0, 26);
    titulos->resizeSection(1, 50);
    for (int c = 4; c <= 9; ++c)
        titulos->resizeSection(c, c == 6 || c == 7 ? 220 : 110);
    titulos->setStretchLastSection(true);
    connect(titulos, &QHeaderView::sectionClicked, this, [this, modelo](int s) {
        Q_EMIT ordenar(modelo->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString());
    });
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        if (atual.isValid() && atual.row() != m_cab->recNo())
            m_cab->moveTo(atual.row());
    });
    connect(m_cab, &Dataset::currentChanged, this, &ListaDosimetrias::seguirCursor);
    connect(m_grade, &QTableView::doubleClicked, this, &ListaDosimetrias::abrir);
    l->addWidget(m_grade);
}

void ListaDosimetrias::seguirCursor()
{
    const int r = m_cab->recNo();
    if (r >= 0 && m_grade->currentIndex().row() != r) {
        const QSignalBlocker b(m_grade->selectionModel());
        m_grade->setCurrentIndex(m_grade->model()->index(r, 0));
    }
}

}  // namespace qhs::noise
