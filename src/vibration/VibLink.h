#pragma once
// The vibration meter's operations as exchanges on the serial link (state
// machines fed by received lines and one timer, serial/Exchange.h). Every
// command, pause, prompt, acknowledgement and end rule comes from the
// dialect's descriptor (VibProtocol.h).
//
//   VibComando down(VibComando::Baixar, VibDialect::V3, "007");
//   link.run(down, [&](const Status& s) { if (s) importVibLines(db, down.lines(), ...); });

#include "serial/Exchange.h"
#include "vibration/VibProtocol.h"

#include <QList>
#include <QStringList>

namespace qhs::vibration {

class VibComando final : public serial::Exchange {
public:
    enum class Operacao {
        Identificar,  // "7", one line in 3000 ms; identification() afterwards
        Listar,       // the dialect's listing commands, lines until a silence
        Baixar,       // download: lines() when the outcome is ok
        Excluir,      // delete in the meter
    };
    VibComando(Operacao op, VibDialect dialect, const QString& numero = QString());

    void start(serial::ExchangePort& port) override;
    Input input() const override;
    void onLine(const QString& line) override;
    void onTimeout() override;

    // Received lines (download and listing), the identification reply.
    const QStringList& lines() const { return m_lines; }
    const QString& reply() const { return m_reply; }

private:
    enum class St { Writing, Pause, Prompt, OneLine, Lines, Stream, Done };
    enum class Next { Prompt, Final, Finish };

    void writeQueue();
    void afterWrites();
    void beginFinal();

    Operacao m_op;
    VibDialect m_dialect;
    QString m_numero;
    St m_st = St::Writing;
    Next m_next = Next::Final;
    QList<VibWrite> m_queue;
    QStringList m_lines;
    QString m_reply;
    VibStream m_stream;
    qint64 m_start = 0;
    qint64 m_lastLine = 0;
    int m_idleMs = 0;
    int m_totalMs = 0;
};

}  // namespace qhs::vibration
