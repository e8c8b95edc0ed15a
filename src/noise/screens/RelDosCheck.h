#pragma once
// TFRelDosCheck ("# Impressão do relatório do Acudose"): the options of a
// dosimetry report (channels, results, histograms, graphs, statistics, bands,
// worker lines, signatures, calibration source), the report profiles, and
// "Imprimir", which makes the report (noise/reports/DosReport.h), writes its
// PDF copy and previews it.
//
// Entry point for the evaluation screen's "Imprimir":
//   qhs::noise::openDosReportOptions(dm, idDos, parent);

#include "noise/reports/DosReport.h"
#include "noise/reports/DosReportOptions.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qhs::data {
class DM;
}

namespace qhs::noise {

class TFRelDosCheck : public QDialog {
    Q_OBJECT
public:
    // appDir: the program's folder (pictures, "Avaliacoes Acudose"); empty =
    // QCoreApplication::applicationDirPath().
    TFRelDosCheck(data::DM* dm, qint64 idDos, QWidget* parent = nullptr, const QString& appDir = QString());

    // Hints of the "Dosímetro 1" and "Dosímetro 2" boxes (set by the evaluation screen).
    void setDicaCanal(int canal, const QString& dica);

    // Handlers.
    void CarregaPerfil();
    void SelecionaPerfil();
    void btnNovoPerfilClick();
    void btnEditarPerfilClick();
    void btnRelatorios();  // "Imprimir"
    void btnsair();        // "Fechar"

    // The boxes' state, read from and written to the widgets.
    reports::OpcoesRelatorio opcoes() const;
    void setOpcoes(const reports::OpcoesRelatorio& o);

    // Controls, for tests: "Dosímetro 1".."3" channel boxes are caixaCanal(c);
    // caixa("res", c, i), caixa("hist", c, t), caixa("graf", c, t),
    // caixa("est", c, e), caixa("todosRes"|"todosHist"|"todosGraf"|"unificar", c);
    // caixaBanda(b), caixaTodasBandas(); worker boxes by caption.
    QCheckBox* caixaCanal(int c) const { return m_canal[size_t(c)]; }
    QCheckBox* caixa(const QString& grupo, int canal, int i = 0) const;
    QCheckBox* caixaBanda(int b) const { return m_banda[size_t(b)]; }
    QCheckBox* caixaTodasBandas() const { return m_todasBandas; }
    QCheckBox* caixaTrabalhador(const QString& caption) const { return m_trab.value(caption); }
    QCheckBox* caixaAssinatura(int n) const { return m_assin[size_t(n - 1)]; }
    QLineEdit* editNome(int n) const { return m_nome[size_t(n - 1)]; }
    QLineEdit* editIdent(int n) const { return m_ident[size_t(n - 1)]; }
    QComboBox* comboPerfil() const { return m_comboPerfil; }
    QTabWidget* paginasCanais() const { return m_paginas; }
    QWidget* paginaCanal(int c) const { return m_pagina[size_t(c)]; }
    QRadioButton* radioFabrica() const { return m_fabrica; }
    QRadioButton* radioOutros() const { return m_outros; }

    // The last print (for tests and the caller).
    const reports::ResultadoImpressao& ultimaImpressao() const { return m_ultima; }

    // Shows the report; by default the preview dialog. Tests replace it.
    std::function<void(const report::Document&, QWidget*)> mostrarPreview;
    // Opens the profile dialog modally over the data module's tbdosPerfil row
    // (in insert or edit state). Tests replace it to fill the row.
    std::function<void(QWidget*)> abrirDialogoPerfil;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void montarTela();
    void canalAlterado(int c, bool on);
    void assinaturaAlterada(int n, bool on);

    data::DM* m_dm;
    qint64 m_id;
    QString m_appDir;
    QString m_modelo;
    int m_analiseFreq = 0;
    bool m_mini = false;
    QString m_avaliador;
    reports::ResultadoImpressao m_ultima;

    std::array<QCheckBox*, 3> m_canal{};
    std::array<QWidget*, 3> m_pagina{};
    QHash<QString, QCheckBox*> m_caixas;  // "res/0/3", "hist/1/0", "todosRes/2/0" ...
    std::array<QCheckBox*, 23> m_banda{};
    QCheckBox* m_todasBandas = nullptr;
    QHash<QString, QCheckBox*> m_trab;
    std::array<QCheckBox*, 2> m_assin{};
    std::array<QLineEdit*, 2> m_nome{}, m_ident{};
    QComboBox* m_comboPerfil = nullptr;
    QTabWidget* m_paginas = nullptr;
    QRadioButton* m_fabrica = nullptr;
    QRadioButton* m_outros = nullptr;
    QPushButton* m_imprimir = nullptr;
};

// Opens the options screen modally for an evaluation and frees it when closed.
// dicas: the hints of the "Dosímetro 1" and "Dosímetro 2" boxes; when empty they are made
// from the header's channel parameters ("Nível de critério: 85" ...).
void openDosReportOptions(data::DM& dm, qint64 idDos, QWidget* parent = nullptr, const QStringList& dicas = {});

}  // namespace qhs::noise
