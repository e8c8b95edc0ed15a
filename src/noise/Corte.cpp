/*
 * Checks, applies and undoes cuts of an evaluation on the database. A cut marks a range of
 * readings in tb_dos_lei as excluded (ATIVO = 1, chart columns 0) and records itself as a
 * status-99 event in tb_dos_eve. A restore clears every cut and copies the result columns back
 * from their downloaded copies. Both write paths open a TransacaoDos, run their checks and updates
 * on that connection, call recalcularNaTransacao and only then confirmar, and every failure after
 * the transaction starts goes through desfeito. verificarCorte runs the same checks without
 * writing, and lerLeiturasCorte reads the rows the cut screen lists.
 */
#include "noise/Corte.h"

#include "noise/Bandas.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <cmath>

namespace qhs::noise {

namespace {

// A negative second, as in the -1 the caller starts from, gives an empty text; otherwise the time
// of day as "hh:mm", e.g. 3725 gives "01:02".
QString horaMinuto(int segundo)
{
    if (segundo < 0)
        return {};
    return QTime(0, 0).addSecs(segundo).toString(QStringLiteral("hh:mm"));
}

// Folds any second into one day before converting, so a start moved before midnight wraps back:
// -60 becomes 86340 (23:59) and 86460 becomes 60 (00:01).
QVariant horaDe(int segundo)
{
    return db::fromTime(QTime(0, 0).addSecs(((segundo % 86400) + 86400) % 86400));
}

// The chart columns of the three channels: "dos1_LAVG_x", ... with the
// interval column each copies.
QStringList atribuicoesGrafico(bool zerar)
{
    // Twelve assignments, four per channel; with zerar each reads like "dos1_LAVG_x = 0",
    // otherwise "dos1_LAVG_x = dos1_LAVG_min", so a cut blanks the chart and a restore refills it
    // from the stored interval values.
    QStringList a;
    for (const char* n : {"dos1_", "dos2_", "dos3_"}) {
        const QString p = QString::fromLatin1(n);
        for (const auto& [x, min] : {std::pair{"LAVG_x", "LAVG_min"}, std::pair{"LEQ_x", "LEQ_min"},
                                     std::pair{"Max_x", "Max_min"}, std::pair{"Pico_x", "Pico_min"}})
            a << p + QLatin1String(x) + QStringLiteral(" = ") + (zerar ? QStringLiteral("0") : p + QLatin1String(min));
    }
    return a;
}

// Binds the values in order as positional parameters and runs one statement; on failure the
// driver's text goes to *erro, which must not be null, and false is returned.
bool executar(QSqlDatabase& db, const QString& sql, const QVariantList& valores, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    return true;
}

// The checks, on the connection as it stands (inside or outside a transaction).
// The two readings' times come back in *seg1, *seg2.
Status verificar(QSqlDatabase& db, const PedidoCorte& p, int* seg1, int* seg2)
{
    // The cut count comes first: a read failure is an error prefixed with
    // kMsgRegistrosIndisponiveis, and reaching kLimiteCortes is a warning, so four stored cuts
    // refuse a fifth before any reading is looked at.
    const Result<int> n = contarCortes(db, p.idDos);
    if (!n)
        return n.status().prefixed(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' '));
    if (*n >= kLimiteCortes)
        return Status::warning(QString::fromUtf8(kMsgLimiteCortes));

    // One query fetches both readings, restricted to this evaluation so an ID from another
    // evaluation is not found; when idPrimeira equals idUltima the single row sets both flags and
    // both times.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ID, Hora from tb_dos_lei where ID_DOS = ? and ID in (?, ?)"));
    q.addBindValue(p.idDos);
    q.addBindValue(p.idPrimeira);
    q.addBindValue(p.idUltima);
    if (!q.exec())
        return Status::error(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ')
                               + q.lastError().text());
    bool tem1 = false, tem2 = false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const int s = segundoDoDia(q.value(1));
        if (id == p.idPrimeira) {
            tem1 = true;
            if (seg1)
                *seg1 = s;
        }
        if (id == p.idUltima) {
            tem2 = true;
            if (seg2)
                *seg2 = s;
        }
    }
    // Existence is checked before order, so a missing reading is reported as missing rather than
    // as an inverted period; the order is compared by ID, not by time.
    if (!tem1 || !tem2)
        return Status::warning(QString::fromUtf8(kMsgLeituraNaoEncontrada));
    if (p.idUltima < p.idPrimeira)
        return Status::warning(QString::fromUtf8(kMsgPeriodoInvertido));

