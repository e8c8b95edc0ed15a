#pragma once

#include <QDialog>

class QLineEdit;

namespace qhs::app {

// "# Tempo de Atualização": a three-digit field checked when it loses focus.
class TFTempoAtualizacao : public QDialog {
    Q_OBJECT
public:
    explicit TFTempoAtualizacao(QWidget* parent = nullptr);
    QLineEdit* MedtTempoAtualiza;

    // The check run on leaving the field; returns the message shown, if any.
    QString MedtTempoAtualizaExit();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

}  // namespace qhs::app
