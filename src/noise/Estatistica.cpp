/*
 * Counts, for each of six per-reading level series, how many readings fall in each of twelve 5 dB
 * classes, and turns the counts into percentages of all readings. estatistica reads the six
 * columns of an evaluation's readings, turning null and unreadable values into NaN, and passes the
 * rows to calcularEstatistica, which classifies each value with classeNivel. seriesVazias supplies
 * the titles and columns that the query and the results share, in the same order.
 */
#include "noise/Estatistica.h"

#include "noise/DosCalc.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace qhs::noise {

int classeNivel(double nivel)
{
    // NaN belongs to no class; the caller skips class 0 but still counts the reading in the total.
    if (std::isnan(nivel))
        return 0;
    // Lower bounds of classes 2 to 12, compared as stored (no division).
    int classe = 1;
    // The bounds 70, 75, ..., 120 are exact in double, so 120.0 is reached. For 82.3 the bounds
    // 70, 75 and 80 pass, giving class 4; below 70 stays class 1, and 120 or more gives 12.
    for (double limite = 70.0; limite <= 120.0; limite += 5.0) {
        if (nivel >= limite)
            ++classe;
        else
            break;
    }
    return classe;
}

Estatisticas seriesVazias()
{
    Estatisticas e;
    // Index s names both a series and the position of its column in the query, so both tables must
    // keep this order.
    const char* titulos[kSeries] = {"LEQ1", "LEQ2", "LEQ3", "LAVG1", "LAVG2", "LAVG3"};
    const char* colunas[kSeries] = {"dos1_leq_min",  "dos2_leq_min",  "dos3_leq_min",
                                    "dos1_lavg_min", "dos2_lavg_min", "dos3_lavg_min"};
    for (int s = 0; s < kSeries; ++s) {
        e[s].titulo = QString::fromLatin1(titulos[s]);
        e[s].coluna = QString::fromLatin1(colunas[s]);
    }
    return e;
}

Estatisticas calcularEstatistica(const std::vector<std::array<double, kSeries>>& leituras)
{
    Estatisticas e = seriesVazias();
    for (const auto& l : leituras)
        for (int s = 0; s < kSeries; ++s)
            if (const int c = classeNivel(l[s]))
                ++e[s].contagem[c - 1];
    // The total includes readings whose value was NaN, so a series can add up to less than 100 %:
    // with 4 readings, one NaN and three in class 2, class 2 shows 75 %.
    const double total = double(leituras.size());
    for (auto& serie : e)
        for (int c = 0; c < kClasses; ++c)
            serie.percentual[c] = total > 0 ? serie.contagem[c] / total * 100.0 : 0.0;
    return e;
}

Result<Estatisticas> estatistica(QSqlDatabase& db, qint64 idDos)
{
    const Estatisticas nomes = seriesVazias();
    QStringList cols;
    for (const auto& s : nomes)
        cols << s.coluna;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The column list comes from seriesVazias, so value(s) of each row lines up with series s.
    q.prepare(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
              + QStringLiteral(" from tb_dos_lei where ID_DOS = ?"));
    q.addBindValue(idDos);
    if (!q.exec())
        return Status::error(QString::fromUtf8(kMsgRegistrosIndisponiveis) + QLatin1Char(' ') + q.lastError().text());
    std::vector<std::array<double, kSeries>> leituras;
    while (q.next()) {
        std::array<double, kSeries> v;
        for (int s = 0; s < kSeries; ++s) {
            const QVariant x = q.value(s);
            bool ok = false;
            // A null leaves ok false, so null and non-numeric values alike become NaN.
            const double d = x.isNull() ? 0.0 : x.toDouble(&ok);
            v[s] = ok ? d : std::numeric_limits<double>::quiet_NaN();
        }
        leituras.push_back(v);
    }
    return calcularEstatistica(leituras);
}

const std::array<const char*, kSeries>& coresSeries()
{
    // Colours follow the order of seriesVazias, one per series.
    static const std::array<const char*, kSeries> c{"#ffa500", "#008000", "#007fff",
                                                    "#0000ff", "#8f00ff", "#ff0000"};
    return c;
}

QStringList legendaClasses()
{
    // One legend entry per class, in class order.
    return {QStringLiteral("(1) <70,0%"),           QStringLiteral("(2)   70,0%   <=74,9%"),
            QStringLiteral("(3)   75,0%   <=79,9%"), QStringLiteral("(4)   80,0%   <=84,9%"),
            QStringLiteral("(5)   85,0%   <=89,9%"), QStringLiteral("(6)   90,0%   <=94,9%"),
            QStringLiteral("(7)   95,0%   <=99,9%"), QStringLiteral("(8)   100,0% <=104,9%"),
            QStringLiteral("(9)   105,0% <=109,9%"), QStringLiteral("(10) 110,0% <=114,9%"),
            QStringLiteral("(11) 115,0% <=119,9%"), QStringLiteral("(12) >=120%")};
}

}  // namespace qhs::noise
