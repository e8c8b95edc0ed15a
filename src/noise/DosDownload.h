#pragma once
// The dosimeter download as logic, without widgets: connecting, identifying
// the instrument and choosing the rule, listing its evaluations, downloading
// them in a batch with two attempts each, keeping a text copy of each
// download, storing each accepted download in one transaction, deleting an
// evaluation in the instrument, loading a text copy back, aborting.
//
// The download screen (and the command line) install the callbacks below to
// show the technical log, the status, notices, progress and received lines;
// nothing here shows a dialog.
//
// Every conversation with the instrument is one exchange on the link
// (serial/Exchange.h): a chain of the protocol's state machines
// (noise/DosProtocol.h) with the storing between them. The iniciar* commands
// start it and return at once, reporting the end through their callback; the
// plain commands (the screen's clicks, the command line, tests) start the
// same exchange and wait for its end at their own level (SerialLink::
// runToEnd), never inside protocol code. ocupado() is the link's state: an
// exchange is running (or a text copy is being stored), and every command
// refuses to start meanwhile.

#include "noise/DosProtocol.h"
#include "noise/DosRecords.h"
#include "serial/Exchanges.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace qhs::noise {

// The outcome of one evaluation of a batch.
struct DosDownloadResult {
    QString numero;
    bool ok = false;
    qint64 id = 0;        // new tb_dos_cab.ID when ok
    QString reason;       // why it failed (Portuguese), when !ok
    QString txtPath;      // the text copy of the accepted download ("" when not written)
    int lineCount = 0;    // lines of the accepted download
    int attempts = 0;
    bool cancelled = false;
};

struct DosBatchResult {
    bool started = false;  // false when refused (busy, not connected, nothing chosen)
    bool cancelled = false;
    int successes = 0;
    int failures = 0;
    int total = 0;
    QVector<DosDownloadResult> items;  // one per number tried, in order
};

struct DosTxtLoadResult {
    bool ok = false;
    qint64 id = 0;
    QString kind;   // "ANTIGO" / "ACUMINI"
    QString error;
};

class DosDownload : public QObject {
    Q_OBJECT
public:
    explicit DosDownload(QObject* parent = nullptr);
    ~DosDownload() override;

    serial::SerialLink& link() { return m_link; }
    // Time of every wait and time-out (tests inject a fast clock).
    void setClock(std::shared_ptr<serial::Clock> clock) { m_link.setClock(std::move(clock)); }
    // The database the downloads are stored in.
    void setDatabase(const QSqlDatabase& db) { m_db = db; }
    // Local time for log lines and file names (tests may fix it).
    void setNowFunction(std::function<QDateTime()> now) { m_now = std::move(now); }

    // --- Callbacks (all optional) ----------------------------------------
    std::function<void(const QString& line)> onLog;           // formatted technical-log line
    std::function<void(const QString& status)> onStatus;      // status text ("Conectado", ...)
    std::function<void(const QString& text)> onMessage;       // notice: caption "Acudose", information icon
    std::function<void(const QString& caption, const QString& text)> onWarning;  // warning box
    std::function<bool(const QString& caption, const QString& text)> onConfirm;  // Yes/No question
    std::function<void(int value, int maximum)> onProgress;   // progress bar
    std::function<void(const QString& text)> onProgressText;  // progress label
    std::function<void()> onRawClear;                         // received-lines pane cleared
    std::function<void(const QString& line)> onRawLine;       // one received line
    std::function<void(const QString& lines)> onRawReplace;   // pane replaced by a loaded copy
    std::function<void(const QString& text)> onSummary;       // "Resumo: ..."
    std::function<void()> onStateChanged;                     // busy, connection or identification changed

    // --- State -------------------------------------------------------------
    bool conectado() const { return m_conectado; }
    bool ocupado() const { return m_link.busy() || m_carregandoTxt; }
    bool cancelado() const { return m_cancelado; }
    // A batch download is running (what enables "Abortar").
    bool baixando() const { return m_baixando; }
    QString numSerie() const { return m_numSerie; }
    QString modelo() const { return m_modelo; }
    QString firmware() const { return m_firmware; }
    double versaoFirmware() const { return m_versaoFirmware; }
    DosRule regra() const { return m_regra; }
    QString regraTexto() const { return ruleText(m_regra); }
    QString numArquivo() const { return m_numArquivo; }
    QString portName() const { return m_link.portName(); }

