#include "vibration/VibCalculo.h"
#include "data/Database.h"

#include "platform/RowCursor.h"
#include "vibration/VibRecords.h"
#include "vibration/VibText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace qhs::vibration {

namespace {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Tables {
    QString comp, samples, finals, suffix;
    QChar letter;
};

Tables tablesOf(VibCanal c)
{
    if (c == VibCanal::A)
        return {QStringLiteral("tb_vib_comCA"), QStringLiteral("tb_vib_res_c_avCA"), QStringLiteral("tb_vib_res_f_avCA"),
                QStringLiteral("_CanalA"), u'A'};
    return {QStringLiteral("tb_vib_comCB"), QStringLiteral("tb_vib_res_c_avCB"), QStringLiteral("tb_vib_res_f_avCB"),
            QStringLiteral("_CanalB"), u'B'};
}

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values)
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

double num(const QVariant& v) { return v.isNull() ? std::nan("") : v.toDouble(); }

void setFlag(VibPrintFlags* flags, VibCanal c, bool ok)
{
    if (flags)
        (*flags)[c] = ok;
}

// Runs body inside one transaction; an exception or a refusal rolls back.
Status inTransaction(QSqlDatabase& db, const std::function<Status()>& body)
{
    if (!data::beginTransaction(db))
        return Status::error(QStringLiteral("Não foi possível iniciar a gravação: ") + db.lastError().text());
    Status st;
    try {
        st = body();
    } catch (const std::exception& e) {
        db.rollback();
        return Status::error(QStringLiteral("informações inconsistentes: ") + QString::fromUtf8(e.what()));
    }
    if (!st.isOk()) {
        db.rollback();
        return st;
    }
    if (!db.commit()) {
        const QString err = db.lastError().text();
        db.rollback();
        return Status::error(QStringLiteral("Não foi possível gravar: ") + err);
    }
    return st;
}

struct EvaluationSetup {
    double dt = std::nan("");
    VibAxisSetup axes;
    QString jornada;
};

EvaluationSetup readSetup(QSqlDatabase& db, const Tables& t, qint64 idVib)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select InterDL, Jornada, Eixo1%1, Eixo2%1, Eixo3%1, Eixo1F%1, Eixo2F%1, Eixo3F%1 "
                                     "from tb_vib_cab where ID = ?")
                          .arg(t.suffix),
                      {idVib});
    if (!q.next())
        throw DbError(QStringLiteral("avaliação %1 não encontrada").arg(idVib).toStdString());
    EvaluationSetup s;
    s.dt = num(q.value(0));
    s.jornada = q.value(1).toString();
    for (int i = 0; i < 3; ++i) {
        s.axes.name[i] = q.value(2 + i).toString();
        s.axes.factor[i] = num(q.value(5 + i));
    }
    return s;
}

qint64 componentEvaluation(QSqlDatabase& db, const Tables& t, qint64 idCom)
{
    QSqlQuery q = run(db, QStringLiteral("select ID_Vib from %1 where ID = ?").arg(t.comp), {idCom});
    if (!q.next() || q.value(0).isNull())
        throw DbError(QStringLiteral("componente %1 não encontrado").arg(idCom).toStdString());
    return q.value(0).toLongLong();
}

