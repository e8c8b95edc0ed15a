/*
 * A non-modal dialog with a three-digit field that an event filter checks each time the field
 * loses focus. The check shows a warning and also returns its text, so it can be called directly.
 */
#include "app/TempoAtualizacao.h"

#include "platform/Dialogs.h"
#include "platform/Formats.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qhs::app {

TFTempoAtualizacao::TFTempoAtualizacao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTempoAtualizacao"));
    setWindowTitle(QStringLiteral("# Tempo de Atualização"));
    setModal(false);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Tempo"), this));
    MedtTempoAtualiza = new QLineEdit(this);
    MedtTempoAtualiza->setObjectName(QStringLiteral("MedtTempoAtualiza"));
    // Up to three optional digits, with "_" as the blank character, so the field may be empty or
    // hold 0 to 999.
    MedtTempoAtualiza->setInputMask(QStringLiteral("999;_"));
    MedtTempoAtualiza->setMaximumWidth(50);
    MedtTempoAtualiza->installEventFilter(this);
    lay->addWidget(MedtTempoAtualiza);
    lay->addWidget(new QLabel(QStringLiteral("Seg. 7 à 120 "), this));
    auto* atualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    // With auto-default off, the button never becomes the dialog's default, so Enter in the field
    // does not press it.
    atualizar->setAutoDefault(false);
    lay->addWidget(atualizar);
}

void TFTempoAtualizacao::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus is set after the base show, so the field is focused each time the dialog opens.
    MedtTempoAtualiza->setFocus();
}

QString TFTempoAtualizacao::MedtTempoAtualizaExit()
{
    const QString text = MedtTempoAtualiza->text().trimmed();
    const auto v = fmt::parseInt(text);
    QString msg;
    // Empty or non-numeric text gets the integer message; a number outside 5–120 gets the range
    // message. For example, "3" and "121" fail, while "60" returns an empty string.
    if (!v)
        msg = QStringLiteral("'%1' não é um valor inteiro válido.").arg(text);
    else if (*v < 5 || *v > 120)
        msg = QStringLiteral("O tempo de ser entre 5 e 120 segundos");
    if (!msg.isEmpty())
        dialogs().message(MsgIcon::Warning, QStringLiteral("Atenção"), msg);
    return msg;
}

bool TFTempoAtualizacao::eventFilter(QObject* o, QEvent* e)
{
    if (o == MedtTempoAtualiza && e->type() == QEvent::FocusOut)
        MedtTempoAtualizaExit();
    // The filter only watches focus loss and passes every event on, so the field loses focus even
    // when the check fails.
    return QDialog::eventFilter(o, e);
}

}  // namespace qhs::app
