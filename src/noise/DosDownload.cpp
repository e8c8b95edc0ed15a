#include "noise/DosDownload.h"

#include "noise/DosRecords.h"
#include "noise/DosStore.h"
#include "noise/DosTextCopy.h"
#include "platform/Formats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qhs::noise {

using serial::LinkError;
using serial::LogLevel;
using serial::trimCtl;

// Sets ocupado() for the lifetime of one operation (nested scopes keep it).
class DosDownload::BusyScope {
public:
    explicit BusyScope(DosDownload* d) : m_d(d), m_previous(d->m_ocupado) { m_d->setBusy(true); }
    ~BusyScope() { m_d->setBusy(m_previous); }

private:
    DosDownload* m_d;
    bool m_previous;
};

DosDownload::DosDownload(QObject* parent) : QObject(parent)
{
    m_link.setLogger([this](LogLevel level, const QString& text) { registrarLog(level, text); });
    m_responsive.start();
}

DosDownload::~DosDownload() = default;

void DosDownload::changed()
{
    if (onStateChanged)
        onStateChanged();
}

void DosDownload::setBusy(bool busy)
{
    if (m_ocupado == busy)
        return;
    m_ocupado = busy;
    changed();
}

bool DosDownload::refuseIfBusy()
{
    if (!m_ocupado)
        return false;
    registrarLog(LogLevel::Aviso, QStringLiteral("Comando recusado: ha uma operacao com o equipamento em andamento."));
    return true;
}

void DosDownload::registrarLog(LogLevel level, const QString& text)
{
    if (onLog)
        onLog(serial::formatLogLine(now(), level, text));
}

void DosDownload::definirStatus(const QString& text)
{
    if (onStatus)
        onStatus(text);
    QCoreApplication::processEvents();
}

void DosDownload::mensagem(const QString& text)
{
    if (onMessage)
        onMessage(text);
}

DosLogFn DosDownload::recordLog()
{
    return [this](const QString& level, const QString& text) {
        registrarLog(level == QLatin1String(kDosLogParser) ? LogLevel::Parser : LogLevel::Banco, text);
    };
}

void DosDownload::keepResponsive()
{
    // Between lines of a fast stream: let the window paint and "Abortar" be
    // clicked, without paying for it on every line.
    if (m_responsive.elapsed() >= 25) {
        QCoreApplication::processEvents();
        m_responsive.restart();
    }
}

bool DosDownload::verificarConexao()
{
    if (m_conectado && m_link.isOpen())
        return true;
    mensagem(QStringLiteral("A porta serial nao esta conectada.\r\nConecte o equipamento antes de continuar."));
    registrarLog(LogLevel::Erro, QStringLiteral("Operacao tentada com porta nao conectada."));
    return false;
}

void DosDownload::abrirPorta()
{
    m_link.close();
    m_link.open();
    m_link.esperar(dos_timing::kConnectPause);
    m_link.limparBuffer();
}

void DosDownload::voltarMenu()
{
    try {
        m_link.limparBuffer();
        m_link.enviarComando(QStringLiteral("+"));
        m_link.esperar(dos_timing::kMenuPause1);
        m_link.enviarComando(QStringLiteral("+"));
        m_link.esperar(dos_timing::kMenuPause2);
        m_link.close();
        m_link.open();
        m_link.limparBuffer();
    } catch (const LinkError& e) {
        registrarLog(LogLevel::Aviso, QStringLiteral("VoltarMenu: ") + e.text());
    }
}

bool DosDownload::conectar(const QString& port, qint32 baud)
{
    if (refuseIfBusy())
        return false;
    BusyScope busy(this);
    definirStatus(QStringLiteral("Conectando"));
    try {
        if (!port.trimmed().isEmpty())
            m_link.setPortName(port);
        m_link.setBaudRate(baud);  // a refused rate leaves the previous one
        abrirPorta();
        m_conectado = true;
        definirStatus(QStringLiteral("Conectado"));
        registrarLog(LogLevel::Info, QStringLiteral("Porta aberta em ") + m_link.portName());
        changed();
    } catch (const LinkError& e) {
        m_conectado = false;
        m_link.close();
        changed();
        definirStatus(QStringLiteral("Erro de conexao"));
        registrarLog(LogLevel::Erro, QStringLiteral("Falha ao abrir porta: ") + e.text());
        mensagem(QStringLiteral("Nao foi possivel abrir a porta serial.\r\n") + e.text());
        return false;
    }
    identificar();
    return true;
}

