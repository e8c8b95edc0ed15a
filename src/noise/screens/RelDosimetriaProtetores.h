#pragma once
// The hearing protectors of an evaluation on the dosimetry screen's "Resumo"
// page (group "Protetor auditivo utilizado / N. CA"): the grid of the data
// module's tbdosProt, "Incluir" through the protector register's picker (at
// most five, none twice, an expired one only after a question), "Remover"
// after a question, and a click on a row that opens its certificate PDF or
// asks for one to attach.

#include <QGroupBox>
#include <QSqlDatabase>
#include <QString>

class QTableView;

namespace qhs::data {
class DM;
}

namespace qhs::noise {

class ProtetoresDosimetria : public QGroupBox {
    Q_OBJECT
public:
    // appDir: the program's folder (the certificates' folder "CA").
    ProtetoresDosimetria(data::DM& dm, const QString& appDir, QWidget* parent = nullptr);

    // Shows the protectors of evaluation idDos.
    void abrir(qint64 idDos);
    void fechar();

    void incluirProtetor();
    void removerProtetor();
    void protetorClick(int row);

    QTableView* grade() const { return m_grade; }

private:
    qint64 idAtual() const;

    data::DM& m_dm;
    QSqlDatabase m_db;
    QString m_appDir;
    qint64 m_idAberto = 0;  // evaluation whose protectors are shown
    QTableView* m_grade = nullptr;
};

}  // namespace qhs::noise
