/*
 * Builds and maintains heat evaluations: creating the evaluation header, listing candidate bars
 * and reading times, copying a bar's readings into an evaluation event, filling in event data and
 * recomputing each copied reading's index, and switching the evaluation's norm. Candidates come
 * from the badge's numbered points when the evaluation has a badge, otherwise from every reading
 * stored in the period. Writing functions open a Transacao, run statements through preparar and
 * executar, which throw Falha on driver errors, and throw Recusa for refusals; both are caught at
 * the function's end and turned into a Status with the transaction left unconfirmed. A few pure
 * rules (numbering, overlap, worst hour, field checks) use no database.
 */
#include "heat/MontagemAvaliacao.h"
#include "platform/SqlDialect.h"

#include "heat/CalculoIBUTGDb.h"
#include "heat/Transacao.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/RowCursor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <exception>

namespace qhs::heat {

namespace {

// Driver error text thrown by preparar and executar; each public function catches it and reports
// it through erroBanco as an error.
struct Falha : std::exception {
    QString msg;
    explicit Falha(QString m) : msg(std::move(m)) {}
};

// A refusal inside a transaction: rolls back and comes out as this Status.
struct Recusa : std::exception {
    // Returned exactly as thrown by the catch that stops it, where a Falha is wrapped as an error
    // instead.
    Status status;
    explicit Recusa(Status s) : status(std::move(s)) {}
};

QSqlQuery preparar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Falha(q.lastError().text());
    return q;
}

void executar(QSqlQuery& q, const QVariantList& args)
{
    // Positional binding: args[i] fills the i-th placeholder.
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(i, args[i]);
    if (!q.exec())
        throw Falha(q.lastError().text());
}

// Prepared, forward-only and already executed; the caller steps through it with next().
QSqlQuery consulta(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q = preparar(db, sql);
    q.setForwardOnly(true);
    executar(q, args);
    return q;
}

// For statements whose result is not read, such as updates and deletes.
void comando(QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = preparar(db, sql);
    executar(q, args);
}

// Seconds since midnight as a bound time value; QTime::addSecs wraps past midnight, so 90000
// becomes 01:00:00.
QVariant horaBanco(int segundos)
{
    return db::fromTime(QTime(0, 0).addSecs(segundos));
}

// The same conversion as text for messages: 3661 gives 01:01:01.
QString textoHora(int segundos)
{
    return QTime(0, 0).addSecs(segundos).toString(QStringLiteral("HH:mm:ss"));
}

// The fields of tb_avaliacao that candidates, times and events need.
struct CabecalhoAvaliacao {
    QString norma;
    QString iButton;
    QDate inicio, fim;
};

// A missing evaluation throws Recusa, so every caller returns a warning for it; driver errors
// throw Falha.
CabecalhoAvaliacao lerCabecalho(QSqlDatabase& db, qint64 idAvaliacao)
{
    QSqlQuery q = consulta(db, QStringLiteral("select norma, IButton, DataInicio, DataFim from tb_avaliacao where ID = ?"),
                           {idAvaliacao});
    if (!q.next())
        throw Recusa(Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idAvaliacao)));
    // Norm and badge come back trimmed, so the tb_norma lookup and the length test in comCracha
    // ignore padding.
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), db::toDate(q.value(2)),
            db::toDate(q.value(3))};
}

