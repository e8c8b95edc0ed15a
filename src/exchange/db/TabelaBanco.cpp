#include "exchange/db/TabelaBanco.h"

#include "data/Schema.h"
#include "exchange/ExchangeFile.h"
#include "exchange/RowsetXml.h"
#include "exchange/db/DosExchange.h"
#include "platform/DbValue.h"
#include "platform/RowCursor.h"
#include "platform/SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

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
    // Numbers as SQLite gives them back are already in their form (the hot path).
    const int id = v.metaType().id();
    if ((tipo == ColumnType::Double && id == QMetaType::Double)
        || (tipo == ColumnType::Integer && id == QMetaType::LongLong))
        return v;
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

}  // namespace

namespace {

// The columns of a registry table as an exchange file carries them: every
// column but pictures, typed as the registry says.
QList<Column> colunasDaTabela(const data::TableDef& t)
{
    QList<Column> colunas;
    for (const data::ColumnDef& c : t.columns) {
        if (c.type == data::ColumnType::Picture)
            continue;
        Column col;
        col.name = c.name;
        col.type = tipoDeTroca(c.type);
        col.size = c.type == data::ColumnType::Text ? c.width : 0;
        col.nullable = !c.notNull && !c.primaryKey;
        colunas << col;
    }
    return colunas;
}

// The rows of a table chosen by a condition, read forward only straight from
// SQLite (QSqlQuery's copy of every value costs more than the rest of an export).
class LeituraTabela {
public:
    LeituraTabela(QSqlDatabase& db, const data::TableDef& t, const QList<Column>& colunas, const QString& condicao,
                  const QVariantList& valores, const QString& ordem)
        : m_tabela(t.name),
          m_colunas(colunas),
          // Names come from the registry and the condition from this program; values are bound.
          m_cursor(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(nomes(colunas), t.name, condicao, ordem),
                   valores)
    {
    }

    bool proxima() { return m_cursor.next(); }
    const db::RowCursor& cursor() const { return m_cursor; }

    // Column i of the current row in the form of its column type.
    Result<QVariant> valor(int i) const
    {
        Result<QVariant> v = valorDaColuna(m_colunas[i].type, m_cursor.value(i));
        if (!v)
            return v.status().prefixed(QStringLiteral("%1.%2: ").arg(m_tabela, m_colunas[i].name));
        return v;
    }

    // After the last row: what stopped the reading, if anything did.
    Status fim() const
    {
        if (m_cursor.error().isEmpty())
            return Status::ok();
        return Status::error(QStringLiteral("Não foi possível ler %1: %2").arg(m_tabela, m_cursor.error()));
    }

private:
    static QString nomes(const QList<Column>& colunas)
    {
        QStringList n;
        for (const Column& c : colunas)
            n << c.name;
        return n.join(QStringLiteral(", "));
    }

    QString m_tabela;
    const QList<Column>& m_colunas;
    db::RowCursor m_cursor;
};

}  // namespace

Result<ExchangeTable> lerTabelaBanco(QSqlDatabase& db, const QString& tabela, const QString& condicao,
                                     const QVariantList& valores, const QString& ordem)
{
    const data::TableDef* t = data::findTable(tabela);
    if (!t)
        return Status::error(QStringLiteral("Tabela desconhecida: %1").arg(tabela));
    const QList<Column> colunas = colunasDaTabela(*t);
    ExchangeTable tab;
    for (const Column& c : colunas)
        if (Status st = tab.addColumn(c); !st)
            return st;
    LeituraTabela leitura(db, *t, colunas, condicao, valores, ordem);
    const int n = int(colunas.size());
    while (leitura.proxima()) {
        QList<QVariant> linha;
        linha.reserve(n);
        for (int i = 0; i < n; ++i) {
            Result<QVariant> v = leitura.valor(i);
            if (!v)
                return v.status();
            linha << std::move(v).value();
        }
        tab.appendNormalizedRow(std::move(linha));
    }
    if (Status st = leitura.fim(); !st)
        return st;
    return tab;
}

