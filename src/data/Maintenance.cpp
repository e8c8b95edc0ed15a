/*
 * Brings the working database up to date for three lists: each one first runs the shared layout
 * step (ensureSchema), then logs that column widths need no change, and then does its list's own
 * work. The heat list reads six reference tables from a read-only SQLite file, then replaces their
 * rows in the working database in one transaction and applies two value fixes there. The other two
 * lists only set missing ATIVO values in one transaction. Run gathers every progress line into the
 * report and also passes it to the caller's callback. The first failure is logged with an "Erro:"
 * prefix and ends the run.
 */
#include "data/Maintenance.h"
#include "data/Database.h"

#include "platform/Paths.h"
#include "platform/SqlDialect.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace qhs::data {

// Candidates in order of preference: the current folder, then the program's folder, then the
// resource folder when the program is installed.
QStringList referenceDatabaseCandidates()
{
    const QString rel = QStringLiteral("Database/Up1.db");
    QStringList c{QDir::current().absoluteFilePath(rel), QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(rel)};
    if (paths::installed())
        c << QDir(paths::resourceFolder()).absoluteFilePath(rel);
    return c;
}

QString referenceDatabasePath()
{
    const QStringList candidates = referenceDatabaseCandidates();
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    // When no candidate exists, the current-folder path is returned, so the later "not found"
    // error names a path the user can act on.
    return candidates.first();
}

namespace {

// Collects progress lines and forwards them to the caller's callback.
class Run {
public:
    // Keeps a reference to the caller's callback, which must outlive the Run; an empty callback is
    // allowed and only the report collects lines.
    explicit Run(const ProgressFn& progress) : m_progress(progress) {}