    // ATIVO = 1 marks an excluded reading (the cut writes it, lerLeiturasCorte lists ATIVO 0 as
    // active), so any excluded reading inside the inclusive ID range refuses the cut, even one in
    // the middle of the period.
    QSqlQuery c(db);
    c.prepare(QStringLiteral(
        "select count(*) from tb_dos_lei where ID_DOS = ? and ATIVO = 1 and ID >= ? and ID <= ?"));
    c.addBindValue(p.idDos);
    c.addBindValue(p.idPrimeira);
    c.addBindValue(p.idUltima);
    if (!c.exec() || !c.next())
        return Status::error(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ')
                               + c.lastError().text());
    if (c.value(0).toLongLong() > 0)
        return Status::warning(QString::fromUtf8(kMsgPeriodoJaExcluido));
    return Status::ok();
}

// A failure of a cut or a restore, with the note that nothing was kept.
Status desfeito(const Status& st, const char* nota)
{
    // The note follows a blank line; a warning stays a warning and every other severity becomes an
    // error.
    const QString texto = st.message() + QStringLiteral("\r\n\r\n") + QString::fromUtf8(nota);
    return st.severity() == Severity::Warning ? Status::warning(texto) : Status::error(texto);
}

}  // namespace

Result<int> contarCortes(QSqlDatabase& db, qint64 idDos)
{
    QSqlQuery q(db);
    // Status 99 is the mark the cut writes on its tb_dos_eve row; other events of the evaluation
    // are not counted.
    q.prepare(QStringLiteral("select count(*) from tb_dos_eve where ID_DOS = ? and Status = 99"));
    q.addBindValue(idDos);
    if (!q.exec() || !q.next()) {
        return Status::error(q.lastError().text());
    }
    return q.value(0).toInt();
}

Status verificarCorte(QSqlDatabase& db, const PedidoCorte& p)
{
    // Null pointers: only the verdict is wanted here, not the readings' times.
    return verificar(db, p, nullptr, nullptr);
}

Result<ResultadoDos> removerPeriodo(QSqlDatabase& db, const PedidoCorte& p)
{
    // The checks run after the transaction has begun, on the same connection, so the counts they
    // read are the ones the update below acts on.
    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + t.erroInicio());
    // Stay -1 unless verificar finds the readings; a negative time leaves H1 or H2 empty through
    // horaMinuto.
    int seg1 = -1, seg2 = -1;
    if (const Status v = verificar(db, p, &seg1, &seg2); !v)
        return v;

    QString erro;
    // Every reading of the inclusive ID range, whatever its state, gets ATIVO = 1 and its twelve
    // chart columns set to 0.
    if (!executar(db,
                  QStringLiteral("update tb_dos_lei set ATIVO = 1, ") + atribuicoesGrafico(true).join(QStringLiteral(", "))
                      + QStringLiteral(" where ID_DOS = ? and ID >= ? and ID <= ?"),
                  {p.idDos, p.idPrimeira, p.idUltima}, &erro))
        return desfeito(Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + erro), kMsgCorteDesfeito);
    if (!executar(db,
                  QStringLiteral("insert into tb_dos_eve (ID_DOS, H1, H2, motivo, Status) values (?, ?, ?, ?, 99)"),
                  {p.idDos, horaMinuto(seg1), horaMinuto(seg2), p.motivo}, &erro))
        return desfeito(Status::error(QStringLiteral("Erro ao gravar o corte: ") + erro), kMsgCorteDesfeito);

    // {} passes default RecalculoOpcoes, unlike the restore, which sets manterLavg and
    // manterBaixados.
    Result<ResultadoDos> st = recalcularNaTransacao(db, p.idDos, {});
    if (!st)
        return desfeito(st.status(), kMsgCorteDesfeito);
    // Confirmation comes only after the recalculation has succeeded; every earlier return leaves
    // the transaction unconfirmed.
    if (const Status c = t.confirmar(); !c)
        return desfeito(c.prefixed(QStringLiteral("Erro ao gravar o corte: ")), kMsgCorteDesfeito);
    return st;
}