namespace {

// One table's rows straight from the database into its file (see exportarPasta).
Status gravarArquivoBanco(QSqlDatabase& db, const ArquivoExportado& a, const QString& caminho)
{
    const data::TableDef* t = data::findTable(a.tabela);
    if (!t)
        return Status::error(QStringLiteral("Tabela desconhecida: %1").arg(a.tabela));
    const QString nome = QFileInfo(caminho).fileName();
    const auto naoGravou = [&nome](const QSaveFile& f) {
        return Status::error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nome, f.errorString()));
    };
    const QList<Column> colunas = colunasDaTabela(*t);
    {
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            return naoGravou(f);
        RowsetXmlWriter xml(colunas, f);
        LeituraTabela leitura(db, *t, colunas, a.condicao, a.valores, a.ordem);
        const db::RowCursor& c = leitura.cursor();
        const int n = int(colunas.size());
        QDate dia;
        QTime hora;
        while (!xml.failed() && leitura.proxima()) {
            xml.beginRow();
            for (int i = 0; i < n; ++i) {
                if (c.isNull(i))
                    continue;  // null: no attribute
                // The forms the database keeps go straight to the XML (no value
                // made in between); anything else is converted as lerTabelaBanco does.
                const QVariant bruto = c.value(i);
                const int guardado = bruto.typeId();
                switch (colunas[i].type) {
                case ColumnType::Double:
                    if (guardado == QMetaType::Double) {
                        xml.real(i, *static_cast<const double*>(bruto.constData()));
                        continue;
                    }
                    break;
                case ColumnType::Integer:
                    if (guardado == QMetaType::LongLong) {
                        xml.integer(i, *static_cast<const qlonglong*>(bruto.constData()));
                        continue;
                    }
                    break;
                case ColumnType::Bool:
                    if (guardado == QMetaType::LongLong) {
                        xml.boolean(i, *static_cast<const qlonglong*>(bruto.constData()) != 0);
                        continue;
                    }
                    break;
                case ColumnType::DateTime:
                    if (guardado == QMetaType::QString
                        && parseWallClock(*static_cast<const QString*>(bruto.constData()), dia, hora)) {
                        xml.dateTime(i, dia, hora);
                        continue;
                    }
                    break;
                case ColumnType::Text:
                    if (guardado == QMetaType::QString) {
                        xml.text(i, *static_cast<const QString*>(bruto.constData()));
                        continue;
                    }
                    break;
                }
                Result<QVariant> v = leitura.valor(i);
                if (!v)
                    return v.status();
                xml.value(i, *v);
            }
            xml.endRow();
        }
        if (Status st = leitura.fim(); !st)
            return st;
        const Status st = xml.finish();
        if (!xml.tooWide()) {
            if (xml.writeFailed())
                return naoGravou(f);
            if (!st)
                return st.prefixed(nome + QStringLiteral(": "));
            return f.commit() ? Status::ok() : naoGravou(f);
        }
    }  // the file begun is dropped
    // An integer beyond 32 bits (never a key of this program): the table is
    // made in memory, where the head that declares it comes last.
    Result<ExchangeTable> tab = lerTabelaBanco(db, a.tabela, a.condicao, a.valores, a.ordem);
    if (!tab)
        return tab.status();
    return writeExchangeFile(caminho, *tab);
}

}  // namespace

QVariant comoBanco(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.metaType().id() == QMetaType::QDateTime)
        return db::fromDateTime(v.toDateTime());
    return v;
}

std::optional<qint64> chave(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::floor(d))
        return std::nullopt;
    return qint64(d);
}