// The norm's row in tb_norma; nullopt when unknown.
std::optional<NormaCalor> lerNorma(QSqlDatabase& db, const QString& descricao)
{
    // Looked up by exact description.
    QSqlQuery q = consulta(db, QStringLiteral("select ID, Descricao, unidade from tb_norma where Descricao = ?"), {descricao});
    if (!q.next())
        return std::nullopt;
    return NormaCalor{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

// Formats a database error as an error Status, oque naming the operation that failed.
Status erroBanco(const QString& oque, const QString& detalhe)
{
    return Status::error(QStringLiteral("Erro ao %1: %2").arg(oque, detalhe));
}

// The badge reads within the evaluation's period, numbered.
struct LeituraCracha {
    QDate data;
    // Seconds since midnight.
    int hora = 0;
    QString regua;
    // Pair number from numerarLeiturasCracha; 0 for a type that is neither E nor S.
    int evento = 0;
};

// Reads the badge's points in the evaluation's period ordered by bar, date and time, then numbers
// them in that order; the counter is not reset between bars, so numbering runs on across them.
std::vector<LeituraCracha> leiturasCracha(QSqlDatabase& db, const CabecalhoAvaliacao& cab)
{
    QSqlQuery q = consulta(db, QStringLiteral("select Data, Hora, NSerieRegua, Tipo from tb_ponto where IButton = ? "
                                              "and Data >= ? and Data <= ? order by NSerieRegua, Data, Hora"),
                           {cab.iButton, db::fromDate(cab.inicio), db::fromDate(cab.fim)});
    std::vector<LeituraCracha> ls;
    QStringList tipos;
    while (q.next()) {
        // evento is filled only after the loop, since the numbering needs the whole list of types.
        ls.push_back({db::toDate(q.value(0)), segundosDoDia(q.value(1)), q.value(2).toString(), 0});
        tipos << q.value(3).toString().trimmed();
    }
    const std::vector<int> n = numerarLeiturasCracha(tipos);
    for (size_t i = 0; i < ls.size(); ++i)
        ls[i].evento = n[i];
    return ls;
}

// A badge of two or more characters switches candidates and times to the badge's points; anything
// shorter, empty included, means the whole period's readings are used.
bool comCracha(const CabecalhoAvaliacao& cab)
{
    return cab.iButton.size() >= 2;
}

// ExecutaMontagem, inside the caller's transaction: copies the readings of the
// event's bar on its day from HoraE to HoraS into tb_tempavind (temperatures
// in ºF when the norm's unit is ºF), then HoraE/HoraS := the first and last
// copied reading times. Returns how many were copied.
int executaMontagem(QSqlDatabase& db, qint64 idEvento, qint64 idAvaliacao, bool fahrenheit)
{
    // A missing event is a failure here, not a refusal.
    QSqlQuery ev = consulta(db, QStringLiteral("select NSerieRegua, DataE, HoraE, HoraS from tb_avind where ID = ?"), {idEvento});
    if (!ev.next())
        throw Falha(QStringLiteral("evento %1 não encontrado").arg(idEvento));
    const QString regua = ev.value(0).toString();
    // Bound again in their stored form: the server's driver gives a date whose
    // local midnight a daylight-saving change skipped as an invalid date-time.
    const QVariant data = db::asStored(ev.value(1)), horaE = db::asStored(ev.value(2)), horaS = db::asStored(ev.value(3));
    // One insert-select copies the rows with both keys bound as constants; for a ºF norm the three
    // temperatures are converted in SQL, so 25 ºC is stored as 77.
    QSqlQuery ins = preparar(db, QStringLiteral("insert into tb_tempavind (ID_Avaliacao, ID_AvInd, Data, Hora, Regua, "
                                                "Umidade, MPerfil, MCalc, Tipo, DataCalibracao, TempBU, TempBS, TempBG) "
                                                "select ?, ?, Data, Hora, Regua, Umidade, MPerfil, MCalc, Tipo, "
                                                "DataCalibracao, %1, %2, %3 from tb_temperatura "
                                                "where Regua = ? and Data = ? and Hora >= ? and Hora <= ? order by Hora, ID")
                                     .arg(fahrenheit ? QStringLiteral("TempBU * 1.8 + 32") : QStringLiteral("TempBU"),
                                          fahrenheit ? QStringLiteral("TempBS * 1.8 + 32") : QStringLiteral("TempBS"),
                                          fahrenheit ? QStringLiteral("TempBG * 1.8 + 32") : QStringLiteral("TempBG")));
    // Bound in placeholder order: evaluation and event keys for the selected constants, then bar,
    // day, HoraE and HoraS for the filter, both times inclusive.
    executar(ins, {idAvaliacao, idEvento, regua, data, horaE, horaS});
    // A count of -1, when the driver does not know it, is treated like 0: nothing copied and the
    // event's times untouched.
    const int n = ins.numRowsAffected();
    if (n <= 0)
        return 0;
    // The event's span shrinks to the readings actually copied: a request from 08:00:00 to
    // 09:00:00 whose first and last readings are at 08:00:05 and 08:59:58 stores those two times.
    QSqlQuery lim = consulta(db, QStringLiteral("select min(Hora), max(Hora) from tb_tempavind where ID_AvInd = ?"), {idEvento});
    if (lim.next())
        comando(db, QStringLiteral("update tb_avind set HoraE = ?, HoraS = ? where ID = ?"),
                {lim.value(0), lim.value(1), idEvento});
    return n;
}

}  // namespace

// ---- Pure rules ------------------------------------------------------------------------

std::vector<int> numerarLeiturasCracha(const QStringList& tipos)
{
    std::vector<int> r;
    r.reserve(static_cast<size_t>(tipos.size()));
    // Each E takes the current number, each S takes it and then advances, so an entry and the exit
    // after it share a number; any other type gets 0. Example: E, S, X, E, S gives 1, 1, 0, 2, 2,
    // and E, E, S gives 1, 1, 1.
    int contador = 1;
    for (const QString& t : tipos) {
        if (t.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0) {
            r.push_back(contador);
        } else if (t.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
            r.push_back(contador);
            ++contador;
        } else {
            r.push_back(0);
        }
    }
    return r;
}

// Closed intervals: spans that only touch also overlap, so 08:00 to 09:00 and 09:00 to 10:00 meet.
bool horariosSobrepostos(int e1, int s1, int e2, int s2)
{
    return e1 <= s2 && e2 <= s1;
}

// Slides a one-hour window by 60 seconds from t0 and keeps the one with the highest mean
// ibutgDecimos; leituras must be sorted by horaSegundos, since both window ends only move forward.
std::optional<JanelaDesfavoravel> procurarHoraDesfavoravel(const std::vector<LeituraJanela>& leituras, int t0, int tl)
{
    std::optional<JanelaDesfavoravel> melhor;
    size_t ini = 0, fim = 0;  // readings [ini, fim) lie in the window
    long long soma = 0;
    // A start is tried while at least 61 minutes remain before tl. Example: t0 = 0 and tl = 7200
    // try the starts 0, 60, ..., 3540.
    for (int s = t0; tl - s >= 61 * 60; s += 60) {
        // A window covers s to s + 3600, both ends inclusive.
        const int e = s + 60 * 60;
        // Readings up to the window's end join the sum and those before its start leave it; each
        // reading enters and leaves once, so the scan is linear.
        while (fim < leituras.size() && leituras[fim].horaSegundos <= e)
            soma += leituras[fim++].ibutgDecimos;
        while (ini < fim && leituras[ini].horaSegundos < s)
            soma -= leituras[ini++].ibutgDecimos;
        // The recorded start is the first reading inside the window, which can come later than s.
        const int n = static_cast<int>(fim - ini);
        if (n == 0)
            continue;  // a window that cannot be evaluated
        // soma/n > melhor.soma/melhor.n, exactly; equal keeps the earlier start.
        if (!melhor || soma * melhor->n > melhor->somaDecimos * n)
            melhor = JanelaDesfavoravel{leituras[ini].horaSegundos, soma, n};
    }
    return melhor;
}

// For these three norms atividadesDaNorma reads the metabolic rate from TaxaMetabW.
bool normaComVestimenta(const QString& norma)
{
    return norma == QLatin1String(kNHO062017) || norma == QLatin1String(kNHO062025) ||
           norma == QLatin1String(kNR152019);
}

Status verificarDadosEvento(const DadosEvento& d, CampoEvento* campo)
{
    // Records the failing field in campo when a pointer is given and returns the warning; checks
    // run in order and stop at the first failure.
    auto recusa = [&](CampoEvento c, const QString& msg) {
        if (campo)
            *campo = c;
        return Status::warning(msg);
    };
    // Reset first, so data that passes leaves Nenhum.
    if (campo)
        *campo = CampoEvento::Nenhum;
    const bool pontoValido = d.descPonto == QLatin1String(kTrabalho) || d.descPonto == QLatin1String(kDescanso);
    if (!pontoValido)
        return recusa(CampoEvento::DescPonto, QString::fromUtf8(kMsgSelecionePonto));
    // A missing or negative technical judgement time is refused; concluirEvento relies on this to
    // dereference jTecnicoSegundos.
    if (!d.jTecnicoSegundos || *d.jTecnicoSegundos < 0)
        return recusa(CampoEvento::JTecnico, QStringLiteral("Informe o \"Julgamento Ténico\""));
    if (d.pontoMedicao.trimmed().isEmpty())
        return recusa(CampoEvento::PontoMedicao, QStringLiteral("Informe o \"Ponto de Medição\""));
    if (d.descPonto.isEmpty())
        return recusa(CampoEvento::DescPonto, QStringLiteral("Informe a \"Definição do Ponto de Medição\""));
    if (d.ambiente != QLatin1String(kInterno) && d.ambiente != QLatin1String(kExterno))
        return recusa(CampoEvento::Ambiente, QStringLiteral("Informe o \"Ambiente (Interno/Externo)\""));
    // An activity type without a metabolic rate is refused too, which concluirEvento relies on for
    // taxaMetab.
    if (d.tpAtividade.trimmed().isEmpty() || !d.taxaMetab)
        return recusa(CampoEvento::TPAtividade, QStringLiteral("Informe o \"Tipo de Atividade\""));
    if (d.descAtividade.trimmed().isEmpty())
        return recusa(CampoEvento::DescAtividade, QStringLiteral("Informe a \"Descrição do Tipo de Atividade\""));
    return Status::ok();
}

// ---- New evaluation ----------------------------------------------------------------------

Result<qint64> criarAvaliacao(QSqlDatabase& db, const NovaAvaliacao& n)
{
    // Checks needing no database run before the transaction: an invalid date or an end day earlier
    // than the start day is refused.
    if (!n.dataInicio.isValid() || !n.dataFim.isValid() || n.dataFim < n.dataInicio)
        return Status::warning(QStringLiteral("Período inválido: a data final é anterior à inicial."));
    // A badge has at most 12 characters.
    if (n.iButton.size() > 12)
        return Status::warning(QStringLiteral("O número do crachá tem no máximo 12 caracteres."));
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("criar a avaliação"), tr.erroInicio());
    try {
        // The norm must exist in tb_norma under this exact description.
        if (!lerNorma(db, n.norma))
            throw Recusa(Status::warning(QStringLiteral("Critério de julgamento \"%1\" não encontrado.").arg(n.norma)));
        QSqlQuery p = consulta(db, QStringLiteral("select Nome, Matricula, Depto, Cargo, Funcao, GES, tipodoc, numdoc, Empresa "
                                                  "from tb_avaliado where ID = ?"),
                               {n.idAvaliado});
        if (!p.next())
            throw Recusa(Status::warning(QStringLiteral("Avaliado %1 não encontrado.").arg(n.idAvaliado)));
        // The evaluated person's own company is the default, replaced when idEmpresaAvaliada is
        // given.
        QString empresaAvaliada = p.value(8).toString();
        // Looks up a company name by key: no key gives an empty name, an unknown key a refusal
        // naming its role.
        auto empresa = [&](const std::optional<qint64>& id, const char* papel) -> QString {
            if (!id)
                return {};
            QSqlQuery e = consulta(db, QStringLiteral("select Empresa from tb_empresa where ID = ?"), {*id});
            if (!e.next())
                throw Recusa(Status::warning(QStringLiteral("Empresa %1 %2 não encontrada.").arg(*id).arg(QLatin1String(papel))));
            return e.value(0).toString();
        };
        if (n.idEmpresaAvaliada)
            empresaAvaliada = empresa(n.idEmpresaAvaliada, "avaliada");
        const QString empresaAvaliadora = empresa(n.idEmpresaAvaliadora, "avaliadora");
        // Evaluator fields stay null when no evaluator is given.
        QVariant avaliador, tipoDocAvaliador, numDocAvaliador;
        if (n.idAvaliador) {
            QSqlQuery a = consulta(db, QStringLiteral("select Nome, tipodoc, numdoc from tb_avaliado where ID = ?"), {*n.idAvaliador});
            if (!a.next())
                throw Recusa(Status::warning(QStringLiteral("Avaliador %1 não encontrado.").arg(*n.idAvaliador)));
            avaliador = a.value(0), tipoDocAvaliador = a.value(1), numDocAvaliador = a.value(2);
        }
        // Empty text is stored as SQL NULL.
        auto texto = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        // The insert goes through db::returningKey, and the new ID is read with db::insertedKey
        // once it has run.
        QSqlQuery ins = preparar(db, db::returningKey(db, QStringLiteral(
                                         "insert into tb_avaliacao (Avaliado, Matricula, Depto, Cargo, Funcao, GrpHomogeneo, "
                                         "tipodoc_avaliado, numdoc_avaliado, EmpresaAvaliada, id_emp_avaliada, "
                                         "EmpresaAvaliadora, id_emp_avaliadora, Avaliador, tipodoc_avaliador, numdoc_avaliador, "
                                         "DataInicio, DataFim, norma, descanso, Regime, aclimatizado, IButton, UpdateData) "
                                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
        // Values follow the 23 columns in order; GrpHomogeneo is stored upper-cased and UpdateData
        // gets the current local time.
        executar(ins, {p.value(0), p.value(1), p.value(2), p.value(3), p.value(4), p.value(5).toString().toUpper(), p.value(6),
                       p.value(7), texto(empresaAvaliada),
                       n.idEmpresaAvaliada ? QVariant(*n.idEmpresaAvaliada) : QVariant(), texto(empresaAvaliadora),
                       n.idEmpresaAvaliadora ? QVariant(*n.idEmpresaAvaliadora) : QVariant(), avaliador, tipoDocAvaliador,
                       numDocAvaliador, db::fromDate(n.dataInicio), db::fromDate(n.dataFim), n.norma, texto(n.descanso),
                       texto(n.regime), texto(n.aclimatizado), texto(n.iButton),
                       db::fromDateTime(QDateTime::currentDateTime())});
        const qint64 id = db::insertedKey(ins).toLongLong();
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("criar a avaliação"), erro);
        return id;
    } catch (const Recusa& r) {
        return r.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("criar a avaliação"), f.msg);
    }
}

// ---- Candidates ----------------------------------------------------------------------------

Result<std::vector<CandidatoRegua>> candidatosMontagem(QSqlDatabase& db, qint64 idAvaliacao)
{
    try {
        const CabecalhoAvaliacao cab = lerCabecalho(db, idAvaliacao);
        std::vector<CandidatoRegua> r;
        // Without a badge, every distinct date, bar and event number stored in the period is a
        // candidate.
        if (!comCracha(cab)) {
            QSqlQuery q = consulta(db, QStringLiteral("select distinct Data, Regua, Evento from tb_temperatura "
                                                      "where Data >= ? and Data <= ? order by Data, Regua, Evento"),
                                   {db::fromDate(cab.inicio), db::fromDate(cab.fim)});
            while (q.next())
                r.push_back({db::toDate(q.value(0)), q.value(1).toString(), q.value(2).toInt()});
        } else {
            // With a badge, numbered points become candidates once per event number, date and bar;
            // points numbered 0 are skipped.
            for (const LeituraCracha& l : leiturasCracha(db, cab)) {
                if (l.evento == 0)
                    continue;
                // A linear search keeps the first occurrence and the order of leiturasCracha.
                const bool existe = std::any_of(r.begin(), r.end(), [&](const CandidatoRegua& c) {
                    return c.evento == l.evento && c.data == l.data && c.regua == l.regua;
                });
                if (!existe)
                    r.push_back({l.data, l.regua, l.evento});
            }
        }
        // No candidate at all is a warning, not an empty list.
        if (r.empty())
            return Status::warning(QString::fromUtf8(kMsgSemRegistros));
        return r;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler os registros do período"), f.msg);
    }
}

Result<std::vector<HorarioLeitura>> horariosCandidatos(QSqlDatabase& db, qint64 idAvaliacao, const CandidatoRegua& c)
{
    try {
        const CabecalhoAvaliacao cab = lerCabecalho(db, idAvaliacao);
        // Without a badge the whole day, 0 to 86399 seconds, is searched.
        int de = 0, ate = 24 * 3600 - 1;
        if (comCracha(cab)) {
            std::vector<LeituraCracha> doEvento;
            // Points are chosen by event number only, then ordered by date and time.
            for (const LeituraCracha& l : leiturasCracha(db, cab))
                if (l.evento == c.evento)
                    doEvento.push_back(l);
            std::sort(doEvento.begin(), doEvento.end(), [](const LeituraCracha& a, const LeituraCracha& b) {
                return a.data != b.data ? a.data < b.data : a.hora < b.hora;
            });
            // A badge event with no points gives an empty list, not a warning.
            if (doEvento.empty())
                return std::vector<HorarioLeitura>{};
            // The first point opens the span and the second, when present, closes it; with a
            // single point the span runs to the day's end. Example: points at 08:00:00 and
            // 12:30:00 give 28800 to 45000.
            de = doEvento[0].hora;
            if (doEvento.size() > 1)
                ate = doEvento[1].hora;
        }
        // A day of one-second readings is 86,400 rows: read forward, once.
        db::RowCursor q(db,
                           QStringLiteral("select Hora from tb_temperatura where Regua = ? and Data = ? "
                                          "and Hora >= ? and Hora <= ? order by Hora, ID"),
                           {c.regua, db::fromDate(c.data), horaBanco(de), horaBanco(ate)});
        std::vector<HorarioLeitura> r;
        while (q.next())
            r.push_back({c.data, q.isNull(0) ? -1 : segundosDoDia(q.text(0)), c.regua});
        // RowCursor reports errors through error() rather than throwing, so the check follows the
        // loop and turns the text into Falha.
        if (!q.error().isEmpty())
            throw Falha(q.error());
        return r;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler os horários"), f.msg);
    }
}

// ---- Events -----------------------------------------------------------------------------------

Result<qint64> adicionarEvento(QSqlDatabase& db, qint64 idAvaliacao, const QString& regua, const QDate& data,
                               int horaE, int horaS)
{
    // Refused before any transaction: a negative entry, an exit before the entry or an invalid
    // date; equal times are allowed.
    if (horaE < 0 || horaS < horaE || !data.isValid())
        return Status::warning(QStringLiteral("Horário de saída anterior ao de entrada."));
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("incluir o evento"), tr.erroInicio());
    try {
        const CabecalhoAvaliacao cab = lerCabecalho(db, idAvaliacao);
        // An unknown norm is not refused here; it only means readings are copied without ºF
        // conversion.
        const std::optional<NormaCalor> norma = lerNorma(db, cab.norma);
        // A reading of the day belongs to one event at most: a span that meets
        // an event of the evaluation on the same day is refused.
        QSqlQuery sob = consulta(db, QStringLiteral("select HoraE, HoraS from tb_avind where ID_Avaliacao = ? and DataE = ?"),
                                 {idAvaliacao, db::fromDate(data)});
        while (sob.next()) {
            const int e = segundosDoDia(sob.value(0)), s = segundosDoDia(sob.value(1));
            // Stored events whose times do not parse, -1 here, are skipped.
            if (e >= 0 && s >= 0 && horariosSobrepostos(horaE, horaS, e, s))
                throw Recusa(Status::warning(QString::fromUtf8(kMsgEventoIncompativel)));
        }
        QSqlQuery ins = preparar(db, db::returningKey(db, QStringLiteral("insert into tb_avind (ID_Avaliacao, DataE, DataS, "
                                                                         "HoraE, HoraS, NSerieRegua, capuz) values "
                                                                         "(?, ?, ?, ?, ?, ?, 0)")));
        // The event opens and closes on the same date, with capuz starting at 0.
        executar(ins, {idAvaliacao, db::fromDate(data), db::fromDate(data), horaBanco(horaE), horaBanco(horaS), regua});
        const qint64 id = db::insertedKey(ins).toLongLong();
        // The copy runs in this same transaction, so it sees the new event's key and may narrow
        // its times.
        const int n = executaMontagem(db, id, idAvaliacao, norma && norma->fahrenheit());
        // An event with no readings is refused, thrown as Recusa so the insert above is never
        // confirmed.
        if (n == 0)
            throw Recusa(Status::warning(QStringLiteral("Nenhuma leitura da régua %1 em %2 entre %3 e %4.")
                                             .arg(regua, fmt::date(data), textoHora(horaE), textoHora(horaS))));
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("incluir o evento"), erro);
        return id;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        // Overlaps are refused above; a failed write here is the database's,
        // and the event goes with it (rolled back).
        return erroBanco(QStringLiteral("incluir o evento"), f.msg);
    }
}