    void log(const QString& line)
    {
        m_result.log << line;
        if (m_progress)
            m_progress(line);
    }
    // Logs the error and returns it unchanged, so the caller's Result carries the same status that
    // was logged.
    Status fail(const Status& error)
    {
        log(QStringLiteral("Erro: %1").arg(error.message()));
        return error;
    }
    Result<MaintenanceReport> succeed()
    {
        log(QString::fromUtf8(kMaintenanceDone));
        // The report returned holds every logged line, including this closing one, paired with an
        // informational status.
        return {m_result, Status::info(QString::fromUtf8(kMaintenanceDone))};
    }
    // The layout step shared by the three lists.
    Status layout(QSqlDatabase& db)
    {
        log(QStringLiteral("Atualizando a estrutura do banco de dados..."));
        // A failure here is returned without being logged; the caller passes it to fail(), which
        // logs it once.
        Result<SchemaReport> schema = ensureSchema(db);
        if (!schema)
            return schema.status();
        m_result.schema = *schema;
        const QStringList lines = m_result.schema.lines();
        for (const QString& l : lines)
            log(l);
        if (lines.isEmpty())
            log(QStringLiteral("Estrutura já atualizada."));
        return Status::ok();
    }
    // Column widths are not enforced by SQLite: the "alter column" statements
    // of the lists have nothing to change.
    void widthsNote(const QStringList& columns)
    {
        log(QStringLiteral("Tamanho de coluna (%1): sem alteração necessária no SQLite.")
                .arg(columns.join(QStringLiteral(", "))));
    }
private:
    const ProgressFn& m_progress;
    MaintenanceReport m_result;
};

// One statement of a transaction: sql uses "?" placeholders, and values are bound to them in
// order.
struct Update {
    QString description;
    QString sql;
    QVariantList values;
};

// Runs the updates in one transaction: ok, or the error.
Status runUpdates(QSqlDatabase& db, const QList<Update>& updates, Run& run)
{
    // On SQLite this takes the file's write lock at once, waiting out another desktop's store; the
    // refusal is read from db.lastError().
    if (!beginTransaction(db))
        return Status::error(QStringLiteral("Não foi possível iniciar a transação: %1").arg(db.lastError().text()));
    for (const Update& u : updates) {
        QSqlQuery q(db);
        q.prepare(u.sql);
        for (const QVariant& v : u.values)
            q.addBindValue(v);
        if (!q.exec()) {
            const QString err = QStringLiteral("%1: %2").arg(u.description, q.lastError().text());
            // The statement is finished before the rollback, so no active query is left on the
            // connection when it rolls back.
            q.finish();
            db.rollback();
            return Status::error(err);
        }
        // Logs how many rows changed, for example "...: 0 linha(s)." when no row matched.
        run.log(QStringLiteral("%1: %2 linha(s).").arg(u.description).arg(q.numRowsAffected()));
    }
    // A failed commit is followed by a rollback, so the transaction does not stay open on the
    // connection.
    if (!db.commit()) {
        const QString err = db.lastError().text();
        db.rollback();
        return Status::error(QStringLiteral("Não foi possível gravar as alterações: %1").arg(err));
    }
    return Status::ok();
}

// ---- Heat reference tables ------------------------------------------------------

struct ReferenceCopy {
    // The same name is used in the reference query and in the target's DELETE and INSERT.
    QString table;
    // Source order. The reference database is always a SQLite file, whose
    // rowid keeps the insertion order within equal keys; the target's row
    // keys (ID_REG of tb_normax and tb_normay) are numbered in this order.
    QString order;
    QStringList columns;  // copied columns (the target counters are numbered anew)
};

// Six tables in total. Only tb_norma lists its ID among the copied columns; for the others, the
// target numbers its keys anew in source order.
QList<ReferenceCopy> referenceCopies()
{
    return {
        {QStringLiteral("tb_NHO06Q2"), QStringLiteral("ID"), {QStringLiteral("TIPO"), QStringLiteral("ADICAO")}},
        {QStringLiteral("tb_NHO06tabelas"), QStringLiteral("ID"),
         {QStringLiteral("Tabela"), QStringLiteral("W"), QStringLiteral("IBUTG"), QStringLiteral("IBUTGmax")}},
        {QStringLiteral("tb_norma"), QStringLiteral("ID"),
         {QStringLiteral("ID"), QStringLiteral("Descricao"), QStringLiteral("Rev"), QStringLiteral("AnoRev"),
          QStringLiteral("unidade")}},
        {QStringLiteral("tb_normax"), QStringLiteral("ID_Norma, rowid"),
         {QStringLiteral("ID_Norma"), QStringLiteral("M"), QStringLiteral("IBUTG"), QStringLiteral("W"),
          QStringLiteral("IBUTG_NA")}},
        {QStringLiteral("tb_normay"), QStringLiteral("ID_Norma, rowid"),
         {QStringLiteral("ID_Norma"), QStringLiteral("Regime"), QStringLiteral("Leve"), QStringLiteral("Moderado"),
          QStringLiteral("Pesado"), QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("M1"),
          QStringLiteral("M2"), QStringLiteral("P1"), QStringLiteral("P2")}},
        {QStringLiteral("tb_tpatividade"), QStringLiteral("ID"),
         {QStringLiteral("ID_Norma"), QStringLiteral("Norma"), QStringLiteral("AnoRev"), QStringLiteral("Revisao"),
          QStringLiteral("TaxaMetab"), QStringLiteral("TaxaMetabW"), QStringLiteral("TpAtividade"),
          QStringLiteral("DescAtividade"), QStringLiteral("Classif")}},
    };
}

struct ReferenceRows {
    // perTable[t] holds the rows of referenceCopies()[t], and each row's values follow that
    // entry's columns.
    QList<QList<QVariantList>> perTable;  // same order as referenceCopies()
};

// Opens the reference database read-only, checks that it has the six tables
// with the copied columns, and reads their rows: ok, or the error.
Status readReference(const QString& path, ReferenceRows& rows, Run& run)
{
    if (!QFileInfo(path).isFile())
        return Status::error(
            QStringLiteral("Banco de dados de referência não encontrado: %1").arg(QDir::toNativeSeparators(path)));

    // An atomic counter gives each call its own connection name ("reference-0", "reference-1",
    // ...), so repeated or concurrent reads never share a connection.
    static QAtomicInt serial;
    const QString connection = QStringLiteral("reference-%1").arg(serial.fetchAndAddRelaxed(1));
    // The connection lives inside the inner scope, so its handles are released before
    // removeDatabase; the first error found stops the reading.
    std::optional<QString> error;
    {
        QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        ref.setDatabaseName(path);
        ref.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!ref.open()) {
            error = QStringLiteral("Não foi possível abrir o banco de dados de referência %1: %2")
                        .arg(QDir::toNativeSeparators(path), ref.lastError().text());
        } else {
            QSqlQuery q(ref);
            // Forward-only keeps the driver from caching rows that are read only once.
            q.setForwardOnly(true);
            for (const ReferenceCopy& copy : referenceCopies()) {
                // The columns the table has (none when it is missing).
                q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
                q.addBindValue(copy.table);
                if (!q.exec()) {
                    error = QStringLiteral("Não foi possível ler o banco de dados de referência %1: %2")
                                .arg(QDir::toNativeSeparators(path), q.lastError().text());
                    break;
                }
                QSet<QString> have;
                // Names are compared in lower case because SQLite column names are
                // case-insensitive.
                while (q.next())
                    have.insert(q.value(0).toString().toLower());
                if (have.isEmpty()) {
                    error = QStringLiteral("O banco de dados de referência não tem a tabela %1.").arg(copy.table);
                    break;
                }
                for (const QString& c : copy.columns)
                    if (!have.contains(c.toLower())) {
                        error = QStringLiteral("O banco de dados de referência não tem a coluna %1 da tabela %2.")
                                    .arg(c, copy.table);
                        // This break leaves only the column loop; the check below then leaves the
                        // table loop.
                        break;
                    }
                if (error)
                    break;
                // Identifiers come from the list above, never from input.
                if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(copy.columns.join(QStringLiteral(", ")), copy.table, copy.order))) {
                    error = QStringLiteral("Erro ao ler %1 do banco de dados de referência: %2")
                                .arg(copy.table, q.lastError().text());
                    break;
                }
                QList<QVariantList> tableRows;
                while (q.next()) {
                    QVariantList r;
                    r.reserve(copy.columns.size());
                    for (int i = 0; i < copy.columns.size(); ++i)
                        r << q.value(i);
                    tableRows << r;
                }
                // A table is appended only after all its rows are read; on an error the list stays
                // partial, but the caller stops before any write.
                rows.perTable << tableRows;
                run.log(QStringLiteral("Referência %1: %2 linha(s).").arg(copy.table).arg(tableRows.size()));
            }
            q.finish();
            ref.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return error ? Status::error(*error) : Status::ok();
}

