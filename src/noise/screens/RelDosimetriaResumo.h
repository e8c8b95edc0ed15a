#pragma once
// The "Resumo" page of an evaluation on the dosimetry screen: the evaluation's
// data (companies and people through the register pickers), calibration
// certificates, hearing protectors, the instrument's parameters (read-only
// until the fifteenth click on the channel-1 criterion level), the field notes
// and the page's commands. Every edit writes the header (or the final
// verification) by id with bound values and shows the outcome.
//
// The header is the current row of the data module's tbdosCab; the hearing
// protectors are their own group (RelDosimetriaProtetores); the final
// verification is read by the page's own dataset on the evaluation whose
// details are open.

#include "noise/EvaluationQueries.h"
#include "platform/Dataset.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace qhs {
class Status;
}
namespace qhs::data {
class DM;
}

namespace qhs::noise {

class ProtetoresDosimetria;

class ResumoDosimetria : public QWidget {
    Q_OBJECT
public:
    // appDir: the program's folder (protector certificates).
    ResumoDosimetria(data::DM& dm, const QString& appDir, QWidget* parent = nullptr);
    ~ResumoDosimetria() override;

    // Shows the current header (and the final verification when its
    // evaluation is the one open).
    void carregarCampos();
    // Opens the protectors and the final verification of evaluation idDos.
    void abrirDetalhes(qint64 idDos);
    void fecharDetalhes();
    // Shows or hides the channel-3 parameters (the Mini's).
    void mostrarCanal3(bool mostrar);
    // The 21 parameters read-only again and the click count back to zero.
    void bloquearParametros();
    bool parametrosEditaveis() const { return m_desbloqueado; }

    // --- The user's actions ---
    void edtNCDos1Click();
    void pickEmpresaAvaliada();
    void pickEmpresaAvaliadora();
    void pickAvaliado();
    void pickAvaliador();
    void pickCalibrador();
    void pickCertificado();
    void removerAvaliado();
    void removerEmpresaAvaliada();
    void removerAvaliador();
    void removerEmpresaAvaliadora();
    void removerCalibrador();
    void removerCertificado();
    void btnFichaCampoClick();

    // Header edits by column ("NCDos1", "vfi.ValorDB" for the final verification).
    QLineEdit* campo(const QString& nome) const;
    ProtetoresDosimetria* protetores() const { return m_protetores; }

Q_SIGNALS:
    void areaExclusao();  // "Área de exclusão"
    void recalcular();    // " Recalcular"
    void exportar();      // " Exportar"
    void conversao();     // " Conversão"
    // The journey changed and the evaluation was recalculated (successfully or not).
    void jornadaRecalculada(qint64 idDos);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Campo;
    QWidget* criarDados(QWidget* pai);
    QWidget* criarCertificados(QWidget* pai);
    QWidget* criarParametros(QWidget* pai);
    QWidget* criarNotas(QWidget* pai);
    QLineEdit* novoCampo(QWidget* pai, const QString& nome, int tipo, int decimais, bool editavel, bool bloqueavel);
    void salvarCampo(Campo& c);
    void salvarMemo(QPlainTextEdit* memo, const QString& coluna);
    bool gravar(const QVariantMap& valores);
    void pickEmpresa(int kind, const QString& nameColumn, const QString& idColumn, const QString& question);
    void pickPessoa(int kind, const QString& companyColumn, const QString& nameColumn, const QString& question,
                    QVariantMap (*valores)(const QVariantMap&));
    void mostrar(const Status& st);
    qint64 idAtual() const;

    data::DM& m_dm;
    QSqlDatabase m_db;
    QString m_appDir;
    Dataset m_vfi;           // final verification of the open evaluation
    qint64 m_idAberto = 0;   // evaluation whose protectors and verification are open
    ContadorDesbloqueio m_pi;
    bool m_desbloqueado = false;
    std::vector<std::unique_ptr<Campo>> m_campos;
    std::vector<QWidget*> m_canal3;
    ProtetoresDosimetria* m_protetores = nullptr;
    QPlainTextEdit* m_memoFicha = nullptr;
    QPlainTextEdit* m_memoComentarios = nullptr;
};

}  // namespace qhs::noise