Result<EventoHoraDesfavoravel> eventoHoraDesfavoravel(QSqlDatabase& db, qint64 idAvaliacao, const CandidatoRegua& c)
{
    Result<std::vector<HorarioLeitura>> horarios = horariosCandidatos(db, idAvaliacao, c);
    if (!horarios)
        return horarios.status();
    // Sixty candidate times or fewer are too few to search.
    if (horarios->size() <= 60)
        return Status::warning(QString::fromUtf8(kMsgPeriodoCurto));
    // The search limits are the first and last candidate times, which follow the badge span when
    // there is one.
    const int t0 = horarios->front().horaSegundos, tl = horarios->back().horaSegundos;
    std::vector<LeituraJanela> leituras;
    try {
        // Windows are scored over all readings of the bar's day, each index computed as for an
        // external environment, with null temperatures taken as 0.
        db::RowCursor q(db,
                           QStringLiteral("select Hora, TempBS, TempBU, TempBG from tb_temperatura "
                                          "where Regua = ? and Data = ? order by Hora, ID"),
                           {c.regua, db::fromDate(c.data)});
        while (q.next()) {
            const int h = q.isNull(0) ? -1 : segundosDoDia(q.text(0));
            // Readings without a time are left out of the scan.
            if (h >= 0)
                leituras.push_back({h, ibutgDecimos(Ambiente::Externo, q.isNull(1) ? 0 : q.number(1),
                                                    q.isNull(2) ? 0 : q.number(2), q.isNull(3) ? 0 : q.number(3))});
        }
        if (!q.error().isEmpty())
            throw Falha(q.error());
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler as leituras"), f.msg);
    }
    const std::optional<JanelaDesfavoravel> j = procurarHoraDesfavoravel(leituras, t0, tl);
    if (!j)
        return Status::warning(QString::fromUtf8(kMsgSemJanela));
    // The event runs 59 minutes from the worst window's start, clipped at 23:59:59: a start of
    // 36000 gives 10:00:00 to 10:59:00.
    Result<qint64> id = adicionarEvento(db, idAvaliacao, c.regua, c.data, j->inicioSegundos,
                                        std::min(j->inicioSegundos + 59 * 60, 24 * 3600 - 1));
    if (!id)
        return id.status();
    // Success carries an info note with the start time and the window's mean to one decimal.
    const QString nota = QStringLiteral("Início hora mais desfavorável: %1 | %2")
                             .arg(textoHora(j->inicioSegundos), fmt::number(j->media(), 1));
    return Result<EventoHoraDesfavoravel>(EventoHoraDesfavoravel{*id, *j}, Status::info(nota));
}

