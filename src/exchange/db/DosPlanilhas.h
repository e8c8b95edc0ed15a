#pragma once
// Flat exports of a dosimetry evaluation for spreadsheets.
//
// Readings file: "DOS" + NumSerie + "_" + ddMMyyyy of Data + ".csv", Latin-1,
// every line ended by CR LF; line 1 the fixed header of the layout (octave
// bands of two channels, or the Mini's third-octave bands of channel 1 and
// the summaries of channels 2 and 3, every entry followed by ";"), then one
// line per reading in ID order: values joined by ";" without quoting, numbers
// with a decimal comma and up to 15 significant digits, dates "dd/MM/yyyy",
// Hora "hh:nn:ss", an empty value as nothing.
//
// GPS workbook (.xlsx): row 1 "DATA", "HORA", "LATITUDE", "LONGITUDE",
// "TEMPODECORRIDO"; one row per point in ID order, every cell a text: the
// header's date, a running clock, the point's three texts. The clock starts
// at the header's Hora; each point's TEMPODECORRIDO (whole seconds, or a
// clock "hh:mm:ss" as the Mini's records give it) is added after its row is
// written, so the first point shows the start time and a
// point's own elapsed time first shows on the next row; past midnight the
// clock starts again at 00:00:00 while the date stays.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::exchange {

inline const char* const kMsgArquivoExportado = "Arquivo exportado com sucesso";
// After a GPS workbook is saved the screens offer to open it ("Aviso", Yes/No):
// kMsgArquivoExportado, the path, then this question.
inline const char* const kMsgAbrirPlanilha = "Deseja abrir a planilha agora?";
inline const char* const kMsgSemGps = "Não há dados de GPS para a avaliação selecionada.";
inline const char* const kMsgSemLeituras = "A avaliação selecionada não tem leituras para exportar.";

// The header line of the readings file for a model ("Acudose Mini" or any other).
QString cabecalhoLeiturasDos(bool mini);

// Header line and one line per reading (without line ends); a warning
// kMsgSemLeituras when the evaluation has no reading, a warning when it does
// not exist.
struct LinhasLeiturasDos {
    QString nomeArquivo;  // "DOS0012345678_13122026.csv"
    QStringList linhas;
};
Result<LinhasLeiturasDos> linhasLeiturasDos(QSqlDatabase& db, qint64 idDos);

// Writes the readings file into the folder (whole or not at all); the file's
// path with the note kMsgArquivoExportado. Nothing is written when there is
// no reading.
Result<QString> exportarLeiturasDos(QSqlDatabase& db, qint64 idDos, const QString& pasta);

// The sheet's cells by row (row 1 the headings); a warning kMsgSemGps when the
// evaluation has no GPS point, an error when a point's TEMPODECORRIDO is
// neither a whole number of seconds nor a clock.
Result<QList<QStringList>> planilhaGpsDos(QSqlDatabase& db, qint64 idDos);

// Writes the sheet as an .xlsx workbook at arquivo (whole or not at all); the
// path with the note kMsgArquivoExportado.
Result<QString> exportarGpsDos(QSqlDatabase& db, qint64 idDos, const QString& arquivo);

}  // namespace qhs::exchange
