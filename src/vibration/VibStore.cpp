/*
 * Writes one parsed vibration evaluation to the database. writeAll inserts the header row first
 * and takes its key, then each non-empty detail list, with every detail row carrying that key.
 * Insert handles the few single rows through bound QSqlQuery values. RowInsert handles the large
 * lists, using SQLite's C interface on SQLite and one COPY on PostgreSQL. storeVibEvaluation wraps
 * writeAll in one transaction: any StoreError, or any other std::exception thrown inside, is
 * caught, the transaction is rolled back, and the caller gets an Error with a BANCO log line.
 */
#include "vibration/VibStore.h"
#include "data/Database.h"
#include "platform/SqlDialect.h"

#include "data/Schema.h"
#include "platform/DbValue.h"
#include "platform/BulkInsert.h"
#include "platform/SqliteCursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace qhs::vibration {

namespace {

// Null values that carry their type, so a NULL is bound as a double or a text column and not as an
// untyped value.
const QVariant kNullDouble{QMetaType::fromType<double>()};
const QVariant kNullText{QMetaType::fromType<QString>()};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// kVibNull is the staging's "no value" marker; it is written as a typed NULL, never as a number.
QVariant dbl(double v) { return vibIsNull(v) ? kNullDouble : QVariant(v); }
QVariant txt(const QString& s) { return s.isNull() ? kNullText : QVariant(s); }

// Stored date/time texts (platform/DbValue.h); a date outside the years 1000 to 9999
// is not one the meter writes and is stored empty.
QVariant dateValue(const QDate& d)
{
    // An invalid date, or a year such as 24 that was never widened, becomes NULL text instead of a
    // stored date.
    return d.isValid() && d.year() >= 1000 && d.year() <= 9999 ? db::fromDate(d) : kNullText;
}
QVariant timeValue(const QTime& t)
{
    return db::fromTime(t);
}

QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Builds a positional INSERT with one "?" per column, e.g. ("T", {a,b}) gives "INSERT INTO T
    // (a,b) VALUES (?,?)".
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','));
}

class Insert {
public:
    Insert(QSqlDatabase& db, const QString& table, const QStringList& columns) : m_q(db), m_table(table)
    {
        const data::TableDef* def = data::findTable(table);
        // Only a table whose key is a Counter gets the key-returning form, so that exec can read
        // the generated key back with db::insertedKey.
        const bool keyed = def && def->key() && def->key()->type == data::ColumnType::Counter;
        if (!m_q.prepare(keyed ? db::returningKey(db, insertSql(table, columns), def->key()->name) : insertSql(table, columns)))
            throw StoreError(QStringLiteral("%1: %2").arg(table, m_q.lastError().text()).toStdString());
        m_q.setForwardOnly(true);
    }
    QSqlQuery& q() { return m_q; }
    // Binds the values by position in column order; the list must have exactly the constructor's
    // column count and order.
    qint64 exec(const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        if (!m_q.exec())
            throw StoreError(QStringLiteral("%1: %2").arg(m_table, m_q.lastError().text()).toStdString());
        return db::insertedKey(m_q).toLongLong();
    }

private:
    QSqlQuery m_q;
    QString m_table;
};

