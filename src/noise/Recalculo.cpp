#include "noise/Recalculo.h"
#include "data/Database.h"

#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/BulkInsert.h"
#include "platform/RowCursor.h"
#include "platform/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <optional>

namespace qhs::noise {

// --- Transaction -------------------------------------------------------------

TransacaoDos::TransacaoDos(QSqlDatabase& db) : m_db(db)
{
    m_ativa = data::beginTransaction(m_db);
    if (!m_ativa)
        m_erro = m_db.lastError().text();
}

TransacaoDos::~TransacaoDos()
{
    if (m_ativa)
        m_db.rollback();
}

Status TransacaoDos::confirmar()
{
    if (!m_ativa)
        return Status::error(m_erro);
    if (!m_db.commit())
        return Status::error(m_db.lastError().text());  // the destructor rolls back
    m_ativa = false;
    return Status::ok();
}

// --- Stored date and time ----------------------------------------------------

namespace {

inline int digitos(const QChar* p, int n, bool& ok)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

int segundoDeTexto(const QChar* p, qsizetype n)
{
    // "hh:mm" or "hh:mm:ss" (also "h:mm").
    const QString s = QString(p, n).trimmed();
    const QStringList partes = s.split(u':');
    if (partes.size() < 2 || partes.size() > 3)
        return -1;
    bool okH = false, okM = false, okS = true;
    const int h = partes[0].toInt(&okH);
    const int m = partes[1].toInt(&okM);
    const int sec = partes.size() == 3 ? partes[2].toInt(&okS) : 0;
    if (!okH || !okM || !okS || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return -1;
    return h * 3600 + m * 60 + sec;
}

}  // namespace

int diaJuliano(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::QDateTime)
        // A date-time read in a skipped local hour is invalid but keeps its date.
        return v.toDateTime().date().isValid() ? int(v.toDateTime().date().toJulianDay()) : 0;
    if (tipo == QMetaType::QDate)
        return v.toDate().isValid() ? int(v.toDate().toJulianDay()) : 0;
    const QString s = v.toString();
    const QChar* p = s.constData();
    if (s.size() >= 10 && p[4] == u'-' && p[7] == u'-') {
        bool ok = true;
        const int y = digitos(p, 4, ok);
        const int m = digitos(p + 5, 2, ok);
        const int d = digitos(p + 8, 2, ok);
        if (ok) {
            const QDate dt(y, m, d);
            return dt.isValid() ? int(dt.toJulianDay()) : 0;
        }
        return 0;
    }
    if (const auto d = fmt::parseDate(s.trimmed()))
        return int(d->toJulianDay());
    return 0;
}

int segundoDoDia(const QVariant& v)
{
    if (v.isNull())
        return -1;
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::QDateTime) {
        const QTime t = v.toDateTime().time();
        return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
    }
    if (tipo == QMetaType::QTime) {
        const QTime t = v.toTime();
        return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
    }
    const QString s = v.toString();
    const QChar* p = s.constData();
    if (s.size() >= 19 && p[4] == u'-' && (p[10] == u' ' || p[10] == u'T') && p[13] == u':' && p[16] == u':') {
        bool ok = true;
        const int h = digitos(p + 11, 2, ok);
        const int m = digitos(p + 14, 2, ok);
        const int sec = digitos(p + 17, 2, ok);
        if (ok && h < 24 && m < 60 && sec < 60)
            return h * 3600 + m * 60 + sec;
        return -1;
    }
    if (s.contains(u':') && !s.contains(u'-') && !s.contains(u'/'))
        return segundoDeTexto(p, s.size());
    return -1;
}

// --- Header ------------------------------------------------------------------

Result<CabecalhoDos> lerCabecalho(QSqlDatabase& db, qint64 idDos)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ID, Modelo, Jornada, Data, AnaliseFreq, NCDos1, FDDos1, NCDos2, FDDos2, "
                             "NCDos3, FDDos3 from tb_dos_cab where ID = ?"));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::warning(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ') + q.lastError().text());
    if (!q.next())
        return Status::warning(QStringLiteral("Avaliação %1 não encontrada.").arg(idDos));
    CabecalhoDos cab;
    cab.id = idDos;
    cab.modelo = q.value(1).toString();
    cab.mini = ehModeloMini(cab.modelo);
    cab.jornada = q.value(2).toString();
    cab.dia = diaJuliano(q.value(3));
    cab.analiseFreq = q.value(4).toInt();
    for (int c = 0; c < kCanais; ++c) {
        cab.criterio[c] = q.value(5 + 2 * c).toDouble();
        cab.q[c] = q.value(6 + 2 * c).toDouble();
    }
    return cab;
}