// The component's statistics written to its row and its per-axis rows.
Status computeAndWrite(QSqlDatabase& db, VibCanal canal, qint64 idCom)
{
    const Tables t = tablesOf(canal);
    const qint64 idVib = componentEvaluation(db, t, idCom);
    const EvaluationSetup setup = readSetup(db, t, idVib);

    // Samples in their sequence (Seq, as copied from the history). They are
    // read in storage order, which is the sequence order when the component
    // was built in one go; otherwise the read is repeated sorted by time.
    QVariant firstData, firstHora;
    bool unstamped = false;  // a sample without the evaluation's ID
    auto readSamples = [&](bool sorted, VibComponentAccumulator& acc) {
        unstamped = false;
        db::RowCursor c(db,
                           QStringLiteral("select ATIVO, VMedAMR_X, VMedAMR_Y, VMedAMR_Z, VMax_X, VMax_Y, VMax_Z, "
                                          "VMin_X, VMin_Y, VMin_Z, VPico_X, VPico_Y, VPico_Z, VPicoPico_X, VPicoPico_Y, "
                                          "VPicoPico_Z, VVDVj_X, VVDVj_Y, VVDVj_Z, Seq, ID_VIB, Data, Hora from %1 "
                                          "where ID_Com = ? order by %2")
                               .arg(t.samples, sorted ? QStringLiteral("Data, Hora, Seq, ID") : QStringLiteral("ID")),
                           {idCom});
        double lastSeq = -std::numeric_limits<double>::infinity();
        bool first = true;
        VibSample s;
        while (c.next()) {
            if (first) {
                firstData = c.value(21);
                firstHora = c.value(22);
                first = false;
            }
            if (!sorted) {
                const double seq = c.number(19);
                if (!(seq > lastSeq))
                    return false;
                lastSeq = seq;
            }
            s.ativo = c.isNull(0) || c.int64(0) != 0;
            for (int a = 0; a < 3; ++a) {
                s.am[a] = c.number(1 + a);
                s.vmax[a] = c.number(4 + a);
                s.vmin[a] = c.number(7 + a);
                s.vpico[a] = c.number(10 + a);
                s.vpp[a] = c.number(13 + a);
                s.vdv[a] = c.number(16 + a);
            }
            if (c.isNull(20) || c.int64(20) != idVib)
                unstamped = true;
            acc.add(s);
        }
        if (!c.error().isEmpty())
            throw DbError(c.error().toStdString());
        return true;
    };
    VibComponentAccumulator acc;
    if (!readSamples(false, acc)) {
        acc = VibComponentAccumulator();
        readSamples(true, acc);
    }

    // The meter's cumulative VDV at the end of the history interval before the component.
    double before[3] = {0, 0, 0};
    if (!firstData.isNull() && !firstHora.isNull()) {
        const QString ch = QString(t.letter);
        QSqlQuery q = run(db,
                          QStringLiteral("select VVDVj_%1X, VVDVj_%1Y, VVDVj_%1Z from tb_vib_med where ID_Vib = ? and "
                                         "(Data < ? or (Data = ? and Hora < ?)) order by Data desc, Hora desc limit 1")
                              .arg(ch),
                          {idVib, firstData, firstData, firstHora});
        if (q.next())
            for (int a = 0; a < 3; ++a)
                before[a] = q.value(a).isNull() ? 0.0 : q.value(a).toDouble();
    }
    acc.setVdvBefore(before);

    Result<VibComponentStats> r = acc.finish(setup.dt, setup.axes);
    if (!r)
        return r.status();
    const VibComponentStats& s = *r;
    run(db,
        QStringLiteral("update %1 set AREP = ?, VDVjix = ?, VDVjiy = ?, VDVjiz = ?, VDVexpjix = 0, VDVexpjiy = 0, "
                       "VDVexpjiz = 0, FC = ?, TempoAmost = ? where ID = ?")
            .arg(t.comp),
        {s.arep, s.vdv[0], s.vdv[1], s.vdv[2], s.fc, durationToDb(s.tempoAmost), idCom});
    // The samples carry their evaluation's ID from the component's first calculation on.
    if (unstamped)
        run(db, QStringLiteral("update %1 set ID_VIB = ? where ID_Com = ?").arg(t.samples), {idVib, idCom});
    run(db, QStringLiteral("delete from %1 where ID_Com = ?").arg(t.finals), {idCom});
    const char* names[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a)
        run(db,
            QStringLiteral("insert into %1 (ID_Com, Eixo, VMedAMR, VMax, VMin, VPico, VPicoPico, VVDVj, FC) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(t.finals),
            {idCom, QString::fromLatin1(names[a]), s.am[a], s.vmax[a], s.vmin[a], s.vpico[a], s.vpp[a], s.vdv[a],
             s.fcAxis[a]});

    // The component's averaged spectrum per axis, from the evaluation's final spectra.
    const QString spectrum = canal == VibCanal::A ? QStringLiteral("tb_vib_freq_f_ca") : QStringLiteral("tb_vib_freq_f_cb");
    run(db, QStringLiteral("delete from %1 where ID_Com = ?").arg(spectrum), {idCom});
    const QStringList& bands = vibBandColumns();
    QStringList marks;
    for (int i = 0; i < bands.size() + 2; ++i)
        marks << QStringLiteral("?");
    for (const char* axis : names) {
        const QString canalText = QString(t.letter) + QString::fromLatin1(axis);
        std::vector<std::vector<double>> rows;
        QSqlQuery q = run(db, QStringLiteral("select %1 from tb_vib_freq_f where ID_Vib = ? and Canal = ?").arg(bands.join(u',')),
                          {idVib, canalText});
        while (q.next()) {
            std::vector<double> r(size_t(bands.size()));
            for (int b = 0; b < bands.size(); ++b)
                r[size_t(b)] = num(q.value(b));
            rows.push_back(std::move(r));
        }
        const std::vector<double> mean = vibSpectrumMean(rows, int(bands.size()));
        QVariantList values{idCom, canalText};
        for (double v : mean)
            values << v;
        run(db, QStringLiteral("insert into %1 (ID_Com, Canal, %2) values (%3)").arg(spectrum, bands.join(u','), marks.join(u',')),
            values);
    }
    return Status::ok();
}

Status setActive(QSqlDatabase& db, VibCanal canal, qint64 idCom, const QList<qint64>* ids)
{
    const Tables t = tablesOf(canal);
    if (!ids) {
        run(db, QStringLiteral("update %1 set ATIVO = 1 where ID_Com = ?").arg(t.samples), {idCom});
    } else {
        for (qint64 id : *ids)
            run(db, QStringLiteral("update %1 set ATIVO = 0 where ID = ? and ID_Com = ?").arg(t.samples), {id, idCom});
    }
    return computeAndWrite(db, canal, idCom);
}

}  // namespace