// ---- Event data --------------------------------------------------------------------------------

Result<std::vector<AtividadeEvento>> atividadesDaNorma(QSqlDatabase& db, qint64 idAvaliacao)
{
    try {
        const CabecalhoAvaliacao cab = lerCabecalho(db, idAvaliacao);
        const std::optional<NormaCalor> norma = lerNorma(db, cab.norma);
        if (!norma)
            return Status::warning(QStringLiteral("Informe o \"Critério de julgamento\" antes de continuar"));
        // For norms of normaComVestimenta column 2 (TaxaMetabW) is read, otherwise column 1
        // (TaxaMetab).
        const bool watts = normaComVestimenta(norma->descricao);
        // Only activities linked to the evaluation's norm through ID_Norma.
        QSqlQuery q = consulta(db, QStringLiteral("select ID, TaxaMetab, TaxaMetabW, TpAtividade, DescAtividade from tb_tpatividade "
                                                  "where ID_Norma = ? order by Norma, TaxaMetab, Revisao, AnoRev"),
                               {norma->id});
        std::vector<AtividadeEvento> r;
        while (q.next())
            r.push_back({q.value(0).toLongLong(), norma->descricao,
                         static_cast<int>(inteiroTexto(q.value(watts ? 2 : 1).toDouble())), q.value(3).toString(),
                         q.value(4).toString()});
        return r;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler as atividades"), f.msg);
    }
}

