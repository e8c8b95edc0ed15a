#include "heat/screens/SelecaoAtividade.h"

#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::heat {

namespace {

QTableView* gradeLinhas(Dataset* ds, const QVector<DatasetColumn>& cols, QWidget* parent)
{
    auto* g = new QTableView(parent);
    auto* m = new DatasetModel(ds, g);
    m->setColumns(cols);
    m->setReadOnly(true);
    g->setModel(m);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, ds, [ds](const QModelIndex& cur) {
        if (cur.row() >= 0 && cur.row() != ds->recNo())
            ds->moveTo(cur.row());
    });
    return g;
}

DatasetColumn c(const char* campo, const QString& titulo)
{
    return DatasetColumn{QLatin1String(campo), titulo, QString(), true};
}

}  // namespace

TFSelecaoAtividade::TFSelecaoAtividade(QSqlDatabase db, qint64 idNorma, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFSelecaoAtividade"));
    setWindowTitle(QStringLiteral("# Tipo de Atividade"));
    resize(720, 460);

    m_tbAtividade = new Dataset(QStringLiteral("tbAtividade"), db, this);
    m_tbAtividade->setSql(QStringLiteral("select * from tb_tpatividade where ID_Norma = ? "
                                         "order by Norma, TaxaMetab, Revisao, AnoRev"),
                          {idNorma});
    m_tbNormay = new Dataset(QStringLiteral("tbNormay"), db, this);
    // The regimes in the order they were stored (their row key's order).
    m_tbNormay->setSql(QStringLiteral("select * from tb_normay where ID_Norma = ? order by ID_REG"), {idNorma});
    m_tbNormay->setKeyField(QStringLiteral("ID_REG"));
    for (Dataset* ds : {m_tbAtividade, m_tbNormay})
        if (!ds->open())
            dialogs().erro(ds->lastError());

    m_paineis = new QStackedWidget(this);
    const char* nomes[] = {"pAtividade", "pAtividadeNHO062017", "pRegime"};
    const QVector<DatasetColumn> cols[] = {
        {c("Norma", QStringLiteral("Norma")), c("TaxaMetab", QStringLiteral("Taxa Metab")),
         c("TpAtividade", QStringLiteral("Tipo de Atividade")), c("DescAtividade", QStringLiteral("Descrição da Atividade"))},
        {c("Norma", QStringLiteral("Norma")), c("TaxaMetabW", QStringLiteral("Taxa Metab (W)")),
         c("TpAtividade", QStringLiteral("Tipo de Atividade")), c("DescAtividade", QStringLiteral("Descrição da Atividade"))},
        {c("Regime", QStringLiteral("Regime")), c("Leve", QStringLiteral("Leve")), c("Moderado", QStringLiteral("Moderado")),
         c("Pesado", QStringLiteral("Pesado"))},
    };
    for (int i = 0; i < 3; ++i) {
        auto* p = new QWidget(m_paineis);
        p->setObjectName(QLatin1String(nomes[i]));
        m_grades[i] = gradeLinhas(i == 2 ? m_tbNormay : m_tbAtividade, cols[i], p);
        (new QVBoxLayout(p))->addWidget(m_grades[i]);
        m_paineis->addWidget(p);
        connect(m_grades[i], &QTableView::doubleClicked, this, [this](const QModelIndex& idx) { escolher(idx.row()); });
    }
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoDescricao"));
    m_memo->setReadOnly(true);
    m_memo->setMaximumHeight(80);
    connect(m_tbAtividade, &Dataset::currentChanged, m_memo,
            [this] { m_memo->setPlainText(m_tbAtividade->text(QStringLiteral("DescAtividade"))); });
    m_memo->setPlainText(m_tbAtividade->text(QStringLiteral("DescAtividade")));
    auto* rotulo = new QLabel(QStringLiteral("Descrição da Atividade"), this);

    auto* v = new QVBoxLayout(this);
    v->addWidget(m_paineis, 1);
    v->addWidget(rotulo);
    v->addWidget(m_memo);

    // The norm decides the unit of the metabolic rate shown.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Descricao from tb_norma where ID = ?"));
    q.addBindValue(idNorma);
    const QString norma = q.exec() && q.next() ? q.value(0).toString() : QString();
    mostrarPainel(norma == u"NR15" || norma == u"NHO06" ? Painel::Atividade : Painel::AtividadeNHO062017);
}

void TFSelecaoAtividade::mostrarPainel(Painel p)
{
    m_painel = p;
    m_paineis->setCurrentIndex(int(p));
    const bool atividade = p != Painel::Regime;
    m_memo->setVisible(atividade);
}

QTableView* TFSelecaoAtividade::grade(Painel p) const
{
    return m_grades[int(p)];
}

void TFSelecaoAtividade::escolher(int linha)
{
    if (m_painel == Painel::Regime) {
        if (!m_tbNormay->moveTo(linha))
            return;
        m_regime = Regime{m_tbNormay->text(QStringLiteral("Regime")), m_tbNormay->text(QStringLiteral("Leve")),
                          m_tbNormay->text(QStringLiteral("Moderado")), m_tbNormay->text(QStringLiteral("Pesado"))};
    } else {
        if (!m_tbAtividade->moveTo(linha))
            return;
        Atividade a;
        a.id = m_tbAtividade->value(QStringLiteral("ID")).toLongLong();
        a.norma = m_tbAtividade->text(QStringLiteral("Norma"));
        a.tipo = m_tbAtividade->text(QStringLiteral("TpAtividade"));
        a.descricao = m_tbAtividade->text(QStringLiteral("DescAtividade"));
        a.classif = m_tbAtividade->text(QStringLiteral("Classif"));
        a.taxaMetab = m_tbAtividade->value(QStringLiteral("TaxaMetab")).toDouble();
        a.taxaMetabW = m_tbAtividade->value(QStringLiteral("TaxaMetabW")).toDouble();
        m_atividade = a;
    }
    accept();
}

}  // namespace qhs::heat
