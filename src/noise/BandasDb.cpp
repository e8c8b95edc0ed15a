#include "noise/BandasDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace qhs::noise {

namespace {

const char* const kMsgSoTercos =
    "A conversão em oitavas só se aplica a avaliações do Acudose Mini com bandas de terço de oitava.";
const char* const kMsgSoReagrupadas = "Esta avaliação não tem bandas reagrupadas em oitavas para desfazer.";
const char* const kSalvos[6] = {"dos1x_LEQ125", "dos1x_LEQ250", "dos1x_LEQ500",
                                "dos1x_LEQ1K",  "dos1x_LEQ2K",  "dos1x_LEQ4K"};

// Regroups (true) or undoes (false) every reading of the evaluation, sets the
// header's kind of analysis and recalculates, in one transaction.
Result<ResultadoDos> converter(QSqlDatabase& db, qint64 idDos, bool reagrupar)
{
    const Result<CabecalhoDos> lido = lerCabecalho(db, idDos);
    if (!lido)
        return lido.status();
    const CabecalhoDos& cab = *lido;
    if (!cab.mini || cab.analiseFreq != (reagrupar ? TercosOitava : TercosReagrupados))
        return Status::warning(QString::fromUtf8(reagrupar ? kMsgSoTercos : kMsgSoReagrupadas));

    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + t.erroInicio());

    // The 18 band columns of the six groups and the six saved values.
    std::vector<int> bandas;
    for (const GrupoOitava& g : gruposOitava())
        bandas.insert(bandas.end(), {g.abaixo, g.centro, g.acima});
    QStringList cols{QStringLiteral("ID")};
    for (int b : bandas)
        cols << colunaBanda("dos1_", b);
    for (const char* s : kSalvos)
        cols << QString::fromLatin1(s);

    struct Mudanca {
        qint64 id;
        NiveisBandas b;
        NiveisSalvos s;
    };
    std::vector<Mudanca> mudancas;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(" from tb_dos_lei where ID_DOS = ? order by ID"));
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::warning(QString::fromUtf8(kMsgRegistrosIndisponiveis));
        while (q.next()) {
            Mudanca m;
            m.id = q.value(0).toLongLong();
            m.b.fill(qQNaN());
            for (size_t i = 0; i < bandas.size(); ++i)
                m.b[bandas[i]] = lerNumero(q.value(int(1 + i)));
            for (int i = 0; i < 6; ++i)
                m.s[i] = lerNumero(q.value(int(1 + bandas.size()) + i));
            const bool mudou = reagrupar ? reagruparLeitura(m.b, m.s) : desfazerReagrupamentoLeitura(m.b, m.s);
            if (mudou)
                mudancas.push_back(m);
        }
    }
    {
        QStringList sets;
        for (const GrupoOitava& g : gruposOitava())
            sets << colunaBanda("dos1_", g.centro) + QStringLiteral(" = ?");
        for (const char* s : kSalvos)
            sets << QString::fromLatin1(s) + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_dos_lei set ") + sets.join(QStringLiteral(", "))
                  + QStringLiteral(" where ID = ?"));
        for (const Mudanca& m : mudancas) {
            int i = 0;
            for (const GrupoOitava& g : gruposOitava())
                q.bindValue(i++, gravarNumero(m.b[g.centro]));
            for (int k = 0; k < 6; ++k)
                q.bindValue(i++, gravarNumero(m.s[k]));
            q.bindValue(i, m.id);
            if (!q.exec())
                return Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + q.lastError().text());
        }
    }
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_dos_cab set AnaliseFreq = ? where ID = ?"));
        q.addBindValue(reagrupar ? int(TercosReagrupados) : int(TercosOitava));
        q.addBindValue(idDos);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao atualizar tb_dos_cab: ") + q.lastError().text());
    }
    RecalculoOpcoes op;
    op.manterLavg = true;
    Result<ResultadoDos> st = recalcularNaTransacao(db, idDos, op);
    if (!st)
        return st;
    if (const Status c = t.confirmar(); !c)
        return c.prefixed(QStringLiteral("Erro ao atualizar tb_dos_lei: "));
    return st;
}

}  // namespace

Result<ResultadoDos> reagruparEmOitavas(QSqlDatabase& db, qint64 idDos)
{
    return converter(db, idDos, true);
}

