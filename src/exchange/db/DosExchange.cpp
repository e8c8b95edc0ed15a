#include "exchange/db/DosExchange.h"

#include "data/Schema.h"
#include "exchange/ExchangeFile.h"
#include "exchange/db/TabelaBanco.h"
#include "noise/Recalculo.h"
#include "platform/DbValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace qhs::exchange {

namespace {

QString erroSql(const QSqlQuery& q) { return q.lastError().text(); }

QString textoAvaliacao(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT NumSerie, Data, Hora FROM tb_dos_cab WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("avaliação %1").arg(id);
    return QStringLiteral("avaliação %1 (série %2, %3 %4)")
        .arg(id)
        .arg(q.value(0).toString().trimmed(), db::toDate(q.value(1)).toString(QStringLiteral("dd/MM/yyyy")),
             db::toTime(q.value(2)).toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace

Result<QString> nomePastaDosimetria(QSqlDatabase& db, qint64 idDos)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT NumSerie, Data, Hora FROM tb_dos_cab WHERE ID = ?"));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler a avaliação %1: %2").arg(idDos).arg(erroSql(q)));
    if (!q.next())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idDos));
    const QDate data = db::toDate(q.value(1));
    const QTime hora = db::toTime(q.value(2));
    return QStringLiteral("DOS") + q.value(0).toString().trimmed() + u'_'
        + (data.isValid() ? data.toString(QStringLiteral("ddMMyyyy")) : QString()) + u'_'
        + (hora.isValid() ? hora.toString(QStringLiteral("HHmmss")) : QString());
}

Result<ExchangeTable> lerTabelaDosimetria(QSqlDatabase& db, const QString& tabela, qint64 idDos)
{
    const bool cabecalho = tabela.compare(QLatin1String("tb_dos_cab"), Qt::CaseInsensitive) == 0;
    return lerTabelaBanco(db, tabela, cabecalho ? QStringLiteral("ID = ?") : QStringLiteral("ID_DOS = ?"), {idDos});
}

Result<QString> exportarDosimetria(QSqlDatabase& db, qint64 idDos, const QString& pastaDestino)
{
    Result<QString> nome = nomePastaDosimetria(db, idDos);
    if (!nome)
        return nome.status();

    // The readings go from the database into their file without a table between.
    QList<ArquivoExportado> arquivos;
    for (size_t i = 0; i < kTabelasDos.size(); ++i)
        arquivos << ArquivoExportado{QString::fromLatin1(kArquivosDos[i]), QString::fromLatin1(kTabelasDos[i]),
                                     i == 0 ? QStringLiteral("ID = ?") : QStringLiteral("ID_DOS = ?"), {idDos}};
    return exportarPasta(db, QDir(pastaDestino).filePath(*nome), arquivos);
}

Result<ArquivosDos> carregarDosimetria(const QString& pasta)
{
    QStringList nomes;
    for (const char* n : kArquivosDos)
        nomes << QString::fromLatin1(n);
    Result<QList<ExchangeTable>> t = carregarArquivos(pasta, nomes, int(nomes.size()));
    if (!t)
        return t.status();
    ArquivosDos a;
    a.pasta = pasta;
    for (size_t i = 0; i < kArquivosDos.size(); ++i)
        a.tabelas[i] = std::move((*t)[int(i)]);
    return a;
}

