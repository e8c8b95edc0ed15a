/*
 * Writes parsed monitor and sensor records into the database and keeps their raw text copies on
 * disk. A download ends by saving the received lines as a copy, then reading that copy back,
 * parsing it and passing the staged rows to gravarMonitor or gravarSensor, so a fresh download and
 * a later reload of the copy follow one path. Each store opens one transaction, collects the keys
 * of rows already present for the instrument over the input's date range, and inserts only rows
 * whose keys are new. Statement failures travel as the local Falha to the catch of the store
 * function, which turns them into an error result.
 */
#include "heat/CalorvaStore.h"

#include "heat/Transacao.h"
#include "platform/DbValue.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace qhs::heat {

namespace {

// Carries a driver's error text from preparar or executar up to the catch in gravarMonitor or
// gravarSensor; it derives from no exception type, so only a catch of Falha itself stops it.
struct Falha {
    QString msg;
};

// Prepares sql on db and throws Falha with the driver's text when that fails, so callers never
// hold an unprepared query.
QSqlQuery preparar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Falha{q.lastError().text()};
    return q;
}

void executar(QSqlQuery& q, const QVariantList& args)
{
    // Binds by position: args[0] fills the first ?, so the list order must match the statement's
    // placeholders; a prepared insert is rebound this way once per row.
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(i, args[i]);
    if (!q.exec())
        throw Falha{q.lastError().text()};
}

// A reading or position passes no extra, so its key ends in a bare separator; only points and
// events add their tag or event number after it.
QString chave(const QVariant& data, const QVariant& hora, const QString& extra = {})
{
    // Stored text on either engine (a typed engine gives dates back as QDateTime).
    return db::asStored(data).toString() + QLatin1Char('|') + db::asStored(hora).toString() + QLatin1Char('|') + extra;
}

// Keys "Data|Hora|extra" already stored for one instrument between two dates.
QSet<QString> jaGravadas(QSqlDatabase& db, const QString& sql, const QString& instrumento, const QDate& de,
                         const QDate& ate)
{
    QSet<QString> s;
    QSqlQuery q = preparar(db, sql);
    // The rows are read once, straight into the set, so no scrolling back is needed.
    q.setForwardOnly(true);
    // The sql must take instrument, first date and last date as its three placeholders and select
    // date, time and extra as columns 0 to 2.
    executar(q, {instrumento, db::fromDate(de), db::fromDate(ate)});
    while (q.next())
        s.insert(chave(q.value(0), q.value(1), q.value(2).toString()));
    return s;
}

// Smallest and largest data over rows, for any type with a QDate member named data; with no rows
// both stay invalid, which is why every caller checks for emptiness first.
template <class Rows>
std::pair<QDate, QDate> faixa(const Rows& rows)
{
    QDate de, ate;
    for (const auto& r : rows) {
        if (!de.isValid() || r.data < de)
            de = r.data;
        if (!ate.isValid() || r.data > ate)
            ate = r.data;
    }
    return {de, ate};
}

// The readings of one bar (monitor or sensor) into tb_temperatura, inside the
// caller's transaction; rows already stored for the bar, day and time are
// left out and counted. Throws like executar().
void gravarLeituras(QSqlDatabase& db, const QString& regua, const std::vector<LeituraMonitor>& leituras,
                    ResumoGravacao& r)
{
    // No readings: neither the select nor the insert runs.
    if (leituras.empty())
        return;
    const auto [de, ate] = faixa(leituras);
    QSet<QString> existentes = jaGravadas(
        db, QStringLiteral("select Data, Hora, '' from tb_temperatura where Regua = ? and Data between ? and ?"), regua,
        de, ate);
    QSqlQuery ins = preparar(db, QStringLiteral("insert into tb_temperatura (Regua, Data, Hora, TempBS, TempBU, "
                                                "TempBG, Umidade, DataCalibracao) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const LeituraMonitor& l : leituras) {
        const QVariant d = db::fromDate(l.data), h = db::fromTime(l.hora);
        const QString k = chave(d, h);
        // A key already in the table for this bar, or already met earlier in this same input, is
        // skipped and counted in repetidas.
        if (existentes.contains(k)) {
            ++r.repetidas;
            continue;
        }
        // Adding the key just written makes a second copy of the same bar, day and time within
        // leituras count as repeated too.
        existentes.insert(k);
        // A missing calibration date binds a null QVariant.
        executar(ins, {regua, d, h, l.tempBS, l.tempBU, l.tempBG, l.umidade,
                       l.dataCalibracao ? db::fromDate(*l.dataCalibracao) : QVariant()});
        ++r.leituras;
    }
}

// Joins the notes into one info status, one line each; with nothing to report the summary goes
// back plain. Example: repetidas 3 and two bad lines give two lines, the repeat count and
// resumoLinhasRuins' text.
Result<ResumoGravacao> comNota(ResumoGravacao r, const std::vector<LinhaRuim>& ruins)
{
    QStringList nota;
    if (r.repetidas > 0)
        nota << QStringLiteral("%1 registros já gravados por outra importação foram ignorados.").arg(r.repetidas);
    if (!ruins.empty())
        nota << resumoLinhasRuins(ruins);
    if (nota.isEmpty())
        return r;
    return Result<ResumoGravacao>(r, Status::info(nota.join(QLatin1Char('\n'))));
}

}  // namespace