Result<QString> normaDaAvaliacao(QSqlDatabase& db, qint64 idAvaliacao)
{
    try {
        return lerCabecalho(db, idAvaliacao).norma;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler a avaliação"), f.msg);
    }
}

Result<AtividadeEvento> atividadeParaEvento(QSqlDatabase& db, qint64 idAvaliacao, qint64 idAtividade, const QString& ambiente)
{
    // An empty environment is refused before any read.
    if (ambiente.trimmed().isEmpty())
        return Status::warning(QString::fromUtf8(kMsgSelecioneAmbiente));
    Result<std::vector<AtividadeEvento>> todas = atividadesDaNorma(db, idAvaliacao);
    if (!todas)
        return todas.status();
    // The activity must belong to the evaluation's norm; an ID from another norm is refused.
    for (const AtividadeEvento& a : *todas)
        if (a.id == idAtividade)
            return a;
    return Status::warning(QStringLiteral("A atividade %1 não é do critério de julgamento da avaliação.").arg(idAtividade));
}

Status concluirEvento(QSqlDatabase& db, qint64 idEvento, const DadosEvento& d, CampoEvento* campo)
{
    // Field checks run first and guarantee that jTecnicoSegundos and taxaMetab hold values for the
    // dereferences below.
    if (Status s = verificarDadosEvento(d, campo); !s.isOk())
        return s;
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("gravar o evento"), tr.erroInicio());
    try {
        QSqlQuery ex = consulta(db, QStringLiteral("select ID from tb_avind where ID = ?"), {idEvento});
        // A missing event returns without confirming the transaction.
        if (!ex.next())
            return Status::warning(QStringLiteral("Evento %1 não encontrado.").arg(idEvento));
        // An empty norm is stored as NULL and capuz as 1 or 0.
        comando(db, QStringLiteral("update tb_avind set JTecnico = ?, PontoMedicao = ?, DescPonto = ?, Ambiente = ?, "
                                   "Norma = ?, TaxaMetab = ?, TPAtividade = ?, DescAtividade = ?, id_vestimenta = ?, "
                                   "capuz = ? where ID = ?"),
                {horaBanco(*d.jTecnicoSegundos), d.pontoMedicao, d.descPonto, d.ambiente,
                 d.norma.isEmpty() ? QVariant() : QVariant(d.norma), *d.taxaMetab, d.tpAtividade, d.descAtividade,
                 d.idVestimenta ? QVariant(*d.idVestimenta) : QVariant(), d.capuz ? 1 : 0, idEvento});
        // Every reading: MPerfil := TaxaMetab, Tipo := Ambiente, its index by the
        // event's environment.
        struct L {
            qint64 id;
            double bs, bu, bg;
        };
        std::vector<L> ls;
        {
            QSqlQuery r = consulta(db, QStringLiteral("select ID, TempBS, TempBU, TempBG from tb_tempavind where ID_AvInd = ?"),
                                   {idEvento});
            while (r.next())
                ls.push_back({r.value(0).toLongLong(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
        }
        // The environment text is parsed once and used for every reading's index.
        const Ambiente amb = ambienteDeTexto(d.ambiente);
        QSqlQuery up = preparar(db, QStringLiteral("update tb_tempavind set IBUTG = ?, MPerfil = ?, Tipo = ? where ID = ?"));
        // Each copied reading gets its index from its own temperatures, plus the event's metabolic
        // rate and environment text.
        for (const L& l : ls)
            executar(up, {ibutgLeitura(amb, l.bs, l.bu, l.bg), *d.taxaMetab, d.ambiente, l.id});
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("gravar o evento"), erro);
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("gravar o evento"), f.msg);
    }
    return Status::info(QString::fromUtf8(kMsgDadosAtualizados));
}

