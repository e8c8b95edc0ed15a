#pragma once
// Storage of the heat-stress instruments' records and their text copies.
//
// A monitor memory (tb_temperatura + tb_ponto) or a sensor file
// (tb_tempevento + tb_temperatura + tb_temp_gps) is written in ONE
// transaction with bound values: a failure leaves nothing of it. Rows that
// an earlier download already stored (same instrument, date and time; for a
// point also the same tag) are found before writing and left out, and the
// outcome says how many. Lines that did not convert are reported once.

#include "heat/CalorvaRecords.h"
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::heat {

inline constexpr const char* kMsgErroAberturaArquivo = "Erro na abertura do arquivo !!!";

struct ResumoGravacao {
    int leituras = 0;      // rows written per table
    int pontos = 0;
    int eventos = 0;
    int posicoes = 0;
    int repetidas = 0;     // rows already stored, left out
    int linhasRuins = 0;   // lines skipped by the parser
};

// Info note (lines skipped, rows already stored) when there is something to say.
Result<ResumoGravacao> gravarMonitor(QSqlDatabase& db, const StagingMonitor& st);
Result<ResumoGravacao> gravarSensor(QSqlDatabase& db, const StagingSensor& st);

// Text copies: lines ended by CR LF, Latin-1 (the instrument's bytes).
// Writes folder/name (creating the folder with its parents); the path.
Result<QString> gravarCopia(const QString& pasta, const QString& nome, const QStringList& linhas);
// The copy's lines; kMsgErroAberturaArquivo when it cannot be read.
Result<QStringList> lerCopia(const QString& caminho);

// Loading a copy back (CargaArquivo, CargaArquivoCalsento): read, parse, store.
Result<ResumoGravacao> carregarCopiaMonitor(QSqlDatabase& db, const QString& caminho, const QString& nSerie);
Result<ResumoGravacao> carregarCopiaSensor(QSqlDatabase& db, const QString& caminho, const QString& nSerie,
                                           const QString& versao);

// The end of a download: the received lines written as the text copy
// (folder "TXTCalorva" or "TXTCalsento" under pastaTrabalho, rewritten each
// time), then that copy loaded. A copy that cannot be written stores nothing.
Result<ResumoGravacao> concluirDownloadMonitor(QSqlDatabase& db, const QString& pastaTrabalho, const QString& nSerie,
                                               const QStringList& linhas);
Result<ResumoGravacao> concluirDownloadSensor(QSqlDatabase& db, const QString& pastaTrabalho, const QString& nSerie,
                                              const QString& entrada, const QString& versao,
                                              const QStringList& linhas);

}  // namespace qhs::heat