// --- The recalculation -------------------------------------------------------

namespace {

const char* const kCanalPrefixo[kCanais] = {"dos1_", "dos2_", "dos3_"};

QString col(int canal, const char* nome)
{
    return QString::fromLatin1(kCanalPrefixo[canal]) + QString::fromLatin1(nome);
}

QVariant horaDe(int segundo)
{
    if (segundo < 0)
        return QVariant(QMetaType::fromType<QString>());
    return db::fromTime(QTime(0, 0).addSecs(segundo % 86400));
}

QVariant dataDe(int dia)
{
    if (dia <= 0)
        return QVariant(QMetaType::fromType<QString>());
    return db::fromDate(QDate::fromJulianDay(dia));
}

// The result columns that "Restaurar" copies back from their downloaded copy.
QStringList colunasRestauradas()
{
    QStringList c{QStringLiteral("TempoDecorrido")};
    for (const char* nome : {"Lavg", "Leq", "Max", "Pico", "Dose", "D8h", "Dosep", "TWA", "NEN"})
        for (int k = 0; k < kCanais; ++k)
            c << col(k, nome);
    for (int b : bandasOitava()) {
        c << colunaBanda("dos1_", b) << colunaBanda("dos2_", b);
    }
    for (int b : bandasSoTerco())
        c << colunaBanda("dos1_", b);
    return c;
}

struct LinhaResultado {
    bool existe = false;
    QVariant hora;
    PorCanal lavg{qQNaN(), qQNaN(), qQNaN()};
    QSet<QString> preenchidas;  // lower-case names of restored columns holding a value
};

// How the readings' date and time are read. SQLite keeps them as text
// ("yyyy-MM-dd HH:mm:ss"), parsed here by diaJuliano/segundoDoDia.
// PostgreSQL keeps timestamps, which would come as two texts per reading made
// and parsed again on this side; the server gives each as its seconds since
// 1970-01-01 00:00 instead (a real, exact for whole seconds; no time zone
// applies to a timestamp without one), split here into day and second of
// the day. NULL (or a value that is no finite number) gives day 0 and
// second -1, as the text path does.
struct DiaHoraLeitura {
    QString dia;
    QString hora;
    bool segundos = false;
};

DiaHoraLeitura colunasDiaHora(const QSqlDatabase& db)
{
    if (!db::isPostgres(db))
        return {QStringLiteral("Data"), QStringLiteral("Hora"), false};
    return {QStringLiteral("date_part('epoch', Data)"), QStringLiteral("date_part('epoch', Hora)"), true};
}

constexpr double kSegundosDia = 86400.0;
constexpr int kDiaJuliano1970 = 2440588;  // QDate(1970, 1, 1).toJulianDay()

int diaDeSegundos(double s)
{
    return std::isfinite(s) ? int(std::floor(s / kSegundosDia)) + kDiaJuliano1970 : 0;
}

int segundoDeSegundos(double s)
{
    return std::isfinite(s) ? int(s - kSegundosDia * std::floor(s / kSegundosDia)) : -1;
}

// The Mini's per-reading Lavg, written over the readings they belong to,
// inside the caller's transaction. SQLite: one prepared UPDATE per reading
// (in-process, about 10 us each). PostgreSQL: one statement per reading
// would be one round trip each (98,000 for a 100,000-reading download, over
// ten seconds), so the figures are copied into a temporary table (COPY) and
// applied by one UPDATE ... FROM joined on the reading's key.
Status gravarLavgLeituras(QSqlDatabase& db, const std::vector<LavgLeitura>& lista)
{
    if (!db::isPostgres(db)) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "update tb_dos_lei set dos1_Lavg_min = ?, dos2_Lavg_min = ?, dos3_Lavg_min = ? where ID = ?"));
        for (const LavgLeitura& ll : lista) {
            q.bindValue(0, ll.lavg[0]);
            q.bindValue(1, ll.lavg[1]);
            q.bindValue(2, ll.lavg[2]);
            q.bindValue(3, ll.id);
            if (!q.exec())
                return Status::error(q.lastError().text());
        }
        return {};
    }

    auto executar = [&db](const QString& sql) -> Status {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return Status::error(q.lastError().text());
        return {};
    };
    // Dropped at the end of the transaction at the latest; dropped here too,
    // so a second recalculation in the same transaction can make it again.
    if (Status st = executar(QStringLiteral("create temporary table tmp_lavg_leitura (ID bigint, l1 double precision, "
                                            "l2 double precision, l3 double precision) on commit drop"));
        !st)
        return st;
    {
        db::BulkInsert ins(db, QStringLiteral("tmp_lavg_leitura"),
                           {QStringLiteral("ID"), QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3")});
        QVariantList linha{0, 0.0, 0.0, 0.0};
        for (const LavgLeitura& ll : lista) {
            linha[0] = ll.id;
            linha[1] = ll.lavg[0];
            linha[2] = ll.lavg[1];
            linha[3] = ll.lavg[2];
            if (Status st = ins.add(linha); !st)
                return st;
        }
        if (Status st = ins.finish(); !st)
            return st;
    }
    if (Status st = executar(QStringLiteral("update tb_dos_lei set dos1_Lavg_min = v.l1, dos2_Lavg_min = v.l2, "
                                            "dos3_Lavg_min = v.l3 from tmp_lavg_leitura v where tb_dos_lei.ID = v.ID"));
        !st)
        return st;
    return executar(QStringLiteral("drop table tmp_lavg_leitura"));
}

}  // namespace

