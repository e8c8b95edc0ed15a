#pragma once
// TFBaixaLogAcudoseNovo ("Baixar Histograma - Acudose / AcuMini"): the
// dosimeter download screen. Thin over noise::DosDownload, which owns the
// port, the protocol and the storage; this screen only shows its state and
// turns clicks into its commands. While an exchange with the instrument runs
// (ocupado: the link's state) every command that could touch the port or the
// data is refused, closing too.

#include "noise/DosDownload.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;

namespace qhs::noise {

class TFBaixaLogAcudoseNovo : public QDialog {
    Q_OBJECT
public:
    explicit TFBaixaLogAcudoseNovo(QSqlDatabase db, QWidget* parent = nullptr);
    ~TFBaixaLogAcudoseNovo() override;

    // Opens the screen modally over parent (the dosimetry screen's
    // "Baixar Histograma").
    static void executar(QSqlDatabase db, QWidget* parent);

    DosDownload& logica() { return m_logic; }

    // An identification obtained elsewhere: showing the screen reopens the
    // port and lists without asking the instrument again.
    void PreConfigurar(const QString& APorta, qint32 ABaud, const QString& ANumSerie, const QString& AModelo,
                       const QString& AFirmware);

    // Handlers (public so tests drive them as clicks).
    void AtualizarPortas();
    void btnAtualizarPortasClick();
    void btnConfigPortaClick();
    void btnConectarClick();
    void btnDesconectarClick();
    void btnLerIdentificacaoClick();
    void btnListarClick();
    void btnBaixarClick();
    void btnExcluirClick();
    void btnCarregarTXTClick();
    void btnAbortarClick();
    void btnMarcarTodosClick();
    void AtualizarBotaoMarcar();
    void btnLimparLogClick();
    void btnSalvarLogClick();

    // Widgets, for tests.
    QComboBox* cbPorta() const { return m_cbPorta; }
    QComboBox* cbBaud() const { return m_cbBaud; }
    QLineEdit* edtNumSerie() const { return m_edtNumSerie; }
    QLineEdit* edtModelo() const { return m_edtModelo; }
    QLineEdit* edtFirmware() const { return m_edtFirmware; }
    QLineEdit* edtRegra() const { return m_edtRegra; }
    QTreeWidget* lvArquivos() const { return m_lvArquivos; }
    QPushButton* btnMarcarTodos() const { return m_btnMarcarTodos; }
    QPushButton* btnAbortar() const { return m_btnAbortar; }
    QProgressBar* pbDownload() const { return m_pbDownload; }
    QLabel* lblProgresso() const { return m_lblProgresso; }
    QLabel* lblResumo() const { return m_lblResumo; }
    QLabel* lblStatus() const { return m_lblStatus; }
    QLabel* lblStatusConexao() const { return m_lblStatusConexao; }
    QPlainTextEdit* memoLog() const { return m_memoLog; }
    QPlainTextEdit* memoBruto() const { return m_memoBruto; }
    QTabWidget* paginas() const { return m_pages; }
    QStatusBar* statusBar() const { return m_statusBar; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void ConfigurarTela();
    void DefinirStatus(const QString& text);
    void Mensagem(const QString& text);
    void atualizarEstado();
    bool recusarSeOcupado();
    QStringList numerosEscolhidos() const;

    DosDownload m_logic;
    bool m_mostrada = false;
    QString m_prePorta;
    qint32 m_preBaud = serial::kDefaultBaud;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_cbPorta = nullptr;
    QComboBox* m_cbBaud = nullptr;
    QLineEdit* m_edtNumSerie = nullptr;
    QLineEdit* m_edtModelo = nullptr;
    QLineEdit* m_edtFirmware = nullptr;
    QLineEdit* m_edtRegra = nullptr;
    QTreeWidget* m_lvArquivos = nullptr;
    QPushButton* m_btnMarcarTodos = nullptr;
    QPushButton* m_btnAbortar = nullptr;
    QProgressBar* m_pbDownload = nullptr;
    QLabel* m_lblProgresso = nullptr;
    QLabel* m_lblResumo = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblStatusConexao = nullptr;
    QPlainTextEdit* m_memoLog = nullptr;
    QPlainTextEdit* m_memoBruto = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
};

}  // namespace qhs::noise
