#pragma once
// Records of the heat-stress instruments as pure functions, lines -> staging:
//  - the Calorva monitor's memory (a text copy "Calorva<number>.txt"):
//    temperature records "dd/mm/yy;hh:mm:ss;BS;BU;BG;UR;calibration date"
//    until a line "FLT" or "FLP", then measuring-point records
//    "dd/mm/yy;hh:mm:ss;tag;type";
//  - a Calsento sensor file: a header line, then event lines
//    "E;code;hh:mm:ss dd/mm/yy", reading lines "H;BS;BU;BG;UR;x;x;counter" and
//    position lines "G;position text;counter".
// Numbers come with "." or "," as decimal separator (copies hold the received
// text with "." turned into ","). A line that does not convert is skipped
// whole (never stored half-filled) and listed once in `ruins`.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace qhs::heat {

struct LinhaRuim {
    int numero = 0;  // 1-based line number in the file
    QString texto;
    QString motivo;
};

// "Linhas ignoradas (n): linha 3 (motivo), linha 9 (motivo)..." — one text
// for all of them (the first 10 named); empty when none.
QString resumoLinhasRuins(const std::vector<LinhaRuim>& ruins);

// ---- Monitor ------------------------------------------------------------------------

struct LeituraMonitor {  // tb_temperatura
    QDate data;
    QTime hora;
    double tempBS = 0, tempBU = 0, tempBG = 0, umidade = 0;
    std::optional<QDate> dataCalibracao;
};

struct PontoMonitor {  // tb_ponto
    QDate data;
    QTime hora;
    QString iButton;
    QString tipo;
};

struct StagingMonitor {
    QString regua;  // instrument number "IBU" + 10 digits
    std::vector<LeituraMonitor> leituras;
    std::vector<PontoMonitor> pontos;
    std::vector<LinhaRuim> ruins;
};

StagingMonitor lerRegistrosMonitor(const QStringList& linhas, const QString& nSerie);

// ---- Sensor ---------------------------------------------------------------------------

struct EventoSensor {  // tb_tempevento
    QDate data;
    QTime hora;
    int evento = 0;
};

// A sensor's reading is the same row of tb_temperatura as the monitor's.
using LeituraSensor = LeituraMonitor;

struct PosicaoSensor {  // tb_temp_gps
    QDate data;
    QTime hora;
    QString latitude, longitude;
};

struct StagingSensor {
    QString nSerie;
    std::optional<QDate> dataCalibracao;  // header, firmware "2.0" only
    std::vector<EventoSensor> eventos;
    std::vector<LeituraSensor> leituras;
    std::vector<PosicaoSensor> posicoes;
    std::vector<LinhaRuim> ruins;
};

// versao: the first three characters of the sensor's firmware ("2.0" reads
// the header's calibration date).
StagingSensor lerRegistrosSensor(const QStringList& linhas, const QString& nSerie, const QString& versao);

// One coordinate of a position record as stored: "-" for S/W, the degrees,
// ".", six decimals of degrees (minutes / 60), the carry taken into the
// degrees (23 deg 59.99999' S -> "-24.000000"). nullopt when not a number.
std::optional<QString> coordenada(QStringView graus, QStringView minutos, QChar hemisferio);
// The position text of a "G" record: latitude and longitude, or nullopt.
std::optional<std::pair<QString, QString>> posicao(const QString& texto);

// ---- Instrument numbers and file names ----------------------------------------------------

// The number typed on the text panel (digits, at most 10; or a whole
// "IBU" + 10 digits) as "IBU" + ten digits; nullopt when it is not that.
std::optional<QString> numeroCalorva(const QString& digitado);
inline constexpr const char* kMsgNumeroInvalido =
    "Número de série inválido: informe até 10 dígitos numéricos.";

inline constexpr const char* kPastaCopiaMonitor = "TXTCalorva";
inline constexpr const char* kPastaCopiaSensor = "TXTCalsento";
// "Calorva" + number + ".txt"
QString nomeCopiaMonitor(const QString& nSerie);
// "Calsento" + number + characters 1-5, 7-8, 10-11, 13-14, 16-17, 19-20,
// 22-23 of the file's list entry + ".txt"; characters the entry lacks are
// left out, and characters a file name cannot hold are dropped.
QString nomeCopiaSensor(const QString& nSerie, const QString& entrada);

}  // namespace qhs::heat