Result<ResultadoDos> recalcularNaTransacao(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes)
{
    const bool manterLavg = opcoes.manterLavg || opcoes.manterBaixados;
    const Result<CabecalhoDos> lido = lerCabecalho(db, idDos);
    if (!lido)
        return lido.status();
    const CabecalhoDos& cab = *lido;
    const bool mini = cab.mini;
    const int canais = mini ? 3 : 2;

    // The result row as it stands.
    LinhaResultado res;
    const QStringList restauradas = colunasRestauradas();
    {
        QString sql = QStringLiteral("select ID, Hora, dos1_Lavg, dos2_Lavg, dos3_Lavg");
        if (opcoes.manterBaixados)
            sql += QStringLiteral(", ") + restauradas.join(QStringLiteral(", "));
        sql += QStringLiteral(" from tb_dos_res where ID_DOS = ? order by ID");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar tb_dos_res: ") + q.lastError().text());
        if (q.next()) {
            res.existe = true;
            res.hora = q.value(1);
            for (int c = 0; c < kCanais; ++c)
                res.lavg[c] = lerNumero(q.value(2 + c));
            if (opcoes.manterBaixados) {
                for (int i = 0; i < restauradas.size(); ++i) {
                    const QVariant v = q.value(5 + i);
                    if (!v.isNull() && !(v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()))
                        res.preenchidas.insert(restauradas[i].toLower());
                }
            }
        }
    }

    // Final verification (the first one), when it has a date.
    int vfiDia = 0;
    int vfiSegundo = -1;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select Data, Hora from tb_dos_vfi where ID_DOS = ? order by ID"));
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::warning(QString::fromUtf8(kMsgRegistrosIndisponiveis));
        if (q.next()) {
            vfiDia = diaJuliano(q.value(0));
            vfiSegundo = segundoDoDia(q.value(1));
        }
    }

    ParametrosDos p;
    p.mini = mini;
    p.criterio = cab.criterio;
    p.q = cab.q;
    p.jornadaMin = jornadaMinutos(cab.jornada);
    p.diaCabecalho = cab.dia;
    if (manterLavg && res.existe)
        for (int c = 0; c < canais; ++c)
            p.lavgMantido[c] = res.lavg[c];

    // Events.
    qint64 idPrimeiroEvento = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ID, Status, Data, Hora from tb_dos_eve where ID_DOS = ? order by ID"));
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::warning(QString::fromUtf8(kMsgRegistrosIndisponiveis));
        while (q.next()) {
            EventoDos e;
            e.id = q.value(0).toLongLong();
            e.status = q.value(1).toInt();
            e.dia = diaJuliano(q.value(2));
            e.segundo = segundoDoDia(q.value(3));
            if (!idPrimeiroEvento)
                idPrimeiroEvento = e.id;
            p.eventos.push_back(e);
        }
    }

    // Readings, all of them in ID order, read once.
    CalculoDosimetria calc(p);
    {
        const DiaHoraLeitura diaHora = colunasDiaHora(db);
        QStringList cols{QStringLiteral("ID"), QStringLiteral("ATIVO"), diaHora.dia, diaHora.hora};
        // The per-reading Lavg is read only where it is rewritten (the Mini).
        const int porCanal = mini ? 6 : 5;
        for (int c = 0; c < canais; ++c) {
            cols << col(c, "Dose") << col(c, "Leq_min") << col(c, "Pico_min") << col(c, "Max_min")
                 << col(c, "Min_min");
            if (mini)
                cols << col(c, "Lavg_min");
        }
        const int inicioB1 = int(cols.size());
        if (mini) {
            for (int b = 0; b < kNumBandas; ++b)
                cols << colunaBanda("dos1_", b);
        } else {
            for (int b : bandasOitava())
                cols << colunaBanda("dos1_", b);
        }
        const int inicioB2 = int(cols.size());
        if (!mini)
            for (int b : bandasOitava())
                cols << colunaBanda("dos2_", b);

        // The hot read: every reading of the evaluation, straight through SQLite.
        db::RowCursor q(db,
                           QStringLiteral("select ") + cols.join(QStringLiteral(", "))
                               + QStringLiteral(" from tb_dos_lei where ID_DOS = ? order by ID"),
                           {idDos});
        auto num = [&q](int i) { return q.number(i); };  // NaN (qQNaN()) when empty
        LeituraDos l;
        const auto& oitavas = bandasOitava();
        while (q.next()) {
            l.id = q.int64(0);
            l.ativa = q.int64(1) == 0;  // an empty state counts as active
            if (diaHora.segundos) {
                l.dia = diaDeSegundos(q.number(2));  // NaN when NULL
                l.segundo = segundoDeSegundos(q.number(3));
            } else {
                l.dia = diaJuliano(q.value(2));
                l.segundo = segundoDoDia(q.value(3));
            }
            for (int c = 0; c < canais; ++c) {
                const int base = 4 + porCanal * c;
                l.dose[c] = num(base);
                l.leq[c] = num(base + 1);
                l.pico[c] = num(base + 2);
                l.max[c] = num(base + 3);
                l.min[c] = num(base + 4);
                if (mini)
                    l.lavg[c] = num(base + 5);
            }
            if (mini) {
                for (int b = 0; b < kNumBandas; ++b)
                    l.banda1[b] = num(inicioB1 + b);
            } else {
                for (int i = 0; i < 9; ++i) {
                    l.banda1[oitavas[i]] = num(inicioB1 + i);
                    l.banda2[oitavas[i]] = num(inicioB2 + i);
                }
            }
            calc.adicionar(l);
        }
        if (!q.error().isEmpty())
            return Status::warning(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ') + q.error());
    }

    const Result<ResultadoDos> calculado = calc.concluir();
    if (!calculado)
        return calculado.status();
    const ResultadoDos& r = *calculado;

    // Date and time of the result: the final verification's when it has a
    // date, else the header's date and the last active reading's time. The
    // Mini keeps the time its result row already has.
    QVariant dataRes = vfiDia ? dataDe(vfiDia) : dataDe(cab.dia);
    QVariant horaRes = vfiDia ? horaDe(vfiSegundo) : horaDe(r.segundoUltima);
    if (mini) {
        dataRes = dataDe(cab.dia);
        if (res.existe && segundoDoDia(res.hora) >= 0)
            horaRes = horaDe(segundoDoDia(res.hora));
    }

    // Step 14: a result row when there is none.
    if (!res.existe) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into tb_dos_res (ID_DOS, Data, Hora, TempoDecorrido, TempoDecorridox, "
                                 "TempoPausa) values (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(idDos);
        q.addBindValue(dataRes);
        q.addBindValue(horaRes);
        q.addBindValue(r.tempoDecorrido());
        q.addBindValue(r.tempoDecorrido());
        q.addBindValue(r.tempoPausa());
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar tb_dos_res: ") + q.lastError().text());
    }

    // Step 15: the results, one statement.
    {
        QStringList nomes;
        QVariantList valores;
        auto por = [&](const QString& nome, const QVariant& v) {
            if (opcoes.manterBaixados && res.preenchidas.contains(nome.toLower()))
                return;
            nomes << nome;
            valores << v;
        };
        por(QStringLiteral("TempoDecorrido"), r.tempoDecorrido());
        por(QStringLiteral("TempoPausa"), r.tempoPausa());
        por(QStringLiteral("Data"), dataRes);
        por(QStringLiteral("Hora"), horaRes);
        for (int c = 0; c < canais; ++c) {
            if (!r.lavgMantido[c]) {
                por(col(c, "Lavg"), gravarNumero(r.lavg[c]));
                por(col(c, "Leq"), gravarNumero(r.leq[c]));
            }
        }
        for (int b : bandasOitava()) {
            por(colunaBanda("dos1_", b), gravarNumero(r.banda1[b]));
            por(colunaBanda("dos2_", b), gravarNumero(r.banda2[b]));
        }
        if (mini)
            for (int b : bandasSoTerco())
                por(colunaBanda("dos1_", b), gravarNumero(r.banda1[b]));
        for (int c = 0; c < canais; ++c) {
            por(col(c, "Dose"), gravarNumero(r.dose[c]));
            por(col(c, "D8h"), gravarNumero(r.d8h[c]));
            por(col(c, "Dosep"), gravarNumero(r.dosep[c]));
            por(col(c, "Pico"), gravarNumero(r.pico[c]));
            por(col(c, "Max"), gravarNumero(r.max[c]));
            // Readings without Min (the classic model) leave the stored Min alone.
            if (r.temMin[c])
                por(col(c, "Min"), gravarNumero(r.min[c]));
            por(col(c, "TWA"), gravarNumero(r.twa[c]));
            por(col(c, "NEN"), gravarNumero(r.nen[c]));
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_dos_res set ") + nomes.join(QStringLiteral(" = ?, "))
                  + QStringLiteral(" = ? where ID_DOS = ?"));
        for (const QVariant& v : valores)
            q.addBindValue(v);
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar tb_dos_res: ") + q.lastError().text());
    }

    // Step 4's values: the Mini's per-reading Lavg that changed.
    if (mini && !r.lavgLeituras.empty()) {
        if (const Status st = gravarLavgLeituras(db, r.lavgLeituras); !st)
            return st.prefixed(QStringLiteral("Erro ao atualizar tb_dos_lei: "));
    }

    // Step 17: the start event one interval before the first active reading.
    if (idPrimeiroEvento) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_dos_eve set Hora = ? where ID = ?"));
        const int s = ((r.segundoPrimeira - r.intervalo) % 86400 + 86400) % 86400;
        q.addBindValue(horaDe(s));
        q.addBindValue(idPrimeiroEvento);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar o horário inicial do evento: ")
                                   + q.lastError().text());
    }
    // Step 18: the stop events at the last active reading.
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_dos_eve set Hora = ? where ID_DOS = ? and Status = 0"));
        q.addBindValue(horaDe(r.segundoUltima));
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar o horário final do evento: ")
                                   + q.lastError().text());
    }

    return {r, Status::info(QString::fromUtf8(kMsgCalculoConcluido))};
}

Result<ResultadoDos> recalculoNovo(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes)
{
    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_res: ") + t.erroInicio());
    Result<ResultadoDos> st = recalcularNaTransacao(db, idDos, opcoes);
    if (!st)
        return st;  // rolled back: nothing changed
    if (const Status c = t.confirmar(); !c)
        return c.prefixed(QStringLiteral("Erro ao atualizar tb_dos_res: "));
    return st;
}

}  // namespace qhs::noise
