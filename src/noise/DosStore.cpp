/*
 * Writes one parsed dosimeter staging into tb_dos_cab and its detail tables inside a single
 * transaction. storeDosEvaluation refuses a staging without a usable header, opens a transaction,
 * inserts the header to obtain its generated ID, then inserts events, readings, results,
 * calibration checks and GPS points keyed by that ID, reads the header back to confirm it, and
 * commits. Every write helper reports failure by throwing StoreError; storeDosEvaluation catches
 * it, rolls back, logs at BANCO level and returns an error Result. importDosDownload chains
 * parsing, log emission and storage for one download.
 */
#include "noise/DosStore.h"
#include "data/Database.h"
#include "platform/SqlDialect.h"

#include "platform/BulkInsert.h"
#include "platform/DbValue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace qhs::noise {

namespace {

// Typed null variants, so that a NULL bound to a column still carries the double, string or int
// type instead of being an invalid QVariant.
const QVariant kNullDouble{QMetaType::fromType<double>()};
const QVariant kNullText{QMetaType::fromType<QString>()};
const QVariant kNullInt{QMetaType::fromType<int>()};

// NaN, the staging's NULL marker, becomes a typed NULL; any other double, 0 included, is bound as
// it is.
QVariant dbl(double v)
{
    return dosIsNull(v) ? kNullDouble : QVariant(v);
}
// Only a null QString becomes NULL; an empty but non-null string is stored as empty text, so the
// staging's difference between absent and empty survives.
QVariant txt(const QString& s)
{
    return s.isNull() ? kNullText : QVariant(s);
}
QVariant integer(const std::optional<int>& v)
{
    return v ? QVariant(*v) : kNullInt;
}

// Dates and times in the stored form (platform/DbValue.h).
QVariant dateValue(const QDate& d)
{
    return db::fromDate(d);
}
QVariant timeValue(const QTime& t)
{
    return db::fromTime(t);
}

// Unlike txt, a null string is bound as "" rather than NULL.
QVariant notNull(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Builds a positional INSERT whose placeholder count always equals the column count, so binding by
// index 0..n-1 follows the column order. With table tb_dos_vfi and columns A, B the result is
// "INSERT INTO tb_dos_vfi (A, B) VALUES (?, ?)".
QString insertSql(const QString& table, const QStringList& columns)
{
    QString marks;
    // Each mark after the first is ", ?", three characters.
    marks.reserve(columns.size() * 3);
    for (int i = 0; i < columns.size(); ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + marks + u')';
}

// Carries a Portuguese error message from a write helper to the catch in storeDosEvaluation, which
// turns it into a rollback and an error Result.
struct StoreError {
    QString text;
};

// One prepared INSERT reused for every row of its table.
class Inserter {
public:
    // Prepares once, so a prepare failure throws before any row is bound. With wantKey the SQL
    // passes through db::returningKey so that db::insertedKey can read the generated key after
    // exec.
    Inserter(QSqlDatabase& db, const QString& table, const QStringList& columns, bool wantKey = false)
        : m_q(db), m_table(table)
    {
        m_q.setForwardOnly(true);
        if (!m_q.prepare(wantKey ? db::returningKey(db, insertSql(table, columns)) : insertSql(table, columns)))
            throw StoreError{QStringLiteral("erro ao preparar a gravacao em %1: %2").arg(table, m_q.lastError().text())};
    }
    QSqlQuery& q() { return m_q; }
    // The download line number is used only to name the failing row in the error message.
    void exec(int line)
    {
        if (!m_q.exec())
            throw StoreError{QStringLiteral("erro ao gravar %1 (linha %2): %3")
                                 .arg(m_table)
                                 .arg(line)
                                 .arg(m_q.lastError().text())};
    }

private:
    QSqlQuery m_q;
    QString m_table;
};

// The 35 bind calls below must follow cols exactly, since binding is by position; adding a column
// means adding its bind at the same place.
qint64 writeHeader(QSqlDatabase& db, const DosHeader& h)
{
    static const QStringList cols{
        QStringLiteral("Modelo"),       QStringLiteral("NumSerie"),     QStringLiteral("VersaoFirmware"),
        QStringLiteral("NumArquivo"),   QStringLiteral("Data"),         QStringLiteral("Hora"),
        QStringLiteral("NomeAvaliado"), QStringLiteral("Matricula"),    QStringLiteral("Departamento"),
        QStringLiteral("GrpHomogeneo"), QStringLiteral("Jornada"),      QStringLiteral("NivelSeg"),
        QStringLiteral("NCDos1"),       QStringLiteral("FDDos1"),       QStringLiteral("THDos1"),
        QStringLiteral("NCDos2"),       QStringLiteral("FDDos2"),       QStringLiteral("THDos2"),
        QStringLiteral("NCDos3"),       QStringLiteral("FDDos3"),       QStringLiteral("THDos3"),
        QStringLiteral("PTDos1"),       QStringLiteral("PFDos1"),       QStringLiteral("PTDos2"),
        QStringLiteral("PFDos2"),       QStringLiteral("PTDos3"),       QStringLiteral("PFDos3"),
        QStringLiteral("AJValorUltimoAjuste"), QStringLiteral("AJData"), QStringLiteral("AJHora"),
        QStringLiteral("AJAjustado"),   QStringLiteral("DataCalibracao"), QStringLiteral("interDL"),
        QStringLiteral("NivelBat"),     QStringLiteral("AnaliseFreq")};
    Inserter ins(db, QStringLiteral("tb_dos_cab"), cols, true);
    QSqlQuery& q = ins.q();
    int i = 0;
    q.bindValue(i++, txt(h.modelo));
    q.bindValue(i++, txt(h.numSerie));
    q.bindValue(i++, txt(h.versaoFirmware));
    q.bindValue(i++, txt(h.numArquivo));
    q.bindValue(i++, dateValue(h.data));
    q.bindValue(i++, timeValue(h.hora));
    q.bindValue(i++, txt(h.nomeAvaliado));
    q.bindValue(i++, txt(h.matricula));
    q.bindValue(i++, txt(h.departamento));
    q.bindValue(i++, txt(h.grpHomogeneo));
    q.bindValue(i++, txt(h.jornada));
    q.bindValue(i++, txt(h.nivelSeg));
    // Interleaves NC, FD and TH per channel to match the column order NCDos1, FDDos1, THDos1,
    // NCDos2 and so on.
    for (int ch = 0; ch < 3; ++ch) {
        q.bindValue(i++, dbl(h.nc[ch]));
        q.bindValue(i++, dbl(h.fd[ch]));
        q.bindValue(i++, dbl(h.th[ch]));
    }
    // PT and PF alternate per channel, matching PTDos1, PFDos1, PTDos2 and so on.
    for (int ch = 0; ch < 3; ++ch) {
        q.bindValue(i++, txt(h.pt[ch]));
        q.bindValue(i++, txt(h.pf[ch]));
    }
    q.bindValue(i++, dbl(h.ajValorUltimoAjuste));
    q.bindValue(i++, dateValue(h.ajData));
    q.bindValue(i++, timeValue(h.ajHora));
    q.bindValue(i++, txt(h.ajAjustado));
    q.bindValue(i++, dateValue(h.dataCalibracao));
    q.bindValue(i++, integer(h.interDL));
    q.bindValue(i++, dbl(h.nivelBat));
    q.bindValue(i++, integer(h.analiseFreq));
    ins.exec(1);
    // Every detail row is keyed on this ID, so a missing, null, non-numeric or non-positive key
    // throws instead of returning.
    const QVariant id = db::insertedKey(q);
    if (!id.isValid() || id.isNull())
        throw StoreError{QString::fromLatin1(kDosErrNoHeaderId)};
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    if (!ok || v < 1)
        throw StoreError{QString::fromLatin1(kDosErrBadHeaderId)};
    return v;
}

// An empty list returns before anything is prepared. Each iteration rebinds all four positions,
// overwriting the previous row's values.
void writeEvents(QSqlDatabase& db, qint64 id, const QList<DosEvent>& events)
{
    if (events.isEmpty())
        return;
    Inserter ins(db, QStringLiteral("tb_dos_eve"),
                 {QStringLiteral("ID_DOS"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Status")});
    QSqlQuery& q = ins.q();
    for (const DosEvent& e : events) {
        q.bindValue(0, id);
        q.bindValue(1, dateValue(e.data));
        q.bindValue(2, timeValue(e.hora));
        q.bindValue(3, integer(e.status));
        ins.exec(e.line);
    }
}

void writeReadings(QSqlDatabase& db, qint64 id, const std::vector<DosReading>& readings)
{
    if (readings.empty())
        return;
    // Only the value columns that some reading of this download fills are
    // named (the others stay NULL): a classic download fills 28 of them, a
    // Mini one 15 plus its bands, and every bound value costs time.
    const QStringList& all = dosReadingColumns();
    // For each column, the inner loop stops at the first reading with a non-NULL value; used keeps
    // the dosReadingColumns() order, which both the COPY rows and the bind loop rely on.
    std::vector<int> used;
    for (int c = 0; c < all.size(); ++c)
        for (const DosReading& r : readings)
            if (!dosIsNull(r.values[size_t(c)])) {
                used.push_back(c);
                break;
            }
    // The Bandas column is named only when some reading carries a band flag; when it is named,
    // readings without one bind NULL.
    const bool anyBands = std::any_of(readings.begin(), readings.end(), [](const DosReading& r) { return r.bandas; });
    QStringList cols{QStringLiteral("ID_DOS"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("ATIVO")};
    if (anyBands)
        cols << QStringLiteral("Bandas");
    for (int c : used)
        cols << all[c];
    // Built once and reused for every row; ATIVO is always stored 0.
    const QVariant idValue(id);
    const QVariant zero(0);
    if (db::isPostgres(db)) {
        // On the server one COPY for the readings: an INSERT per reading is a
        // round trip each, many times the time of the whole parse.
        db::BulkInsert bulk(db, QStringLiteral("tb_dos_lei"), cols);
        // Each row is assembled in the same order as cols: ID, Data, Hora, ATIVO, the optional
        // Bandas, then the used value columns.
        QVariantList row;
        row.reserve(cols.size());
        for (const DosReading& r : readings) {
            row.clear();
            row << idValue << dateValue(r.data) << timeValue(r.hora) << zero;
            if (anyBands)
                row << integer(r.bandas);
            for (int c : used)
                row << dbl(r.values[size_t(c)]);
            // A failed row throws with that reading's line; a failure reported by finish has no
            // single line to name.
            if (const Status st = bulk.add(row); !st)
                throw StoreError{QStringLiteral("erro ao gravar tb_dos_lei (linha %1): %2").arg(r.line).arg(st.message())};
        }
        if (const Status st = bulk.finish(); !st)
            throw StoreError{QStringLiteral("erro ao gravar tb_dos_lei: %1").arg(st.message())};
        return;
    }
    // On other databases one prepared INSERT is executed per reading, with binds in the same order
    // as the COPY rows.
    Inserter ins(db, QStringLiteral("tb_dos_lei"), cols);
    QSqlQuery& q = ins.q();
    for (const DosReading& r : readings) {
        int i = 0;
        q.bindValue(i++, idValue);
        q.bindValue(i++, dateValue(r.data));
        q.bindValue(i++, timeValue(r.hora));
        q.bindValue(i++, zero);
        if (anyBands)
            q.bindValue(i++, integer(r.bandas));
        for (int c : used)
            q.bindValue(i++, dbl(r.values[size_t(c)]));
        ins.exec(r.line);
    }
}

// Every result column is named whatever its content, so each r.values is expected to have exactly
// dosResultColumns().size() entries, bound from position 6 after the six fixed columns.
void writeResults(QSqlDatabase& db, qint64 id, const QList<DosResult>& results)
{
    if (results.isEmpty())
        return;
    QStringList cols{QStringLiteral("ID_DOS"),         QStringLiteral("Data"),       QStringLiteral("Hora"),
                     QStringLiteral("TempoDecorrido"), QStringLiteral("TempoPausa"), QStringLiteral("TempoDecorridox")};
    cols += dosResultColumns();
    Inserter ins(db, QStringLiteral("tb_dos_res"), cols);
    QSqlQuery& q = ins.q();
    for (const DosResult& r : results) {
        q.bindValue(0, id);
        q.bindValue(1, dateValue(r.data));
        q.bindValue(2, timeValue(r.hora));
        q.bindValue(3, txt(r.tempoDecorrido));
        q.bindValue(4, txt(r.tempoPausa));
        q.bindValue(5, txt(r.tempoDecorridox));
        int i = 6;
        for (double v : r.values)
            q.bindValue(i++, dbl(v));
        ins.exec(r.line);
    }
}

// ValorDB and DesvioDB are bound as the texts from the staging, with the decimal comma kept.
void writeChecks(QSqlDatabase& db, qint64 id, const QList<DosCalibrationCheck>& checks)
{
    if (checks.isEmpty())
        return;
    Inserter ins(db, QStringLiteral("tb_dos_vfi"),
                 {QStringLiteral("ID_DOS"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("ValorDB"),
                  QStringLiteral("DesvioDB")});
    QSqlQuery& q = ins.q();
    for (const DosCalibrationCheck& v : checks) {
        q.bindValue(0, id);
        q.bindValue(1, dateValue(v.data));
        q.bindValue(2, timeValue(v.hora));
        q.bindValue(3, txt(v.valorDB));
        q.bindValue(4, txt(v.desvioDB));
        ins.exec(v.line);
    }
}

// Unlike the other detail tables, absent GPS texts become empty strings instead of NULL.
void writeGps(QSqlDatabase& db, qint64 id, const QList<DosGpsPoint>& points)
{
    if (points.isEmpty())
        return;
    Inserter ins(db, QStringLiteral("tb_dos_gps"),
                 {QStringLiteral("ID_DOS"), QStringLiteral("LATITUDE"), QStringLiteral("LONGITUDE"),
                  QStringLiteral("TEMPODECORRIDO")});
    QSqlQuery& q = ins.q();
    for (const DosGpsPoint& p : points) {
        // The three texts are NOT NULL columns: an absent value is stored empty.
        q.bindValue(0, id);
        q.bindValue(1, notNull(p.latitude));
        q.bindValue(2, notNull(p.longitude));
        q.bindValue(3, notNull(p.tempoDecorrido));
        ins.exec(p.line);
    }
}

// Reads the stored header back and checks it.
void verifyHeader(QSqlDatabase& db, qint64 id, const DosStoreOptions& o, QString* storedNumber)
{
    // Reads the header back by its key. A failed query, a missing row, or a null or non-positive
    // ID throws before the number is compared.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ID, NumArquivo FROM tb_dos_cab WHERE ID = ?")))
        throw StoreError{QString::fromLatin1(kDosErrHeaderNotConfirmed) + QStringLiteral(": ") + q.lastError().text()};
    q.bindValue(0, id);
    if (!q.exec() || !q.next())
        throw StoreError{QString::fromLatin1(kDosErrHeaderNotConfirmed)};
    if (q.value(0).isNull())
        throw StoreError{QString::fromLatin1(kDosErrNoHeaderId)};
    if (q.value(0).toLongLong() < 1)
        throw StoreError{QString::fromLatin1(kDosErrBadHeaderId)};
    *storedNumber = q.value(1).toString();
    // Both sides are trimmed, so a stored "07 " matches a requested "07"; without verifyNumber any
    // stored number is accepted.
    if (o.verifyNumber && storedNumber->trimmed() != o.requestedNumber.trimmed())
        throw StoreError{QString::fromLatin1(kDosErrNumberDiffers)};
}

}  // namespace

// Only classic downloads have their stored evaluation number checked against the requested one;
// Mini downloads skip the check.
DosStoreOptions downloadStoreOptions(DosFormat format, const QString& requestedNumber)
{
    DosStoreOptions so;
    so.verifyNumber = format == DosFormat::Classic;
    so.requestedNumber = requestedNumber;
    return so;
}

Result<DosStored> storeDosEvaluation(QSqlDatabase& db, const DosStaging& s, const DosStoreOptions& o, const DosLogFn& log)
{
    // Every failure path goes through here: the reason is logged at BANCO level with a fixed
    // prefix, then returned as an error status.
    auto fail = [&](const QString& why) -> Result<DosStored> {
        if (log)
            log(QString::fromLatin1(kDosLogBanco), QStringLiteral("Gravacao da avaliacao: ") + why);
        return Status::error(why);
    };
    // These checks run before the transaction starts, so there is nothing to roll back. An empty
    // headerError falls back to the generic not-confirmed message.
    if (!s.headerOk)
        return fail(s.headerError.isEmpty() ? QString::fromLatin1(kDosErrHeaderNotConfirmed) : s.headerError);
    if (!data::ensureOpen(db))
        return fail(QStringLiteral("o banco de dados nao esta aberto"));
    if (!data::beginTransaction(db))
        return fail(QStringLiteral("nao foi possivel iniciar a transacao: ") + db.lastError().text());
    try {
        DosStored r;
        // The header goes first because every detail writer needs its ID.
        const qint64 id = writeHeader(db, s.header);
        writeEvents(db, id, s.events);
        writeReadings(db, id, s.readings);
        writeResults(db, id, s.results);
        writeChecks(db, id, s.checks);
        writeGps(db, id, s.gps);
        // Verification runs before commit, so a mismatched number discards the header and all
        // detail rows with it.
        verifyHeader(db, id, o, &r.numArquivo);
        // The message is built from the database error before rollback, while lastError still
        // describes the commit failure.
        if (!db.commit()) {
            const Status falha = data::falhaConfirmacao(
                db, db.lastError(), QStringLiteral("erro ao confirmar a transacao: ") + db.lastError().text());
            db.rollback();
            return fail(falha.message());
        }
        // The counts are filled only after a successful commit, taken from the staging lists
        // rather than counted in the database.
        r.headerId = id;
        r.events = int(s.events.size());
        r.readings = int(s.readings.size());
        r.results = int(s.results.size());
        r.checks = int(s.checks.size());
        r.gpsPoints = int(s.gps.size());
        return r;
    } catch (const StoreError& e) {
        // No QSqlError is at hand here, so an empty one is passed with the thrown text.
        const Status falha = data::falhaGravacao(db, QSqlError(), e.text);
        db.rollback();
        return fail(falha.message());
    }
}

// The staging's log is emitted before storage, so parser entries come ahead of any storage error.
// Storage is always attempted, and storeDosEvaluation rejects a staging whose header failed.
Result<DosStored> importDosDownload(QSqlDatabase& db, const QStringList& lines, DosFormat format,
                                    const DosParseOptions& options, const DosLogFn& log)
{
    const DosStaging staging = parseDosRecords(lines, format, options);
    emitDosLog(staging, log);
    return storeDosEvaluation(db, staging, downloadStoreOptions(format, options.requestedNumber), log);
}

}  // namespace qhs::noise
