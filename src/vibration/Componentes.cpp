/*
 * Builds vibration components from an evaluation's history samples and stores them. Pure helpers
 * pair stored events into periods, match a source evaluation's channel to the current one by type,
 * weightings and axes, and turn the meter's cumulative VDV into per-sample increments and a
 * continued series. The stored operations keep a working list of periods in tb_vib_eve_c and let
 * the user mark them and set entry and exit samples. They then copy the marked stretches' samples
 * into one channel's component tables and have the component and channel figures computed. Writes
 * run through emTransacao, so a refusal or failure rolls everything back; reads run through lendo,
 * which turns exceptions into a Status.
 */
#include "vibration/Componentes.h"
#include "data/Database.h"
#include "platform/SqlDialect.h"

#include "platform/BulkInsert.h"
#include "platform/DbValue.h"
#include "platform/RowCursor.h"
#include "vibration/VibText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qhs::vibration {

// ---- Pure pieces ---------------------------------------------------------------------

QString vibOrigemTexto(const QString& origem)
{
    // Surrounding blanks are ignored, so " 2 " still reads as Pause; any other code, blank
    // included, returns an empty label.
    const QString o = origem.trimmed();
    if (o == u"1")
        return QStringLiteral("Play");
    if (o == u"2")
        return QStringLiteral("Pause");
    if (o == u"3")
        return QStringLiteral("Stop");
    return {};
}

std::vector<VibPeriodo> vibParearEventos(qint64 idVib, const std::vector<VibEvento>& eventos)
{
    std::vector<VibPeriodo> out;
    // Events are taken two by two in the given order: 0 with 1, 2 with 3. With five events the
    // last one has no partner and is dropped, and fewer than two yield no period; the origin codes
    // only become labels and do not steer the pairing.
    for (size_t i = 0; i + 1 < eventos.size(); i += 2) {
        VibPeriodo p;
        p.idVib = idVib;
        p.data1 = eventos[i].data;
        p.hora1 = eventos[i].hora;
        p.origem1 = vibOrigemTexto(eventos[i].origem);
        p.data2 = eventos[i + 1].data;
        p.hora2 = eventos[i + 1].hora;
        p.origem2 = vibOrigemTexto(eventos[i + 1].origem);
        out.push_back(p);
    }
    return out;
}

// An entry is accepted when it is valid and not later than an exit already set; with no exit yet,
// any valid time goes. Equal to the exit is allowed, which gives a one-sample stretch.
bool vibPodeSerEntrada(const VibPeriodo& p, const QDateTime& amostra)
{
    return amostra.isValid() && (!p.saida.isValid() || amostra <= p.saida);
}

// Mirror of vibPodeSerEntrada: an exit must be valid and not earlier than an entry already set.
bool vibPodeSerSaida(const VibPeriodo& p, const QDateTime& amostra)
{
    return amostra.isValid() && (!p.entrada.isValid() || amostra >= p.entrada);
}

QDateTime vibInicioTrecho(const VibPeriodo& p)
{
    // The stretch falls back to the period's own start when no entry sample has been chosen;
    // vibFimTrecho does the same for the end.
    return p.entrada.isValid() ? p.entrada : p.inicio();
}

QDateTime vibFimTrecho(const VibPeriodo& p)
{
    return p.saida.isValid() ? p.saida : p.fim();
}