Result<EventoGravado> lerEvento(QSqlDatabase& db, qint64 idEvento)
{
    try {
        // The last column counts the event's copied readings through a correlated subquery.
        QSqlQuery q = consulta(db, QStringLiteral("select ID, ID_Avaliacao, NSerieRegua, DataE, HoraE, HoraS, TempoPerm, "
                                                  "MediaIBUTG, MediaMetab, JTecnico, PontoMedicao, DescPonto, Ambiente, Norma, "
                                                  "TaxaMetab, TPAtividade, DescAtividade, id_vestimenta, capuz, "
                                                  "(select count(*) from tb_tempavind where ID_AvInd = tb_avind.ID) "
                                                  "from tb_avind where ID = ?"),
                               {idEvento});
        if (!q.next())
            return Status::warning(QStringLiteral("Evento %1 não encontrado.").arg(idEvento));
        EventoGravado e;
        e.id = q.value(0).toLongLong();
        e.idAvaliacao = q.value(1).toLongLong();
        e.regua = q.value(2).toString();
        e.data = db::toDate(q.value(3));
        e.horaESegundos = segundosDoDia(q.value(4));
        e.horaSSegundos = segundosDoDia(q.value(5));
        e.tempoPermSegundos = segundosDoDia(q.value(6));
        // Nullable columns that are null leave their field unset instead of becoming 0.
        if (!q.value(7).isNull())
            e.mediaIBUTG = q.value(7).toDouble();
        if (!q.value(8).isNull())
            e.mediaMetab = q.value(8).toInt();
        if (!q.value(9).isNull())
            e.dados.jTecnicoSegundos = segundosDoDia(q.value(9));
        e.dados.pontoMedicao = q.value(10).toString();
        e.dados.descPonto = q.value(11).toString();
        e.dados.ambiente = q.value(12).toString();
        e.dados.norma = q.value(13).toString();
        if (!q.value(14).isNull())
            e.dados.taxaMetab = q.value(14).toInt();
        e.dados.tpAtividade = q.value(15).toString();
        e.dados.descAtividade = q.value(16).toString();
        if (!q.value(17).isNull())
            e.dados.idVestimenta = q.value(17).toLongLong();
        // capuz is true only for a stored 1.
        e.dados.capuz = q.value(18).toInt() == 1;
        e.leituras = q.value(19).toInt();
        return e;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("ler o evento"), f.msg);
    }
}