bool DosDownload::desconectar()
{
    if (refuseIfBusy())
        return false;
    m_link.close();
    m_conectado = false;
    definirStatus(QStringLiteral("Desconectado"));
    registrarLog(LogLevel::Info, QStringLiteral("Desconectado."));
    changed();
    return true;
}

bool DosDownload::lerIdentificacao()
{
    if (refuseIfBusy())
        return false;
    BusyScope busy(this);
    return identificar();
}

bool DosDownload::identificar()
{
    if (!verificarConexao())
        return false;
    definirStatus(QStringLiteral("Lendo identificacao"));
    try {
        m_link.limparBuffer();
        m_link.enviarComando(QStringLiteral("7"));
        const QStringList lines = m_link.lerMultiplasLinhas(dos_timing::kIdentTotal, dos_timing::kIdentSilence);
        if (lines.isEmpty()) {
            definirStatus(QStringLiteral("Conectado"));
            registrarLog(LogLevel::Aviso, QStringLiteral("Equipamento nao respondeu ao comando de identificacao."));
            mensagem(QStringLiteral("Nao foi possivel identificar o equipamento.\r\nVerifique a velocidade (bps) e a conexao."));
            return false;
        }
        const DosIdentification id = parseIdentification(lines.first());
        m_numSerie = id.numSerie;
        m_modelo = id.modelo;
        m_firmware = id.firmware;
        m_versaoFirmware = extrairVersaoFirmware(m_firmware);
        m_regra = definirRegra(m_modelo, m_versaoFirmware);
        registrarLog(LogLevel::Info, QStringLiteral("Modelo=%1 Firmware=%2 (%3) Regra=%4")
                                         .arg(m_modelo, m_firmware, fmt::number(m_versaoFirmware, 2), regraTexto()));
        definirStatus(QStringLiteral("Conectado"));
        changed();
        return true;
    } catch (const std::exception& e) {
        definirStatus(QStringLiteral("Erro"));
        registrarLog(LogLevel::Erro, QStringLiteral("LerIdentificacao: ") + QString::fromStdString(e.what()));
        mensagem(QStringLiteral("Ocorreu um erro ao identificar o equipamento. Tente novamente."));
        return false;
    }
}

void DosDownload::preConfigurar(const QString& port, qint32 baud, const QString& numSerie, const QString& modelo,
                                const QString& firmware)
{
    m_preConfig = true;
    m_prePorta = port;
    m_preBaud = baud;
    m_numSerie = numSerie;
    m_modelo = modelo;
    m_firmware = firmware;
}

bool DosDownload::reabrirPreConfigurado()
{
    if (!m_preConfig || refuseIfBusy())
        return false;
    BusyScope busy(this);
    m_link.setPortName(m_prePorta);
    m_link.setBaudRate(m_preBaud);
    m_versaoFirmware = extrairVersaoFirmware(m_firmware);
    m_regra = definirRegra(m_modelo, m_versaoFirmware);
    changed();
    try {
        abrirPorta();
        m_conectado = true;
        definirStatus(QStringLiteral("Conectado"));
        registrarLog(LogLevel::Info, QStringLiteral("Porta ") + m_prePorta + QStringLiteral(" reaberta para a baixa."));
    } catch (const LinkError& e) {
        m_conectado = false;
        definirStatus(QStringLiteral("Erro de conexao"));
        registrarLog(LogLevel::Erro, QStringLiteral("Falha ao reabrir porta: ") + e.text());
    }
    changed();
    return m_conectado;
}