Result<ResumoGravacao> gravarMonitor(QSqlDatabase& db, const StagingMonitor& st)
{
    ResumoGravacao r;
    // Bad lines are counted even when nothing is written.
    r.linhasRuins = static_cast<int>(st.ruins.size());
    Transacao tr(db);
    // Without a begun transaction nothing is attempted.
    if (!tr.iniciada())
        return Status::error(QStringLiteral("Erro ao gravar as leituras: %1").arg(tr.erroInicio()));
    try {
        // Readings go first, then points; a Falha from either leaves the transaction unconfirmed
        // and lands in the catch below.
        gravarLeituras(db, st.regua, st.leituras, r);
        if (!st.pontos.empty()) {
            const auto [de, ate] = faixa(st.pontos);
            QSet<QString> existentes = jaGravadas(
                db, QStringLiteral("select Data, Hora, IButton from tb_ponto where NSerieRegua = ? and Data between ? and ?"),
                st.regua, de, ate);
            QSqlQuery ins = preparar(
                db, QStringLiteral("insert into tb_ponto (Data, Hora, IButton, NSerieRegua, Tipo) values (?, ?, ?, ?, ?)"));
            for (const PontoMonitor& p : st.pontos) {
                const QVariant d = db::fromDate(p.data), h = db::fromTime(p.hora);
                // A point's key also carries its tag, so two tags read at the same bar, day and
                // time are both kept.
                const QString k = chave(d, h, p.iButton);
                if (existentes.contains(k)) {
                    ++r.repetidas;
                    continue;
                }
                existentes.insert(k);
                executar(ins, {d, h, p.iButton, st.regua, p.tipo});
                ++r.pontos;
            }
        }
        QString erro;
        // The counters in r are returned only after a successful commit; a failed commit goes
        // through data::falhaConfirmacao with the connection's last error.
        if (!tr.confirmar(&erro))
            return data::falhaConfirmacao(db, db.lastError(), QStringLiteral("Erro ao gravar as leituras: %1").arg(erro));
    } catch (const Falha& f) {
        // Falha holds only text, so an empty QSqlError goes alongside the message.
        return data::falhaGravacao(db, QSqlError(), QStringLiteral("Erro ao gravar as leituras: %1").arg(f.msg));
    }
    return comNota(r, st.ruins);
}

Result<ResumoGravacao> gravarSensor(QSqlDatabase& db, const StagingSensor& st)
{
    ResumoGravacao r;
    r.linhasRuins = static_cast<int>(st.ruins.size());
    Transacao tr(db);
    if (!tr.iniciada())
        return Status::error(QStringLiteral("Erro ao gravar dados de leitura: %1").arg(tr.erroInicio()));
    try {
        // Order inside the one transaction: events, then readings through gravarLeituras with the
        // serial number as the bar, then GPS positions.
        if (!st.eventos.empty()) {
            const auto [de, ate] = faixa(st.eventos);
            QSet<QString> existentes = jaGravadas(
                db, QStringLiteral("select DATA, HORA, EVENTO from tb_tempevento where NSERIE = ? and DATA between ? and ?"),
                st.nSerie, de, ate);
            QSqlQuery ins = preparar(
                db, QStringLiteral("insert into tb_tempevento (NSERIE, DATA, HORA, EVENTO) values (?, ?, ?, ?)"));
            for (const EventoSensor& e : st.eventos) {
                const QVariant d = db::fromDate(e.data), h = db::fromTime(e.hora);
                // Events are keyed by their number as text, so different events at the same
                // instant are all kept.
                const QString k = chave(d, h, QString::number(e.evento));
                if (existentes.contains(k)) {
                    ++r.repetidas;
                    continue;
                }
                existentes.insert(k);
                executar(ins, {st.nSerie, d, h, e.evento});
                ++r.eventos;
            }
        }
        gravarLeituras(db, st.nSerie, st.leituras, r);
        if (!st.posicoes.empty()) {
            const auto [de, ate] = faixa(st.posicoes);
            QSet<QString> existentes = jaGravadas(
                db, QStringLiteral("select DATA, HORA, '' from tb_temp_gps where NSERIE = ? and DATA between ? and ?"),
                st.nSerie, de, ate);
            QSqlQuery ins = preparar(db, QStringLiteral("insert into tb_temp_gps (NSERIE, DATA, HORA, LATITUDE, LONGITUDE) "
                                                        "values (?, ?, ?, ?, ?)"));
            for (const PosicaoSensor& p : st.posicoes) {
                const QVariant d = db::fromDate(p.data), h = db::fromTime(p.hora);
                // A position's key is date and time only: a second fix at the same second counts
                // as repeated.
                const QString k = chave(d, h);
                if (existentes.contains(k)) {
                    ++r.repetidas;
                    continue;
                }
                existentes.insert(k);
                executar(ins, {st.nSerie, d, h, p.latitude, p.longitude});
                ++r.posicoes;
            }
        }
        QString erro;
        if (!tr.confirmar(&erro))
            return data::falhaConfirmacao(db, db.lastError(), QStringLiteral("Erro ao gravar dados de leitura: %1").arg(erro));
    } catch (const Falha& f) {
        return data::falhaGravacao(db, QSqlError(), QStringLiteral("Erro ao gravar dados de leitura: %1").arg(f.msg));
    }
    return comNota(r, st.ruins);
}