// Replaces the six tables' rows and runs the heat fixes, in one transaction.
Status replaceReference(QSqlDatabase& db, const ReferenceRows& rows, Run& run)
{
    // One transaction covers all six tables and both fixes: any failure rolls back, and the
    // previous rows remain.
    if (!beginTransaction(db))
        return Status::error(QStringLiteral("Não foi possível iniciar a transação: %1").arg(db.lastError().text()));
    // Builds the error text before finishing the query and rolling back, because both steps can
    // change lastError().
    auto failed = [&db](const QString& what, QSqlQuery& q) {
        const QString err = QStringLiteral("%1: %2").arg(what, q.lastError().text());
        q.finish();
        db.rollback();
        return Status::error(err);
    };
    const QList<ReferenceCopy> copies = referenceCopies();
    for (int t = 0; t < copies.size(); ++t) {
        const ReferenceCopy& copy = copies[t];
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DELETE FROM %1").arg(copy.table)))
            return failed(QStringLiteral("Erro ao esvaziar %1").arg(copy.table), q);
        // The counters start again at 1, as when the tables were rebuilt: the
        // clothing rows keep the numbers that heat evaluations refer to.
        const TableDef* def = findTable(copy.table);
        // Counters are reset only when the table's definition has a key of type Counter.
        const bool counter = def && def->key() && def->key()->type == ColumnType::Counter;
        if (counter) {
            if (db::isPostgres(db)) {
                // With is_called false, the next value is exactly 1. lower() matches PostgreSQL's
                // folding of unquoted names to lower case.
                q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(lower(?), lower(?)), 1, false)"));
                q.addBindValue(copy.table);
                q.addBindValue(def->key()->name);
            } else {
                // Removing the table's sqlite_sequence row makes AUTOINCREMENT continue from the
                // highest key, which is 1 on the now empty table.
                q.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE lower(name) = lower(?)"));
                q.addBindValue(copy.table);
            }
            if (!q.exec())
                return failed(QStringLiteral("Erro ao reiniciar a numeração de %1").arg(copy.table), q);
        }
        // One placeholder per copied column; tb_NHO06tabelas, with four columns, gets "?, ?, ?,
        // ?".
        QStringList marks;
        for (int i = 0; i < copy.columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(copy.table, copy.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
            return failed(QStringLiteral("Erro ao preparar a cópia de %1").arg(copy.table), q);
        int n = 0;
        for (const QVariantList& r : rows.perTable[t]) {
            for (int i = 0; i < r.size(); ++i)
                q.bindValue(i, r[i]);
            if (!q.exec())
                return failed(QStringLiteral("Erro ao copiar a linha %1 de %2").arg(n + 1).arg(copy.table), q);
            ++n;
        }
        // Keys copied as they are leave the server's counter behind: the next
        // new row continues after the highest one (SQLite does this itself).
        if (counter && db::isPostgres(db) && copy.columns.contains(def->key()->name, Qt::CaseInsensitive)) {
            q.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(lower(?), lower(?)), "
                                     "coalesce(max(%1), 0) + 1, false) FROM %2")
                          .arg(def->key()->name, copy.table));
            q.addBindValue(copy.table);
            q.addBindValue(def->key()->name);
            if (!q.exec())
                return failed(QStringLiteral("Erro ao reiniciar a numeração de %1").arg(copy.table), q);
        }
        run.log(QStringLiteral("Tabela %1 substituída: %2 linha(s).").arg(copy.table).arg(n));
    }

    // The fixes run after the copies in the same transaction. The second fix changes evaluations
    // in tb_dos_cab, not a reference table.
    const QList<Update> fixes{
        {QStringLiteral("Unidade ºC das normas NR15 e NHO06"),
         QStringLiteral("UPDATE tb_norma SET unidade = ? WHERE Descricao = ? OR Descricao = ?"),
         {QStringLiteral("ºC"), QStringLiteral("NR15"), QStringLiteral("NHO06")}},
        {QStringLiteral("Jornada 480:00 escrita como 08:00"),
         QStringLiteral("UPDATE tb_dos_cab SET Jornada = ? WHERE Jornada = ?"),
         {QStringLiteral("08:00"), QStringLiteral("480:00")}},
    };
    for (const Update& u : fixes) {
        QSqlQuery q(db);
        q.prepare(u.sql);
        for (const QVariant& v : u.values)
            q.addBindValue(v);
        if (!q.exec())
            return failed(u.description, q);
        run.log(QStringLiteral("%1: %2 linha(s).").arg(u.description).arg(q.numRowsAffected()));
    }
    if (!db.commit()) {
        const QString err = db.lastError().text();
        db.rollback();
        return Status::error(QStringLiteral("Não foi possível gravar as alterações: %1").arg(err));
    }
    return Status::ok();
}

}  // namespace