std::optional<QVector<DosListEntry>> DosDownload::listarAvaliacoes()
{
    if (refuseIfBusy())
        return std::nullopt;
    BusyScope busy(this);
    if (m_regra == DosRule::None && !identificar())
        return std::nullopt;
    if (!verificarConexao())
        return std::nullopt;
    try {
        return listar(ehModeloMini(m_regra));
    } catch (const std::exception& e) {
        definirStatus(QStringLiteral("Conectado"));
        registrarLog(LogLevel::Erro, QStringLiteral("ListarAvaliacoes: ") + QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

QVector<DosListEntry> DosDownload::listar(bool mini)
{
    definirStatus(QStringLiteral("Listando avaliacoes"));
    m_link.limparBuffer();
    m_link.enviarComando(mini ? QStringLiteral("5") : QStringLiteral("1"));
    const QStringList lines = m_link.lerMultiplasLinhas(dos_timing::kListTotal, dos_timing::kListSilence);
    const QVector<DosListEntry> rows = mini ? parseListingMini(lines) : parseListingClassic(lines);
    definirStatus(QStringLiteral("Conectado"));
    if (rows.isEmpty())
        mensagem(QStringLiteral("Nenhuma avaliacao encontrada no equipamento."));
    else
        registrarLog(LogLevel::Info, QString::number(rows.size()) + QStringLiteral(" avaliacao(oes) listada(s)."));
    return rows;
}

DosBatchResult DosDownload::baixarMarcados(const QStringList& numerosIn)
{
    DosBatchResult batch;
    if (refuseIfBusy())
        return batch;
    BusyScope busy(this);
    if (m_regra == DosRule::None && !identificar())
        return batch;
    if (!verificarConexao())
        return batch;
    QStringList numeros;
    for (const QString& n : numerosIn)
        if (!trimCtl(n).isEmpty())
            numeros << trimCtl(n);
    if (numeros.isEmpty()) {
        mensagem(QStringLiteral("Selecione uma ou mais avaliacoes antes de baixar.\r\n"
                                "Marque os quadrinhos da lista para baixar varios arquivos de uma vez."));
        return batch;
    }
    batch.started = true;
    batch.total = int(numeros.size());
    m_cancelado = false;
    m_baixando = true;
    changed();
    const int n = batch.total;
    for (int i = 0; i < n; ++i) {
        if (m_cancelado)
            break;
        const QString& numero = numeros[i];
        definirStatus(QStringLiteral("Baixando %1 de %2 (avaliacao %3)").arg(i + 1).arg(n).arg(numero));
        if (onProgressText)
            onProgressText(QStringLiteral("Baixando arquivo %1 de %2: %3").arg(i + 1).arg(n).arg(numero));
        QCoreApplication::processEvents();
        DosDownloadResult r;
        try {
            r = baixarUma(numero);
        } catch (const std::exception& e) {
            r.numero = numero;
            r.ok = false;
            r.reason = QString::fromStdString(e.what());
            registrarLog(LogLevel::Erro, QStringLiteral("Avaliacao ") + numero + QStringLiteral(": ") + r.reason);
        }
        if (r.ok)
            ++batch.successes;
        else
            ++batch.failures;
        batch.items << r;
    }
    batch.cancelled = m_cancelado;
    if (onProgress)
        onProgress(100, 100);
    definirStatus(QStringLiteral("Conectado"));
    if (onProgressText)
        onProgressText(batch.cancelled
                           ? QStringLiteral("Cancelado. %1 baixada(s) de %2.").arg(batch.successes).arg(n)
                           : QStringLiteral("Concluido. %1 de %2 baixada(s).").arg(batch.successes).arg(n));
    m_baixando = false;
    changed();
    if (batch.cancelled)
        mensagem(QStringLiteral("Baixa interrompida pelo usuario.\r\n%1 avaliacao(oes) baixada(s) com sucesso.")
                     .arg(batch.successes));
    else if (batch.failures > 0)
        mensagem(QStringLiteral("Baixa finalizada.\r\nSucesso: %1    Falhas: %2\r\nConsulte o Log Tecnico para os detalhes.")
                     .arg(batch.successes)
                     .arg(batch.failures));
    else
        mensagem(QStringLiteral("Baixa concluida com sucesso!\r\n%1 avaliacao(oes) importada(s).").arg(batch.successes));
    return batch;
}

DosDownloadResult DosDownload::baixarAvaliacao(const QString& numero)
{
    if (refuseIfBusy()) {
        DosDownloadResult r;
        r.numero = numero;
        r.reason = QStringLiteral("operacao em andamento");
        return r;
    }
    BusyScope busy(this);
    return baixarUma(numero);
}

DosDownloadResult DosDownload::baixarUma(const QString& numero)
{
    DosDownloadResult r;
    r.numero = numero;
    m_numArquivo = numero;
    if (onRawClear)
        onRawClear();
    QStringList lines;
    bool accepted = false;
    for (int k = 1; k <= kDownloadAttempts && !accepted; ++k) {
        r.attempts = k;
        lines = usaBaixaEmFluxo(m_regra) ? streamDownload(numero) : streamDownloadAntigo(numero);
        if (m_cancelado) {
            r.cancelled = true;
            r.reason = QStringLiteral("cancelado pelo usuario");
            return r;
        }
        const std::optional<QString> reason = aceitarDownload(m_regra, lines);
        if (!reason) {
            accepted = true;
            break;
        }
        if (!lines.isEmpty()) {
            const QString path = salvarTxt(incompleteNamePart(numero, k), lines);
            if (!path.isEmpty())
                registrarLog(LogLevel::Aviso, QStringLiteral("Avaliacao ") + numero +
                                                  QStringLiteral(": copia incompleta salva em ") + path);
        }
        registrarLog(LogLevel::Aviso, QStringLiteral("Avaliacao %1: tentativa %2 invalida (%3).").arg(numero).arg(k).arg(*reason));
        r.reason = *reason;
        if (k < kDownloadAttempts)
            registrarLog(LogLevel::Info, QStringLiteral("Avaliacao ") + numero +
                                             QStringLiteral(": reiniciando a comunicacao para uma nova tentativa."));
    }
    if (!accepted) {
        if (onSummary)
            onSummary(QStringLiteral("Resumo: avaliacao ") + numero + QStringLiteral(" - nao baixada (") + r.reason +
                      QStringLiteral(")."));
        return r;
    }
    r.reason.clear();
    r.lineCount = int(lines.size());
    r.txtPath = salvarTxt(numero, lines);

    DosParseOptions opts;
    opts.modelo = m_modelo;
    opts.numSerie = m_numSerie;
    opts.firmware = m_firmware;
    opts.requestedNumber = numero;
    const DosFormat format = ehModeloMini(m_regra) ? DosFormat::Mini : DosFormat::Classic;
    DosStoreResult stored;
    if (!m_db.isValid() || !m_db.isOpen()) {
        stored.error = QStringLiteral("banco de dados nao esta aberto");
    } else {
        stored = importDosDownload(m_db, lines, format, opts, recordLog());
    }
    if (!stored.calibrationWarning.isEmpty() && onWarning)
        onWarning(QString::fromLatin1(kDosCalibrationWarningCaption), stored.calibrationWarning);
    if (!stored.ok) {
        r.reason = stored.error;
        registrarLog(LogLevel::Erro, QStringLiteral("Avaliacao ") + numero + QStringLiteral(": ") + stored.error);
        if (onSummary)
            onSummary(QStringLiteral("Resumo: avaliacao ") + numero + QStringLiteral(" - nao gravada (") + r.reason +
                      QStringLiteral(")."));
        return r;
    }
    r.ok = true;
    r.id = stored.headerId;
    if (onSummary)
        onSummary(QStringLiteral("Resumo: avaliacao ") + numero + QStringLiteral(" - ") + QString::number(lines.size()) +
                  QStringLiteral(" linhas processadas."));
    if (!r.txtPath.isEmpty())
        registrarLog(LogLevel::Sucesso, QStringLiteral("Avaliacao %1 importada (ID %2). TXT: %3").arg(numero).arg(r.id).arg(r.txtPath));
    else
        registrarLog(LogLevel::Sucesso, QStringLiteral("Avaliacao %1 importada (ID %2, sem copia TXT).").arg(numero).arg(r.id));
    return r;
}

QStringList DosDownload::receber(const QString& who, bool ack, qint64 silenceMs, qint64 totalMs, const QString& unitText)
{
    QStringList out;
    const qint64 start = m_link.nowMs();
    qint64 last = start;
    int progress = 0;
    if (onProgress)
        onProgress(0, 100);
    for (;;) {
        if (m_cancelado) {
            registrarLog(LogLevel::Info, QStringLiteral("Download cancelado pelo usuario."));
            break;
        }
        const std::optional<QString> line = m_link.takeLine();
        if (!line) {
            const qint64 t = m_link.nowMs();
            if (!out.isEmpty() && t - last > silenceMs)
                break;
            if (t - start > totalMs) {
                registrarLog(LogLevel::Timeout, who + QStringLiteral(": tempo total esgotado."));
                break;
            }
            const qint64 wake = out.isEmpty() ? start + totalMs + 1 : std::min(last + silenceMs, start + totalMs) + 1;
            m_link.aguardarDados(wake - t);
            continue;
        }
        if (trimCtl(*line).isEmpty())
            continue;
        // The instrument waits for this before its next line: answer first,
        // show afterwards.
        if (ack)
            m_link.escrever("OK");
        out << *line;
        last = m_link.nowMs();
        if (onRawLine)
            onRawLine(*line);
        registrarLog(LogLevel::Rx, *line);
        progress = progress >= 100 ? 0 : progress + 1;
        if (onProgress)
            onProgress(progress, 100);
        if (onProgressText)
            onProgressText(QStringLiteral("Recebendo dados... (") + QString::number(out.size()) + unitText);
        if (isEndLine(m_regra, *line, int(out.size())))
            break;
        keepResponsive();
    }
    return out;
}

QStringList DosDownload::streamDownload(const QString& numero)
{
    // A cancel request is not cleared here: it is cleared once, when a batch
    // starts, so an "Abortar" clicked between two attempts still stops it.
    try {
        voltarMenu();
        m_link.limparBuffer();
        m_link.enviarComando(streamRequest(numero));
        m_link.esperar(dos_timing::kStreamPause);
        return receber(QStringLiteral("StreamDownload"), false, dos_timing::kStreamSilence, dos_timing::kStreamTotal,
                       QStringLiteral(" linhas)"));
    } catch (const std::exception& e) {
        registrarLog(LogLevel::Erro, QStringLiteral("StreamDownload: ") + QString::fromStdString(e.what()));
    }
    return {};
}

QStringList DosDownload::streamDownloadAntigo(const QString& numero)
{
    try {
        voltarMenu();
        m_link.limparBuffer();
        for (const QString& w : ackRequestWrites(numero)) {
            m_link.enviarComando(w);
            m_link.esperar(dos_timing::kAckPause);
        }
        return receber(QStringLiteral("StreamDownloadAntigo"), true, dos_timing::kAckSilence, dos_timing::kAckTotal,
                       QStringLiteral(" pacotes)"));
    } catch (const std::exception& e) {
        registrarLog(LogLevel::Erro, QStringLiteral("StreamDownloadAntigo: ") + QString::fromStdString(e.what()));
    }
    return {};
}

bool DosDownload::excluirAvaliacao(const QString& numero)
{
    if (refuseIfBusy())
        return false;
    BusyScope busy(this);
    if (!verificarConexao())
        return false;
    if (!onConfirm || !onConfirm(QStringLiteral("Exclusão de arquivo"),
                                 QStringLiteral("Deseja excluir o arquivo selecionado do equipamento?")))
        return false;
    const DeleteCommand cmd = deleteCommand(m_regra, numero);
    if (cmd.command.isEmpty()) {
        mensagem(cmd.error);
        return false;
    }
    try {
        voltarMenu();
        m_link.limparBuffer();
        m_link.enviarComando(cmd.command);
        m_link.esperar(ehModeloMini(m_regra) ? dos_timing::kDeletePauseMini : dos_timing::kDeletePause);
    } catch (const std::exception& e) {
        registrarLog(LogLevel::Erro, QStringLiteral("ExcluirAvaliacao: ") + QString::fromStdString(e.what()));
        mensagem(QStringLiteral("Nao foi possivel enviar o comando de exclusao.\r\n") + QString::fromStdString(e.what()));
        return false;
    }
    registrarLog(LogLevel::Info, QStringLiteral("Comando de exclusão enviado: ") + cmd.command + QStringLiteral(" (") +
                                     regraTexto() + QStringLiteral(")."));
    mensagem(QStringLiteral("Arquivo excluído com sucesso!"));
    return true;
}

DosTxtLoadResult DosDownload::carregarTxt(const QString& path, const QString& numSerie)
{
    DosTxtLoadResult out;
    if (refuseIfBusy())
        return out;
    BusyScope busy(this);
    if (!QFileInfo::exists(path)) {
        out.error = QString::fromUtf8(kDosFileNotFound);
        mensagem(out.error);
        return out;
    }
    m_numSerie = numSerie;
    m_numArquivo.clear();
    changed();
    QString error;
    const std::optional<DosTextCopy> copy = readDosTextCopy(path, &error);
    if (!copy) {
        out.error = error;
        registrarLog(LogLevel::Erro, QStringLiteral("Importar TXT: ") + error);
        mensagem(QStringLiteral("Falha ao importar o arquivo TXT.\r\n") + error);
        return out;
    }
    if (onRawReplace)
        onRawReplace(copy->lines.join(u'\n'));
    m_modelo = copy->modelo;
    out.kind = copy->kind;
    changed();
    DosTextImportResult res;
    if (!m_db.isValid() || !m_db.isOpen())
        res.store.error = QStringLiteral("banco de dados nao esta aberto");
    else
        res = importDosTextCopy(m_db, path, numSerie, m_firmware, recordLog());
    if (!res.store.calibrationWarning.isEmpty() && onWarning)
        onWarning(QString::fromLatin1(kDosCalibrationWarningCaption), res.store.calibrationWarning);
    if (!res.ok()) {
        out.error = res.store.error;
        registrarLog(LogLevel::Erro, QStringLiteral("Importar TXT: ") + out.error);
        mensagem(QStringLiteral("Falha ao importar o arquivo TXT.\r\n") + out.error);
        return out;
    }
    out.ok = true;
    out.id = res.store.headerId;
    if (onSummary)
        onSummary(QStringLiteral("Resumo: ") + QString::number(copy->lines.size()) +
                  QStringLiteral(" linhas importadas do arquivo (") + copy->kind + QStringLiteral(")."));
    registrarLog(LogLevel::Info, QStringLiteral("TXT importado (") + copy->kind + QStringLiteral("): ") + path);
    mensagem(QStringLiteral("Arquivo TXT importado com sucesso."));
    return out;
}

void DosDownload::abortar()
{
    m_cancelado = true;
    registrarLog(LogLevel::Info, QStringLiteral("Cancelamento solicitado pelo usuario."));
    definirStatus(QStringLiteral("Cancelando..."));
    m_link.interromperEspera();
}

QString DosDownload::salvarTxt(const QString& namePart, const QStringList& lines)
{
    QString error;
    const QString path = writeDosTextCopy(QDir::current().absoluteFilePath(QString::fromLatin1(kDosTextCopyFolder)),
                                          m_numSerie, namePart, lines, now(), &error);
    if (path.isEmpty())
        registrarLog(LogLevel::Aviso, QStringLiteral("Nao foi possivel salvar o TXT: ") + error);
    else
        registrarLog(LogLevel::Info, QStringLiteral("Arquivo salvo em: ") + path);
    return path;
}

QString DosDownload::salvarLog(const QString& content)
{
    const QString folder = QDir::current().absoluteFilePath(QString::fromLatin1(kDosTextCopyFolder));
    const QString path = QDir(folder).absoluteFilePath(logFileName(now()));
    QString error;
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Nao foi possivel criar a pasta ") + folder;
    } else {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            error = f.errorString();
        else if (f.write(content.toUtf8()) < 0 || !f.flush())
            error = f.errorString();
    }
    if (!error.isEmpty()) {
        mensagem(QStringLiteral("Nao foi possivel salvar o log.\r\n") + error);
        return QString();
    }
    mensagem(QStringLiteral("Log salvo em: ") + path);
    return path;
}

}  // namespace qhs::noise
