#include "noise/screens/BaixaLogAcudosePorta.h"

#include "serial/SerialLink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qhs::noise {

TFConfigPortaAcudose::TFConfigPortaAcudose(const QString& port, qint32 baud, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFConfigPortaAcudose"));
    setWindowTitle(QStringLiteral("Configuracao da porta serial"));
    m_porta = new QComboBox(this);
    m_porta->setObjectName(QStringLiteral("cbPorta"));
    m_porta->setEditable(true);  // pseudo-terminals and other devices are typed
    m_porta->addItems(serial::availablePorts());
    m_porta->setCurrentText(port);
    m_baud = new QComboBox(this);
    m_baud->setObjectName(QStringLiteral("cbBaud"));
    for (qint32 r : serial::rateTable())
        m_baud->addItem(QString::number(r), r);
    const int at = m_baud->findData(baud);
    m_baud->setCurrentIndex(at >= 0 ? at : m_baud->findData(serial::kDefaultBaud));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta:"), m_porta);
    form->addRow(QStringLiteral("Velocidade (bps):"), m_baud);
    form->addRow(QStringLiteral("Bits de dados:"), new QLabel(QStringLiteral("8"), this));
    form->addRow(QStringLiteral("Paridade:"), new QLabel(QStringLiteral("Nenhuma"), this));
    form->addRow(QStringLiteral("Bits de parada:"), new QLabel(QStringLiteral("1"), this));
    form->addRow(QStringLiteral("Controle de fluxo:"), new QLabel(QStringLiteral("Nenhum"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(buttons);
}

QString TFConfigPortaAcudose::porta() const
{
    return m_porta->currentText().trimmed();
}

qint32 TFConfigPortaAcudose::velocidade() const
{
    return m_baud->currentData().toInt();
}

}  // namespace qhs::noise