Status eliminarEvento(QSqlDatabase& db, qint64 idEvento)
{
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("eliminar o evento"), tr.erroInicio());
    try {
        QSqlQuery ex = consulta(db, QStringLiteral("select ID from tb_avind where ID = ?"), {idEvento});
        if (!ex.next())
            return Status::warning(QStringLiteral("Evento %1 não encontrado.").arg(idEvento));
        // Copied readings are deleted before the event row they belong to.
        comando(db, QStringLiteral("delete from tb_tempavind where ID_AvInd = ?"), {idEvento});
        comando(db, QStringLiteral("delete from tb_avind where ID = ?"), {idEvento});
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("eliminar o evento"), erro);
        return Status::info(QString::fromUtf8(kMsgSensorEliminado));
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("eliminar o evento"), f.msg);
    }
}

Result<TotaisPermanencia> totalPermAvaliacao(QSqlDatabase& db, qint64 idAvaliacao)
{
    // Totals come from the evaluation as read, before the transaction opens.
    Result<AvaliacaoCalor> av = lerAvaliacaoCalor(db, idAvaliacao);
    if (!av)
        return av.status();
    TotaisPermanencia t = totalPerm(av->eventos);
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("gravar os tempos de permanência"), tr.erroInicio());
    try {
        QSqlQuery up = preparar(db, QStringLiteral("update tb_avind set TempoPerm = ? where ID = ?"));
        // tempoPermSegundos is indexed like av->eventos: the i-th time goes to the i-th event.
        for (size_t i = 0; i < av->eventos.size(); ++i)
            executar(up, {horaBanco(t.tempoPermSegundos[i]), av->eventos[i].id});
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("gravar os tempos de permanência"), erro);
        return t;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("gravar os tempos de permanência"), f.msg);
    }
}