namespace {

// Two channel setups match when the type and all three weightings are equal after trimming, with
// the type compared case-sensitively. Axis labels must also match, ignoring case, except when the
// type is kVibTipoMaosBracos, where they are not compared.
bool mesmoCanal(const VibCanalMontagem& fonte, const VibCanalMontagem& atual)
{
    const QString tipo = atual.tipo.trimmed();
    if (fonte.tipo.trimmed() != tipo)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (fonte.ponderacao[i].trimmed() != atual.ponderacao[i].trimmed())
            return false;
        if (tipo != QLatin1String(kVibTipoMaosBracos)
            && fonte.eixo[i].trimmed().compare(atual.eixo[i].trimmed(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

}  // namespace

// Picks which channel of the source evaluation can feed channel canal of the current one. The same
// letter is tried first and then the other letter, so current A can be filled from source B when
// only B matches. A target channel with no type, or with type NC in any case, never takes data and
// gives nullopt.
std::optional<VibCanal> vibCanalFonte(const VibMontagem& fonte, const VibMontagem& atual, VibCanal canal)
{
    const VibCanalMontagem& alvo = atual.canal[int(canal)];
    const QString tipo = alvo.tipo.trimmed();
    if (tipo.isEmpty() || tipo.compare(QLatin1String("NC"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const VibCanal outro = canal == VibCanal::A ? VibCanal::B : VibCanal::A;
    if (mesmoCanal(fonte.canal[int(canal)], alvo))
        return canal;
    if (mesmoCanal(fonte.canal[int(outro)], alvo))
        return outro;
    return std::nullopt;
}

// Turns the meter's running VDV into per-sample increments. The first sample keeps its own value,
// and each later one is its value minus the previous one. NaN counts as 0, both as a value and as
// the next "previous". Example: 1.0, NaN, 1.5 gives 1.0, -1.0, 1.5.
std::vector<double> vibIncrementosVdv(const std::vector<double>& vdv)
{
    std::vector<double> out;
    out.reserve(vdv.size());
    double anterior = 0;
    for (size_t i = 0; i < vdv.size(); ++i) {
        const double v = std::isnan(vdv[i]) ? 0.0 : vdv[i];
        out.push_back(i == 0 ? v : v - anterior);
        anterior = v;
    }
    return out;
}

// VDV values combine as the fourth root of a sum of fourth powers, so the period's own growth, v^4
// - antes^4, is added to base^4. Example: base 2, antes 1, v 1.5 gives 16 + 5.0625 - 1 = 20.0625,
// whose fourth root is about 2.116. A sum of zero or less gives 0.
double vibVdvContinuado(double base, double antes, double v)
{
    if (base == antes)  // the period continues the series as the meter wrote it
        return v;
    const double q = std::pow(base, 4) + std::pow(v, 4) - std::pow(antes, 4);
    return q > 0 ? std::pow(q, 0.25) : 0.0;
}

// For each stretch, the seconds from its first to its last sample plus one recording interval,
// since the last sample covers dt too. Example: one minute between first and last sample with dt 1
// gives 61 s. dt is rounded to whole seconds, so 0.4 adds nothing.
qint64 vibTempoAmostrado(const std::vector<VibTrechoTempo>& trechos, double dt)
{
    qint64 total = 0;
    for (const VibTrechoTempo& t : trechos)
        total += t.primeira.secsTo(t.ultima) + std::llround(dt);
    return total;
}

// Returns 34 when any of the entries at indices 25 to 33 is a positive number, and 25 otherwise; a
// vector of 25 entries or fewer always gives 25.
int vibBandasEspectro(const std::vector<double>& bandas)
{
    // Bands 26..34 are 160 Hz .. 1000 Hz.
    for (size_t i = 25; i < bandas.size() && i < 34; ++i)
        if (!std::isnan(bandas[i]) && bandas[i] > 0)
            return 34;
    return 25;
}

// ---- Stored operations ---------------------------------------------------------------

namespace {

// Carries a database or driver message. emTransacao and lendo catch it as std::exception and put a
// generic error text in front of it.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A refusal raised inside a transaction: rolled back and returned as is.
struct Recusa {
    // Recusa does not derive from std::exception, so both emTransacao and lendo catch it first and
    // return this status unchanged instead of wrapping it as a database error.
    Status status;
};

// One prepared statement run row after row. On SQLite through its C interface
// on the connection's own handle (inside the Qt transaction): a component may
// copy 100,000 samples of about 30 values, where QVariant binding would
// dominate. On PostgreSQL a prepared QSqlQuery; many new rows go through
// Linhas below instead.
class Comando {
public:
    // A prepare failure throws DbError on either path, so a Comando is never left half-built. On
    // PostgreSQL the prepared QSqlQuery is kept and re-executed for every row.
    Comando(QSqlDatabase& db, const QString& sql)
    {
        if (db::isPostgres(db)) {
            m_q.emplace(db);
            m_q->setForwardOnly(true);
            if (!m_q->prepare(sql))
                throw DbError(m_q->lastError().text().toStdString());
            return;
        }
        m_h = db::sqliteHandle(db);
        if (!m_h)
            throw DbError("a conexão não é SQLite");
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(m_h, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
            falhar();
    }
    // sqlite3_finalize accepts a null statement, so this also runs on the PostgreSQL path, which
    // never sets m_st.
    ~Comando() { sqlite3_finalize(m_st); }
    // Not copyable: two copies would finalize the same statement.
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    // Binds the next parameter in call order. QSqlQuery positions count from 0 (post-increment)
    // and SQLite's from 1 (pre-increment); both start from m_i == 0. NaN is stored as NULL.
    void numero(double v)
    {
        if (m_q)
            return m_q->bindValue(m_i++, std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v));
        ok(std::isnan(v) ? sqlite3_bind_null(m_st, ++m_i) : sqlite3_bind_double(m_st, ++m_i, v));
    }
    void inteiro(qint64 v)
    {
        if (m_q)
            return m_q->bindValue(m_i++, QVariant(qlonglong(v)));
        ok(sqlite3_bind_int64(m_st, ++m_i, v));
    }
    // Resets the parameter counter so the next row binds from the first placeholder again. On
    // SQLite the statement is reset for reuse, and its old bindings stay until overwritten, so
    // each row binds every parameter anew. A step result other than SQLITE_DONE throws.
    void executar()
    {
        if (m_q) {
            if (!m_q->exec())
                throw DbError(m_q->lastError().text().toStdString());
            m_i = 0;
            return;
        }
        if (sqlite3_step(m_st) != SQLITE_DONE)
            falhar();
        sqlite3_reset(m_st);
        m_i = 0;
    }

    // SQLite only (Linhas): binds a value as SQLite stores it.
    void valor(const QVariant& v)
    {
        // Doubles and integers go through numero and inteiro. A null value of any other type
        // becomes NULL. Anything else is bound as UTF-16 text with a byte length of twice its code
        // units, and SQLITE_TRANSIENT makes SQLite copy it because t ends at return.
        switch (v.typeId()) {
        case QMetaType::Double:
            return numero(v.toDouble());
        case QMetaType::LongLong:
        case QMetaType::Int:
            return inteiro(v.toLongLong());
        default:
            if (v.isNull())
                return ok(sqlite3_bind_null(m_st, ++m_i));
            const QString t = v.toString();
            ok(sqlite3_bind_text16(m_st, ++m_i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT));
        }
    }

private:
    void ok(int rc)
    {
        if (rc != SQLITE_OK)
            falhar();
    }
    // Takes the connection's message first, then resets the statement so it can be stepped again,
    // and throws.
    [[noreturn]] void falhar()
    {
        const std::string msg = sqlite3_errmsg(m_h);
        if (m_st)
            sqlite3_reset(m_st);
        throw DbError(msg);
    }
    sqlite3* m_h = nullptr;
    sqlite3_stmt* m_st = nullptr;
    std::optional<QSqlQuery> m_q;
    // Count of parameters bound so far in the current row; executar sets it back to 0.
    int m_i = 0;
};

// New rows of one table, no keys back: on SQLite a Comando, on PostgreSQL one
// COPY (platform/BulkInsert.h), which takes no other statement on the
// connection until terminar().
class Linhas {
public:
    // On SQLite this builds "insert into T (c1,c2,c3) values (?,?,?)" with one placeholder per
    // column. Values must then be given in exactly the column order, one call per column per row.
    Linhas(QSqlDatabase& db, const QString& tabela, const QStringList& colunas)
    {
        if (db::isPostgres(db)) {
            m_bulk = std::make_unique<db::BulkInsert>(db, tabela, colunas);
            return;
        }
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral("?");
        m_cmd = std::make_unique<Comando>(
            db, QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')));
    }
    void numero(double v)
    {
        if (m_cmd)
            return m_cmd->numero(v);
        // On PostgreSQL the values of a row gather in m_linha until executar hands the whole row
        // to the bulk insert; NaN becomes a null QVariant.
        m_linha.append(std::isnan(v) ? QVariant() : QVariant(v));
    }
    void inteiro(qint64 v)
    {
        if (m_cmd)
            return m_cmd->inteiro(v);
        m_linha.append(QVariant(qlonglong(v)));
    }
    void valor(const QVariant& v)
    {
        if (m_cmd)
            return m_cmd->valor(v);
        m_linha.append(v);
    }
    void executar()
    {
        if (m_cmd)
            return m_cmd->executar();
        // The row is cleared only after a successful add; a failure throws, and the surrounding
        // transaction rolls back.
        if (Status s = m_bulk->add(m_linha); !s)
            throw DbError(s.message().toStdString());
        m_linha.clear();
    }
    // On PostgreSQL this must run after the last row, before any other statement uses the
    // connection. On SQLite every row is already inserted, so it does nothing.
    void terminar()
    {
        if (m_bulk)
            if (Status s = m_bulk->finish(); !s)
                throw DbError(s.message().toStdString());
    }

private:
    std::unique_ptr<Comando> m_cmd;
    std::unique_ptr<db::BulkInsert> m_bulk;
    QVariantList m_linha;
};

// "yyyy-MM-dd HH:mm:ss" read digit by digit (a list of 100,000 sample times).
QDateTime quandoDeTexto(const QString& t)
{
    // Fields are read at fixed positions 0, 5, 8, 11, 14 and 17, and the separators are skipped by
    // position. Text shorter than 19 characters gives an invalid QDateTime.
    if (t.size() < 19)
        return {};
    auto n = [&](int i, int k) {
        int v = 0;
        for (int j = i; j < i + k; ++j)
            v = v * 10 + (t[j].unicode() - u'0');
        return v;
    };
    return QDateTime(QDate(n(0, 4), n(5, 2), n(8, 2)), QTime(n(11, 2), n(14, 2), n(17, 2)));
}

// Prepares, binds positionally and executes, throwing DbError on either failure. The returned
// query is forward-only and positioned before its first row.
QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text().toStdString());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    return q;
}

// Runs body in one transaction: a refusal or a failure rolls everything back.
Status emTransacao(QSqlDatabase& db, const std::function<void()>& body)
{
    // If the transaction cannot start, an error is returned before body runs.
    if (!data::beginTransaction(db))
        return Status::error(QStringLiteral("Não foi possível iniciar a gravação: ") + db.lastError().text());
    try {
        body();
    } catch (const Recusa& r) {
        // Recusa is caught before std::exception, so a refusal rolls back and keeps its own status
        // and level.
        db.rollback();
        return r.status;
    } catch (const std::exception& e) {
        db.rollback();
        return Status::error(QStringLiteral("Erro no banco de dados: ") + QString::fromUtf8(e.what()));
    }
    // After a failed commit the error text is saved first, and then a rollback is still issued.
    if (!db.commit()) {
        const QString err = db.lastError().text();
        db.rollback();
        return Status::error(QStringLiteral("Não foi possível gravar: ") + err);
    }
    return Status::ok();
}

// Reads outside a transaction: a failure becomes an Error status.
template <class T>
Result<T> lendo(const std::function<T()>& body)
{
    // No transaction is opened, so each query stands on its own. A Recusa becomes its own status,
    // and any other exception becomes an error status.
    try {
        return body();
    } catch (const Recusa& r) {
        return r.status;
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Erro no banco de dados: ") + QString::fromUtf8(e.what()));
    }
}

QString letra(VibCanal c) { return c == VibCanal::A ? QStringLiteral("A") : QStringLiteral("B"); }
// The channel letter picks the table: B gives tb_vib_comCB, tb_vib_res_c_avCB, tb_vib_res_f_avCB
// and tb_vib_freq_f_cb, the last in lower case.
QString tabelaComp(VibCanal c) { return QStringLiteral("tb_vib_comC") + letra(c); }
QString tabelaAmostras(VibCanal c) { return QStringLiteral("tb_vib_res_c_avC") + letra(c); }
QString tabelaFinais(VibCanal c) { return QStringLiteral("tb_vib_res_f_avC") + letra(c); }
QString tabelaEspectro(VibCanal c) { return QStringLiteral("tb_vib_freq_f_c") + letra(c).toLower(); }

// The stored date and time of a history row as one comparable text.
const char* kQuando = "(substr(Data, 1, 10) || ' ' || substr(Hora, 12, 8))";
// Same layout as kQuando builds in SQL, so the bounds compare as text, and "yyyy-MM-dd HH:mm:ss"
// sorts in time order.
QString quandoTexto(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QDateTime quando(const QVariant& data, const QVariant& hora)
{
    return QDateTime(db::toDate(data), db::toTime(hora));
}

VibMontagem lerMontagemOuFalha(QSqlDatabase& db, qint64 idVib)
{
    // After InterDL come ten columns per channel: type, three axes, three weightings (the P
    // columns) and three sensitivities. Channel c therefore starts at column 1 + 10c, so channel
    // B's type is column 11.
    QStringList cols{QStringLiteral("InterDL")};
    for (const char* c : {"CanalA", "CanalB"})
        for (const char* p : {"Tipo_", "Eixo1_", "Eixo2_", "Eixo3_", "Eixo1P_", "Eixo2P_", "Eixo3P_", "Sns1_", "Sns2_",
                              "Sns3_"})
            cols << QString::fromLatin1(p) + QString::fromLatin1(c);
    QSqlQuery q = run(db, QStringLiteral("select %1 from tb_vib_cab where ID = ?").arg(cols.join(u',')), {idVib});
    // A missing evaluation throws a warning refusal, which callers turn into their returned
    // status.
    if (!q.next())
        throw Recusa{Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idVib))};
    VibMontagem m;
    m.interDL = q.value(0).toDouble();
    for (int c = 0; c < 2; ++c) {
        const int b = 1 + c * 10;
        VibCanalMontagem& k = m.canal[c];
        k.tipo = q.value(b).toString().trimmed();
        for (int i = 0; i < 3; ++i) {
            k.eixo[i] = q.value(b + 1 + i).toString().trimmed();
            k.ponderacao[i] = q.value(b + 4 + i).toString().trimmed();
            k.sensibilidade[i] = q.value(b + 7 + i).toDouble();
        }
    }
    return m;
}

void exigirMesmoIntervalo(const VibMontagem& fonte, const VibMontagem& atual, qint64 idFonte)
{
    // Intervals count as equal within 1e-9. The test is a negated less-than, so a NaN interval is
    // also refused.
    if (!(std::abs(fonte.interDL - atual.interDL) < 1e-9))
        throw Recusa{Status::warning(
            QStringLiteral("A avaliação %1 não tem o mesmo intervalo de registro da avaliação atual.").arg(idFonte))};
}

VibPeriodo periodoDaLinha(const QSqlQuery& q)
{
    // ID, ID_Vib, Data1, Hora1, Origem1, Data2, Hora2, Origem2, Selecao, Entrada, Saida
    VibPeriodo p;
    p.id = q.value(0).toLongLong();
    p.idVib = q.value(1).toLongLong();
    p.data1 = db::toDate(q.value(2));
    p.hora1 = db::toTime(q.value(3));
    p.origem1 = q.value(4).toString();
    p.data2 = db::toDate(q.value(5));
    p.hora2 = db::toTime(q.value(6));
    p.origem2 = q.value(7).toString();
    // Column order follows kColunasPeriodo. A period is marked only when Selecao is exactly "1"
    // after trimming.
    p.selecao = q.value(8).toString().trimmed() == u"1";
    p.entrada = db::toDateTime(q.value(9));
    p.saida = db::toDateTime(q.value(10));
    return p;
}

const char* kColunasPeriodo = "ID, ID_Vib, Data1, Hora1, Origem1, Data2, Hora2, Origem2, Selecao, Entrada, Saida";

VibPeriodo lerPeriodo(QSqlDatabase& db, qint64 idPeriodo)
{
    QSqlQuery q = run(db, QStringLiteral("select %1 from tb_vib_eve_c where ID = ?").arg(QLatin1String(kColunasPeriodo)),
                      {idPeriodo});
    // An unknown period ID is a warning refusal, not an error.
    if (!q.next())
        throw Recusa{Status::warning(QString::fromUtf8(kVibMsgEventoNaoSelecionado))};
    return periodoDaLinha(q);
}

// Appends the periods of an evaluation's events to the working list.
std::vector<VibPeriodo> gravarPeriodosDe(QSqlDatabase& db, qint64 idVib)
{
    std::vector<VibEvento> eventos;
    // Events are read in ID order, which is the order the pairing relies on. This function appends
    // to the list without clearing it; montarPeriodos clears first, while importarPeriodos adds to
    // what is there.
    QSqlQuery q = run(db, QStringLiteral("select Data, Hora, Origem from tb_vib_eve where ID_Vib = ? order by ID"), {idVib});
    while (q.next())
        eventos.push_back({db::toDate(q.value(0)), db::toTime(q.value(1)), q.value(2).toString()});
    std::vector<VibPeriodo> periodos = vibParearEventos(idVib, eventos);
    for (VibPeriodo& p : periodos) {
        // Each period is stored unmarked with no entry or exit, and its new key is written back
        // into the returned vector.
        QSqlQuery ins = run(db,
                            db::returningKey(db, QStringLiteral("insert into tb_vib_eve_c (ID_Vib, Data1, Hora1, Origem1, "
                                                                "Data2, Hora2, Origem2, Selecao) values (?, ?, ?, ?, ?, ?, ?, ?)")),
                            {idVib, db::fromDate(p.data1), db::fromTime(p.hora1), p.origem1, db::fromDate(p.data2),
                             db::fromTime(p.hora2), p.origem2, QStringLiteral("0")});
        p.id = db::insertedKey(ins).toLongLong();
    }
    return periodos;
}

// The meter's cumulative VDV of one channel letter at the history row just
// before a time (0 when there is none), as the component calculation takes it.
void vdvAntes(QSqlDatabase& db, qint64 idVib, const QString& canal, const QDateTime& t, double out[3])
{
    // Takes the latest row strictly before t, so the sample at t itself is excluded. For a
    // stretch's first sample, this is the value the meter had just before the stretch. NULL
    // columns and a missing row both read as 0.
    QSqlQuery q = run(db,
                      QStringLiteral("select VVDVj_%1X, VVDVj_%1Y, VVDVj_%1Z from tb_vib_med where ID_Vib = ? and "
                                     "(Data < ? or (Data = ? and Hora < ?)) order by Data desc, Hora desc limit 1")
                          .arg(canal),
                      {idVib, db::fromDate(t.date()), db::fromDate(t.date()), db::fromTime(t.time())});
    for (int a = 0; a < 3; ++a)
        out[a] = 0;
    if (q.next())
        for (int a = 0; a < 3; ++a)
            out[a] = q.value(a).isNull() ? 0.0 : q.value(a).toDouble();
}

void apagarComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom)
{
    // Sample, final-result and spectrum rows of the component are deleted first, and the component
    // row last.
    run(db, QStringLiteral("delete from %1 where ID_Com = ?").arg(tabelaAmostras(canal)), {idCom});
    run(db, QStringLiteral("delete from %1 where ID_Com = ?").arg(tabelaFinais(canal)), {idCom});
    run(db, QStringLiteral("delete from %1 where ID_Com = ?").arg(tabelaEspectro(canal)), {idCom});
    run(db, QStringLiteral("delete from %1 where ID = ?").arg(tabelaComp(canal)), {idCom});
}

qint64 avaliacaoDoComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom)
{
    QSqlQuery q = run(db, QStringLiteral("select ID_Vib from %1 where ID = ?").arg(tabelaComp(canal)), {idCom});
    // Also serves as an existence check: a component ID not present in this channel's table gives
    // a warning refusal.
    if (!q.next())
        throw Recusa{Status::warning(QStringLiteral("Componente %1 não encontrada no canal %2.").arg(idCom).arg(letra(canal)))};
    return q.value(0).toLongLong();
}

// The channel's result after a change of its components; a refusal (no
// journey yet, no component) only leaves the print flag cleared.
void recalcularCanal(QSqlDatabase& db, VibCanal canal, qint64 idVib, VibPrintFlags* flags)
{
    // The calculation writes into its own local flags, so the caller's flag for this channel ends
    // as its earlier value AND the calculation's success. It can be cleared here but never set.
    // With no flags pointer the result is computed and not kept.
    VibPrintFlags proprio;
    const bool componenteCorrente = flags ? (*flags)[canal] : true;
    const Result<VibChannelResult> r = calcularResultadoCanal(db, canal, idVib, &proprio);
    if (flags)
        (*flags)[canal] = componenteCorrente && r.isOk();
}

}  // namespace

Result<VibMontagem> lerMontagem(QSqlDatabase& db, qint64 idVib)
{
    return lendo<VibMontagem>([&] { return lerMontagemOuFalha(db, idVib); });
}

Result<std::vector<VibPeriodo>> montarPeriodos(QSqlDatabase& db, qint64 idVib)
{
    std::vector<VibPeriodo> out;
    const Status st = emTransacao(db, [&] {
        // The whole working list is cleared, not only this evaluation's periods, and then
        // refilled, all in one transaction, so a failure keeps the old list.
        lerMontagemOuFalha(db, idVib);  // the evaluation exists
        run(db, QStringLiteral("delete from tb_vib_eve_c"));
        out = gravarPeriodosDe(db, idVib);
    });
    if (!st)
        return st;
    return out;
}

Result<std::vector<VibPeriodo>> lerPeriodos(QSqlDatabase& db)
{
    return lendo<std::vector<VibPeriodo>>([&] {
        std::vector<VibPeriodo> out;
        QSqlQuery q = run(db, QStringLiteral("select %1 from tb_vib_eve_c order by ID").arg(QLatin1String(kColunasPeriodo)));
        while (q.next())
            out.push_back(periodoDaLinha(q));
        return out;
    });
}

Result<int> importarPeriodos(QSqlDatabase& db, qint64 idVibFonte, qint64 idVibAtual)
{
    int n = 0;
    const Status st = emTransacao(db, [&] {
        // Both evaluations must exist, and they must differ and share the recording interval. At
        // least one current channel must be fed by the source. The existence checks run before the
        // identity check, so an unknown ID is reported even when both IDs are equal.
        const VibMontagem atual = lerMontagemOuFalha(db, idVibAtual);
        const VibMontagem fonte = lerMontagemOuFalha(db, idVibFonte);
        if (idVibFonte == idVibAtual)
            throw Recusa{Status::warning(QStringLiteral("Os períodos desta avaliação já estão na lista."))};
        exigirMesmoIntervalo(fonte, atual, idVibFonte);
        if (!vibCanalFonte(fonte, atual, VibCanal::A) && !vibCanalFonte(fonte, atual, VibCanal::B))
            throw Recusa{Status::warning(QString::fromUtf8(kVibMsgTipoCanal))};
        // The returned count is the number of periods appended, which can be 0 when the source has
        // fewer than two events.
        n = int(gravarPeriodosDe(db, idVibFonte).size());
    });
    if (!st)
        return st;
    return n;
}

Status removerPeriodo(QSqlDatabase& db, qint64 idPeriodo, qint64 idVibAtual)
{
    return emTransacao(db, [&] {
        const VibPeriodo p = lerPeriodo(db, idPeriodo);
        // Only imported periods can be removed. A period of the current evaluation is refused, and
        // an unknown ID is refused by lerPeriodo.
        if (p.idVib == idVibAtual)
            throw Recusa{Status::warning(QString::fromUtf8(kVibMsgEventoNaoRemovivel))};
        run(db, QStringLiteral("delete from tb_vib_eve_c where ID = ?"), {idPeriodo});
    });
}

Status marcarPeriodo(QSqlDatabase& db, qint64 idPeriodo, bool marcado)
{
    return emTransacao(db, [&] {
        // Read only to refuse an unknown ID; otherwise the update would silently change nothing.
        lerPeriodo(db, idPeriodo);
        run(db, QStringLiteral("update tb_vib_eve_c set Selecao = ? where ID = ?"),
            {marcado ? QStringLiteral("1") : QStringLiteral("0"), idPeriodo});
    });
}

namespace {

Result<bool> definirLimite(QSqlDatabase& db, qint64 idPeriodo, const QDateTime& amostra, bool entrada)
{
    bool aceito = false;
    const Status st = emTransacao(db, [&] {
        const VibPeriodo p = lerPeriodo(db, idPeriodo);
        // A sample that would put the entry after the exit, or the exit before the entry, gives
        // false without writing; this is not an error status.
        aceito = entrada ? vibPodeSerEntrada(p, amostra) : vibPodeSerSaida(p, amostra);
        if (aceito)
            run(db, QStringLiteral("update tb_vib_eve_c set %1 = ? where ID = ?")
                        .arg(entrada ? QStringLiteral("Entrada") : QStringLiteral("Saida")),
                {db::fromDateTime(amostra), idPeriodo});
    });
    if (!st)
        return st;
    return aceito;
}

}  // namespace

Result<bool> definirEntrada(QSqlDatabase& db, qint64 idPeriodo, const QDateTime& amostra)
{
    return definirLimite(db, idPeriodo, amostra, true);
}

Result<bool> definirSaida(QSqlDatabase& db, qint64 idPeriodo, const QDateTime& amostra)
{
    return definirLimite(db, idPeriodo, amostra, false);
}

Result<std::vector<VibAmostraHistorico>> amostrasDoPeriodo(QSqlDatabase& db, const VibPeriodo& p)
{
    return lendo<std::vector<VibAmostraHistorico>>([&] {
        std::vector<VibAmostraHistorico> out;
        // Selects the evaluation's history rows whose combined date-time text lies between the
        // period's start and end, both inclusive, ordered by time and then ID. The times come back
        // through quandoDeTexto from that same text.
        db::RowCursor c(db,
                           QStringLiteral("select ID, %1 from tb_vib_med where ID_Vib = ? and %1 >= ? and %1 <= ? "
                                          "order by Data, Hora, ID")
                               .arg(QLatin1String(kQuando)),
                           {p.idVib, quandoTexto(p.inicio()), quandoTexto(p.fim())});
        while (c.next())
            out.push_back({c.int64(0), quandoDeTexto(c.text(1))});
        if (!c.error().isEmpty())
            throw DbError(c.error().toStdString());
        return out;
    });
}

Result<std::vector<VibAvaliacaoResumo>> avaliacoesCompativeis(QSqlDatabase& db, qint64 idVibAtual, const QDate& de,
                                                              const QDate& ate)
{
    return lendo<std::vector<VibAvaliacaoResumo>>([&] {
        const VibMontagem atual = lerMontagemOuFalha(db, idVibAtual);
        std::vector<VibAvaliacaoResumo> out;
        // Dates are filtered in SQL on the first ten characters of Data as ISO text, and the
        // current evaluation is excluded. Rows whose InterDL differs by 1e-9 or more are then
        // dropped in code; channel types are not compared here.
        QSqlQuery q = run(db,
                          QStringLiteral("select ID, EmpresaAvaliada, Avaliado, Matricula, Modelo, Data, Hora, NumSerie, "
                                         "Tipo_CanalA, Tipo_CanalB, InterDL from tb_vib_cab where substr(Data, 1, 10) >= ? "
                                         "and substr(Data, 1, 10) <= ? and ID <> ? order by Data, Hora, ID"),
                          {de.toString(Qt::ISODate), ate.toString(Qt::ISODate), idVibAtual});
        while (q.next()) {
            if (!(std::abs(q.value(10).toDouble() - atual.interDL) < 1e-9))
                continue;
            VibAvaliacaoResumo r;
            r.id = q.value(0).toLongLong();
            r.empresa = q.value(1).toString();
            r.avaliado = q.value(2).toString();
            r.matricula = q.value(3).toString();
            r.modelo = q.value(4).toString();
            r.data = db::toDate(q.value(5));
            r.hora = db::toTime(q.value(6));
            r.numSerie = q.value(7).toString();
            r.tipoCanalA = q.value(8).toString();
            r.tipoCanalB = q.value(9).toString();
            out.push_back(r);
        }
        return out;
    });
}

Result<VibTrecho> trechoPorAmostras(QSqlDatabase& db, qint64 primeira, qint64 ultima)
{
    return lendo<VibTrecho>([&] {
        // Reads one sample's evaluation and time, refusing when the ID is not in the history.
        auto ler = [&](qint64 id, qint64* idVib) {
            QSqlQuery q = run(db, QStringLiteral("select ID_Vib, Data, Hora from tb_vib_med where ID = ?"), {id});
            if (!q.next())
                throw Recusa{Status::warning(QStringLiteral("Amostra %1 não encontrada no histórico.").arg(id))};
            *idVib = q.value(0).toLongLong();
            return quando(q.value(1), q.value(2));
        };
        qint64 a = 0, b = 0;
        VibTrecho t;
        t.de = ler(primeira, &a);
        t.ate = ler(ultima, &b);
        t.idVib = a;
        // Both samples must belong to one evaluation and be in time order; equal times are
        // accepted.
        if (a != b)
            throw Recusa{Status::warning(QStringLiteral("As amostras %1 e %2 são de avaliações diferentes.")
                                             .arg(primeira)
                                             .arg(ultima))};
        if (t.ate < t.de)
            throw Recusa{Status::warning(
                QStringLiteral("A amostra de saída (%1) é anterior à de entrada (%2).").arg(ultima).arg(primeira))};
        return t;
    });
}

Result<VibCanal> canalDoComponente(QSqlDatabase& db, qint64 idCom, std::optional<VibCanal> canal,
                                   std::optional<qint64> amostra)
{
    return lendo<VibCanal>([&] {
        std::vector<VibCanal> achados;
        for (VibCanal c : {VibCanal::A, VibCanal::B}) {
            if (canal && *canal != c)
                continue;
            // With a sample ID, that sample must sit in this channel's sample table for the
            // component; without one, the component row must exist. Only the channel given in
            // canal is looked at when it is set.
            QSqlQuery q = amostra ? run(db, QStringLiteral("select count(*) from %1 where ID_Com = ? and ID = ?")
                                                .arg(tabelaAmostras(c)),
                                        {idCom, *amostra})
                                  : run(db, QStringLiteral("select count(*) from %1 where ID = ?").arg(tabelaComp(c)),
                                        {idCom});
            if (q.next() && q.value(0).toLongLong() > 0)
                achados.push_back(c);
        }
        if (achados.empty() && amostra)
            throw Recusa{Status::warning(
                QStringLiteral("A amostra %1 não pertence à componente %2.").arg(*amostra).arg(idCom))};
        if (achados.empty())
            throw Recusa{Status::warning(QStringLiteral("Componente %1 não encontrada.").arg(idCom))};
        // The same component ID can exist in both channel tables, so an ambiguous match needs the
        // channel given.
        if (achados.size() > 1)
            throw Recusa{Status::warning(
                QStringLiteral("Há uma componente %1 em cada canal; informe o canal (--channel A|B).").arg(idCom))};
        return achados.front();
    });
}

Result<qint64> adicionarComponente(QSqlDatabase& db, qint64 idVib, VibCanal canal, const std::vector<VibTrecho>& trechos,
                                   const VibDadosComponente& dados, VibPrintFlags* flags)
{
    // An empty stretch list is refused before any transaction starts, and the flags stay untouched
    // in that case.
    if (trechos.empty())
        return Status::warning(QStringLiteral("Marque ao menos um período para a componente."));
    qint64 idCom = 0;
    const QString L = letra(canal);
    const Status copia = emTransacao(db, [&] {
        const VibMontagem atual = lerMontagemOuFalha(db, idVib);
        // Written as not-greater-than-zero, so a NaN interval is refused too. The interval later
        // becomes the duration added to each stretch.
        if (!(atual.interDL > 0))
            throw Recusa{Status::warning(QStringLiteral("O intervalo de registro da avaliação (InterDL) deve ser maior "
                                                        "que zero; a componente não foi criada."))};
        // Every stretch is checked before anything is written.
        std::vector<VibCanal> fontes;
        for (const VibTrecho& t : trechos) {
            // A stretch of the current evaluation reuses its setup, while any other evaluation is
            // read and must share the interval and have a matching channel. fontes[k] keeps the
            // source letter of each stretch.
            const VibMontagem fonte = t.idVib == idVib ? atual : lerMontagemOuFalha(db, t.idVib);
            exigirMesmoIntervalo(fonte, atual, t.idVib);
            const std::optional<VibCanal> f = vibCanalFonte(fonte, atual, canal);
            if (!f)
                throw Recusa{Status::warning(QString::fromUtf8(kVibMsgTipoCanal))};
            fontes.push_back(*f);
        }

        // The component row is inserted first to obtain its key. The accumulated figures start at
        // zero, and TempoAmost is written after the copy.
        QSqlQuery comp = run(db,
                             db::returningKey(db, QStringLiteral("insert into %1 (ID_Vib, Componente, TempoExp, NRep, "
                                                                 "TempoTotalExp, NCiclo, TempoExpTotJornada, AREP, VDVjix, "
                                                                 "VDVjiy, VDVjiz, VDVexpjix, VDVexpjiy, VDVexpjiz) values "
                                                                 "(?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)")
                                                      .arg(tabelaComp(canal))),
                             {idVib, dados.nome, durationToDb(dados.tempoExp), dados.nRep, durationToDb(0), dados.nCiclo,
                              durationToDb(0)});
        idCom = db::insertedKey(comp).toLongLong();

        // The target columns are 7 fixed ones, then per axis its label and six measures: 7 + 3 x 7
        // = 28, the same order in which each sample row is bound below.
        QStringList cols{QStringLiteral("ID_Com"), QStringLiteral("Seq"), QStringLiteral("ID_VIB"),
                         QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("NivelBat"), QStringLiteral("ATIVO")};
        const char* medidas[] = {"VMedAMR_", "VMax_", "VMin_", "VPico_", "VPicoPico_", "VVDVj_"};
        for (const char* e : {"X", "Y", "Z"}) {
            cols << QStringLiteral("Eixo") + QLatin1String(e);
            for (const char* m : medidas)
                cols << QLatin1String(m) + QLatin1String(e);
        }
        // Writes the per-sample VDV increments of all six axes back into the history rows; the
        // statement is reused for every stretch.
        Comando inc(db, QStringLiteral("update tb_vib_med set VVDVj_AXi = ?, VVDVj_AYi = ?, VVDVj_AZi = ?, "
                                       "VVDVj_BXi = ?, VVDVj_BYi = ?, VVDVj_BZi = ? where ID = ?"));

        // Numbers the samples across all stretches, so Seq continues from one stretch to the next.
        // A final value of 0 means nothing was copied.
        int seq = 0;
        std::vector<VibTrechoTempo> tempos;
        // The component's cumulative VDV per axis at the end of the previous copied stretch.
        double base[3] = {0, 0, 0};
        for (size_t k = 0; k < trechos.size(); ++k) {
            const VibTrecho& t = trechos[k];
            const QString F = letra(fontes[k]);
            // The source letter F picks the columns: with F = B it reads BX, VMedAMR_BX and so on.
            // The six meter VDV columns are always read, whatever F is.
            QStringList sel{QStringLiteral("ID"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("NivelBat")};
            for (const char* e : {"X", "Y", "Z"}) {
                sel << F + QLatin1String(e);
                for (const char* m : medidas)
                    sel << QLatin1String(m) + F + QLatin1String(e);
            }
            for (const char* c : {"AX", "AY", "AZ", "BX", "BY", "BZ"})
                sel << QStringLiteral("VVDVj_") + QLatin1String(c);
            // 4 + 3 x 7 = 25 columns, then the six cumulative VDVs.
            struct Linha {
                qint64 id;
                QVariantList valores;
                double vdv6[6];
            };
            std::vector<Linha> linhas;
            {
                db::RowCursor c(db,
                                   QStringLiteral("select %1 from tb_vib_med where ID_Vib = ? and %2 >= ? and %2 <= ? "
                                                  "order by Data, Hora, ID")
                                       .arg(sel.join(u','), QLatin1String(kQuando)),
                                   {t.idVib, quandoTexto(t.de), quandoTexto(t.ate)});
                while (c.next()) {
                    Linha l;
                    l.id = c.int64(0);
                    // valores holds columns 1 to 24 shifted by one: 0 Data, 1 Hora, 2 NivelBat,
                    // then axis e from 3 + 7e (its label, five measures, and the source VVDVj at 3
                    // + 7e + 6, which the copy replaces).
                    for (int i = 1; i < 25; ++i)
                        l.valores << c.value(i);
                    for (int i = 0; i < 6; ++i)
                        l.vdv6[i] = c.isNull(25 + i) ? 0.0 : c.number(25 + i);
                    linhas.push_back(std::move(l));
                }
                if (!c.error().isEmpty())
                    throw DbError(c.error().toStdString());
            }
            // A stretch without samples adds no time and leaves seq unchanged.
            if (linhas.empty())
                continue;
            // Rows are in time order, so the first and last rows bound the stretch's sampled time.
            const QDateTime primeira = quando(linhas.front().valores[0], linhas.front().valores[1]);
            const QDateTime ultima = quando(linhas.back().valores[0], linhas.back().valores[1]);
            tempos.push_back({primeira, ultima});

            // The meter's increments of the period, all six axes.
            std::vector<double> incs[6];
            // Increments are computed per stretch, so each stretch's first sample keeps its full
            // cumulative value as its increment.
            for (int a = 0; a < 6; ++a) {
                std::vector<double> v;
                v.reserve(linhas.size());
                for (const Linha& l : linhas)
                    v.push_back(l.vdv6[a]);
                incs[a] = vibIncrementosVdv(v);
            }
            for (size_t i = 0; i < linhas.size(); ++i) {
                for (int a = 0; a < 6; ++a)
                    inc.numero(incs[a][i]);
                inc.inteiro(linhas[i].id);
                inc.executar();
            }

            // One cumulative VDV series across the component's periods.
            double antes[3];
            // antes is the source channel's meter VDV just before this stretch. base is read only
            // for the first stretch with samples, from the current evaluation and channel at that
            // stretch's start; later stretches take it from the previous stretch's end.
            vdvAntes(db, t.idVib, F, primeira, antes);
            if (seq == 0)
                vdvAntes(db, idVib, L, primeira, base);
            // Source channel A's meter VDV is at vdv6[0..2], and B's at vdv6[3..5].
            const int off = fontes[k] == VibCanal::A ? 0 : 3;
            double fim[3] = {base[0], base[1], base[2]};
            // One bulk writer per stretch, created after vdvAntes and ended by terminar before the
            // next stretch queries the connection again.
            Linhas ins(db, tabelaAmostras(canal), cols);
            for (const Linha& l : linhas) {
                ins.inteiro(idCom);
                ins.inteiro(++seq);
                ins.inteiro(idVib);
                for (int i = 0; i < 3; ++i)  // Data, Hora, NivelBat
                    ins.valor(l.valores[i]);
                // ATIVO is stored as 1 for every copied sample.
                ins.inteiro(1);
                for (int e = 0; e < 3; ++e) {
                    const int b = 3 + e * 7;
                    for (int m = 0; m < 6; ++m)  // axis label and five measures
                        ins.valor(l.valores[b + m]);
                    // Every row of the stretch uses the same base and antes, so the stored series
                    // continues from where the previous stretch ended. The last row's value
                    // becomes the next base.
                    fim[e] = vibVdvContinuado(base[e], antes[e], l.vdv6[off + e]);
                    ins.numero(fim[e]);
                }
                ins.executar();
            }
            ins.terminar();
            for (int e = 0; e < 3; ++e)
                base[e] = fim[e];
        }
        // With no sample copied, the refusal also rolls back the component row and the increments
        // already written.
        if (seq == 0)
            throw Recusa{Status::warning(
                QStringLiteral("Nenhuma amostra do histórico nos períodos escolhidos; a componente não foi criada."))};

        VibComponentInput in;
        in.tempoAmost = vibTempoAmostrado(tempos, atual.interDL);
        in.tempoExp = dados.tempoExp;
        in.nRep = dados.nRep;
        in.nCiclo = dados.nCiclo;
        // A refusal here also undoes the whole copy.
        if (Status st = checkVibComponent(in); !st)
            throw Recusa{st};
        run(db, QStringLiteral("update %1 set TempoAmost = ? where ID = ?").arg(tabelaComp(canal)),
            {durationToDb(in.tempoAmost), idCom});
    });
    // After a failed copy the channel's flag is cleared, and nothing is left stored.
    if (!copia) {
        if (flags)
            (*flags)[canal] = false;
        return copia;
    }

    // The figures; a component whose figures cannot be computed is taken away again.
    Status st = calcularComponente(db, canal, idCom, flags);
    if (st)
        st = validarComponente(db, canal, idCom, flags);
    if (!st) {
        if (flags)
            (*flags)[canal] = false;
        const Status volta = emTransacao(db, [&] { apagarComponente(db, canal, idCom); });
        if (!volta)
            return st.prefixed(volta.message() + QStringLiteral("; "));
        return st;
    }
    // The channel result is refreshed only after the new component validated.
    recalcularCanal(db, canal, idVib, flags);
    return idCom;
}

Result<qint64> adicionarPeriodosMarcados(QSqlDatabase& db, qint64 idVib, VibCanal canal, VibPrintFlags* flags)
{
    const Result<std::vector<VibPeriodo>> periodos = lerPeriodos(db);
    if (!periodos)
        return periodos.status();
    std::vector<VibTrecho> trechos;
    std::vector<qint64> usados;
    for (const VibPeriodo& p : *periodos)
        if (p.selecao) {
            // A marked period becomes a stretch from its entry, or its start, to its exit, or its
            // end. With nothing marked, adicionarComponente refuses with a warning.
            trechos.push_back({p.idVib, vibInicioTrecho(p), vibFimTrecho(p)});
            usados.push_back(p.id);
        }
    Result<qint64> r = adicionarComponente(db, idVib, canal, trechos, VibDadosComponente{}, flags);
    if (!r)
        return r;
    // After success, the used periods lose their mark and limits. If that fails, the new component
    // stays, and the new ID is returned with an info status carrying the message.
    const Status limpa = emTransacao(db, [&] {
        for (qint64 id : usados)
            run(db, QStringLiteral("update tb_vib_eve_c set Selecao = ?, Entrada = null, Saida = null where ID = ?"),
                {QStringLiteral("0"), id});
    });
    if (!limpa)
        return Result<qint64>(*r, Status::info(limpa.message()));
    return r;
}

Status excluirComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags)
{
    qint64 idVib = 0;
    const Status st = emTransacao(db, [&] {
        idVib = avaliacaoDoComponente(db, canal, idCom);
        apagarComponente(db, canal, idCom);
    });
    // The flag is cleared first, so a failed delete leaves it cleared.
    if (flags)
        (*flags)[canal] = false;
    if (!st)
        return st;
    // The remaining components' result; stays not current when it cannot be computed.
    if (flags)
        (*flags)[canal] = true;
    recalcularCanal(db, canal, idVib, flags);
    return Status::info(QString::fromUtf8(kVibMsgComponenteExcluida));
}

Status cortarComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, qint64 primeira, qint64 ultima,
                        VibPrintFlags* flags)
{
    Result<QList<qint64>> ids = lendo<QList<qint64>>([&] {
        avaliacaoDoComponente(db, canal, idCom);
        QList<qint64> todos;
        QSqlQuery q = run(db, QStringLiteral("select ID from %1 where ID_Com = ? order by Seq, ID").arg(tabelaAmostras(canal)),
                          {idCom});
        while (q.next())
            todos << q.value(0).toLongLong();
        // Samples are ordered by Seq, and the kept range runs from primeira to ultima inclusive:
        // with IDs 10, 11, 12, 13, primeira 11 and ultima 12 give 11, 12.
        const qsizetype i = todos.indexOf(primeira), j = todos.indexOf(ultima);
        for (qint64 id : {primeira, ultima})
            if (!todos.contains(id))
                throw Recusa{Status::warning(
                    QStringLiteral("A amostra %1 não pertence à componente %2.").arg(id).arg(idCom))};
        if (j < i)
            throw Recusa{Status::warning(
                QStringLiteral("A amostra final (%1) vem antes da inicial (%2).").arg(ultima).arg(primeira))};
        return todos.mid(i, j - i + 1);
    });
    if (!ids) {
        if (flags)
            (*flags)[canal] = false;
        return ids.status();
    }
    Status st = cortarAmostras(db, canal, idCom, *ids, flags);
    if (st)
        st = validarComponente(db, canal, idCom, flags);
    // The channel is recomputed only when the cut and validation succeeded and the component's
    // evaluation could be read again.
    if (st) {
        const Result<qint64> idVib = lendo<qint64>([&] { return avaliacaoDoComponente(db, canal, idCom); });
        if (idVib)
            recalcularCanal(db, canal, *idVib, flags);
    }
    return st;
}

Status redefinirComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags)
{
    // The lookup both refuses an unknown component, clearing the flag, and gives the evaluation
    // whose channel is recomputed at the end.
    const Result<qint64> idVib = lendo<qint64>([&] { return avaliacaoDoComponente(db, canal, idCom); });
    if (!idVib) {
        if (flags)
            (*flags)[canal] = false;
        return idVib.status();
    }
    Status st = redefinirAmostras(db, canal, idCom, flags);
    if (st)
        st = validarComponente(db, canal, idCom, flags);
    if (st)
        recalcularCanal(db, canal, *idVib, flags);
    return st;
}

}  // namespace qhs::vibration