// Many rows into one table inside the store's transaction. On SQLite one
// prepared INSERT bound through SQLite's C interface on the connection's own
// handle: a download writes 100,000 rows of about 50 values, where QVariant
// binding would dominate. On PostgreSQL the rows go through one COPY
// (platform/BulkInsert.h); when the caller needs each row's key, the keys are
// taken from the table's identity sequence first and written with the rows.
class RowInsert {
public:
    // keysNeeded > 0 only matters on PostgreSQL: COPY returns no keys, so that many keys are
    // reserved up front and each row is sent with its own ID.
    RowInsert(QSqlDatabase& db, const QString& table, const QStringList& columns, qsizetype keysNeeded = 0)
        : m_table(table)
    {
        if (db::isPostgres(db)) {
            QStringList cols = columns;
            if (keysNeeded > 0) {
                reserveKeys(db, keysNeeded);
                cols.prepend(QStringLiteral("ID"));
            }
            m_bulk = std::make_unique<db::BulkInsert>(db, table, cols);
            return;
        }
        m_h = db::sqliteHandle(db);
        if (!m_h)
            throw StoreError("a conexao nao e SQLite");
        const QByteArray sql = insertSql(table, columns).toUtf8();
        // A failed prepare throws, so any constructed object owns a valid statement on SQLite; on
        // PostgreSQL m_st stays null.
        if (sqlite3_prepare_v2(m_h, sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            fail();
    }
    // Finalizing a null statement is a no-op, so the destructor also works for the PostgreSQL
    // path.
    ~RowInsert() { sqlite3_finalize(m_st); }
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    void number(double v)
    {
        if (m_bulk)
            return m_row.append(vibIsNull(v) ? QVariant() : QVariant(v));
        // Parameters are numbered from 1; m_i counts the values bound so far in the current row,
        // so the calls must follow the column order exactly.
        check(vibIsNull(v) ? sqlite3_bind_null(m_st, ++m_i) : sqlite3_bind_double(m_st, ++m_i, v));
    }
    void integer(qint64 v)
    {
        if (m_bulk)
            return m_row.append(QVariant(qlonglong(v)));
        check(sqlite3_bind_int64(m_st, ++m_i, v));
    }
    void text(const QString& s)
    {
        if (m_bulk)
            return m_row.append(s.isNull() ? QVariant() : QVariant(s));
        // The length is in bytes (two per UTF-16 unit), and SQLITE_TRANSIENT makes SQLite copy the
        // text before the temporary QString goes away.
        check(s.isNull() ? sqlite3_bind_null(m_st, ++m_i)
                         : sqlite3_bind_text16(m_st, ++m_i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT));
    }
    // Every QVariant, whether a date, a time or a duration, is bound as its text form; a null
    // variant becomes NULL.
    void value(const QVariant& v) { v.isNull() ? text(QString()) : text(v.toString()); }
    // Writes the bound row; its key (0 on PostgreSQL when no keys were asked for).
    qint64 exec()
    {
        if (m_bulk) {
            qint64 key = 0;
            // The reserved keys are handed out in row order, so the n-th row written gets the n-th
            // reserved key, matching the ID column prepended in the constructor.
            if (m_next < m_keys.size()) {
                key = m_keys[m_next++];
                m_row.prepend(QVariant(qlonglong(key)));
            }
            if (Status s = m_bulk->add(m_row); !s)
                throw StoreError((m_table + QStringLiteral(": ") + s.message()).toStdString());
            m_row.clear();
            return key;
        }
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fail();
        // The reset and m_i = 0 ready the same statement for the next row; every parameter is
        // bound again for each row.
        sqlite3_reset(m_st);
        m_i = 0;
        // Returns the rowid of the row just inserted; writeAll keeps it for tb_vib_med so the band
        // rows can point to their history row.
        return sqlite3_last_insert_rowid(m_h);
    }
    // Ends the writing; the connection takes other statements again.
    void finish()
    {
        // On PostgreSQL the COPY has to be finished before the connection runs other statements or
        // commits; on SQLite there is nothing to end.
        if (m_bulk)
            if (Status s = m_bulk->finish(); !s)
                throw StoreError((m_table + QStringLiteral(": ") + s.message()).toStdString());
    }

private:
    void reserveKeys(QSqlDatabase& db, qsizetype n)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The sequence's name is looked up with the key column in lower case, as the server keeps it.
        if (!q.prepare(QStringLiteral("select nextval(pg_get_serial_sequence(?, 'id')) from generate_series(1, ?)")))
            throw StoreError((m_table + QStringLiteral(": ") + q.lastError().text()).toStdString());
        q.bindValue(0, m_table.toLower());
        q.bindValue(1, qlonglong(n));
        if (!q.exec())
            throw StoreError((m_table + QStringLiteral(": ") + q.lastError().text()).toStdString());
        m_keys.reserve(size_t(n));
        while (q.next())
            m_keys.push_back(q.value(0).toLongLong());
        // Fewer keys than rows would leave later rows without an ID, so the store stops here.
        if (qsizetype(m_keys.size()) != n)
            throw StoreError((m_table + QStringLiteral(": chaves nao reservadas")).toStdString());
    }
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail()
    {
        // The message is read before the reset so that the reset cannot replace the error text.
        const std::string message = (m_table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_h))).toStdString();
        sqlite3_reset(m_st);
        throw StoreError(message);
    }
    sqlite3* m_h = nullptr;
    sqlite3_stmt* m_st = nullptr;
    std::unique_ptr<db::BulkInsert> m_bulk;
    QVariantList m_row;
    std::vector<qint64> m_keys;
    size_t m_next = 0;
    QString m_table;
    int m_i = 0;
};

