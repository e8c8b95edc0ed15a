#include "exchange/db/DosExchange.h"

#include "data/Schema.h"
#include "exchange/ExchangeFile.h"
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

ColumnType tipoDeTroca(data::ColumnType t)
{
    switch (t) {
    case data::ColumnType::Counter:
    case data::ColumnType::Integer: return ColumnType::Integer;
    case data::ColumnType::Double: return ColumnType::Double;
    case data::ColumnType::DateTime: return ColumnType::DateTime;
    case data::ColumnType::YesNo: return ColumnType::Bool;
    case data::ColumnType::Text:
    case data::ColumnType::Memo:
    case data::ColumnType::Picture: break;
    }
    return ColumnType::Text;
}

// A value in the form of a column type; an empty text in a column that is not
// text is an empty value (older rows hold '' where a number belongs).
Result<QVariant> valorDaColuna(ColumnType tipo, const QVariant& v)
{
    if (tipo != ColumnType::Text && v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    return toColumnValue(tipo, v);
}

// The value as the database keeps it (platform/DbValue.h).
QVariant valorDoBanco(ColumnType tipo, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (tipo) {
    case ColumnType::DateTime: return db::fromDateTime(v.toDateTime());
    case ColumnType::Bool: return QVariant(v.toBool() ? 1 : 0);
    default: return v;
    }
}

QString erroSql(const QSqlQuery& q) { return q.lastError().text(); }

// Exported columns: every column of the table but pictures (the dosimetry
// tables hold none).
QList<const data::ColumnDef*> colunasExportadas(const data::TableDef& t)
{
    QList<const data::ColumnDef*> cols;
    for (const data::ColumnDef& c : t.columns)
        if (c.type != data::ColumnType::Picture)
            cols << &c;
    return cols;
}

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
    const data::TableDef* t = data::findTable(tabela);
    if (!t)
        return Status::error(QStringLiteral("Tabela desconhecida: %1").arg(tabela));
    const QList<const data::ColumnDef*> cols = colunasExportadas(*t);
    ExchangeTable tab;
    QStringList nomes;
    for (const data::ColumnDef* c : cols) {
        Column col;
        col.name = c->name;
        col.type = tipoDeTroca(c->type);
        col.size = c->type == data::ColumnType::Text ? c->width : 0;
        col.nullable = !c->notNull && !c->primaryKey;
        if (Status st = tab.addColumn(col); !st)
            return st;
        nomes << c->name;
    }
    const bool cabecalho = tabela.compare(QLatin1String("tb_dos_cab"), Qt::CaseInsensitive) == 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Names come from the registry; the evaluation's ID is bound.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY ID")
                  .arg(nomes.join(QStringLiteral(", ")), t->name,
                       cabecalho ? QStringLiteral("ID") : QStringLiteral("ID_DOS")));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível ler %1: %2").arg(t->name, erroSql(q)));
    while (q.next()) {
        QList<QVariant> linha;
        linha.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            Result<QVariant> v = valorDaColuna(tab.columns()[i].type, q.value(i));
            if (!v)
                return v.status().prefixed(QStringLiteral("%1.%2: ").arg(t->name, cols[i]->name));
            linha << std::move(v).value();
        }
        tab.appendNormalizedRow(std::move(linha));
    }
    return tab;
}

Result<QString> exportarDosimetria(QSqlDatabase& db, qint64 idDos, const QString& pastaDestino)
{
    Result<QString> nome = nomePastaDosimetria(db, idDos);
    if (!nome)
        return nome.status();
    const auto falhou = [](const QString& motivo) {
        return Status::error(QString::fromUtf8(kMsgExportacaoFalhou) + QStringLiteral("\n") + motivo);
    };

    // Every table read before anything is written.
    std::array<ExchangeTable, 5> tabelas;
    for (size_t i = 0; i < kTabelasDos.size(); ++i) {
        Result<ExchangeTable> t = lerTabelaDosimetria(db, QString::fromLatin1(kTabelasDos[i]), idDos);
        if (!t)
            return falhou(t.message());
        tabelas[i] = std::move(t).value();
    }

    const QString pasta = QDir(pastaDestino).filePath(*nome);
    const bool pastaNova = !QFileInfo::exists(pasta);
    if (!QDir().mkpath(pasta))
        return falhou(QStringLiteral("A pasta %1 não pôde ser criada.").arg(QDir::toNativeSeparators(pasta)));
    QStringList escritos;
    for (size_t i = 0; i < kArquivosDos.size(); ++i) {
        const QString arquivo = QDir(pasta).filePath(QString::fromLatin1(kArquivosDos[i]));
        if (Status st = writeExchangeFile(arquivo, tabelas[i]); !st) {
            for (const QString& f : escritos)
                QFile::remove(f);
            if (pastaNova)
                QDir().rmdir(pasta);
            return falhou(st.message());
        }
        escritos << arquivo;
    }
    const QString nativa = QDir::toNativeSeparators(pasta);
    return Result<QString>(pasta, Status::info(QString::fromUtf8(kMsgExportadoComSucesso) + nativa));
}