Status calcularComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags)
{
    const Status st = inTransaction(db, [&] { return computeAndWrite(db, canal, idCom); });
    setFlag(flags, canal, st.isOk());
    return st;
}

Status cortarAmostras(QSqlDatabase& db, VibCanal canal, qint64 idCom, const QList<qint64>& ids, VibPrintFlags* flags)
{
    const Status st = inTransaction(db, [&] { return setActive(db, canal, idCom, &ids); });
    setFlag(flags, canal, st.isOk());
    return st;
}

Status redefinirAmostras(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags)
{
    const Status st = inTransaction(db, [&] { return setActive(db, canal, idCom, nullptr); });
    setFlag(flags, canal, st.isOk());
    return st;
}

Status validarComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags)
{
    const Tables t = tablesOf(canal);
    QString correction;
    const Status st = inTransaction(db, [&]() -> Status {
        QSqlQuery q = run(db,
                          QStringLiteral("select ID_Vib, TempoAmost, TempoExp, NRep, NCiclo, VDVjix, VDVjiy, VDVjiz "
                                         "from %1 where ID = ?")
                              .arg(t.comp),
                          {idCom});
        if (!q.next())
            throw DbError(QStringLiteral("componente %1 não encontrado").arg(idCom).toStdString());
        const qint64 idVib = q.value(0).toLongLong();
        VibComponentInput in;
        in.tempoAmost = durationFromDb(q.value(1)).value_or(0);
        in.tempoExp = durationFromDb(q.value(2)).value_or(0);
        in.nRep = q.value(3).isNull() ? 0 : q.value(3).toDouble();
        in.nCiclo = q.value(4).isNull() ? 0 : q.value(4).toDouble();
        for (int a = 0; a < 3; ++a)
            in.vdvji[a] = q.value(5 + a).isNull() ? 0 : q.value(5 + a).toDouble();
        const VibComponentInput before = in;
        const Status check = checkVibComponent(in);
        if (!check.isOk()) {
            // The correction is written and stands; nothing else is computed.
            if (in.tempoExp != before.tempoExp)
                run(db, QStringLiteral("update %1 set TempoExp = ? where ID = ?").arg(t.comp), {durationToDb(0), idCom});
            else if (in.nRep != before.nRep)
                run(db, QStringLiteral("update %1 set NRep = 1 where ID = ?").arg(t.comp), {idCom});
            else
                run(db, QStringLiteral("update %1 set NCiclo = 1 where ID = ?").arg(t.comp), {idCom});
            correction = check.message();  // committed; reported as a warning below
            return Status::ok();
        }
        const EvaluationSetup setup = readSetup(db, t, idVib);
        const VibComponentExposure e = extrapolateVibComponent(in, setup.axes);
        run(db, QStringLiteral("update %1 set TempoTotalExp = ?, TempoExpTotJornada = ? where ID = ?").arg(t.comp),
            {durationToDb(e.tempoTotalExp), durationToDb(e.tempoExpTotJornada), idCom});
        const char* cols[3] = {"VDVexpjix", "VDVexpjiy", "VDVexpjiz"};
        for (int a = 0; a < 3; ++a)
            if (e.vdvExp[a])
                run(db, QStringLiteral("update %1 set %2 = ? where ID = ?").arg(t.comp, QString::fromLatin1(cols[a])),
                    {*e.vdvExp[a], idCom});
        return Status::ok();
    });
    // A correction was made: a warning, and the figures are not current.
    if (st.isOk() && !correction.isEmpty()) {
        setFlag(flags, canal, false);
        return Status::warning(correction);
    }
    setFlag(flags, canal, st.isOk());
    return st;
}

