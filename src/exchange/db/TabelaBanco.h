#pragma once
// Between database tables and exchange tables, for the three kinds of
// exchange files: the rows of a table chosen by a condition, with every
// column the registry lists, and rows of a file appended to a table under new
// keys with their links pointed at the new rows.

#include "exchange/ExchangeTable.h"
#include "platform/Result.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace qhs::exchange {

// The rows of tabela that satisfy condicao (this program's own text, values
// as "?" bound from valores), in ordem, every column of the registry but
// pictures, typed as the registry says.
Result<ExchangeTable> lerTabelaBanco(QSqlDatabase& db, const QString& tabela, const QString& condicao,
                                     const QVariantList& valores, const QString& ordem = QStringLiteral("ID"));

// One file of an export: the rows of a table chosen as lerTabelaBanco chooses them.
struct ArquivoExportado {
    QString arquivo;  // "dosLei.xml"
    QString tabela;
    QString condicao;
    QVariantList valores;
    QString ordem = QStringLiteral("ID");
};

// A key of a file's row as a whole number (keys are kept as integers or, in
// some vibration tables, as doubles); nullopt for a null or no number.
std::optional<qint64> chave(const QVariant& v);

// A file's value as the database keeps it (a date/time as its stored text,
// a null as null), for bound comparisons.
QVariant comoBanco(const QVariant& v);

// A link column of the rows appended: its new value from the row's value in
// the file (a null QVariant when the file lacks the column), or a failure
// that stops the import.
struct Ligacao {
    QString coluna;
    std::function<Result<QVariant>(const QVariant& noArquivo)> novo;
};

// Appends the given rows of a file to tabela: every column the file and the
// table share but the key, values converted to the column's type; each
// Ligacao sets its column (also when the file lacks it). The new keys, row by
// row (0 for a table without key). Throws nothing; the caller holds the
// transaction.
Result<QList<qint64>> anexarLinhasBanco(QSqlDatabase& db, const QString& tabela, const ExchangeTable& arq,
                                        const QList<int>& linhas, const QList<Ligacao>& ligacoes);

// The rows of a file whose column holds one of the keys, in file order.
QList<int> linhasComChaves(const ExchangeTable& arq, const QString& coluna, const QHash<qint64, qint64>& chaves);

// Loads the named files of a folder, names matched in any case (an exact
// match first). obrigatorios: how many of the first names must be there; the
// missing ones give a warning kMsgArquivosNaoLocalizados naming them.
// presentes[i] tells whether file i was there.
Result<QList<ExchangeTable>> carregarArquivos(const QString& pasta, const QStringList& nomes, int obrigatorios,
                                              QList<bool>* presentes = nullptr);

// An export that failed: kMsgExportacaoFalhou and the reason on the next line.
Status falhaExportacao(const QString& motivo);

// The stored evaluation of an instrument's header table (tb_dos_cab,
// tb_vib_cab) with the same serial number, date and time as a file's header,
// 0 when none: what tells an import that the evaluation is already here.
Result<qint64> avaliacaoComMesmaIdentidade(QSqlDatabase& db, const QString& tabela, const QVariant& numSerie,
                                           const QVariant& data, const QVariant& hora);

// Writes the files into pasta (created with its parents), each table's rows
// going from the database straight into its file in the XML form (a file
// appears whole or not at all); on any failure removes what it wrote (and the
// folders it created) and returns the error starting with
// kMsgExportacaoFalhou. The folder's path with kMsgExportadoComSucesso + path
// on success.
Result<QString> exportarPasta(QSqlDatabase& db, const QString& pasta, const QList<ArquivoExportado>& arquivos);

}  // namespace qhs::exchange
