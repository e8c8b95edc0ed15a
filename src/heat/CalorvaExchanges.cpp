#include "heat/CalorvaExchanges.h"

namespace qhs::heat {

using serial::LogLevel;

// ---- Identification -------------------------------------------------------------------

void IdentificacaoCalorva::start(serial::ExchangePort& p)
{
    Exchange::start(p);
    port().clearInput();
    if (Status s = port().sendText(QString::fromLatin1(kCmdIdentificacao)); !s)
        return finish(s);
    port().armTimer(kEsperaMs);
}

void IdentificacaoCalorva::onLine(const QString& line)
{
    if (!line.trimmed().isEmpty())
        m_linhas << line;
}

void IdentificacaoCalorva::onTimeout()
{
    const auto id = m_linhas.isEmpty() ? std::nullopt : lerIdentificacao(m_linhas.first());
    if (!id)
        return finish(Status::warning(QString::fromUtf8(kMsgErroConexao)));
    m_id = *id;
    finish(Status::ok());
}

// ---- Sensor file list -------------------------------------------------------------------

void ListaArquivosSensor::start(serial::ExchangePort& p)
{
    Exchange::start(p);
    port().clearInput();
    if (Status s = port().sendText(QString::fromLatin1(kCmdListarArquivos)); !s)
        return finish(s);
    port().armTimer(kEsperaMs);
}

void ListaArquivosSensor::onLine(const QString& line)
{
    m_arquivos << arquivosDoSensor(line);
}

void ListaArquivosSensor::onTimeout()
{
    finish(Status::ok());
}

// ---- Monitor download ----------------------------------------------------------------------

void DownloadMonitor::start(serial::ExchangePort& p)
{
    Exchange::start(p);
    port().clearInput();
    if (Status s = port().sendText(QString::fromLatin1(kCmdBaixarMemoria)); !s)
        return finish(s);
    m_ultimoDado = port().nowMs();
    armar();
}

void DownloadMonitor::armar()
{
    const qint64 silencio = port().nowMs() - m_ultimoDado;
    port().armTimer(silencio < kReenvioMs ? kReenvioMs - silencio : kIntervaloReenvioMs);
}

void DownloadMonitor::onLine(const QString& line)
{
    // The link hands complete lines only: a record is acknowledged once its
    // carriage return has arrived.
    const PassoMonitor p = passoMonitor(line + QLatin1Char('\r'));
    if (p.tipo == PassoMonitor::Nada)
        return;
    m_ultimoDado = port().nowMs();
    m_linhas << p.linha;
    if (p.tipo == PassoMonitor::Fim) {
        m_completo = true;
        port().log(LogLevel::Sucesso, QStringLiteral("Memória recebida: %1 registros").arg(m_registros));
        return finish(Status::ok());
    }
    ++m_registros;
    if (Status s = port().sendText(QString::fromLatin1(kCmdConfirmaRegistro)); !s)
        return finish(s);
    armar();
}

void DownloadMonitor::onTimeout()
{
    const qint64 silencio = port().nowMs() - m_ultimoDado;
    if (silencio >= kDesistenciaMs) {
        port().log(LogLevel::Timeout, QString::fromUtf8(kMsgFalhaComunicacao));
        return finish(Status::warning(QString::fromUtf8(kMsgOperacaoAbortada) + QLatin1Char('\n') +
                                      QString::fromUtf8(kMsgFalhaComunicacao)));
    }
    if (silencio >= kReenvioMs) {
        port().clearInput();
        if (Status s = port().sendText(QString::fromLatin1(kCmdConfirmaRegistro)); !s)
            return finish(s);
    }
    armar();
}

// ---- Sensor file download ------------------------------------------------------------------

void DownloadArquivoSensor::start(serial::ExchangePort& p)
{
    Exchange::start(p);
    // Emptied before the command, not after: emptying the driver's queues
    // right after a write can drop the command itself.
    port().clearInput();
    if (Status s = port().sendText(comandoBaixarArquivo(m_entrada)); !s)
        return finish(s);
    port().armTimer(kPausaMs);
}

void DownloadArquivoSensor::onLine(const QString& line)
{
    QString l = line;
    l.remove(QChar(0));
    if (l.isEmpty())
        return;
    m_linhas << l;
    if (arquivoSensorCompleto(l))
        return finish(Status::ok());
    if (m_estado == Estado::Recebendo)
        port().armTimer(kSilencioMs);
}

void DownloadArquivoSensor::onTimeout()
{
    if (m_estado == Estado::Pausa) {
        m_estado = Estado::Recebendo;
        port().clearInput();
        if (Status s = port().sendText(comandoBaixarArquivo(m_entrada)); !s)
            return finish(s);
        port().armTimer(kSilencioMs);
        return;
    }
    finish(Status::warning(QStringLiteral("Arquivo %1 do sensor incompleto: sem dados por %2 s.")
                               .arg(m_entrada.left(5))
                               .arg(kSilencioMs / 1000)));
}

}  // namespace qhs::heat