    // --- Link operations ----------------------------------------------------
    void registrarLog(serial::LogLevel level, const QString& text);
    void definirStatus(const QString& text);
    void mensagem(const QString& text);
    // True when connected and the port is open; otherwise tells the user and logs.
    bool verificarConexao();

    // Opens the port and identifies the instrument. False when the port
    // could not be opened (identification failures leave it connected).
    bool conectar(const QString& port, qint32 baud);
    bool desconectar();
    bool lerIdentificacao();
    // An identification obtained elsewhere; reabrirPreConfigurado() then
    // reopens the port without asking the instrument again.
    void preConfigurar(const QString& port, qint32 baud, const QString& numSerie, const QString& modelo,
                       const QString& firmware);
    bool preConfigurado() const { return m_preConfig; }
    bool reabrirPreConfigurado();

    // --- Instrument operations -------------------------------------------------
    // Identifies first when no rule is known. nullopt when refused or failed
    // before the instrument answered.
    std::optional<QVector<DosListEntry>> listarAvaliacoes();
    // Downloads the numbers one after the other; notices as the screen shows them.
    DosBatchResult baixarMarcados(const QStringList& numeros);
    // The same, returning at once: done gets the batch once it ends (not
    // called when refused; result.started is false then too).
    Status iniciarBaixa(const QStringList& numeros, std::function<void(const DosBatchResult&)> done);
    // One evaluation (both attempts), without the batch's notices.
    DosDownloadResult baixarAvaliacao(const QString& numero);
    // Asks for confirmation through onConfirm; true when the command was sent.
    bool excluirAvaliacao(const QString& numero);
    // Stores a text copy (serial already checked by the caller: ten digits).
    DosTxtLoadResult carregarTxt(const QString& path, const QString& numSerie);
    // Requests the running download to stop (ends its exchange at once).
    void abortar();

    // Writes a text copy into "TXT-Dos"; "" when it could not be written (logged).
    QString salvarTxt(const QString& namePart, const QStringList& lines);
    // Saves the technical log text into "TXT-Dos"; tells the user either way.
    QString salvarLog(const QString& content);

private:
    // A running command: its exchange, and what follows once the link is free.
    struct Operacao {
        std::unique_ptr<serial::Chain> chain;
        std::function<void(const Status& outcome)> after;
    };
    using Then = std::function<void(serial::Chain&, bool ok)>;

    bool refuseIfBusy();
    void changed();
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    // Runs the command: to its end here when wait, else in the background.
    Status executar(Operacao op, bool wait);
    // Opens the port; false (told and logged by the caller) on failure.
    Status abrirPorta();
    // Pause after opening, then empty the input.
    std::unique_ptr<serial::Exchange> pausaAbertura();
    void identificar(serial::Chain& c, Then then);
    void listar(serial::Chain& c, std::shared_ptr<std::optional<QVector<DosListEntry>>> out);
    void baixarUma(serial::Chain& c, const QString& numero, std::shared_ptr<DosDownloadResult> r, int attempt,
                   std::function<void(serial::Chain&)> then);
    void armazenar(const QString& numero, const QStringList& lines, DosDownloadResult& r);
    Operacao operacaoBaixa(const QStringList& numeros, std::shared_ptr<DosBatchResult> batch);
    void baixarIndice(serial::Chain& c, std::shared_ptr<DosBatchResult> batch, QStringList numeros, int i);
    DosLogFn recordLog();

    serial::SerialLink m_link;
    QSqlDatabase m_db;
    std::function<QDateTime()> m_now;

    bool m_conectado = false;
    bool m_carregandoTxt = false;
    bool m_cancelado = false;
    bool m_baixando = false;
    QString m_numSerie, m_modelo, m_firmware;
    double m_versaoFirmware = 0.0;
    DosRule m_regra = DosRule::None;
    QString m_numArquivo;

    bool m_preConfig = false;
    QString m_prePorta;
    qint32 m_preBaud = serial::kDefaultBaud;

    Operacao m_op;  // the running command
};

}  // namespace qhs::noise