const char* const kValueColumns[6] = {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"};

// Column order is Data, Hora, then for each axis its code column followed by its six value columns
// (42 in all), then ID_Vib and NivelBat, giving 46 columns, or 47 with TempoAmostrado. insertRow
// binds in exactly this order.
QStringList rowColumns(bool withTime)
{
    QStringList c{QStringLiteral("Data"), QStringLiteral("Hora")};
    for (const QString& a : vibAxisCodes()) {
        c << a;
        for (const char* v : kValueColumns)
            c << QString::fromLatin1(v) + a;
    }
    c << QStringLiteral("ID_Vib") << QStringLiteral("NivelBat");
    if (withTime)
        c << QStringLiteral("TempoAmostrado");
    return c;
}

qint64 insertRow(RowInsert& ins, const VibRow& r, qint64 id, bool withTime)
{
    ins.value(dateValue(r.data));
    ins.value(timeValue(r.hora));
    for (const VibAxisValues& a : r.axis) {
        // An axis the row did not fill is written as NULL label and NULL values, whatever its
        // array holds.
        ins.text(a.set ? a.label : QString());
        for (double x : a.v)
            ins.number(a.set ? x : kVibNull);
    }
    ins.number(double(id));
    ins.number(r.nivelBat);
    if (withTime)
        ins.value(r.tempoAmostrado ? durationToDb(*r.tempoAmostrado) : QVariant());
    return ins.exec();
}

QStringList headerColumns()
{
    // 8 header columns, then 18 per channel (44 in all); headerValues must yield its values in
    // this same order.
    QStringList c{QStringLiteral("Modelo"),  QStringLiteral("NumSerie"), QStringLiteral("DataCalibEquip"),
                  QStringLiteral("VersaoFirmware"), QStringLiteral("NivelBat"), QStringLiteral("InterDL"),
                  QStringLiteral("Data"), QStringLiteral("Hora")};
    for (const char* ch : {"CanalA", "CanalB"}) {
        for (const char* p : {"Tipo_", "Range_", "NumCertCalib_", "DataCalib_", "Sns1_", "Sns2_", "Sns3_",
                              "AcTrxl_", "TipoPond_", "Eixo1_", "Eixo1P_", "Eixo1F_", "Eixo2_", "Eixo2P_",
                              "Eixo2F_", "Eixo3_", "Eixo3P_", "Eixo3F_"})
            c << QString::fromLatin1(p) + QString::fromLatin1(ch);
    }
    return c;
}

QVariantList headerValues(const VibHeader& h)
{
    QVariantList v{txt(h.modelo), txt(h.numSerie), dateValue(h.dataCalibEquip), txt(h.versaoFirmware),
                   dbl(h.nivelBat), dbl(h.interDL), dateValue(h.data), timeValue(h.hora)};
    for (const VibChannel& c : h.canal) {
        v << txt(c.tipo) << txt(c.range) << txt(c.numCertCalib) << dateValue(c.dataCalib) << dbl(c.sns[0])
          << dbl(c.sns[1]) << dbl(c.sns[2]) << txt(c.acTrxl) << txt(c.tipoPond);
        // Each instrument axis contributes name, weighting and factor, matching the Eixo1_,
        // Eixo1P_, Eixo1F_ ... order above.
        for (int i = 0; i < 3; ++i)
            v << txt(c.eixo[i]) << txt(c.eixoP[i]) << dbl(c.eixoF[i]);
    }
    return v;
}

QStringList bandColumns(const char* link)
{
    // The link column comes first, then Canal and the 34 band columns; insertBands binds in this
    // order.
    QStringList c{QString::fromLatin1(link), QStringLiteral("Canal")};
    c << vibBandColumns();
    return c;
}

void insertBands(RowInsert& ins, qint64 link, const VibBandRow& b)
{
    ins.integer(link);
    ins.text(b.canal);
    for (double x : b.values)
        ins.number(x);
    ins.exec();
}

void writeAll(QSqlDatabase& db, const VibStaging& s, VibStoreSummary& out)
{
    Insert cab(db, QStringLiteral("tb_vib_cab"), headerColumns());
    // The header goes in first, so that no detail row is written without the key it must carry.
    const qint64 id = cab.exec(headerValues(s.header));
    // A key below 1 means none was generated; stopping here keeps detail rows from being written
    // with a wrong link.
    if (id < 1)
        throw StoreError("o banco nao gerou o ID do cabecalho");
    out.headerId = id;

    if (!s.events.isEmpty()) {
        Insert ev(db, QStringLiteral("tb_vib_eve"),
                  {QStringLiteral("ID_Vib"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Status"),
                   QStringLiteral("Origem"), QStringLiteral("NivelBat")});
        for (const VibEvent& e : s.events)
            ev.exec({QVariant(double(id)), dateValue(e.data), timeValue(e.hora), txt(e.status), txt(e.origem),
                     dbl(e.nivelBat)});
        out.events = int(s.events.size());
    }

    std::vector<qint64> medIds;
    medIds.reserve(s.med.size());
    // medIds stays aligned with s.med, so index i holds the key of the i-th history row.
    if (!s.med.empty()) {
        // The band rows name their history row by its key.
        RowInsert med(db, QStringLiteral("tb_vib_med"), rowColumns(false), s.bands.empty() ? 0 : qsizetype(s.med.size()));
        for (const VibRow& r : s.med)
            medIds.push_back(insertRow(med, r, id, false));
        med.finish();
        out.history = int(s.med.size());
    }
    if (!s.resC.empty()) {
        RowInsert rc(db, QStringLiteral("tb_vib_res_c"), rowColumns(true));
        for (const VibRow& r : s.resC)
            insertRow(rc, r, id, true);
        rc.finish();
        out.resultsC = int(s.resC.size());
    }
    if (!s.resF.empty()) {
        RowInsert rf(db, QStringLiteral("tb_vib_res_f"), rowColumns(true));
        for (const VibRow& r : s.resF)
            insertRow(rf, r, id, true);
        rf.finish();
        out.resultsF = int(s.resF.size());
    }
    if (!s.gps.isEmpty()) {
        Insert g(db, QStringLiteral("tb_vib_gps"),
                 {QStringLiteral("ID_VIB"), QStringLiteral("DATA"), QStringLiteral("HORA"), QStringLiteral("LATITUDE"),
                  QStringLiteral("LONGITUDE")});
        for (const VibGpsPoint& p : s.gps)
            g.exec({QVariant(id), dateValue(p.data), timeValue(p.hora), txt(p.latitude), txt(p.longitude)});
        out.gpsPoints = int(s.gps.size());
    }
    if (!s.bands.empty()) {
        RowInsert b(db, QStringLiteral("tb_vib_freq"), bandColumns("ID_Vib_Med"));
        // medIndex is an index into s.med. An index outside medIds makes at() throw
        // std::out_of_range, which storeVibEvaluation catches, rolling everything back.
        for (const VibBandRow& r : s.bands)
            insertBands(b, medIds.at(size_t(r.medIndex)), r);
        b.finish();
    }
    if (!s.bandsF.empty()) {
        RowInsert b(db, QStringLiteral("tb_vib_freq_f"), bandColumns("ID_Vib"));
        for (const VibBandRow& r : s.bandsF)
            insertBands(b, id, r);
        b.finish();
    }
    // Set even when both lists are empty, in which case it stays 0.
    out.bands = int(s.bands.size() + s.bandsF.size());
}

}  // namespace

Result<VibStoreSummary> storeVibEvaluation(QSqlDatabase& db, const VibStaging& staging, const VibLogFn& log)
{
    // Every failure path goes through here, so each Error also leaves one BANCO log line when a
    // sink is given.
    auto fail = [&](const QString& message) -> Result<VibStoreSummary> {
        if (log)
            log(QString::fromLatin1(kVibLogBanco), message);
        return Status::error(message);
    };
    if (!staging.headerOk)
        return fail(staging.headerError.isEmpty() ? QStringLiteral("Cabecalho da avaliacao invalido. Nada foi gravado.")
                                                  : staging.headerError);
    if (!data::beginTransaction(db))
        return fail(QStringLiteral("Nao foi possivel iniciar a gravacao: ") + db.lastError().text());
    VibStoreSummary out;
    // StoreError and any other std::exception (such as medIds.at) end up in the same rollback
    // path.
    try {
        writeAll(db, staging, out);
    } catch (const std::exception& e) {
        const Status falha = data::falhaGravacao(
            db, QSqlError(), QStringLiteral("Avaliacao nao gravada (nada foi gravado): ") + QString::fromUtf8(e.what()));
        // The rollback follows falhaGravacao, which receives the still-open connection together
        // with the message.
        db.rollback();
        return fail(falha.message());
    }
    if (!db.commit()) {
        const Status falha = data::falhaConfirmacao(
            db, db.lastError(), QStringLiteral("Avaliacao nao gravada (nada foi gravado): ") + db.lastError().text());
        db.rollback();
        return fail(falha.message());
    }
    out.skippedLines = staging.skippedLines;
    if (log)
        log(QString::fromLatin1(kVibLogBanco),
            QStringLiteral("Avaliacao gravada: ID=%1, historico=%2, eventos=%3").arg(out.headerId).arg(out.history).arg(out.events));
    // Success with dropped lines still returns the summary, with an Info status beside it.
    if (staging.skippedLines > 0)
        return {out, Status::info(QStringLiteral("%1 linha(s) ignorada(s); veja o log tecnico.").arg(staging.skippedLines))};
    return out;
}

Result<VibStoreSummary> importVibLines(QSqlDatabase& db, const QStringList& lines, VibDialect dialect,
                                       const VibLogFn& log)
{
    // The parser's log is emitted before storing, so it reaches the sink even when the store
    // fails.
    const VibStaging s = parseVibRecords(lines, dialect);
    emitVibLog(s, log);
    return storeVibEvaluation(db, s, log);
}

}  // namespace qhs::vibration
