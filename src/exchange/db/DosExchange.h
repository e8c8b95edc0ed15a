#pragma once
// Dosimetry evaluations as exchange files: one folder per evaluation,
// "DOS" + NumSerie + "_" + ddMMyyyy of Data + "_" + hhmmss of Hora, holding
// one file per table ("dosCab.xml" the header, "dosEve.xml" its events,
// "dosLei.xml" its readings, "dosRes.xml" its result rows, "dosVfi.xml" its
// final checks), each with every column of its table.
//
// Export writes the XML form; import reads either form (binary or XML) and
// appends the evaluation under new keys in one transaction, every column the
// file and the database share copied by name (reading state ATIVO, the cut
// records' reason and H1/H2, Bandas, the downloaded "x" result copies), the
// link ID_DOS pointed at the new header.

#include "exchange/ExchangeTable.h"
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace qhs::exchange {

inline const char* const kMsgExportadoComSucesso = "Registro selecionado exportado com sucesso.\r\rLocal da pasta: ";
inline const char* const kMsgExportacaoFalhou = "Não foi possível exportar o registro selecionado";
inline const char* const kMsgArquivosNaoLocalizados = "Arquivos não localizados";
inline const char* const kMsgImportadosComSucesso = "Registros importados com sucesso";

// The five files, in the order they are written and read.
inline const std::array<const char*, 5> kArquivosDos{"dosCab.xml", "dosEve.xml", "dosLei.xml", "dosRes.xml",
                                                     "dosVfi.xml"};
// Their tables, in the same order.
inline const std::array<const char*, 5> kTabelasDos{"tb_dos_cab", "tb_dos_eve", "tb_dos_lei", "tb_dos_res",
                                                    "tb_dos_vfi"};

// The evaluation's folder name ("DOS0012345678_13122026_083000"), or a
// warning when the evaluation does not exist.
Result<QString> nomePastaDosimetria(QSqlDatabase& db, qint64 idDos);

// The rows of one table that belong to the evaluation (the header by ID, the
// details by ID_DOS, in ID order), with every column the registry lists.
Result<ExchangeTable> lerTabelaDosimetria(QSqlDatabase& db, const QString& tabela, qint64 idDos);

// Creates the evaluation's folder under pastaDestino (with any missing
// parents) and writes the five files. The folder's path, with the note
// kMsgExportadoComSucesso + path; a warning when the evaluation does not
// exist (nothing written); an error starting with kMsgExportacaoFalhou when a
// file cannot be written (the files written before it are removed again, and
// the folder when this export created it).
Result<QString> exportarDosimetria(QSqlDatabase& db, qint64 idDos, const QString& pastaDestino);

// The five tables of a folder, in kArquivosDos order.
struct ArquivosDos {
    QString pasta;
    std::array<ExchangeTable, 5> tabelas;
    const ExchangeTable& cab() const { return tabelas[0]; }
};

// Loads the five files of a folder ("Localizar"), their names matched in any
// case (an exact match first). A warning
// kMsgArquivosNaoLocalizados (naming the missing files) when any is missing;
// an error naming the file when one cannot be read.
Result<ArquivosDos> carregarDosimetria(const QString& pasta);

struct ImportacaoDos {
    qint64 novoId = 0;
    int eventos = 0, leituras = 0, resultados = 0, verificacoes = 0;
};

// Whether to import an evaluation the database already holds (same NumSerie,
// Data and Hora).
enum class SeJaExistir { Recusar, Importar };

// The ID of a stored evaluation with the same NumSerie, Data and Hora as the
// files' header, 0 when there is none.
Result<qint64> avaliacaoExistente(QSqlDatabase& db, const ArquivosDos& arquivos);

// Appends the loaded evaluation under new keys in one transaction; on any
// failure nothing of it stays. With SeJaExistir::Recusar an evaluation already
// present is refused with a warning naming it. Success carries the note
// kMsgImportadosComSucesso.
Result<ImportacaoDos> importarDosimetria(QSqlDatabase& db, const ArquivosDos& arquivos,
                                         SeJaExistir seJaExistir = SeJaExistir::Recusar);

// carregarDosimetria followed by importarDosimetria.
Result<ImportacaoDos> importarPastaDosimetria(QSqlDatabase& db, const QString& pasta,
                                              SeJaExistir seJaExistir = SeJaExistir::Recusar);

}  // namespace qhs::exchange
