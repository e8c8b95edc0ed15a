/*
 * Reads the heat reference tables and one evaluation from the database into the plain structures,
 * runs calculoIBUTG on them, and writes the figures back in one transaction. calcularAvaliacao
 * chains lerReferenciaCalor, lerAvaliacaoCalor, calculoIBUTG and gravarCalculo, and stops at the
 * first failure; the calculation's notices come back as a warning alongside the result. Inside
 * each routine, database errors are thrown as Falha by the local helpers and turned into an error
 * Status at the routine's edge. Times are read as seconds of the day, and durations are written
 * back as stored times of day counted from 1899-12-30. completarEvento separately fills each
 * reading's index and rate from its event.
 */
#include "heat/CalculoIBUTGDb.h"

#include "heat/Transacao.h"
#include "platform/RowCursor.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>
#include <exception>

namespace qhs::heat {

namespace {

// "yyyy-MM-dd HH:mm:ss" as stored: the time read straight from its digits.
int segundosDoDiaGuardado(QStringView s)
{
    // Only the exact stored layout is accepted. Anything else gives -2, which means "not in stored
    // form" and is kept apart from -1 (no value), so callers can fall back to the general parsing.
    if (s.size() != 19 || s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return -2;
    // A non-digit character gives a value outside 0..9, which the loop below rejects.
    auto dig = [&](int i) { return s[i].unicode() - u'0'; };
    for (int i : {11, 12, 14, 15, 17, 18})
        if (dig(i) < 0 || dig(i) > 9)
            return -2;
    // Hours are not capped at 23. For example, "... 01:15:30" gives 1 x 3600 + 15 x 60 + 30 =
    // 4530.
    const int h = dig(11) * 10 + dig(12), m = dig(14) * 10 + dig(15), sec = dig(17) * 10 + dig(18);
    if (m > 59 || sec > 59)
        return -2;
    return h * 3600 + m * 60 + sec;
}

}  // namespace

// Returns the seconds of the day, or -1 for null or unreadable values. It tries the stored text
// layout first, then a QDateTime, then a QTime, and finally the last "hh:mm[:ss]" found in any
// other text.
int segundosDoDia(const QVariant& v)
{
    if (v.isNull())
        return -1;
    if (v.typeId() == QMetaType::QString) {
        const int r = segundosDoDiaGuardado(*static_cast<const QString*>(v.constData()));
        // This function never yields -1, so r >= -1 means a successful read; a -2 string falls
        // through to the looser parsing below.
        if (r >= -1)
            return r;
    }
    // An engine with a date type gives the stored time of day as a QDateTime.
    if (v.typeId() == QMetaType::QDateTime) {
        const QTime t = v.toDateTime().time();
        return t.isValid() ? t.hour() * 3600 + t.minute() * 60 + t.second() : -1;
    }
    if (v.typeId() == QMetaType::QTime) {
        const QTime t = v.toTime();
        return t.isValid() ? t.hour() * 3600 + t.minute() * 60 + t.second() : -1;
    }
    const QString s = v.toString().trimmed();
    // The time is the last "hh:mm[:ss]" of the text.
    const int sp = s.lastIndexOf(QLatin1Char(' '));
    // The time part is the text after the last space; failing that, the text after a 'T';
    // otherwise the whole text. For example, "07:05" gives 7 x 3600 + 5 x 60 = 25500.
    const QString t = sp >= 0 ? s.mid(sp + 1) : (s.contains(QLatin1Char('T')) ? s.section(QLatin1Char('T'), 1) : s);
    const QStringList p = t.split(QLatin1Char(':'));
    // Two parts mean minutes without seconds (seconds taken as 0); any other count means no value.
    if (p.size() < 2 || p.size() > 3)
        return -1;
    bool ok1 = false, ok2 = false, ok3 = true;
    const int h = p[0].toInt(&ok1), m = p[1].toInt(&ok2);
    const int sec = p.size() == 3 ? p[2].toInt(&ok3) : 0;
    // Hours have no upper bound here, so "25:00" reads as 90000.
    if (!ok1 || !ok2 || !ok3 || h < 0 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return -1;
    return h * 3600 + m * 60 + sec;
}

namespace {

// Null or non-numeric cells become nullopt, so a missing table value stays absent instead of
// turning into 0.
std::optional<double> opt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// nullopt is bound as a null QVariant, which stores NULL.
QVariant var(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// A duration as a stored time of day ("1899-12-30 01:15:00"; a day more per 24 h).
QVariant valorDuracao(int segundos)
{
    // A negative duration (no value) is stored NULL.
    if (segundos < 0)
        return {};
    // Whole days move the date forward. For example, 90000 s becomes "1899-12-31 01:00:00".
    const QDate d = QDate(1899, 12, 30).addDays(segundos / 86400);
    const int s = segundos % 86400;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(d.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Carries the database's error text. The helpers below throw it, and each public routine catches
// it and returns an error Status.
struct Falha : std::exception {
    QString msg;
    explicit Falha(QString m) : msg(std::move(m)) {}
};

void executar(QSqlQuery& q, const QVariantList& args)
{
    // Values are bound by position, in the order of the "?" placeholders.
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(i, args[i]);
    if (!q.exec())
        throw Falha(q.lastError().text());
}

QSqlQuery preparar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // A statement that fails to prepare throws, so the caller never gets an unusable query.
    if (!q.prepare(sql))
        throw Falha(q.lastError().text());
    return q;
}

QSqlQuery consulta(QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q = preparar(db, sql);
    // The results are read once, front to back.
    q.setForwardOnly(true);
    executar(q, args);
    return q;
}

}  // namespace

// Loads every reference table in full into one ReferenciaCalor. If any query fails, the whole read
// fails with an error and no partial data is returned.
Result<ReferenciaCalor> lerReferenciaCalor(QSqlDatabase& db)
{
    try {
        ReferenciaCalor ref;
        {
            QSqlQuery q = consulta(db, QStringLiteral("select ID, Descricao, unidade from tb_norma order by ID"));
            while (q.next())
                ref.normas.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
        }
        {
            // Sorting by norm, then M, gives the per-norm M order the limit routines expect.
            QSqlQuery q = consulta(db, QStringLiteral("select ID_Norma, M, IBUTG, IBUTG_NA from tb_normax order by ID_Norma, M"));
            while (q.next())
                ref.normax.push_back({q.value(0).toLongLong(), q.value(1).toInt(), opt(q.value(2)), opt(q.value(3))});
        }
        {
            QSqlQuery q = consulta(db, QStringLiteral("select ID_Norma, Regime, Leve, Moderado, Pesado, L1, L2, M1, M2, P1, P2 "
                                                      "from tb_normay"));
            while (q.next()) {
                LinhaNormay y;
                y.idNorma = q.value(0).toLongLong();
                y.regime = q.value(1).toString();
                y.leve = q.value(2).toString();
                y.moderado = q.value(3).toString();
                y.pesado = q.value(4).toString();
                y.l1 = opt(q.value(5)), y.l2 = opt(q.value(6));
                y.m1 = opt(q.value(7)), y.m2 = opt(q.value(8));
                y.p1 = opt(q.value(9)), y.p2 = opt(q.value(10));
                ref.normay.push_back(y);
            }
        }
        {
            // Only the "NR15" activity rows are loaded, sorted by rate.
            QSqlQuery q = consulta(db, QStringLiteral("select TaxaMetab, Classif from tb_tpatividade where Norma = ? "
                                                      "order by TaxaMetab"),
                                   {QString::fromLatin1(kNR15)});
            while (q.next())
                ref.atividadesNR15.push_back({q.value(0).toDouble(), q.value(1).toString()});
        }
        {
            // Sorting by ID keeps each Tabela's rows in stored order.
            QSqlQuery q = consulta(db, QStringLiteral("select Tabela, W, IBUTG, IBUTGmax from tb_NHO06tabelas order by ID"));
            while (q.next()) {
                const int t = q.value(0).toInt();
                // Rows whose Tabela is outside 1..4 are dropped; Tabela t goes to slot t - 1.
                if (t >= 1 && t <= 4)
                    ref.tabelasNHO06[static_cast<size_t>(t - 1)].push_back(
                        {q.value(1).toDouble(), opt(q.value(2)), opt(q.value(3))});
            }
        }
        {
            QSqlQuery q = consulta(db, QStringLiteral("select ID, TIPO, ADICAO from tb_NHO06Q2 order by ID"));
            while (q.next())
                ref.vestimentas.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()});
        }
        return ref;
    } catch (const Falha& f) {
        return Status::error(QStringLiteral("Erro ao ler as tabelas de referência de calor: %1").arg(f.msg));
    }
}

// Reads the evaluation row, then its events sorted by entry time and ID, then all their readings,
// which are attached to their events.
Result<AvaliacaoCalor> lerAvaliacaoCalor(QSqlDatabase& db, qint64 idAvaliacao)
{
    try {
        AvaliacaoCalor av;
        {
            QSqlQuery q = consulta(db, QStringLiteral("select ID, norma, descanso, Regime, aclimatizado from tb_avaliacao "
                                                      "where ID = ?"),
                                   {idAvaliacao});
            // A missing evaluation is a warning, not an error.
            if (!q.next())
                return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idAvaliacao));
            av.id = q.value(0).toLongLong();
            // Trimmed because it is matched against tb_norma.Descricao.
            av.norma = q.value(1).toString().trimmed();
            av.descanso = q.value(2).toString();
            av.regime = q.value(3).toString();
            av.aclimatizado = q.value(4).toString();
        }
        // Maps each event ID to its index in av.eventos. The vector is complete before the
        // readings are attached, so these indices and pointers stay valid.
        QHash<qint64, size_t> porId;
        {
            QSqlQuery q = consulta(db, QStringLiteral("select ID, HoraE, DescPonto, JTecnico, TaxaMetab, id_vestimenta, capuz "
                                                      "from tb_avind where ID_Avaliacao = ? order by HoraE, ID"),
                                   {idAvaliacao});
            while (q.next()) {
                EventoCalor ev;
                ev.id = q.value(0).toLongLong();
                ev.horaESegundos = segundosDoDia(q.value(1));
                ev.descPonto = q.value(2).toString();
                // A null or unreadable JTecnico (-1) becomes 0.
                ev.jTecnicoSegundos = std::max(0, segundosDoDia(q.value(3)));
                ev.taxaMetab = q.value(4).toInt();
                if (!q.value(5).isNull())
                    ev.idVestimenta = q.value(5).toLongLong();
                // Only the value 1 counts as a hood.
                ev.capuz = q.value(6).toInt() == 1;
                porId.insert(ev.id, av.eventos.size());
                av.eventos.push_back(ev);
            }
        }
        // Every reading of the evaluation in one forward pass.
        db::RowCursor c(db,
                           QStringLiteral("select ID_AvInd, ID, Hora, TempBS, TempBU, TempBG, IBUTG, MPerfil "
                                          "from tb_tempavind where ID_AvInd in "
                                          "(select ID from tb_avind where ID_Avaliacao = ?) order by ID_AvInd, Hora, ID"),
                           {idAvaliacao});
        // Readings arrive grouped by event ID, so the lookup runs only when the ID changes.
        qint64 atual = -1;
        EventoCalor* ev = nullptr;
        while (c.next()) {
            const qint64 idEv = c.int64(0);
            if (idEv != atual) {
                atual = idEv;
                const auto it = porId.constFind(idEv);
                ev = it == porId.constEnd() ? nullptr : &av.eventos[*it];
            }
            // Readings whose event was not loaded are skipped.
            if (!ev)
                continue;
            LeituraCalor l;
            l.id = c.int64(1);
            if (!c.isNull(2)) {
                const QString hora = c.text(2);
                // The stored layout is tried first; other text goes through the general parsing. A
                // null Hora stays -1.
                const int r = segundosDoDiaGuardado(hora);
                l.horaSegundos = r >= -1 ? r : segundosDoDia(hora);
            }
            // Null temperatures are read as 0.
            l.tempBS = c.isNull(3) ? 0 : c.number(3);
            l.tempBU = c.isNull(4) ? 0 : c.number(4);
            l.tempBG = c.isNull(5) ? 0 : c.number(5);
            if (!c.isNull(6))
                l.ibutg = c.number(6);
            l.mPerfil = c.isNull(7) ? 0 : static_cast<int>(c.int64(7));
            ev->leituras.push_back(l);
        }
        // Cursor errors are only checked after the loop, and are rethrown so the same handler
        // reports them.
        if (!c.error().isEmpty())
            throw Falha(c.error());
        return av;
    } catch (const Falha& f) {
        return Status::error(QStringLiteral("Erro ao ler a avaliação %1: %2").arg(idAvaliacao).arg(f.msg));
    }
}

// Writes all figures inside one transaction. Any Falha returns before confirmar, so nothing is
// confirmed in that case.
Status gravarCalculo(QSqlDatabase& db, const AvaliacaoCalor& av, const ResultadoCalculo& res)
{
    Transacao tr(db);
    if (!tr.iniciada())
        return Status::error(QStringLiteral("Erro ao gravar o cálculo: %1").arg(tr.erroInicio()));
    try {
        // Marks the three newer norms, the only ones whose corrected index is written to the
        // readings.
        const bool nova = res.norma.descricao == QLatin1String(kNHO062017) ||
                          res.norma.descricao == QLatin1String(kNHO062025) ||
                          res.norma.descricao == QLatin1String(kNR152019);
        QSqlQuery upEv = preparar(db, QStringLiteral(
                                          "update tb_avind set MediaIBUTG = ?, MediaMetab = ?, TempoPerm = ?, JTecnico = ?, "
                                          "tbs = ?, tbn = ?, tg = ?, MediaIBUTGCorr = ?, CorrVest = ? where ID = ?"));

        // The readings' limit columns that the norm's routine sets: the same
        // for every event, since they follow from the evaluation's rate.
        const LimitesCalor& lim = res.limites;
        QStringList colsLim;
        QVariantList valsLim;
        // When the limits were not recomputed, no limit column is written, either to the readings
        // or to the evaluation.
        if (res.limitesAlterados) {
            auto add = [&](const char* nome, const Campo& c) {
                if (c.escrever) {
                    colsLim << QStringLiteral("%1 = ?").arg(QLatin1String(nome));
                    valsLim << var(c.valor);
                }
            };
            add("IBUTGCalc", lim.ibutgCalc);
            add("IBUTGNA", lim.ibutgNA);
            add("L1", lim.l1Leitura);
            add("L2", lim.l2Leitura);
        }
        // Events the calculation skipped have no entry here; they get only the shared limit
        // columns.
        QHash<qint64, const ResultadoEvento*> calculados;
        for (const ResultadoEvento& re : res.eventos)
            calculados.insert(re.id, &re);

        // One pass over each event's readings: corrected index, ceiling and
        // limits in one statement (prepared once per column set).
        QHash<QString, QSqlQuery> upLeituras;
        for (const EventoCalor& ev : av.eventos) {
            const ResultadoEvento* re = calculados.value(ev.id, nullptr);
            QStringList cols;
            QVariantList vals;
            if (re) {
                // The corrected mean and CorrVest are stored NULL when the event was not
                // corrected.
                executar(upEv, {re->mediaIBUTG, re->mediaMetab, valorDuracao(re->tempoPermSegundos),
                                valorDuracao(re->jTecnicoSegundos), re->tbs, re->tbn, re->tg,
                                re->corrigido ? QVariant(re->mediaIBUTGCorr) : QVariant(),
                                re->corrigido ? QVariant(re->corrVest) : QVariant(), re->id});
                if (nova && re->corrigido) {
                    // The corrected index is computed in SQL, as each reading's own IBUTG plus the
                    // event's clothing addition.
                    cols << QStringLiteral("IBUTGCorr = IBUTG + ?");
                    vals << re->adicao;
                }
                if (re->ibutgTeto.escrever) {
                    cols << QStringLiteral("IBUTGTeto = ?");
                    vals << var(re->ibutgTeto.valor);
                }
            }
            cols << colsLim;
            vals << valsLim;
            // Events with no readings or nothing to set are skipped.
            if (cols.isEmpty() || ev.leituras.empty())
                continue;
            // Rows already holding these figures are not rewritten: the
            // calculation runs again after every edit of an event.
            QStringList difere;
            // Each "col = ?" becomes "col IS DISTINCT FROM ?", so a row is updated only if at
            // least one value differs, with NULLs compared correctly. For example, "IBUTGCorr =
            // IBUTG + ?" becomes "IBUTGCorr IS DISTINCT FROM IBUTG + ?".
            for (const QString& c : cols)
                difere << QString(c).replace(QLatin1String(" = "), QLatin1String(" IS DISTINCT FROM "));
            const QString sql = QStringLiteral("update tb_tempavind set %1 where ID_AvInd = ? and (%2)")
                                    .arg(cols.join(u", "), difere.join(QLatin1String(" or ")));
            // Prepared statements are cached by SQL text, so events with the same column set share
            // one.
            auto it = upLeituras.find(sql);
            if (it == upLeituras.end())
                it = upLeituras.insert(sql, preparar(db, sql));
            // The values appear twice, once for SET and once for the comparisons, with the event
            // ID in between. For example, cols [IBUTGTeto, L1] give args [teto, l1, id, teto, l1].
            QVariantList args = vals;
            args << ev.id << vals;
            executar(*it, args);
        }
        if (res.limitesAlterados) {
            QStringList c;
            QVariantList v;
            if (lim.atividade.escrever)
                c << QStringLiteral("Atividade = ?"), v << (lim.atividade.valor ? QVariant(*lim.atividade.valor) : QVariant());
            if (lim.limite.escrever)
                c << QStringLiteral("Limite = ?"), v << (lim.limite.valor ? QVariant(*lim.limite.valor) : QVariant());
            if (lim.l1.escrever)
                c << QStringLiteral("L1 = ?"), v << var(lim.l1.valor);
            if (lim.l2.escrever)
                c << QStringLiteral("L2 = ?"), v << var(lim.l2.valor);
            if (!c.isEmpty()) {
                // Only the columns the norm's routine set are updated.
                QSqlQuery q = preparar(db, QStringLiteral("update tb_avaliacao set %1 where ID = ?").arg(c.join(u", ")));
                v << av.id;
                executar(q, v);
            }
        }
        QString erro;
        // A failed commit is reported with the same prefix as a failed statement.
        if (!tr.confirmar(&erro))
            return Status::error(QStringLiteral("Erro ao gravar o cálculo: %1").arg(erro));
        return Status::ok();
    } catch (const Falha& f) {
        return Status::error(QStringLiteral("Erro ao gravar o cálculo: %1").arg(f.msg));
    }
}

// Loads, calculates and stores one evaluation. The first failing step's status is returned.
Result<ResultadoCalculo> calcularAvaliacao(QSqlDatabase& db, qint64 idAvaliacao)
{
    Result<ReferenciaCalor> ref = lerReferenciaCalor(db);
    if (!ref)
        return ref.status();
    Result<AvaliacaoCalor> av = lerAvaliacaoCalor(db, idAvaliacao);
    if (!av)
        return av.status();
    QString erro;
    std::optional<ResultadoCalculo> res = calculoIBUTG(*av, *ref, &erro);
    // A refused calculation (unknown norm, zero total duration) becomes a warning, and nothing is
    // written.
    if (!res)
        return Status::warning(erro);
    const Status gravado = gravarCalculo(db, *av, *res);
    if (!gravado.isOk())
        return gravado;
    // The figures are already stored; the notices go out as a warning together with the result.
    if (!res->avisos.isEmpty()) {
        const QString nota = res->avisos.join(QLatin1Char('\n'));
        return Result<ResultadoCalculo>(std::move(*res), Status::warning(nota));
    }
    return std::move(*res);
}

// Recomputes each reading's IBUTG from its temperatures and the event's Ambiente, and copies the
// event's TaxaMetab into MPerfil, in one transaction.
Status completarEvento(QSqlDatabase& db, qint64 idAvInd)
{
    Transacao tr(db);
    if (!tr.iniciada())
        return Status::error(QStringLiteral("Erro ao completar o evento: %1").arg(tr.erroInicio()));
    try {
        QSqlQuery q = consulta(db, QStringLiteral("select Ambiente, TaxaMetab from tb_avind where ID = ?"), {idAvInd});
        if (!q.next())
            return Status::warning(QStringLiteral("Evento %1 não encontrado.").arg(idAvInd));
        // Any text other than the outdoor value is treated as indoor.
        const Ambiente amb = ambienteDeTexto(q.value(0).toString());
        // The rate is bound exactly as read.
        const QVariant taxa = q.value(1);
        struct L {
            qint64 id;
            double bs, bu, bg;
        };
        std::vector<L> ls;
        {
            QSqlQuery r = consulta(db, QStringLiteral("select ID, TempBS, TempBU, TempBG from tb_tempavind where ID_AvInd = ?"),
                                   {idAvInd});
            while (r.next())
                ls.push_back({r.value(0).toLongLong(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble()});
        }
        QSqlQuery up = preparar(db, QStringLiteral("update tb_tempavind set IBUTG = ?, MPerfil = ? where ID = ?"));
        for (const L& l : ls)
            executar(up, {ibutgLeitura(amb, l.bs, l.bu, l.bg), taxa, l.id});
        QString erro;
        if (!tr.confirmar(&erro))
            return Status::error(QStringLiteral("Erro ao completar o evento: %1").arg(erro));
        return Status::ok();
    } catch (const Falha& f) {
        return Status::error(QStringLiteral("Erro ao completar o evento: %1").arg(f.msg));
    }
}

}  // namespace qhs::heat
