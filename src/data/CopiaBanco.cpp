#include "data/CopiaBanco.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "platform/BulkInsert.h"
#include "platform/RowCursor.h"
#include "platform/SqlDialect.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace qhs::data {

namespace {

const char* const kCadastros[] = {"tb_empresa",    "tb_avaliado",      "tb_epi",      "tb_calibrador",
                                  "tb_certaudio",  "tb_calibradorVib", "tb_Maquinas", "tb_equipamentos"};
const char* const kReferenciaVib[] = {"tb_normaVib", "tb_normaVibx", "tb_normaViby"};

enum Grupo { Cadastros, Dosimetria, Vibracao, Calor, Referencia, NGrupos };

Grupo grupoDe(const QString& tabela)
{
    for (const char* t : kCadastros)
        if (tabela.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return Cadastros;
    for (const char* t : kReferenciaVib)
        if (tabela.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return Referencia;
    if (heatReferenceTables().contains(tabela, Qt::CaseInsensitive))
        return Referencia;
    if (tabela.startsWith(QLatin1String("tb_dos_"), Qt::CaseInsensitive))
        return Dosimetria;
    if (tabela.startsWith(QLatin1String("tb_vib_"), Qt::CaseInsensitive))
        return Vibracao;
    // The heat monitor's evaluations, periods, readings, bars and profiles.
    return Calor;
}

Result<qint64> contarLinhas(QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    // Table names come from the registry.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)) || !q.next())
        return Status::error(QStringLiteral("Não foi possível contar as linhas de %1: %2")
                                 .arg(tabela, q.lastError().text()));
    return q.value(0).toLongLong();
}

// One table from origem appended to destino inside destino's open transaction;
// the rows copied, checked against the source's count.
Result<qint64> copiarTabela(QSqlDatabase& origem, QSqlDatabase& destino, const TableDef& t, bool substituir)
{
    const QStringList colunas = t.columnNames();
    const Result<qint64> naOrigem = contarLinhas(origem, t.name);
    if (!naOrigem)
        return naOrigem.status();
    if (substituir) {
        QSqlQuery q(destino);
        if (!q.exec(QStringLiteral("DELETE FROM %1").arg(t.name)))
            return Status::error(QStringLiteral("Não foi possível esvaziar %1: %2").arg(t.name, q.lastError().text()));
    }
    {
        const QString ordem = t.key() ? t.key()->name : db::rowIdColumn(origem);
        db::RowCursor leitura(origem, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(colunas.join(QStringLiteral(", ")), t.name, ordem));
        db::BulkInsert escrita(destino, t.name, colunas);
        const int n = int(colunas.size());
        QVariantList linha;
        while (leitura.next()) {
            linha.clear();
            for (int i = 0; i < n; ++i)
                linha << leitura.value(i);
            if (Status st = escrita.add(linha); !st)
                return st.prefixed(t.name + QStringLiteral(": "));
        }
        if (!leitura.error().isEmpty())
            return Status::error(QStringLiteral("Não foi possível ler %1: %2").arg(t.name, leitura.error()));
        if (Status st = escrita.finish(); !st)
            return st.prefixed(t.name + QStringLiteral(": "));
    }
    const Result<qint64> noDestino = contarLinhas(destino, t.name);
    if (!noDestino)
        return noDestino.status();
    if (*noDestino != *naOrigem)
        return Status::error(QStringLiteral("%1: a origem tem %2 linhas e o destino ficou com %3.")
                                 .arg(t.name)
                                 .arg(*naOrigem)
                                 .arg(*noDestino));
    return *noDestino;
}

// PostgreSQL's key generator of a table moved past its largest key (SQLite's
// follows the keys written by itself).
Status avancarChave(QSqlDatabase& destino, const TableDef& t)
{
    const ColumnDef* k = t.key();
    if (!db::isPostgres(destino) || !k || k->type != ColumnType::Counter)
        return Status::ok();
    QSqlQuery q(destino);
    // Names come from the registry; PostgreSQL keeps them in lower case.
    const QString sql = QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                       "coalesce((SELECT max(%2) FROM %1), 0) + 1, false)")
                            .arg(t.name.toLower(), k->name.toLower());
    if (!q.exec(sql))
        return Status::error(QStringLiteral("Não foi possível ajustar as chaves de %1: %2")
                                 .arg(t.name, q.lastError().text()));
    return Status::ok();
}

Status naoVazio(const QString& tabela, qint64 linhas)
{
    return Status::error(QStringLiteral("O banco de destino já tem dados (%1: %2 linhas). A cópia só é feita "
                                        "para um banco sem avaliações nem cadastros; nada foi gravado.")
                             .arg(tabela)
                             .arg(linhas));
}

}  // namespace

QList<GrupoCopia> gruposDeCopia()
{
    QList<GrupoCopia> grupos{{QStringLiteral("cadastros"), {}},
                             {QStringLiteral("dosimetria"), {}},
                             {QStringLiteral("vibração"), {}},
                             {QStringLiteral("calor"), {}},
                             {QStringLiteral("referência"), {}}};
    for (const TableDef& t : schemaTables())
        grupos[grupoDe(t.name)].tabelas << t.name;
    return grupos;
}

Result<QList<TabelaCopiada>> copiarBanco(QSqlDatabase& origem, QSqlDatabase& destino)
{
    if (Status st = ensureSchema(origem).status(); !st)
        return st.prefixed(QStringLiteral("Banco de origem: "));
    if (Status st = ensureSchema(destino).status(); !st)
        return st.prefixed(QStringLiteral("Banco de destino: "));
    const QList<GrupoCopia> grupos = gruposDeCopia();
    for (int g = 0; g < NGrupos; ++g) {
        if (g == Referencia)
            continue;
        for (const QString& tabela : grupos[g].tabelas) {
            const Result<qint64> n = contarLinhas(destino, tabela);
            if (!n)
                return n.status();
            if (*n > 0)
                return naoVazio(tabela, *n);
        }
    }
    QList<TabelaCopiada> copiadas;
    for (int g = 0; g < NGrupos; ++g) {
        if (!beginTransaction(destino))
            return Status::error(QStringLiteral("Não foi possível iniciar a cópia de %1: %2")
                                     .arg(grupos[g].nome, destino.lastError().text()));
        QList<TabelaCopiada> doGrupo;
        Status falha;
        try {
            for (const QString& tabela : grupos[g].tabelas) {
                const TableDef* t = findTable(tabela);
                Result<qint64> n = copiarTabela(origem, destino, *t, g == Referencia);
                if (n)
                    falha = avancarChave(destino, *t);
                else
                    falha = n.status();
                if (!falha)
                    break;
                doGrupo << TabelaCopiada{t->name, *n};
            }
        } catch (const std::exception& e) {
            falha = Status::error(QString::fromUtf8(e.what()));
        }
        if (!falha) {
            destino.rollback();
            return falha.prefixed(QStringLiteral("A cópia de %1 foi desfeita. ").arg(grupos[g].nome));
        }
        if (!destino.commit())
            return Status::error(QStringLiteral("Não foi possível gravar a cópia de %1: %2")
                                     .arg(grupos[g].nome, destino.lastError().text()));
        copiadas << doGrupo;
    }
    return copiadas;
}

}  // namespace qhs::data