namespace {

struct Cabecalho {
    QVariant id;  // the file's header ID, as the details name it
    QVariant numSerie, data, hora;
};

Result<Cabecalho> cabecalhoDosArquivos(const ArquivosDos& a)
{
    const ExchangeTable& cab = a.cab();
    if (cab.rowCount() == 0)
        return Status::warning(QStringLiteral("O arquivo dosCab.xml não contém avaliação."));
    if (cab.indexOf(QStringLiteral("ID")) < 0)
        return Status::error(QStringLiteral("O arquivo dosCab.xml não tem a coluna ID."));
    Cabecalho c;
    c.id = cab.value(0, QStringLiteral("ID"));
    if (c.id.isNull())
        return Status::error(QStringLiteral("O cabeçalho do arquivo dosCab.xml não tem ID."));
    c.numSerie = cab.value(0, QStringLiteral("NumSerie"));
    c.data = cab.value(0, QStringLiteral("Data"));
    c.hora = cab.value(0, QStringLiteral("Hora"));
    return c;
}

// Appends the rows of one file to its table, ID_DOS pointed at the new
// header; readings without a state (older files) take part (ATIVO 0).
Result<int> anexarLinhas(QSqlDatabase& db, const QString& tabela, const ExchangeTable& arq, const QList<int>& linhas,
                         qint64 novoIdDos)
{
    QList<Ligacao> ligacoes{{QStringLiteral("ID_DOS"),
                             [novoIdDos](const QVariant&) -> Result<QVariant> { return QVariant(novoIdDos); }}};
    if (tabela.compare(QLatin1String("tb_dos_lei"), Qt::CaseInsensitive) == 0)
        ligacoes << Ligacao{QStringLiteral("ATIVO"), [](const QVariant& v) -> Result<QVariant> {
                                return v.isNull() ? QVariant(0) : v;
                            }};
    Result<QList<qint64>> ids = anexarLinhasBanco(db, tabela, arq, linhas, ligacoes);
    if (!ids)
        return ids.status();
    return int(ids->size());
}

}  // namespace

Result<qint64> avaliacaoExistente(QSqlDatabase& db, const ArquivosDos& arquivos)
{
    Result<Cabecalho> c = cabecalhoDosArquivos(arquivos);
    if (!c)
        return c.status();
    return avaliacaoComMesmaIdentidade(db, QStringLiteral("tb_dos_cab"), c->numSerie, c->data, c->hora);
}

Result<ImportacaoDos> importarDosimetria(QSqlDatabase& db, const ArquivosDos& arquivos, SeJaExistir seJaExistir)
{
    Result<Cabecalho> cab = cabecalhoDosArquivos(arquivos);
    if (!cab)
        return cab.status();
    if (seJaExistir == SeJaExistir::Recusar) {
        Result<qint64> existe = avaliacaoExistente(db, arquivos);
        if (!existe)
            return existe.status();
        if (*existe > 0)
            return Status::warning(QStringLiteral("Esta avaliação já está na base de dados: %1. "
                                                  "Importe de novo somente se quiser uma segunda cópia.")
                                       .arg(textoAvaliacao(db, *existe)));
    }
    try {
        noise::TransacaoDos tr(db);
        if (!tr.iniciada())
            return Status::error(QStringLiteral("Não foi possível iniciar a importação: %1").arg(tr.erroInicio()));
        ImportacaoDos r;
        Result<QList<qint64>> novo = anexarLinhasBanco(db, QString::fromLatin1(kTabelasDos[0]), arquivos.cab(), {0}, {});
        if (!novo)
            return novo.status();
        r.novoId = novo->first();
        int* contagens[] = {nullptr, &r.eventos, &r.leituras, &r.resultados, &r.verificacoes};
        for (size_t i = 1; i < kTabelasDos.size(); ++i) {
            const ExchangeTable& arq = arquivos.tabelas[i];
            if (arq.indexOf(QStringLiteral("ID_DOS")) < 0) {
                if (arq.rowCount() == 0)
                    continue;
                return Status::error(
                    QStringLiteral("O arquivo %1 não tem a coluna ID_DOS.").arg(QString::fromLatin1(kArquivosDos[i])));
            }
            Result<int> k = anexarLinhas(db, QString::fromLatin1(kTabelasDos[i]), arq,
                                         arq.rowsWhere(QStringLiteral("ID_DOS"), cab->id), r.novoId);
            if (!k)
                return k.status();
            *contagens[i] = *k;
        }
        if (Status st = tr.confirmar(); !st)
            return st;
        return Result<ImportacaoDos>(r, Status::info(QString::fromUtf8(kMsgImportadosComSucesso)));
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Falha na importação: %1").arg(QString::fromUtf8(e.what())));
    }
}

Result<ImportacaoDos> importarPastaDosimetria(QSqlDatabase& db, const QString& pasta, SeJaExistir seJaExistir)
{
    Result<ArquivosDos> a = carregarDosimetria(pasta);
    if (!a)
        return a.status();
    return importarDosimetria(db, *a, seJaExistir);
}

}  // namespace qhs::exchange
