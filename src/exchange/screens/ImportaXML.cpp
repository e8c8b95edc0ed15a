#include "exchange/screens/ImportaXML.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qhs::exchange {

namespace {

const char* const kRotulosDos[] = {"Cabeçalho", "Eventos:", "Leituras:", "Resumo:", "Verificação Final:"};
const char* const kNomesMarcas[] = {"chkCabecalho", "chkEventos", "chkLeituras", "chkResumo", "chkVerificacao"};

}  // namespace

TFImportaXML::TFImportaXML(QSqlDatabase db, Painel painel, QWidget* parent)
    : QDialog(parent), m_db(std::move(db)), m_painel(painel), m_pastaInicial(paths::programFolder())
{
    setObjectName(QStringLiteral("TFImportaXML"));
    setWindowTitle(QStringLiteral("Importar Avaliação"));
    auto* layout = new QVBoxLayout(this);
    // Only the opening screen's panel is built and shown.
    layout->addWidget(criarPainel(painel));
    setMinimumWidth(480);
}

QWidget* TFImportaXML::criarPainel(Painel p)
{
    auto* w = new QWidget(this);
    w->setObjectName(p == Painel::Dos ? QStringLiteral("pDos") : p == Painel::Vib ? QStringLiteral("pVib")
                                                                                  : QStringLiteral("pIbu"));
    auto* v = new QVBoxLayout(w);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(new QLabel(QStringLiteral("Arquivo:"), w), 0, Qt::AlignTop);
    m_arquivo = new QLabel(w);
    m_arquivo->setObjectName(QStringLiteral("lblArquivo"));
    m_arquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long folder wraps at its blanks instead of running past the dialog's edge.
    m_arquivo->setWordWrap(true);
    m_arquivo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    linhaArquivo->addWidget(m_arquivo, 1);
    v->addLayout(linhaArquivo);

    if (p == Painel::Dos) {
        auto* g = new QGridLayout;
        for (int i = 0; i < 5; ++i) {
            g->addWidget(new QLabel(QString::fromUtf8(kRotulosDos[i]), w), i, 0);
            auto* marca = new QLabel(QStringLiteral("✔"), w);
            marca->setObjectName(QString::fromLatin1(kNomesMarcas[i]));
            marca->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
            marca->setVisible(false);
            g->addWidget(marca, i, 1);
            m_marcas << marca;
        }
        g->setColumnStretch(2, 1);
        v->addLayout(g);
    } else if (p == Painel::Vib) {
        m_barra = new QProgressBar(w);
        m_barra->setObjectName(QStringLiteral("ProgressBar1"));
        m_barra->setRange(0, 100);
        m_barra->setValue(0);
        v->addWidget(m_barra);
        m_contador = new QLabel(w);
        m_contador->setObjectName(QStringLiteral("lblContador"));
        v->addWidget(m_contador);
    }

    auto* botoes = new QHBoxLayout;
    m_localizar = new QPushButton(QStringLiteral("Localizar"), w);
    m_localizar->setObjectName(QStringLiteral("btnLocalizar"));
    m_importar = new QPushButton(QStringLiteral("Importar"), w);
    m_importar->setObjectName(QStringLiteral("btnImportar"));
    m_importar->setEnabled(false);
    botoes->addWidget(m_localizar);
    botoes->addWidget(m_importar);
    botoes->addStretch(1);
    v->addLayout(botoes);
    v->addStretch(1);  // extra height below the buttons, not between the rows
    connect(m_localizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    connect(m_importar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
    return w;
}

void TFImportaXML::limparCarga()
{
    m_dos.reset();
    m_vib.reset();
    m_ibu.reset();
    m_importar->setEnabled(false);
    for (QLabel* m : std::as_const(m_marcas))
        m->setVisible(false);
    if (m_barra)
        m_barra->setValue(0);
    if (m_contador)
        m_contador->clear();
}

bool TFImportaXML::carregado() const { return m_dos || m_vib || m_ibu; }

void TFImportaXML::btnLocalizarClick()
{
    const QString pasta = dialogs().chooseFolder(QStringLiteral("Selecione uma pasta"), m_pastaInicial);
    if (pasta.isEmpty())
        return;  // cancelled: what was loaded stays
    limparCarga();
    m_arquivo->setText(QDir::toNativeSeparators(pasta));
    Status st;
    switch (m_painel) {
    case Painel::Dos: {
        Result<ArquivosDos> a = carregarDosimetria(pasta);
        if (a)
            m_dos = std::move(a).value();
        else
            st = a.status();
        break;
    }
    case Painel::Vib: {
        Result<ArquivosVib> a = carregarVibracao(pasta);
        if (a)
            m_vib = std::move(a).value();
        else
            st = a.status();
        break;
    }
    case Painel::Ibu: {
        Result<ArquivosCalor> a = carregarCalor(pasta);
        if (a)
            m_ibu = std::move(a).value();
        else
            st = a.status();
        break;
    }
    }
    if (!st.isOk()) {
        dialogs().show(st);
        return;
    }
    m_importar->setEnabled(true);
}

bool TFImportaXML::confirmarSeJaExiste(const Result<qint64>& existente, SeJaExistir* seJaExistir)
{
    if (!existente) {
        dialogs().show(existente.status());
        return false;
    }
    *seJaExistir = SeJaExistir::Recusar;
    if (*existente == 0)
        return true;
    if (!dialogs().askYesNo(QStringLiteral("Atenção"),
                            QStringLiteral("Esta avaliação já está na base de dados (ID %1).\n"
                                           "Deseja importá-la novamente como uma nova avaliação?")
                                .arg(*existente)))
        return false;
    *seJaExistir = SeJaExistir::Importar;
    return true;
}

void TFImportaXML::btnImportarClick()
{
    if (!carregado())
        return;
    SeJaExistir seJaExistir = SeJaExistir::Recusar;
    Status st;
    qint64 novoId = 0;
    switch (m_painel) {
    case Painel::Dos: {
        if (!confirmarSeJaExiste(avaliacaoExistente(m_db, *m_dos), &seJaExistir))
            return;
        const Result<ImportacaoDos> r = importarDosimetria(m_db, *m_dos, seJaExistir);
        st = r.status();
        if (r) {
            novoId = r->novoId;
            for (QLabel* m : std::as_const(m_marcas))
                m->setVisible(true);
        }
        break;
    }
    case Painel::Vib: {
        if (!confirmarSeJaExiste(vibracaoExistente(m_db, *m_vib), &seJaExistir))
            return;
        const Result<ImportacaoVib> r =
            importarVibracao(m_db, *m_vib, seJaExistir, [this](int p, const QString& contador) {
                m_barra->setValue(p);
                if (!contador.isEmpty())
                    m_contador->setText(contador);
            });
        st = r.status();
        if (r)
            novoId = r->novoId;
        else
            m_barra->setValue(0);
        break;
    }
    case Painel::Ibu: {
        if (!confirmarSeJaExiste(calorExistente(m_db, *m_ibu), &seJaExistir))
            return;
        const Result<ImportacaoCalor> r = importarCalor(m_db, *m_ibu, seJaExistir);
        st = r.status();
        if (r)
            novoId = r->novoId;
        break;
    }
    }
    dialogs().show(st);
    if (novoId > 0)
        emit importada(novoId);
}

}  // namespace qhs::exchange