// ---- Norm ----------------------------------------------------------------------------------------

Status alterarNorma(QSqlDatabase& db, qint64 idAvaliacao, const QString& norma,
                    const std::function<bool(const QString&)>& confirmar)
{
    // Reads and checks run outside any transaction, and the question to the user falls between the
    // reads and the writes.
    int eventos = 0;
    bool paraF = false, paraC = false;  // the readings' unit changes with the norm's
    try {
        const CabecalhoAvaliacao cab = lerCabecalho(db, idAvaliacao);
        // Asking for the current norm changes nothing.
        if (cab.norma == norma)
            return Status::ok();
        const std::optional<NormaCalor> nova = lerNorma(db, norma);
        if (!nova)
            return Status::warning(QStringLiteral("Critério de julgamento \"%1\" não encontrado.").arg(norma));
        const std::optional<NormaCalor> antiga = lerNorma(db, cab.norma);
        // An unknown old norm counts as ºC.
        const bool eraF = antiga && antiga->fahrenheit();
        // Readings are converted only when the unit actually changes, so 25 ºC becomes 77 ºF and
        // back; ºF to ºF or ºC to ºC leaves them as they are.
        paraF = !eraF && nova->fahrenheit();
        paraC = eraF && !nova->fahrenheit();
        QSqlQuery q = consulta(db, QStringLiteral("select count(*) from tb_avind where ID_Avaliacao = ?"), {idAvaliacao});
        eventos = q.next() ? q.value(0).toInt() : 0;
    } catch (const Recusa& x) {
        return x.status;
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("alterar o critério de julgamento"), f.msg);
    }
    // When events exist the change needs confirmation; a null callback or a false answer keeps the
    // norm.
    if (eventos > 0 && !(confirmar && confirmar(QString::fromUtf8(kPerguntaTrocaNorma))))
        return Status::warning(QStringLiteral("Critério de julgamento mantido."));
    Transacao tr(db);
    if (!tr.iniciada())
        return erroBanco(QStringLiteral("alterar o critério de julgamento"), tr.erroInicio());
    try {
        // A new norm resets aclimatizado to "Não" and clears each event's norm, rate, activity
        // description and mean rate, since these depended on the old norm.
        comando(db, QStringLiteral("update tb_avaliacao set norma = ?, aclimatizado = ? where ID = ?"),
                {norma, QStringLiteral("Não"), idAvaliacao});
        comando(db, QStringLiteral("update tb_avind set Norma = NULL, TaxaMetab = NULL, DescAtividade = NULL, "
                                   "MediaMetab = NULL where ID_Avaliacao = ?"),
                {idAvaliacao});
        // The copied readings are kept in the norm's unit: they follow it.
        if (paraF)
            comando(db, QStringLiteral("update tb_tempavind set TempBU = TempBU * 1.8 + 32, TempBS = TempBS * 1.8 + 32, "
                                       "TempBG = TempBG * 1.8 + 32 where ID_Avaliacao = ?"),
                    {idAvaliacao});
        else if (paraC)
            comando(db, QStringLiteral("update tb_tempavind set TempBU = (TempBU - 32) / 1.8, TempBS = (TempBS - 32) / 1.8, "
                                       "TempBG = (TempBG - 32) / 1.8 where ID_Avaliacao = ?"),
                    {idAvaliacao});
        QString erro;
        if (!tr.confirmar(&erro))
            return erroBanco(QStringLiteral("alterar o critério de julgamento"), erro);
        return Status::ok();
    } catch (const Falha& f) {
        return erroBanco(QStringLiteral("alterar o critério de julgamento"), f.msg);
    }
}

}  // namespace qhs::heat