Result<VibChannelResult> calcularResultadoCanal(QSqlDatabase& db, VibCanal canal, qint64 idVib, VibPrintFlags* flags)
{
    const Tables t = tablesOf(canal);
    std::optional<VibChannelResult> out;
    const Status st = inTransaction(db, [&]() -> Status {
        const EvaluationSetup setup = readSetup(db, t, idVib);
        std::vector<qint64> ids;
        std::vector<VibComponentDaily> comps;
        QSqlQuery q = run(db,
                          QStringLiteral("select ID, TempoExpTotJornada, AREP, VDVexpjix, VDVexpjiy, VDVexpjiz from %1 "
                                         "where ID_Vib = ? order by ID")
                              .arg(t.comp),
                          {idVib});
        while (q.next()) {
            ids.push_back(q.value(0).toLongLong());
            VibComponentDaily c;
            c.tempoExpTotJornada = durationFromDb(q.value(1)).value_or(0);
            c.arep = q.value(2).isNull() ? 0 : q.value(2).toDouble();
            for (int a = 0; a < 3; ++a)
                c.vdvExp[a] = q.value(3 + a).isNull() ? 0 : q.value(3 + a).toDouble();
            comps.push_back(c);
        }
        Result<VibChannelResult> r = computeVibChannel(comps, parseVibJornada(setup.jornada));
        if (!r)
            return r.status();
        for (size_t i = 0; i < ids.size(); ++i)
            run(db, QStringLiteral("update %1 set VDVj = ? where ID = ?").arg(t.comp), {r->vdvj[i], ids[i]});
        QSqlQuery existing = run(db, QStringLiteral("select ID from tb_vib_res where ID_Vib = ? order by ID"), {idVib});
        const QVariantList values{r->are, r->aren, r->vdvExp[0], r->vdvExp[1], r->vdvExp[2], r->vdvr,
                                  durationToDb(r->tempoTotExp)};
        const QString cols = QStringLiteral("ARE%1, AREN%1, VDVexpjX%1, VDVexpjY%1, VDVexpjZ%1, VDVR%1, TempoTotExp%1")
                                 .arg(t.suffix);
        if (existing.next()) {
            const qint64 resId = existing.value(0).toLongLong();
            QString sets = cols;
            sets.replace(QStringLiteral(","), QStringLiteral(" = ?,"));
            run(db, QStringLiteral("update tb_vib_res set %1 = ? where ID = ?").arg(sets), values + QVariantList{resId});
        } else {
            run(db, QStringLiteral("insert into tb_vib_res (ID_Vib, %1) values (?, ?, ?, ?, ?, ?, ?, ?)").arg(cols),
                QVariantList{idVib} + values);
        }
        out = *r;
        return Status::ok();
    });
    setFlag(flags, canal, st.isOk());
    if (!st.isOk())
        return st;
    return *out;
}

Result<std::vector<VibCriterio>> lerCriteriosNorma(QSqlDatabase& db, const QString& norma)
{
    try {
        std::vector<VibCriterio> out;
        std::vector<qint64> ids;
        QSqlQuery q = run(db,
                          QStringLiteral("select x.ID, x.Criterio, x.Relacionado, x.Limite from tb_normaVibx x "
                                         "join tb_normaVib n on n.ID = x.IDNormaVib where n.Norma = ? order by x.ID"),
                          {norma});
        while (q.next()) {
            ids.push_back(q.value(0).toLongLong());
            out.push_back({q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(), {}});
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            QSqlQuery y = run(db,
                              QStringLiteral("select LimiteSup, Consideracao, Atuacao from tb_normaViby "
                                             "where IDNormaVibx = ? order by ID"),
                              {ids[i]});
            while (y.next())
                out[i].faixas.push_back({y.value(0).toDouble(), y.value(1).toString(), y.value(2).toString()});
        }
        if (out.empty())
            return Status::warning(QStringLiteral("A norma %1 não tem critérios cadastrados.").arg(norma));
        return out;
    } catch (const std::exception& e) {
        return Status::error(QStringLiteral("Não foi possível ler a norma %1: %2").arg(norma, QString::fromUtf8(e.what())));
    }
}

const VibFaixa* classificar(const VibCriterio& criterio, double value)
{
    std::vector<double> sup;
    for (const VibFaixa& f : criterio.faixas)
        sup.push_back(f.limiteSup);
    const int i = classifyVib(value, sup);
    return i < 0 ? nullptr : &criterio.faixas[size_t(i)];
}

}  // namespace qhs::vibration
