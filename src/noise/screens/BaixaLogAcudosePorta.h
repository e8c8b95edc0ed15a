#pragma once
// "Configuracao avancada..." of the dosimeter download: the port (a listed
// name or a typed device path) and the rate; the frame is fixed at 8 data
// bits, no parity, one stop bit, no flow control and is shown read-only.

#include <QDialog>

class QComboBox;

namespace qhs::noise {

class TFConfigPortaAcudose : public QDialog {
    Q_OBJECT
public:
    TFConfigPortaAcudose(const QString& port, qint32 baud, QWidget* parent = nullptr);

    QString porta() const;
    qint32 velocidade() const;
    QComboBox* cbPorta() const { return m_porta; }
    QComboBox* cbBaud() const { return m_baud; }

private:
    QComboBox* m_porta;
    QComboBox* m_baud;
};

}  // namespace qhs::noise