Result<QList<qint64>> anexarLinhasBanco(QSqlDatabase& db, const QString& tabela, const ExchangeTable& arq,
                                        const QList<int>& linhas, const QList<Ligacao>& ligacoes)
{
    const data::TableDef* t = data::findTable(tabela);
    if (!t)
        return Status::error(QStringLiteral("Tabela desconhecida: %1").arg(tabela));
    struct Origem {
        int coluna;            // in the file; -1: not in the file
        ColumnType tipo;
        QString nome;
        const Ligacao* ligacao;  // sets the value, or nullptr: copied
        bool mesmoTipo = false;  // the file's column has the table's type: its values are in form already
    };
    QList<Origem> origens;
    QStringList nomes;
    const auto ligacaoDe = [&ligacoes](const QString& nome) -> const Ligacao* {
        for (const Ligacao& l : ligacoes)
            if (l.coluna.compare(nome, Qt::CaseInsensitive) == 0)
                return &l;
        return nullptr;
    };
    for (int c = 0; c < arq.columnCount(); ++c) {
        const data::ColumnDef* def = t->column(arq.columns()[c].name);
        if (!def || def->primaryKey || def->type == data::ColumnType::Picture)
            continue;
        if (nomes.contains(def->name, Qt::CaseInsensitive))
            continue;
        const ColumnType tipo = tipoDeTroca(def->type);
        origens << Origem{c, tipo, def->name, ligacaoDe(def->name), arq.columns()[c].type == tipo};
        nomes << def->name;
    }
    for (const Ligacao& l : ligacoes) {
        if (nomes.contains(l.coluna, Qt::CaseInsensitive))
            continue;
        const data::ColumnDef* def = t->column(l.coluna);
        if (!def)
            return Status::error(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(t->name, l.coluna));
        origens << Origem{-1, tipoDeTroca(def->type), def->name, &l};
        nomes << def->name;
    }
    if (nomes.isEmpty())
        return Status::error(QStringLiteral("O arquivo de %1 não tem colunas da tabela.").arg(t->name));

    QStringList marcas;
    for (int i = 0; i < nomes.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery q(db);
    const bool temChave = t->key() != nullptr;
    const QString insercao = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(t->name, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    if (!q.prepare(temChave ? db::returningKey(db, insercao, t->key()->name) : insercao))
        return Status::error(QStringLiteral("%1: %2").arg(t->name, q.lastError().text()));
    QList<qint64> novas;
    novas.reserve(linhas.size());
    for (int r : linhas) {
        int pos = 0;
        for (const Origem& o : origens) {
            QVariant v;
            if (o.coluna >= 0 && o.mesmoTipo) {
                v = arq.value(r, o.coluna);
            } else if (o.coluna >= 0) {
                Result<QVariant> conv = valorDaColuna(o.tipo, arq.value(r, o.coluna));
                if (!conv)
                    return conv.status().prefixed(
                        QStringLiteral("%1, linha %2, coluna %3: ").arg(t->name).arg(r + 1).arg(o.nome));
                v = std::move(conv).value();
            }
            if (o.ligacao) {
                Result<QVariant> novo = o.ligacao->novo(v);
                if (!novo)
                    return novo.status().prefixed(QStringLiteral("%1, linha %2: ").arg(t->name).arg(r + 1));
                v = *novo;
            } else {
                v = valorDoBanco(o.tipo, v);
            }
            q.bindValue(pos++, v);
        }
        if (!q.exec())
            return Status::error(QStringLiteral("%1, linha %2: %3").arg(t->name).arg(r + 1).arg(q.lastError().text()));
        if (temChave) {
            const qint64 id = db::insertedKey(q).toLongLong();
            if (id < 1)
                return Status::error(QStringLiteral("O banco não gerou o ID de uma linha de %1.").arg(t->name));
            novas << id;
        } else {
            novas << 0;
        }
    }
    return novas;
}

QList<int> linhasComChaves(const ExchangeTable& arq, const QString& coluna, const QHash<qint64, qint64>& chaves)
{
    QList<int> linhas;
    const int c = arq.indexOf(coluna);
    if (c < 0)
        return linhas;
    for (int r = 0; r < arq.rowCount(); ++r)
        if (const std::optional<qint64> k = chave(arq.value(r, c)); k && chaves.contains(*k))
            linhas << r;
    return linhas;
}

Result<QList<ExchangeTable>> carregarArquivos(const QString& pasta, const QStringList& nomes, int obrigatorios,
                                              QList<bool>* presentes)
{
    // Folders copied from Windows may carry the names in another case.
    const QStringList naPasta = QDir(pasta).entryList(QDir::Files);
    QStringList caminhos, faltam;
    for (int i = 0; i < nomes.size(); ++i) {
        const QString& n = nomes[i];
        QString achado;
        for (const QString& p : naPasta)
            if (p == n || (achado.isEmpty() && p.compare(n, Qt::CaseInsensitive) == 0))
                achado = p;
        if (achado.isEmpty() && i < obrigatorios)
            faltam << n;
        caminhos << (achado.isEmpty() ? QString() : QDir(pasta).filePath(achado));
    }
    if (!faltam.isEmpty())
        return Status::warning(QString::fromUtf8(kMsgArquivosNaoLocalizados) + QStringLiteral(": ")
                               + faltam.join(QStringLiteral(", ")));
    QList<ExchangeTable> tabelas;
    if (presentes)
        presentes->clear();
    for (const QString& c : caminhos) {
        if (presentes)
            *presentes << !c.isEmpty();
        if (c.isEmpty()) {
            tabelas << ExchangeTable();
            continue;
        }
        Result<ExchangeTable> t = readExchangeFile(c);
        if (!t)
            return t.status();
        tabelas << std::move(t).value();
    }
    return tabelas;
}

Status falhaExportacao(const QString& motivo)
{
    return Status::error(QString::fromUtf8(kMsgExportacaoFalhou) + QStringLiteral("\n") + motivo);
}

Result<qint64> avaliacaoComMesmaIdentidade(QSqlDatabase& db, const QString& tabela, const QVariant& numSerie,
                                           const QVariant& data, const QVariant& hora)
{
    QSqlQuery q(db);
    // The table name is one of this program's; the values are bound.
    q.prepare(QStringLiteral("SELECT ID FROM %1 WHERE NumSerie IS NOT DISTINCT FROM ? AND Data IS NOT DISTINCT FROM ? "
                                 "AND Hora IS NOT DISTINCT FROM ? ORDER BY ID LIMIT 1")
                  .arg(tabela));
    q.addBindValue(numSerie.isNull() ? QVariant() : QVariant(numSerie.toString()));
    q.addBindValue(comoBanco(data));
    q.addBindValue(comoBanco(hora));
    if (!q.exec())
        return Status::error(QStringLiteral("Não foi possível procurar a avaliação: %1").arg(q.lastError().text()));
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

Result<QString> exportarPasta(QSqlDatabase& db, const QString& pasta, const QList<ArquivoExportado>& arquivos)
{
    const auto falhou = falhaExportacao;
    // The parents this export creates are removed again on failure.
    QStringList criadas;
    for (QString p = QDir::cleanPath(pasta); !p.isEmpty() && !QFileInfo::exists(p);) {
        criadas << p;
        const QString pai = QFileInfo(p).path();
        if (pai == p)
            break;
        p = pai;
    }
    const auto desfazer = [&criadas](const QStringList& escritos) {
        for (const QString& f : escritos)
            QFile::remove(f);
        for (const QString& d : criadas)
            QDir().rmdir(d);
    };
    if (!QDir().mkpath(pasta)) {
        desfazer({});
        return falhou(QStringLiteral("A pasta %1 não pôde ser criada.").arg(QDir::toNativeSeparators(pasta)));
    }
    QStringList escritos;
    for (const ArquivoExportado& a : arquivos) {
        const QString arquivo = QDir(pasta).filePath(a.arquivo);
        if (Status st = gravarArquivoBanco(db, a, arquivo); !st) {
            desfazer(escritos);
            return falhou(st.message());
        }
        escritos << arquivo;
    }
    return Result<QString>(pasta, Status::info(QString::fromUtf8(kMsgExportadoComSucesso)
                                               + QDir::toNativeSeparators(pasta)));
}

}  // namespace qhs::exchange
