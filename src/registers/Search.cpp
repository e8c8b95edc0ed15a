/*
 * Builds the name-search dialogs. Each keystroke reruns a LIKE query on the dialog's own dataset,
 * and the grid shows its rows. "OK" or a double click stores the chosen ID in chave and moves the
 * target dataset to it. The grid's current row and the query's cursor follow each other through
 * two connections.
 */
#include "registers/Search.h"

#include "platform/DatasetModel.h"
#include "platform/SqlDialect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::registers {

// Escapes each backslash, "%" and "_" and wraps the text in "%": "50%_a" becomes "%50\%\_a%". An
// empty text gives "%%", which matches every non-null name.
QString likeContains(const QString& text)
{
    QString e;
    e.reserve(text.size() + 2);
    e += u'%';
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            e += u'\\';
        e += c;
    }
    e += u'%';
    return e;
}

PesquisaDialog::PesquisaDialog(qhs::data::DM* dm, Dataset* target, const QString& caption, const QString& sql,
                               const QString& nameField, const QString& nameTitle, QWidget* parent)
    : QDialog(parent), m_target(target), m_sql(sql)
{
    setWindowTitle(caption);
    // Keeps the dialog alive after it closes, so chave and query() can still be read after exec
    // returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(520, 360);
    m_query = new Dataset(QStringLiteral("qryPesquisa"), dm->Conexao, this);

    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Pesquisa por Nome"), this));
    editPesquisa = new QLineEdit(this);
    editPesquisa->setObjectName(QStringLiteral("editPesquisa"));
    v->addWidget(editPesquisa);
    grid = new QTableView(this);
    auto* model = new DatasetModel(m_query, grid);
    model->setReadOnly(true);
    // A name column that is itself "empresa" would appear twice, so TFPesqEmpresa shows empresa
    // and CNPJ instead.
    QVector<DatasetColumn> cols{{nameField, nameTitle, {}, true}, {QStringLiteral("empresa"), QStringLiteral("Empresa"), {}, true}};
    if (nameField.compare(u"empresa", Qt::CaseInsensitive) == 0)
        cols = {{QStringLiteral("empresa"), QStringLiteral("Empresa"), {}, true}, {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), {}, true}};
    model->setColumns(cols);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 280);
    v->addWidget(grid, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    h->addWidget(btnOK);
    v->addLayout(h);

    // A grid move moves the query; the row check in the second connection stops the query's echo
    // from setting the grid again.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { m_query->moveTo(cur.row()); });
    connect(m_query, &Dataset::currentChanged, this, [this, model](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(model->index(row, 0));
    });
    editPesquisa->installEventFilter(this);
    connect(editPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { pesquisar(t); });
    connect(grid, &QTableView::doubleClicked, this, [this] { btnOKClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

bool PesquisaDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Entering the edit starts a new search.
    if (watched == editPesquisa && e->type() == QEvent::FocusIn)
        editPesquisa->clear();
    return QDialog::eventFilter(watched, e);
}

void PesquisaDialog::pesquisar(const QString& text)
{
    // The query is closed before its statement and parameter change, then reopened with the new
    // pattern.
    m_query->close();
    // The typed text matches whatever its case, on either engine.
    QString sql = m_sql;
    // Only the exact spelling " like ?" is swapped for the engine's case-insensitive operator; any
    // other spelling keeps its plain LIKE.
    sql.replace(QStringLiteral(" like ?"), u' ' + qhs::db::likeNoCase(m_query->database()) + QStringLiteral(" ?"));
    m_query->setSql(sql, {likeContains(text)});
    // A statement error leaves the list empty; the text itself can no longer cause one.
    m_query->open();
}

void PesquisaDialog::btnOKClick()
{
    // Counts as a choice only with an open query on a row whose ID is positive; otherwise chave
    // keeps its value and the dialog still accepts.
    if (m_query->isOpen() && m_query->recNo() >= 0 && m_query->value(QStringLiteral("ID")).toInt() > 0) {
        chave = m_query->value(QStringLiteral("ID")).toString();
        // Opens the target on demand so that locate has rows to search.
        if (!m_target->isOpen())
            m_target->open();
        m_target->locate(QStringLiteral("ID"), chave.toInt());
    }
    accept();
}

// A null target falls back to the data module's dataset; the SQL's escape '\' matches the escaping
// of likeContains.
TFPesqEmpresa::TFPesqEmpresa(qhs::data::DM* dm, QWidget* parent, Dataset* target)
    : PesquisaDialog(dm, target ? target : dm->tbEmpresa, QStringLiteral("Pesquisa de Empresas"),
                     QStringLiteral("select ID, CNPJ, empresa from tb_empresa where empresa like ? escape '\\' order by empresa"),
                     QStringLiteral("empresa"), QStringLiteral("Empresa"), parent)
{
}

TFPesqAvaliado::TFPesqAvaliado(qhs::data::DM* dm, QWidget* parent, Dataset* target)
    : PesquisaDialog(dm, target ? target : dm->tbAvaliado, QStringLiteral("Pesquisa de Avaliado/Avaliador"),
                     QStringLiteral("select ID, nome, empresa from tb_avaliado where nome like ? escape '\\' order by nome"),
                     QStringLiteral("nome"), QStringLiteral("Nome"), parent)
{
}

}  // namespace qhs::registers