Result<ResultadoDos> restaurarCortes(QSqlDatabase& db, qint64 idDos)
{
    // The header is read before the transaction begins; only its jornada is used, to decide the
    // NEN copy below.
    const Result<CabecalhoDos> lido = lerCabecalho(db, idDos);
    if (!lido)
        return lido.status();
    const CabecalhoDos& cab = *lido;
    QString erro;
    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + t.erroInicio());
    // erro is captured by reference, so each failure message ends with the driver text the failed
    // step has just stored, after the caller's prefix.
    auto falha = [&](const QString& texto) { return desfeito(Status::error(texto + erro), kMsgRestauracaoDesfeita); };

    // Every reading of the evaluation becomes active again, cut or not; the chart columns are
    // refilled only after the recalculation.
    if (!executar(db, QStringLiteral("update tb_dos_lei set ATIVO = 0 where ID_DOS = ?"), {idDos}, &erro))
        return falha(QStringLiteral("Erro ao atualizar tb_dos_lei: "));
    if (!executar(db, QStringLiteral("delete from tb_dos_eve where ID_DOS = ? and Status = 99"), {idDos}, &erro))
        return falha(QStringLiteral("Erro ao excluir os cortes: "));

    // Start and end events back at the readings: the start one reading
    // interval (the first two readings apart) before the first reading, the
    // last event at the last reading.
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select Hora from tb_dos_lei where ID_DOS = ? order by ID"));
        q.addBindValue(idDos);
        if (!q.exec()) {
            erro = q.lastError().text();
            return falha(QStringLiteral("Erro ao atualizar tb_dos_lei: "));
        }
        int primeiro = -1, segundo = -1, ultimo = -1, n = 0;
        while (q.next()) {
            const int s = segundoDoDia(q.value(0));
            if (n == 0)
                primeiro = s;
            else if (n == 1)
                segundo = s;
            ultimo = s;
            ++n;
        }
        // primeiro stays -1 when there are no readings or the first reading's time is negative,
        // and then the start event is left alone.
        if (primeiro >= 0) {
            // The first two readings' gap is taken modulo a day, so 23:59:30 then 00:00:00 gives
            // 30 s and a start at 23:59:00; with a single reading the interval is 0 and the start
            // lands on that reading.
            const int intervalo = segundo >= 0 ? ((segundo - primeiro) % 86400 + 86400) % 86400 : 0;
            // The start and end events are the lowest and highest tb_dos_eve IDs left after the
            // cut rows are deleted; with a single event both updates hit it and the end time wins.
            if (!executar(db,
                          QStringLiteral("update tb_dos_eve set Hora = ? where ID = (select min(ID) from tb_dos_eve "
                                         "where ID_DOS = ?)"),
                          {horaDe(primeiro - intervalo), idDos}, &erro))
                return falha(QStringLiteral("Erro ao atualizar o horário inicial do evento: "));
        }
        if (ultimo >= 0
            && !executar(db,
                         QStringLiteral("update tb_dos_eve set Hora = ? where ID = (select max(ID) from tb_dos_eve "
                                        "where ID_DOS = ?)"),
                         {horaDe(ultimo), idDos}, &erro))
            return falha(QStringLiteral("Erro ao atualizar o horário final do evento: "));
    }

    // Results back to their downloaded values.
    QStringList copia{QStringLiteral("TempoDecorrido = TempoDecorridox")};
    // Nine result figures for three channels give 27 assignments such as "dos1_lavg = dos1x_lavg",
    // after TempoDecorrido.
    for (const char* nome : {"lavg", "leq", "Max", "Pico", "Dose", "D8h", "Dosep", "TWA", "NEN"})
        for (const char* c : {"dos1", "dos2", "dos3"})
            copia << QStringLiteral("%1_%2 = %1x_%2").arg(QLatin1String(c), QLatin1String(nome));
    // c[3] is the channel digit of the prefix, so dos1_ bands copy from dos1x_ and dos2_ bands
    // from dos2x_; the bands that exist only as third octaves are copied for channel 1 alone.
    for (int b : bandasOitava())
        for (const char* c : {"dos1_", "dos2_"})
            copia << colunaBanda(c, b) + QStringLiteral(" = ")
                    + colunaBanda(c[3] == '1' ? "dos1x_" : "dos2x_", b);
    for (int b : bandasSoTerco())
        copia << colunaBanda("dos1_", b) + QStringLiteral(" = ") + colunaBanda("dos1x_", b);
    if (!executar(db,
                  QStringLiteral("update tb_dos_res set ") + copia.join(QStringLiteral(", "))
                      + QStringLiteral(" where ID_DOS = ?"),
                  {idDos}, &erro))
        return falha(QStringLiteral("Erro ao atualizar tb_dos_res: "));
    // jornadaMinutos reads "08:00", or "28800" as seconds, as 480; only for that journey is NEN
    // overwritten with the downloaded Lavg, after the general copy above.
    if (std::fabs(jornadaMinutos(cab.jornada) - 480.0) < 1e-9
        && !executar(db,
                     QStringLiteral("update tb_dos_res set dos1_NEN = dos1x_lavg, dos2_NEN = dos2x_lavg, "
                                    "dos3_NEN = dos3x_lavg where ID_DOS = ?"),
                     {idDos}, &erro))
        return falha(QStringLiteral("Erro ao atualizar tb_dos_res: "));

    // The recalculation runs after the copies, so it starts from the downloaded values already in
    // place.
    RecalculoOpcoes op;
    op.manterLavg = true;
    op.manterBaixados = true;
    Result<ResultadoDos> st = recalcularNaTransacao(db, idDos, op);
    if (!st)
        return desfeito(st.status(), kMsgRestauracaoDesfeita);
    // Chart columns back from the interval values, after the recalculation
    // has rewritten the Mini's per-reading Lavg.
    if (!executar(db,
                  QStringLiteral("update tb_dos_lei set ") + atribuicoesGrafico(false).join(QStringLiteral(", "))
                      + QStringLiteral(" where ID_DOS = ?"),
                  {idDos}, &erro))
        return falha(QStringLiteral("Erro ao atualizar tb_dos_lei: "));
    // A failed confirmation is reported through falha, with its own message as the driver text.
    if (const Status c = t.confirmar(); !c) {
        erro = c.message();
        return falha(QStringLiteral("Erro ao atualizar tb_dos_res: "));
    }
    return st;
}