Result<ArquivosDos> carregarDosimetria(const QString& pasta)
{
    // Folders copied from Windows may carry the names in another case.
    const QStringList presentes = QDir(pasta).entryList(QDir::Files);
    QStringList caminhos, faltam;
    for (const char* nome : kArquivosDos) {
        const QString n = QString::fromLatin1(nome);
        QString achado;
        for (const QString& p : presentes)
            if (p == n || (achado.isEmpty() && p.compare(n, Qt::CaseInsensitive) == 0))
                achado = p;
        if (achado.isEmpty())
            faltam << n;
        caminhos << QDir(pasta).filePath(achado);
    }
    if (!faltam.isEmpty())
        return Status::warning(QString::fromUtf8(kMsgArquivosNaoLocalizados) + QStringLiteral(": ")
                               + faltam.join(QStringLiteral(", ")));
    ArquivosDos a;
    a.pasta = pasta;
    for (size_t i = 0; i < kArquivosDos.size(); ++i) {
        Result<ExchangeTable> t = readExchangeFile(caminhos[int(i)]);
        if (!t)
            return t.status();
        a.tabelas[i] = std::move(t).value();
    }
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

QVariant comoBanco(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.metaType().id() == QMetaType::QDateTime)
        return db::fromDateTime(v.toDateTime());
    return v;
}

// Appends the rows of one file to its table; the header gets its new ID back.
Result<int> anexarLinhas(QSqlDatabase& db, const data::TableDef& t, const ExchangeTable& arq, const QList<int>& linhas,
                         qint64 novoIdDos, qint64* novoIdCab)
{
    const bool cabecalho = novoIdCab != nullptr;
    const bool leituras = t.name.compare(QLatin1String("tb_dos_lei"), Qt::CaseInsensitive) == 0;
    struct Origem {
        int coluna;  // in the file; -1: not in the file
        ColumnType tipo;
        QString nome;
    };
    QList<Origem> origens;
    QStringList nomes;
    bool temAtivo = false;
    for (int c = 0; c < arq.columnCount(); ++c) {
        const data::ColumnDef* def = t.column(arq.columns()[c].name);
        if (!def || def->primaryKey || def->type == data::ColumnType::Picture)
            continue;
        if (def->name.compare(QLatin1String("ID_DOS"), Qt::CaseInsensitive) == 0)
            continue;  // pointed at the new header below
        if (def->name.compare(QLatin1String("ATIVO"), Qt::CaseInsensitive) == 0)
            temAtivo = true;
        origens << Origem{c, tipoDeTroca(def->type), def->name};
        nomes << def->name;
    }
    if (leituras && !temAtivo) {
        // A file without reading states: every reading counts.
        origens << Origem{-1, ColumnType::Integer, QStringLiteral("ATIVO")};
        nomes << QStringLiteral("ATIVO");
    }
    if (!cabecalho)
        nomes << QStringLiteral("ID_DOS");
    if (nomes.isEmpty())
        return Status::error(QStringLiteral("O arquivo de %1 não tem colunas da tabela.").arg(t.name));

    QStringList marcas;
    for (int i = 0; i < nomes.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(t.name, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")))))
        return Status::error(QStringLiteral("%1: %2").arg(t.name, erroSql(q)));
    int gravadas = 0;
    for (int r : linhas) {
        int pos = 0;
        for (const Origem& o : origens) {
            QVariant v;
            if (o.coluna >= 0) {
                Result<QVariant> conv = valorDaColuna(o.tipo, arq.value(r, o.coluna));
                if (!conv)
                    return conv.status().prefixed(
                        QStringLiteral("%1, linha %2, coluna %3: ").arg(t.name).arg(r + 1).arg(o.nome));
                v = valorDoBanco(o.tipo, *conv);
            }
            if (leituras && o.nome == QLatin1String("ATIVO") && v.isNull())
                v = 0;
            q.bindValue(pos++, v);
        }
        if (!cabecalho)
            q.bindValue(pos++, novoIdDos);
        if (!q.exec())
            return Status::error(QStringLiteral("%1, linha %2: %3").arg(t.name).arg(r + 1).arg(erroSql(q)));
        if (cabecalho) {
            *novoIdCab = q.lastInsertId().toLongLong();
            if (*novoIdCab < 1)
                return Status::error(QStringLiteral("O banco não gerou o ID do cabeçalho."));
        }
        ++gravadas;
    }
    return gravadas;
}

}  // namespace

Result<qint64> avaliacaoExistente(QSqlDatabase& db, const ArquivosDos& arquivos)
{
    Result<Cabecalho> c = cabecalhoDosArquivos(arquivos);
    if (!c)
        return c.status();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID FROM tb_dos_cab WHERE NumSerie IS ? AND Data IS ? AND Hora IS ? "
                             "ORDER BY ID LIMIT 1"));
    q.addBindValue(c->numSerie.isNull() ? QVariant() : QVariant(c->numSerie.toString()));
    q.addBindValue(comoBanco(c->data));
    q.addBindValue(comoBanco(c->hora));
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível procurar a avaliação: %1").arg(erroSql(q)));
    return q.next() ? q.value(0).toLongLong() : qint64(0);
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
        const data::TableDef* tCab = data::findTable(QString::fromLatin1(kTabelasDos[0]));
        Result<int> n = anexarLinhas(db, *tCab, arquivos.cab(), {0}, 0, &r.novoId);
        if (!n)
            return n.status();
        int* contagens[] = {nullptr, &r.eventos, &r.leituras, &r.resultados, &r.verificacoes};
        for (size_t i = 1; i < kTabelasDos.size(); ++i) {
            const ExchangeTable& arq = arquivos.tabelas[i];
            const data::TableDef* t = data::findTable(QString::fromLatin1(kTabelasDos[i]));
            if (arq.indexOf(QStringLiteral("ID_DOS")) < 0) {
                if (arq.rowCount() == 0)
                    continue;
                return Status::error(
                    QStringLiteral("O arquivo %1 não tem a coluna ID_DOS.").arg(QString::fromLatin1(kArquivosDos[i])));
            }
            Result<int> k = anexarLinhas(db, *t, arq, arq.rowsWhere(QStringLiteral("ID_DOS"), cab->id), r.novoId,
                                         nullptr);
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
