#pragma once
// The radio modem in front of the heat-stress monitors, as state machines on
// the serial link (serial/Exchange.h). Every pause of the modem's command
// sequences is a timer state; nothing waits.
//
//   command mode   "+", 100 ms, "+", 100 ms, "+", then 1000 ms (search) or 100 ms (selection)
//   discovery      "a" "t" "n" "d" CR LF, 100 ms after each character
//   selection      "a" "t" "d" "n", 100 ms after each, the number, 500 ms, CR, 100 ms, LF, 100 ms
//
// The modem answers "OK" once it has reached the selected instrument; from
// then on the link speaks to that monitor as by cable.

#include "heat/CalorvaExchanges.h"
#include "serial/Exchanges.h"

#include <QStringList>
#include <memory>

namespace qhs::heat {

inline constexpr const char* kMsgEquipamentoNaoSelecionado = "Equipamento não selecionado, tente novamente.";
inline constexpr const char* kMsgNenhumEquipamento = "Nenhum instrumento encontrado pelo modem.";

// The modem's command sequences as scripts (each character written alone).
serial::Script scriptModoComando(serial::Script s, qint64 pausaFinalMs);
serial::Script scriptDescobrir(serial::Script s);
serial::Script scriptSelecionar(serial::Script s, const QString& nSerie);

// Search: command mode (1 s guard at its end), "atnd", then the replies of
// 21 s (the nodes' answers come over several seconds) are examined: every
// line of 13 characters starting "IBU" names an instrument, each listed
// once in order. Then "OK" is sent after 500 ms. None found: a warning.
class BuscaModem final : public serial::Exchange {
public:
    static constexpr qint64 kGuardaMs = 1000;
    static constexpr qint64 kBuscaMs = 21000;
    static constexpr qint64 kPausaOkMs = 500;
    void start(serial::ExchangePort& p) override;
    void onLine(const QString& line) override;
    void onTimeout() override;
    const QStringList& instrumentos() const { return m_instrumentos; }

private:
    void continuar();
    enum class Estado { Sequencia, Escuta, PausaOk } m_estado = Estado::Sequencia;
    serial::Script m_script;
    QString m_recebido;
    QStringList m_instrumentos;
};

// Selection of one monitor: command mode (100 ms at its end), then, 1 s after
// the start, the input emptied and the select sequence sent. The modem's
// "OK" after the sequence's carriage return ends it once the sequence's line
// feed and last pause are out; "ERROR" (likewise after the sequence), or no
// "OK" within 4 s of the start, ends it with "Equipamento não selecionado,
// tente novamente.".
class SelecaoModem final : public serial::Exchange {
public:
    static constexpr qint64 kInicioSelecaoMs = 1000;
    static constexpr qint64 kVereditoMs = 4000;
    explicit SelecaoModem(QString nSerie) : m_nSerie(std::move(nSerie)) {}
    void start(serial::ExchangePort& p) override;
    void onLine(const QString& line) override;
    void onTimeout() override;

private:
    void continuar();
    void falhar();
    enum class Estado { ModoComando, Selecao, Resposta } m_estado = Estado::ModoComando;
    QString m_nSerie;
    serial::Script m_script;
    qint64 m_inicio = 0;
    bool m_crEnviado = false;
    bool m_confirmado = false;
    bool m_recusado = false;
};

// A monitor behind the modem: its selection, then the download as by cable.
class DownloadMonitorModem final : public serial::CompositeExchange {
public:
    explicit DownloadMonitorModem(QString nSerie) : m_nSerie(std::move(nSerie)) {}
    void start(serial::ExchangePort& p) override;
    const QStringList& linhas() const { return m_linhas; }
    bool completo() const { return m_completo; }
    int registros() const { return m_registros; }
    bool selecionado() const { return m_selecionado; }

protected:
    void childDone(serial::Exchange& child, const Status& outcome) override;

private:
    QString m_nSerie;
    QStringList m_linhas;
    bool m_completo = false;
    bool m_selecionado = false;
    int m_registros = 0;
};

}  // namespace qhs::heat