Result<MaintenanceReport> EstruturaCalorva(QSqlDatabase& db, const QString& referencePath, const ProgressFn& progress)
{
    Run run(progress);
    // The layout step runs first, so the six tables and their columns exist before they are
    // emptied and filled.
    if (const Status st = run.layout(db); !st)
        return run.fail(st);
    run.widthsNote({QStringLiteral("tb_avind.PontoMedicao"), QStringLiteral("tb_avaliacao.Atividade"),
                    QStringLiteral("tb_avaliacao.Funcao"), QStringLiteral("tb_avaliacao.observacao")});

    // An empty path selects the first existing candidate file.
    const QString path = referencePath.isEmpty() ? referenceDatabasePath() : referencePath;
    run.log(QStringLiteral("Lendo o banco de dados de referência %1...").arg(QDir::toNativeSeparators(path)));
    ReferenceRows rows;
    // All reference rows are read before any write, so a missing or incomplete reference file
    // leaves the working database untouched.
    if (const Status st = readReference(path, rows, run); !st)
        return run.fail(st);
    if (const Status st = replaceReference(db, rows, run); !st)
        return run.fail(st);
    return run.succeed();
}

// The reference path is not used by this list.
Result<MaintenanceReport> EstruturaAcudose(QSqlDatabase& db, const QString&, const ProgressFn& progress)
{
    Run run(progress);
    if (const Status st = run.layout(db); !st)
        return run.fail(st);
    run.widthsNote({QStringLiteral("tb_dos_cab.departamento"), QStringLiteral("tb_dos_cab.grphomogeneo"),
                    QStringLiteral("tb_dos_cab.funcao"), QStringLiteral("tb_dos_cab.cargo")});
    // Readings whose ATIVO is NULL get 0; rows that already have a value keep it.
    const QList<Update> updates{
        {QStringLiteral("Leituras sem estado ATIVO passam a contar (ATIVO = 0)"),
         QStringLiteral("UPDATE tb_dos_lei SET ATIVO = ? WHERE ATIVO IS NULL"), {0}},
    };
    if (const Status st = runUpdates(db, updates, run); !st)
        return run.fail(st);
    return run.succeed();
}

Result<MaintenanceReport> EstruturaTremora(QSqlDatabase& db, const QString&, const ProgressFn& progress)
{
    Run run(progress);
    if (const Status st = run.layout(db); !st)
        return run.fail(st);
    run.widthsNote({QStringLiteral("tb_vib_cab.EmpresaAvaliada")});
    // Both channels' component readings with a NULL ATIVO get 1, in one transaction, so either
    // both updates are kept or neither is.
    const QList<Update> updates{
        {QStringLiteral("Leituras de componente do canal A sem estado ATIVO passam a participar (ATIVO = 1)"),
         QStringLiteral("UPDATE tb_vib_res_c_avCA SET ATIVO = ? WHERE ATIVO IS NULL"), {1}},
        {QStringLiteral("Leituras de componente do canal B sem estado ATIVO passam a participar (ATIVO = 1)"),
         QStringLiteral("UPDATE tb_vib_res_c_avCB SET ATIVO = ? WHERE ATIVO IS NULL"), {1}},
    };
    if (const Status st = runUpdates(db, updates, run); !st)
        return run.fail(st);
    return run.succeed();
}

}  // namespace qhs::data