Result<QString> gravarCopia(const QString& pasta, const QString& nome, const QStringList& linhas)
{
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        return Status::error(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(pasta)));
    const QString caminho = QDir(pasta).filePath(nome);
    // QSaveFile writes to a temporary file and replaces caminho only on commit, so a failed write
    // leaves an earlier copy unchanged.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return Status::error(QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString()));
    for (const QString& l : linhas) {
        // Every line, the last included, is written as Latin-1 followed by CR LF.
        f.write(l.toLatin1());
        f.write("\r\n");
    }
    if (!f.commit())
        return Status::error(QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString()));
    return caminho;
}

Result<QStringList> lerCopia(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return Status::warning(QString::fromUtf8(kMsgErroAberturaArquivo));
    const QByteArray bytes = f.readAll();
    // Copies edited into UTF-8 are read as UTF-8; the instrument's own as Latin-1.
    QString texto = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode to replacement characters; finding one sends the whole
    // file through Latin-1 instead.
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Drops trailing empty entries: the CR LF that gravarCopia writes after the last line would
    // otherwise leave one. Example: "a\r\nb\r\n" becomes a, b, empty after the split, and comes
    // out as a, b.
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

Result<ResumoGravacao> carregarCopiaMonitor(QSqlDatabase& db, const QString& caminho, const QString& nSerie)
{
    Result<QStringList> linhas = lerCopia(caminho);
    // A file that cannot be opened stops here with lerCopia's warning.
    if (!linhas)
        return linhas.status();
    // lerRegistrosMonitor parses the lines; its staging, bad lines included, goes straight to
    // gravarMonitor.
    return gravarMonitor(db, lerRegistrosMonitor(*linhas, nSerie));
}

Result<ResumoGravacao> carregarCopiaSensor(QSqlDatabase& db, const QString& caminho, const QString& nSerie,
                                           const QString& versao)
{
    Result<QStringList> linhas = lerCopia(caminho);
    if (!linhas)
        return linhas.status();
    return gravarSensor(db, lerRegistrosSensor(*linhas, nSerie, versao));
}

Result<ResumoGravacao> concluirDownloadMonitor(QSqlDatabase& db, const QString& pastaTrabalho, const QString& nSerie,
                                               const QStringList& linhas)
{
    // The copy is written first and the database is loaded from that file, not from linhas, so a
    // download and a later reload take the same path; nomeCopiaMonitor gives the file name.
    const Result<QString> copia = gravarCopia(QDir(pastaTrabalho).filePath(QString::fromLatin1(kPastaCopiaMonitor)),
                                              nomeCopiaMonitor(nSerie), linhas);
    // No copy on disk, nothing stored.
    if (!copia)
        return copia.status();
    return carregarCopiaMonitor(db, *copia, nSerie);
}

Result<ResumoGravacao> concluirDownloadSensor(QSqlDatabase& db, const QString& pastaTrabalho, const QString& nSerie,
                                              const QString& entrada, const QString& versao,
                                              const QStringList& linhas)
{
    // Same order as concluirDownloadMonitor, with the sensor's folder and a name built from the
    // serial number and entrada.
    const Result<QString> copia = gravarCopia(QDir(pastaTrabalho).filePath(QString::fromLatin1(kPastaCopiaSensor)),
                                              nomeCopiaSensor(nSerie, entrada), linhas);
    if (!copia)
        return copia.status();
    return carregarCopiaSensor(db, *copia, nSerie, versao);
}

}  // namespace qhs::heat