Result<std::vector<LeituraCorte>> lerLeiturasCorte(QSqlDatabase& db, qint64 idDos)
{
    // Four fixed columns, then per channel 5 figures and 9 octave bands, 14 in all; the reading
    // loop relies on this layout, with channel c starting at 4 + 14 * c, so bandasOitava must
    // yield exactly nine bands.
    QStringList cols{QStringLiteral("ID"), QStringLiteral("ATIVO"), QStringLiteral("Data"), QStringLiteral("Hora")};
    for (const char* c : {"dos1_", "dos2_"}) {
        const QString p = QString::fromLatin1(c);
        cols << p + QStringLiteral("Dose") << p + QStringLiteral("Pico_min") << p + QStringLiteral("Max_min")
             << p + QStringLiteral("Lavg_min") << p + QStringLiteral("Leq_min");
        for (int b : bandasOitava())
            cols << colunaBanda(c, b);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
              + QStringLiteral(" from tb_dos_lei where ID_DOS = ? order by ID"));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::error(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ') + q.lastError().text());
    std::vector<LeituraCorte> out;
    while (q.next()) {
        LeituraCorte l;
        l.id = q.value(0).toLongLong();
        // ATIVO 0 is an active reading and 1 an excluded one.
        l.ativa = q.value(1).toInt() == 0;
        const int dia = diaJuliano(q.value(2));
        // A day of 0 from diaJuliano is shown as an empty date, and a negative second likewise as
        // an empty time.
        l.data = dia ? fmt::date(QDate::fromJulianDay(dia)) : QString();
        const int s = segundoDoDia(q.value(3));
        l.hora = s >= 0 ? fmt::time(QTime(0, 0).addSecs(s)) : QString();
        for (int c = 0; c < 2; ++c) {
            const int base = 4 + 14 * c;
            l.dose[c] = lerNumero(q.value(base));
            l.pico[c] = lerNumero(q.value(base + 1));
            l.max[c] = lerNumero(q.value(base + 2));
            l.lavg[c] = lerNumero(q.value(base + 3));
            l.leq[c] = lerNumero(q.value(base + 4));
            for (int b = 0; b < 9; ++b)
                l.bandas[c][b] = lerNumero(q.value(base + 5 + b));
        }
        out.push_back(l);
    }
    return out;
}

}  // namespace qhs::noise
