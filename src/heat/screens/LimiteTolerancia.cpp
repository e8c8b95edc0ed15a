#include "heat/screens/LimiteTolerancia.h"

#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qhs::heat {

namespace {

QTableView* grade(Dataset* ds, const QVector<DatasetColumn>& cols, bool editavel, QWidget* parent)
{
    auto* g = new QTableView(parent);
    auto* m = new DatasetModel(ds, g);
    m->setColumns(cols);
    m->setReadOnly(!editavel);
    g->setModel(m);
    g->setSelectionBehavior(editavel ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!editavel)
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, ds, [ds](const QModelIndex& cur) {
        if (cur.row() >= 0 && cur.row() != ds->recNo() && ds->state() == Dataset::State::Browse)
            ds->moveTo(cur.row());
    });
    if (editavel) {
        // A changed cell is written at once, its row alone.
        QObject::connect(m, &QAbstractItemModel::dataChanged, ds, [ds] {
            if (ds->state() == Dataset::State::Edit && !ds->post()) {
                dialogs().erro(ds->lastError());
                ds->cancel();
            }
        });
    }
    return g;
}

QLabel* titulo(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

QToolButton* seta(Qt::ArrowType tipo, const char* nome, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->setArrowType(tipo);
    b->setFixedSize(44, 32);
    b->setToolTip(tipo == Qt::RightArrow ? QStringLiteral("Avançar") : QStringLiteral("Voltar"));
    return b;
}

DatasetColumn c(const char* campo, const QString& titulo, const char* formato = "")
{
    return DatasetColumn{QLatin1String(campo), titulo, QLatin1String(formato), false};
}

}  // namespace

std::optional<double> lerAdicao(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.contains(u'.'))
        return std::nullopt;
    return fmt::parseUserDouble(t);
}

FamiliaNorma familiaNorma(const QString& descricao)
{
    if (descricao == u"NR15")
        return FamiliaNorma::NR15;
    if (descricao == u"NHO06")
        return FamiliaNorma::NHO06_2002;
    if (descricao == u"NHO06 2017" || descricao == u"NHO06 2025" || descricao == u"NR15 2019")
        return FamiliaNorma::NHO06_2017;
    return FamiliaNorma::Nenhuma;
}

// ---- TfVestimentas -------------------------------------------------------------------

