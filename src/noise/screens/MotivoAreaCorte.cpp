#include "noise/screens/MotivoAreaCorte.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qhs::noise {

TFMotivoAreaCorte::TFMotivoAreaCorte(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFMotivoAreaCorte"));
    setWindowTitle(QStringLiteral("Motivo"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_memo);
    l->addLayout(botoes);
    resize(360, 180);
}

QString TFMotivoAreaCorte::motivo() const
{
    return m_memo->toPlainText();
}

std::optional<QString> TFMotivoAreaCorte::pedir(QWidget* parent)
{
    TFMotivoAreaCorte d(parent);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.motivo();
}

}  // namespace qhs::noise
