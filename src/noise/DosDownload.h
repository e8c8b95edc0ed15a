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
// Re-entry: waits process events, so a second command could start while one
// runs. ocupado() is set for the whole of every operation that touches the
// port or the database (connect, identify, list, download, delete, load a
// copy); every command refuses to start while it is set, and the screen
// checks it before starting anything or closing.

#include "noise/DosProtocol.h"
#include "noise/DosRecords.h"
#include "serial/SerialLink.h"

#include <QDateTime>
#include <QElapsedTimer>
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
    bool ocupado() const { return m_ocupado; }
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
    // Two "+" then closes and reopens the port (failures logged as AVISO).
    void voltarMenu();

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
    DosDownloadResult baixarAvaliacao(const QString& numero);
    // The two ways of receiving one download (steps of baixarAvaliacao; they
    // do not check ocupado()).
    QStringList streamDownload(const QString& numero);
    QStringList streamDownloadAntigo(const QString& numero);
    // Asks for confirmation through onConfirm; true when the command was sent.
    bool excluirAvaliacao(const QString& numero);
    // Stores a text copy (serial already checked by the caller: ten digits).
    DosTxtLoadResult carregarTxt(const QString& path, const QString& numSerie);
    // Requests the running download to stop (seen within one wait).
    void abortar();

    // Writes a text copy into "TXT-Dos"; "" when it could not be written (logged).
    QString salvarTxt(const QString& namePart, const QStringList& lines);
    // Saves the technical log text into "TXT-Dos"; tells the user either way.
    QString salvarLog(const QString& content);

private:
    class BusyScope;
    bool refuseIfBusy();
    void setBusy(bool busy);
    void changed();
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    void abrirPorta();
    bool identificar();
    DosDownloadResult baixarUma(const QString& numero);
    DosLogFn recordLog();
    QVector<DosListEntry> listar(bool mini);
    // Streams lines until an end line, silence or the total limit.
    QStringList receber(const QString& who, bool ack, qint64 silenceMs, qint64 totalMs,
                        const QString& unitText);
    void keepResponsive();

    serial::SerialLink m_link;
    QSqlDatabase m_db;
    std::function<QDateTime()> m_now;

    bool m_conectado = false;
    bool m_ocupado = false;
    bool m_cancelado = false;
    bool m_baixando = false;
    QString m_numSerie, m_modelo, m_firmware;
    double m_versaoFirmware = 0.0;
    DosRule m_regra = DosRule::None;
    QString m_numArquivo;

    bool m_preConfig = false;
    QString m_prePorta;
    qint32 m_preBaud = serial::kDefaultBaud;

    QElapsedTimer m_responsive;
};

}  // namespace qhs::noise