Result<ResultadoDos> desfazerReagrupamento(QSqlDatabase& db, qint64 idDos)
{
    return converter(db, idDos, false);
}

Result<NiveisBandas> lerBandasResultado(QSqlDatabase& db, qint64 idDos, bool ponderadoA)
{
    NiveisBandas n;
    n.fill(qQNaN());
    QStringList cols;
    for (int b = 0; b < kNumBandas; ++b)
        cols << colunaBanda(ponderadoA ? "dos1y_" : "dos1_", b);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
              + QStringLiteral(" from tb_dos_res where ID_DOS = ? order by ID"));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::error(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ') + q.lastError().text());
    if (q.next())
        for (int b = 0; b < kNumBandas; ++b)
            n[b] = lerNumero(q.value(b));
    return n;
}

Status prepararRelatorio(QSqlDatabase& db, qint64 idDos)
{
    TransacaoDos t(db);
    if (!t.iniciada())
        return Status::error(QStringLiteral("Erro ao preparar o relatório: ") + t.erroInicio());
    auto exec = [&](const QString& sql, const QVariantList& valores, QString* erro) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        if (!q.exec()) {
            *erro = q.lastError().text();
            return false;
        }
        return true;
    };
    QString erro;
    // Chart columns: the interval values on active readings, 0 inside a cut.
    // Only rows whose chart columns differ are written: opening the same
    // evaluation again writes nothing (a full rewrite of 100,000 readings
    // took seconds, most of all on a server).
    QStringList copia, zero, copiaDifere, zeroDifere;
    for (const char* n : {"dos1_", "dos2_", "dos3_"}) {
        const QString p = QString::fromLatin1(n);
        for (const auto& [x, min] : {std::pair{"LAVG_x", "Lavg_min"}, std::pair{"LEQ_x", "Leq_min"},
                                     std::pair{"Max_x", "Max_min"}, std::pair{"Pico_x", "Pico_min"}}) {
            copia << p + QLatin1String(x) + QStringLiteral(" = ") + p + QLatin1String(min);
            zero << p + QLatin1String(x) + QStringLiteral(" = 0");
            copiaDifere << p + QLatin1String(x) + QStringLiteral(" is distinct from ") + p + QLatin1String(min);
            zeroDifere << p + QLatin1String(x) + QStringLiteral(" is distinct from 0");
        }
    }
    copiaDifere << QStringLiteral("SEQ is distinct from ID");
    zeroDifere << QStringLiteral("SEQ is distinct from ID");
    if (!exec(QStringLiteral("update tb_dos_lei set ") + copia.join(QStringLiteral(", "))
                  + QStringLiteral(", SEQ = ID where ID_DOS = ? and coalesce(ATIVO, 0) = 0 and (")
                  + copiaDifere.join(QStringLiteral(" or ")) + u')',
              {idDos}, &erro)
        || !exec(QStringLiteral("update tb_dos_lei set ") + zero.join(QStringLiteral(", "))
                     + QStringLiteral(", SEQ = ID where ID_DOS = ? and coalesce(ATIVO, 0) <> 0 and (")
                     + zeroDifere.join(QStringLiteral(" or ")) + u')',
                 {idDos}, &erro))
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_lei: ") + erro);

    // A-weighted band levels of the result.
    const Result<NiveisBandas> niveis = lerBandasResultado(db, idDos, false);
    if (!niveis)
        return niveis.status().prefixed(QStringLiteral("Erro ao atualizar tb_dos_res: "));
    const NiveisBandas a = niveisPonderadosA(*niveis);
    QStringList sets;
    QVariantList valores;
    for (int b = 0; b < kNumBandas; ++b) {
        sets << colunaBanda("dos1y_", b) + QStringLiteral(" = ?");
        valores << gravarNumero(a[b]);
    }
    valores << idDos;
    if (!exec(QStringLiteral("update tb_dos_res set ") + sets.join(QStringLiteral(", "))
                  + QStringLiteral(" where ID_DOS = ?"),
              valores, &erro))
        return Status::error(QStringLiteral("Erro ao atualizar tb_dos_res: ") + erro);
    if (const Status c = t.confirmar(); !c)
        return c.prefixed(QStringLiteral("Erro ao atualizar tb_dos_res: "));
    return Status::ok();
}

}  // namespace qhs::noise