TfVestimentas::TfVestimentas(Dataset& ds, QWidget* parent) : QDialog(parent), m_ds(ds)
{
    setObjectName(QStringLiteral("TfVestimentas"));
    setWindowTitle(QStringLiteral("Cadastro de Vestimentas"));
    m_tipo = new QLineEdit(this);
    m_tipo->setObjectName(QStringLiteral("editTipoRoupa"));
    m_tipo->setMaxLength(255);
    m_adicao = new QLineEdit(this);
    m_adicao->setObjectName(QStringLiteral("editAdicao"));
    auto* gravar = new QPushButton(QStringLiteral("Gravar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* f = new QFormLayout(this);
    f->addRow(QStringLiteral("Tipo de roupa"), m_tipo);
    f->addRow(QStringLiteral("Adição ao IBUTG [ºC]"), m_adicao);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(gravar);
    h->addWidget(cancelar);
    f->addRow(h);
    resize(460, 120);
    connect(gravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfVestimentas::btnGravarClick()
{
    const std::optional<double> adicao = lerAdicao(m_adicao->text());
    if (!adicao) {
        dialogs().aviso(QString::fromUtf8(kMsgAdicaoInvalida));
        m_adicao->setFocus();
        return false;
    }
    m_ds.append();
    m_ds.setValue(QStringLiteral("TIPO"), m_tipo->text());
    m_ds.setValue(QStringLiteral("ADICAO"), *adicao);
    if (!m_ds.post()) {
        dialogs().erro(QStringLiteral("Não foi possível gravar a vestimenta.\n%1").arg(m_ds.lastError()));
        m_ds.cancel();
        return false;
    }
    accept();
    return true;
}

// ---- TFLimiteTolerancia ----------------------------------------------------------------

TFLimiteTolerancia::TFLimiteTolerancia(QSqlDatabase db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("FLimiteTolerancia"));
    setWindowTitle(QStringLiteral("Limite de tolerância - Calorva"));
    resize(800, 551);

    m_tbNorma = new Dataset(QStringLiteral("tbNorma"), db, this);
    m_tbNorma->setSql(QStringLiteral("select * from tb_norma order by ID"));
    m_tbNorma->setTableName(QStringLiteral("tb_norma"));
    // The limits and regimes are written by their row key ID_REG; the
    // regimes keep the order they were stored in (the key's order).
    m_tbNormax = new Dataset(QStringLiteral("tbNormax"), db, this);
    m_tbNormax->setSql(QStringLiteral("select * from tb_normax order by ID_Norma, M, W, ID_REG"));
    m_tbNormax->setTableName(QStringLiteral("tb_normax"));
    m_tbNormax->setKeyField(QStringLiteral("ID_REG"));
    m_tbNormax->setMaster(m_tbNorma, QStringLiteral("ID_Norma"), QStringLiteral("ID"));
    m_tbNormay = new Dataset(QStringLiteral("tbNormay"), db, this);
    m_tbNormay->setSql(QStringLiteral("select * from tb_normay order by ID_Norma, ID_REG"));
    m_tbNormay->setTableName(QStringLiteral("tb_normay"));
    m_tbNormay->setKeyField(QStringLiteral("ID_REG"));
    m_tbNormay->setMaster(m_tbNorma, QStringLiteral("ID_Norma"), QStringLiteral("ID"));
    for (int i = 0; i < 4; ++i) {
        m_tab[i] = new Dataset(QStringLiteral("tbNHO06Tab%1").arg(i + 1), db, this);
        m_tab[i]->setSql(QStringLiteral("select * from tb_NHO06tabelas where Tabela = ? order by W"), {i + 1});
        m_tab[i]->setTableName(QStringLiteral("tb_NHO06tabelas"));
    }
    m_tbQ2 = new Dataset(QStringLiteral("tbNHO06Q2"), db, this);
    m_tbQ2->setSql(QStringLiteral("select * from tb_NHO06Q2 order by ID"));
    m_tbQ2->setTableName(QStringLiteral("tb_NHO06Q2"));
    m_tbAtividade = new Dataset(QStringLiteral("tbAtividade"), db, this);
    m_tbAtividade->setTableName(QStringLiteral("tb_tpatividade"));

    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* sair = new QToolButton(this);
    sair->setObjectName(QStringLiteral("btnSair"));
    sair->setText(QStringLiteral("Sair"));
    bar->addWidget(sair);
    bar->addStretch();
    outer->addLayout(bar);
    m_paginas = new QTabWidget(this);
    outer->addWidget(m_paginas, 1);

    auto rotulosNorma = [this](QWidget* pai) {
        auto* l = new QLabel(pai);
        l->setObjectName(QStringLiteral("lblNorma"));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        m_rotulosNorma << l;
        return l;
    };

    // Sheet1 "Normas".
    auto* s1 = new QWidget(m_paginas);
    s1->setObjectName(QStringLiteral("Sheet1"));
    m_gradeNormas = grade(m_tbNorma, {c("Descricao", QStringLiteral("Norma")), c("Rev", QStringLiteral("Revisão")),
                                      c("AnoRev", QStringLiteral("Ano Rev."))},
                          false, s1);
    auto* imgS1 = seta(Qt::RightArrow, "imgS1", s1);
    auto* v1 = new QVBoxLayout(s1);
    v1->addWidget(m_gradeNormas, 1);
    v1->addWidget(imgS1, 0, Qt::AlignRight);

    // Sheet2 "Metabolismo | IBUTG máx permissível".
    auto* s2 = new QWidget(m_paginas);
    s2->setObjectName(QStringLiteral("Sheet2"));
    const QVector<DatasetColumn> colsX{c("M", QStringLiteral("kcal/h")), c("W", QStringLiteral("W")),
                                       c("IBUTG", QStringLiteral("IBUTG - Máx"), "0.0")};
    m_pNR15 = new QWidget(s2);
    m_pNR15->setObjectName(QStringLiteral("pNR15"));
    {
        auto* v = new QVBoxLayout(m_pNR15);
        v->addWidget(titulo(QStringLiteral("DESCANSO NO MESMO LOCAL DE TRABALHO - ( QUADRO Nº 1 )"), m_pNR15));
        v->addWidget(grade(m_tbNormay, {c("Regime", QStringLiteral("Regime")), c("Leve", QStringLiteral("Leve")),
                                        c("Moderado", QStringLiteral("Moderado")), c("Pesado", QStringLiteral("Pesado"))},
                           true, m_pNR15));
        v->addWidget(titulo(QStringLiteral("DESCANSO EM OUTRO LOCAL - ( QUADRO Nº 2 )"), m_pNR15));
        v->addWidget(grade(m_tbNormax, colsX, true, m_pNR15));
    }
    m_pNHO06_2002 = new QWidget(s2);
    m_pNHO06_2002->setObjectName(QStringLiteral("pNHO06_2002"));
    {
        auto* v = new QVBoxLayout(m_pNHO06_2002);
        v->addWidget(titulo(QStringLiteral("LIMITE DE EXPOSIÇÃO OCUPACIONAL AO CALOR - ( Quadro 2 )"), m_pNHO06_2002));
        v->addWidget(grade(m_tbNormax, colsX, true, m_pNHO06_2002));
    }
    m_pNHO06_2017 = new QWidget(s2);
    m_pNHO06_2017->setObjectName(QStringLiteral("pNHO06_2017"));
    {
        auto* g = new QGridLayout(m_pNHO06_2017);
        for (int i = 0; i < 4; ++i) {
            QVector<DatasetColumn> cols{c("W", QStringLiteral("W")), c("IBUTG", QStringLiteral("IBUTG"), "0.0")};
            if (i == 3)
                cols << c("IBUTGmax", QStringLiteral("IBUTGmax"), "0.0");
            g->addWidget(titulo(QStringLiteral("TABELA %1").arg(i + 1), m_pNHO06_2017), 0, i);
            QTableView* t = grade(m_tab[i], cols, true, m_pNHO06_2017);
            t->verticalHeader()->setVisible(false);
            t->horizontalHeader()->setStretchLastSection(false);
            for (int k = 0; k < cols.size(); ++k)
                t->setColumnWidth(k, i == 3 ? (k == 2 ? 72 : 48) : 70);
            g->addWidget(t, 1, i);
        }
    }
    auto* atualizar = new QPushButton(QStringLiteral("Atualizar nível de ação "), s2);
    atualizar->setVisible(false);
    auto* imgS2 = seta(Qt::LeftArrow, "imgS2", s2);
    auto* imgS3 = seta(Qt::RightArrow, "imgS3", s2);
    auto* v2 = new QVBoxLayout(s2);
    v2->addWidget(rotulosNorma(s2));
    v2->addWidget(m_pNR15, 1);
    v2->addWidget(m_pNHO06_2002, 1);
    v2->addWidget(m_pNHO06_2017, 1);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(imgS2);
    h2->addStretch();
    h2->addWidget(atualizar);
    h2->addWidget(imgS3);
    v2->addLayout(h2);

    // Sheet3 "Tipo de Atividade".
    auto* s3 = new QWidget(m_paginas);
    s3->setObjectName(QStringLiteral("Sheet3"));
    auto* gradeAtiv = grade(m_tbAtividade, {c("TpAtividade", QStringLiteral("Tipo de Atividade")),
                                            c("TaxaMetab", QStringLiteral("kcal/h")), c("TaxaMetabW", QStringLiteral("W")),
                                            c("Classif", QStringLiteral("Atividade"))},
                            false, s3);
    auto* descricao = new QLabel(s3);
    descricao->setObjectName(QStringLiteral("lblDescricaoAtividade"));
    descricao->setWordWrap(true);
    connect(m_tbAtividade, &Dataset::currentChanged, descricao,
            [this, descricao] { descricao->setText(m_tbAtividade->text(QStringLiteral("DescAtividade"))); });
    auto* imgS4 = seta(Qt::LeftArrow, "imgS4", s3);
    m_imgS5 = seta(Qt::RightArrow, "imgS5", s3);
    auto* v3 = new QVBoxLayout(s3);
    v3->addWidget(rotulosNorma(s3));
    v3->addWidget(gradeAtiv, 1);
    v3->addWidget(descricao);
    auto* h3 = new QHBoxLayout;
    h3->addWidget(imgS4);
    h3->addStretch();
    h3->addWidget(m_imgS5);
    v3->addLayout(h3);

    // Sheet4 "Vetimentas".
    auto* s4 = new QWidget(m_paginas);
    s4->setObjectName(QStringLiteral("Sheet4"));
    m_pNHO06_Roupa = new QWidget(s4);
    m_pNHO06_Roupa->setObjectName(QStringLiteral("pNHO06_Roupa"));
    auto* adicionar = new QPushButton(QStringLiteral("Adicionar"), m_pNHO06_Roupa);
    auto* remover = new QPushButton(QStringLiteral("Remover"), m_pNHO06_Roupa);
    {
        auto* v = new QVBoxLayout(m_pNHO06_Roupa);
        v->addWidget(titulo(QStringLiteral("INCREMENTOS DE AJUSTE DO IBUTG MÉDIO PARA ALGUNS TIPOS DE VESTIMENTAS - ( QUADRO 2 )"),
                            m_pNHO06_Roupa));
        auto* g = grade(m_tbQ2, {c("TIPO", QStringLiteral("Tipo de Roupa")), c("ADICAO", QStringLiteral("Adição ao IBUTG [ºC]"), "0.0")},
                        true, m_pNHO06_Roupa);
        g->setColumnWidth(0, 480);
        v->addWidget(g, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(adicionar);
        h->addWidget(remover);
        h->addStretch();
        v->addLayout(h);
    }
    auto* imgS6 = seta(Qt::LeftArrow, "imgS6", s4);
    auto* v4 = new QVBoxLayout(s4);
    v4->addWidget(rotulosNorma(s4));
    v4->addWidget(m_pNHO06_Roupa, 1);
    v4->addWidget(imgS6, 0, Qt::AlignLeft);

    m_paginas->addTab(s1, QStringLiteral("Normas"));
    m_paginas->addTab(s2, QStringLiteral("Metabolismo | IBUTG máx permissível"));
    m_paginas->addTab(s3, QStringLiteral("Tipo de Atividade"));
    m_paginas->addTab(s4, QStringLiteral("Vetimentas"));

    connect(sair, &QToolButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(imgS1, &QToolButton::clicked, this, [this] { imgS1Click(); });
    connect(imgS2, &QToolButton::clicked, this, [this] { imgS2Click(); });
    connect(imgS3, &QToolButton::clicked, this, [this] { imgS3Click(); });
    connect(imgS4, &QToolButton::clicked, this, [this] { imgS4Click(); });
    connect(m_imgS5, &QToolButton::clicked, this, [this] { imgS5Click(); });
    connect(imgS6, &QToolButton::clicked, this, [this] { imgS6Click(); });
    connect(m_gradeNormas, &QTableView::doubleClicked, this, [this] { DBGridNormasDblClick(); });
    connect(adicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(remover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });

    // On show: the norms and their limits, only the tab of "Normas".
    for (Dataset* ds : {m_tbNorma, m_tbNormax, m_tbNormay})
        if (!ds->open())
            dialogs().erro(ds->lastError());
    for (int i = 1; i < 4; ++i)
        m_paginas->setTabVisible(i, false);
    m_paginas->setCurrentIndex(0);
    SelecionaNorma();
}

int TFLimiteTolerancia::abaVisivel() const
{
    for (int i = 0; i < m_paginas->count(); ++i)
        if (m_paginas->isTabVisible(i))
            return i;
    return -1;
}

void TFLimiteTolerancia::mostrarNorma()
{
    const QString texto = QStringLiteral("%1   Revisão: %2   Ano: %3")
                              .arg(m_tbNorma->text(QStringLiteral("Descricao")), m_tbNorma->text(QStringLiteral("Rev")),
                                   m_tbNorma->text(QStringLiteral("AnoRev")));
    for (QLabel* l : std::as_const(m_rotulosNorma))
        l->setText(texto);
}

void TFLimiteTolerancia::SelecionaNorma()
{
    for (QWidget* w : {m_pNR15, m_pNHO06_2002, m_pNHO06_2017, m_pNHO06_Roupa})
        w->setVisible(false);
    m_imgS5->setVisible(false);
    mostrarNorma();
    switch (familiaNorma(m_tbNorma->text(QStringLiteral("Descricao")))) {
    case FamiliaNorma::NR15:
        m_pNR15->setVisible(true);
        return;
    case FamiliaNorma::NHO06_2002:
        m_pNHO06_2002->setVisible(true);
        return;
    case FamiliaNorma::NHO06_2017:
        m_pNHO06_2017->setVisible(true);
        m_pNHO06_Roupa->setVisible(true);
        for (Dataset* ds : {m_tbQ2, m_tab[0], m_tab[1], m_tab[2], m_tab[3]}) {
            ds->close();
            if (!ds->open())
                dialogs().erro(ds->lastError());
        }
        m_imgS5->setVisible(true);
        return;
    case FamiliaNorma::Nenhuma:
        return;
    }
}

void TFLimiteTolerancia::irPara(int de, int para)
{
    m_paginas->setTabVisible(para, true);
    m_paginas->setCurrentIndex(para);
    m_paginas->setTabVisible(de, false);
    SelecionaNorma();
}

void TFLimiteTolerancia::abrirAtividades()
{
    // Every activity type of the norm carries the norm's name: one statement, one change.
    const QVariant id = m_tbNorma->value(QStringLiteral("ID"));
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("update tb_tpatividade set Norma = ? where ID_Norma = ?"));
    q.addBindValue(m_tbNorma->text(QStringLiteral("Descricao")));
    q.addBindValue(id);
    if (!q.exec())
        dialogs().erro(QStringLiteral("Não foi possível atualizar os tipos de atividade: ") + q.lastError().text());
    m_tbAtividade->close();
    m_tbAtividade->setSql(QStringLiteral("select * from tb_tpatividade where ID_Norma = ? "
                                         "order by Norma, TaxaMetab, Revisao, AnoRev"),
                          {id});
    if (!m_tbAtividade->open())
        dialogs().erro(m_tbAtividade->lastError());
    m_tbAtividade->first();
}

void TFLimiteTolerancia::imgS1Click() { irPara(0, 1); }
void TFLimiteTolerancia::imgS2Click() { irPara(1, 0); }
void TFLimiteTolerancia::imgS3Click()
{
    irPara(1, 2);
    abrirAtividades();
}
void TFLimiteTolerancia::imgS4Click() { irPara(2, 1); }
void TFLimiteTolerancia::imgS5Click() { irPara(2, 3); }
void TFLimiteTolerancia::imgS6Click()
{
    irPara(3, 2);
    abrirAtividades();
}

void TFLimiteTolerancia::DBGridNormasDblClick()
{
    SelecionaNorma();
    irPara(0, 1);
}

void TFLimiteTolerancia::btnAdicionarClick()
{
    TfVestimentas d(*m_tbQ2, this);
    if (vestimentasHook)
        vestimentasHook(d);
    else
        d.exec();
}

void TFLimiteTolerancia::btnRemoverClick()
{
    const QVariant id = m_tbQ2->value(QStringLiteral("ID"));
    if (m_tbQ2->isEmpty() || !m_tbQ2->locate(QStringLiteral("ID"), id))
        return;
    if (!dialogs().askYesNo(QStringLiteral("Remover Vestimenta"), QStringLiteral("Deseja remover o item selecionado?")))
        return;
    if (m_tbQ2->remove())
        dialogs().info(QStringLiteral("Item removido"));
    else
        dialogs().aviso(QStringLiteral("Falha ao remover item") + u'\n' + m_tbQ2->lastError());
}

void TFLimiteTolerancia::closeEvent(QCloseEvent* e)
{
    for (Dataset* ds : {m_tbNorma, m_tbNormax, m_tbNormay}) {
        if ((ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert) && !ds->post()) {
            dialogs().erro(ds->lastError());
            e->ignore();
            return;
        }
    }
    m_tbNorma->close();
    m_tbNormax->close();
    QWidget::closeEvent(e);
}

}  // namespace qhs::heat
