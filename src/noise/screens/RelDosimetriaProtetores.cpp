#include "noise/screens/RelDosimetriaProtetores.h"

#include "data/DM.h"
#include "noise/EvaluationQueries.h"
#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaModels.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"
#include "platform/Result.h"
#include "platform/Shell.h"
#include "registers/Pickers.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::noise {

ProtetoresDosimetria::ProtetoresDosimetria(data::DM& dm, const QString& appDir, QWidget* parent)
    : QGroupBox(QStringLiteral("Protetor auditivo utilizado / N. CA"), parent), m_dm(dm), m_db(dm.Conexao),
      m_appDir(appDir)
{
    auto* gp = new QHBoxLayout(this);
    m_grade = novaGrade(this);
    m_grade->setObjectName(QStringLiteral("DBGridProt"));
    auto* mp = new ModeloProtetores(m_dm.tbdosProt, m_grade);
    mp->setReadOnly(true);
    mp->setColumns({{QStringLiteral("Protetor"), QStringLiteral("Protetor"), {}, true},
                    {QStringLiteral("NCA"), QStringLiteral("N. CA"), {}, true},
                    {QStringLiteral("Validade"), QStringLiteral("Validade"), QStringLiteral("dd/mm/yyyy"), true},
                    {QStringLiteral("CA"), QStringLiteral("CA"), {}, true}});
    m_grade->setModel(mp);
    m_grade->horizontalHeader()->resizeSection(0, 220);
    m_grade->setMaximumHeight(130);
    connect(m_grade, &QTableView::clicked, this, [this](const QModelIndex& i) { protetorClick(i.row()); });
    gp->addWidget(m_grade);
    auto* bp = new QVBoxLayout;
    auto* inc = botao(QStringLiteral("Incluir"), this);
    auto* rem = botao(QStringLiteral("Remover"), this);
    connect(inc, &QPushButton::clicked, this, &ProtetoresDosimetria::incluirProtetor);
    connect(rem, &QPushButton::clicked, this, &ProtetoresDosimetria::removerProtetor);
    bp->addWidget(inc);
    bp->addWidget(rem);
    bp->addStretch();
    gp->addLayout(bp);
}

qint64 ProtetoresDosimetria::idAtual() const
{
    return idCorrente(*m_dm.tbdosCab);
}

void ProtetoresDosimetria::abrir(qint64 idDos)
{
    m_idAberto = idDos;
    reabrirDetalhe(*m_dm.tbdosProt, QStringLiteral("tb_dos_prot"), idDos);
}

void ProtetoresDosimetria::fechar()
{
    m_idAberto = 0;
    m_dm.tbdosProt->close();
}

void ProtetoresDosimetria::incluirProtetor()
{
    const qint64 id = idAtual();
    if (id == 0)
        return;
    const Dataset* cab = m_dm.tbdosCab;
    const Status pode = podeIncluirProtetor(cab->text(QStringLiteral("Modelo")),
                                            cab->value(QStringLiteral("AnaliseFreq")).toInt(),
                                            contarProtetores(m_db, id));
    if (!pode) {
        mostrarFalha(pode);
        return;
    }
    const auto r = registers::pickEpi(m_dm, this);
    if (!r)
        return;
    if (protetorJaAnexado(m_db, id, r->id)) {
        dialogs().aviso(QString::fromUtf8(kMsgProtetorJaSelecionado));
        return;
    }
    if (protetorVencido(db::toDate(r->value(QStringLiteral("Validade"))), db::toDate(cab->value(QStringLiteral("Data")))) &&
        !dialogs().askYesNo(QStringLiteral("Atenção"), QString::fromUtf8(kPerguntaProtetorVencido)))
        return;
    mostrarFalha(anexarProtetor(m_db, id, r->id));
    if (m_idAberto == id)
        abrir(id);
}

void ProtetoresDosimetria::removerProtetor()
{
    Dataset* prot = m_dm.tbdosProt;
    if (!prot->isOpen() || prot->isEmpty())
        return;
    const int linha = m_grade->currentIndex().isValid() ? m_grade->currentIndex().row() : prot->recNo();
    prot->moveTo(linha);
    if (!dialogs().askYesNo(QStringLiteral("Aviso"), QString::fromUtf8(kPerguntaRemoverProtetor)))
        return;
    mostrarFalha(noise::removerProtetor(m_db, prot->value(QStringLiteral("ID")).toLongLong()));
    abrir(m_idAberto);
}

void ProtetoresDosimetria::protetorClick(int row)
{
    Dataset* prot = m_dm.tbdosProt;
    if (!prot->isOpen() || !prot->moveTo(row))
        return;
    const QString arq = caminhoCertificado(m_appDir, prot->value(QStringLiteral("ID_EPI")).toLongLong());
    if (QFileInfo::exists(arq)) {
        if (const Status aberto = shell::execFile(arq); !aberto)
            dialogs().aviso(aberto.message());
        return;
    }
    const QString origem =
        dialogs().openFile(QStringLiteral("Certificado de aprovação"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (origem.isEmpty())
        return;
    mostrarFalha(anexarCertificado(m_db, m_appDir, prot->value(QStringLiteral("ID")).toLongLong(), origem));
    prot->refresh();
}

}  // namespace qhs::noise
