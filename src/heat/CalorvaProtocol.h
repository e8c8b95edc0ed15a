#pragma once
// The pure parts of the heat-stress instruments' serial protocol: the
// commands, the reading of replies, and the end rules of a download. The
// exchange itself (timing, retries, the port) belongs to the serial link.

#include <QString>
#include <QStringList>

#include <optional>

namespace qhs::heat {

// Commands, sent as plain text without terminator.
inline constexpr const char* kCmdIdentificacao = "7";  // both instruments
inline constexpr const char* kCmdListarArquivos = "@";  // sensor
inline constexpr const char* kCmdBaixarMemoria = "4";   // monitor
inline constexpr const char* kCmdConfirmaRegistro = "OK";  // monitor: next record
inline constexpr const char* kCmdFormatarMonitor = "SFOO";
inline constexpr const char* kCmdFormatarSensor = "3";
inline constexpr const char* kFimMemoria = "FLP";
inline constexpr const char* kFimTemperaturas = "FLT";
inline constexpr const char* kFimArquivoSensor = "E;0;";

// Radio modem: "+" three times (each written alone, with pauses), then the
// discovery text, or the selection text of one instrument.
inline constexpr const char* kModemModoComando = "+++";
inline constexpr const char* kModemDescobrir = "atnd\r\n";
QString comandoSelecionar(const QString& nSerie);  // "atdn" + number + CR LF
// The modem reached the instrument: the trimmed reply is "OK".
bool selecaoConfirmada(const QString& recebido);

// "4" + the first five characters of a sensor file's list entry.
QString comandoBaixarArquivo(const QString& entrada);

// A received chunk: each CR LF NUL becomes CR LF.
QString normalizarRecebido(const QString& pedaco);

// Reply to "7": "number without IBU;unused;model;firmware...".
struct Identificacao {
    QString numero;  // "IBU" + the first field
    QString modelo;  // third field
    QString versao;  // first three characters of the rest ("2.0")
};
std::optional<Identificacao> lerIdentificacao(const QString& resposta);

// Radio search: every received line of exactly 13 characters starting "IBU"
// names an instrument (each one listed once, in order).
QStringList instrumentosEncontrados(const QString& recebido);
// Reply to "@": the lines longer than 10 characters are file entries.
QStringList arquivosDoSensor(const QString& recebido);

// One step of the monitor download over the text received so far.
struct PassoMonitor {
    enum Tipo {
        Nada,        // nothing received: a tick without data
        Incompleto,  // a line without its carriage return yet: wait
        Registro,    // a complete record line: store it in the copy, send "OK"
        Fim,         // "FLP": the memory ended
    } tipo = Nada;
    QString linha;  // the line with "." turned into ",", trimmed (Registro, Fim)
};
PassoMonitor passoMonitor(const QString& recebido);

// The sensor file ended: its final event line "E;0;" arrived.
bool arquivoSensorCompleto(const QString& recebido);

}  // namespace qhs::heat
