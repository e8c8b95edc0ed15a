#include "heat/CalorvaRecords.h"

#include "platform/Formats.h"

#include <cmath>

namespace qhs::heat {

namespace {

// A line as the loaders see it: carriage returns and line feeds blanked.
QString limpa(const QString& linha)
{
    QString s = linha;
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.remove(QChar(0));
    return s.trimmed();
}

// A number with "." or "," as decimal separator.
std::optional<double> numero(QStringView t)
{
    QString s = t.trimmed().toString();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty())
        return std::nullopt;
    const auto v = fmt::parseDouble(s);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::optional<qint64> inteiro(QStringView t)
{
    bool ok = false;
    const qint64 v = t.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Day first, two- or four-digit year, whatever the computer's settings.
std::optional<QDate> data(QStringView t)
{
    return fmt::parseDate(t.trimmed());
}

std::optional<QTime> hora(QStringView t)
{
    return fmt::parseTime(t.trimmed());
}

struct Ruins {
    std::vector<LinhaRuim>& v;
    void add(int n, const QString& texto, const QString& motivo) { v.push_back({n, texto, motivo}); }
};

}  // namespace

QString resumoLinhasRuins(const std::vector<LinhaRuim>& ruins)
{
    if (ruins.empty())
        return {};
    QStringList partes;
    const size_t mostradas = std::min<size_t>(ruins.size(), 10);
    for (size_t i = 0; i < mostradas; ++i)
        partes << QStringLiteral("linha %1 (%2)").arg(ruins[i].numero).arg(ruins[i].motivo);
    QString s = QStringLiteral("Linhas ignoradas (%1): %2").arg(ruins.size()).arg(partes.join(QStringLiteral(", ")));
    if (ruins.size() > mostradas)
        s += QStringLiteral(" e mais %1").arg(ruins.size() - mostradas);
    return s + QLatin1Char('.');
}

// ---- Monitor ------------------------------------------------------------------------

StagingMonitor lerRegistrosMonitor(const QStringList& linhas, const QString& nSerie)
{
    StagingMonitor st;
    st.regua = nSerie;
    Ruins ruins{st.ruins};
    bool pontos = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const int n = i + 1;
        const QString l = limpa(linhas[i]);
        if (l.isEmpty())
            continue;
        if (l == QLatin1String("FLT") || l == QLatin1String("FLP")) {
            pontos = true;  // from here on, measuring-point records
            continue;
        }
        const QStringList f = l.split(QLatin1Char(';'));
        const auto d = f.size() > 0 ? data(f[0]) : std::nullopt;
        const auto h = f.size() > 1 ? hora(f[1]) : std::nullopt;
        if (!d || !h) {
            ruins.add(n, l, QStringLiteral("data ou hora inválida"));
            continue;
        }
        if (pontos) {
            if (f.size() < 4 || f[2].trimmed().isEmpty()) {
                ruins.add(n, l, QStringLiteral("registro de ponto incompleto"));
                continue;
            }
            st.pontos.push_back({*d, *h, f[2].trimmed(), f[3].trimmed().left(1)});
            continue;
        }
        if (f.size() < 6) {
            ruins.add(n, l, QStringLiteral("registro de temperatura incompleto"));
            continue;
        }
        const auto bs = numero(f[2]), bu = numero(f[3]), bg = numero(f[4]), ur = numero(f[5]);
        if (!bs || !bu || !bg || !ur) {
            ruins.add(n, l, QStringLiteral("temperatura ou umidade inválida"));
            continue;
        }
        LeituraMonitor r{*d, *h, *bs, *bu, *bg, *ur, std::nullopt};
        if (f.size() > 6 && !f[6].trimmed().isEmpty()) {
            r.dataCalibracao = data(f[6]);
            if (!r.dataCalibracao) {
                ruins.add(n, l, QStringLiteral("data de calibração inválida"));
                continue;
            }
        }
        st.leituras.push_back(r);
    }
    return st;
}

// ---- Sensor ---------------------------------------------------------------------------

std::optional<QString> coordenada(QStringView graus, QStringView minutos, QChar hemisferio)
{
    const auto g = inteiro(graus);
    const auto m = numero(minutos);
    if (!g || !m || *g < 0 || *g > 180 || *m < 0 || *m >= 60.0000001)
        return std::nullopt;
    // Millionths of a degree, the minutes' carry going into the degrees.
    const qint64 micro = *g * 1000000 + std::llround(*m * 1000000.0 / 60.0);
    const QChar hs = hemisferio.toUpper();
    const bool negativo = hs == QLatin1Char('S') || hs == QLatin1Char('W');
    return QStringLiteral("%1%2.%3")
        .arg(negativo && micro != 0 ? QStringLiteral("-") : QString())
        .arg(micro / 1000000)
        .arg(micro % 1000000, 6, 10, QLatin1Char('0'));
}

std::optional<std::pair<QString, QString>> posicao(const QString& texto)
{
    // Characters (from 1): latitude degrees 1-2, minutes 3-10, hemisphere 12;
    // longitude degrees 14-16, minutes 17-24, hemisphere 26.
    if (texto.size() < 26)
        return std::nullopt;
    const QStringView t(texto);
    const QChar hLat = t[11], hLon = t[25];
    if (!QStringLiteral("NSns").contains(hLat) || !QStringLiteral("EWLOewlo").contains(hLon))
        return std::nullopt;
    const auto lat = coordenada(t.mid(0, 2), t.mid(2, 8), hLat);
    const auto lon = coordenada(t.mid(13, 3), t.mid(16, 8), hLon);
    if (!lat || !lon)
        return std::nullopt;
    return std::make_pair(*lat, *lon);
}

StagingSensor lerRegistrosSensor(const QStringList& linhas, const QString& nSerie, const QString& versao)
{
    StagingSensor st;
    st.nSerie = nSerie;
    Ruins ruins{st.ruins};
    bool cabecalho = true;
    std::optional<QDateTime> inicio;  // date and time of the last event
    qint64 base = 0;                  // counter at the last event of code 2
    std::optional<qint64> ultimo;     // counter of the last reading or position

    auto momento = [&](qint64 contador) { return inicio->addSecs(contador - base); };

    for (int i = 0; i < linhas.size(); ++i) {
        const int n = i + 1;
        const QString l = limpa(linhas[i]);
        if (l.isEmpty())
            continue;
        if (cabecalho) {
            cabecalho = false;
            const QStringList f = l.split(QLatin1Char(';'));
            if (versao.startsWith(QLatin1String("2.0")) && f.size() > 2 && !f[2].trimmed().isEmpty()) {
                st.dataCalibracao = data(f[2]);
                if (!st.dataCalibracao)
                    ruins.add(n, l, QStringLiteral("data de calibração inválida no cabeçalho"));
            }
            continue;
        }
        const QStringList f = l.split(QLatin1Char(';'));
        const QChar tipo = l[0];
        if (tipo == QLatin1Char('E')) {
            // "E;code;hh:mm:ss dd/mm/yy": the time, one separator, the date.
            const auto codigo = f.size() > 1 ? inteiro(f[1]) : std::nullopt;
            const int p = l.indexOf(QLatin1Char(';'), l.indexOf(QLatin1Char(';')) + 1);
            const QString resto = p >= 0 ? l.mid(p + 1) : QString();
            const auto h = hora(QStringView(resto).left(8));
            const auto d = data(QStringView(resto).mid(9, 17));
            if (!codigo || !h || !d) {
                ruins.add(n, l, QStringLiteral("evento inválido"));
                continue;
            }
            inicio = QDateTime(*d, *h, Qt::UTC);
            if (*codigo == 2)
                base = ultimo.value_or(0);  // a pause: later counters run from the last one
            st.eventos.push_back({*d, *h, static_cast<int>(*codigo)});
        } else if (tipo == QLatin1Char('H')) {
            if (f.size() < 8) {
                ruins.add(n, l, QStringLiteral("leitura incompleta"));
                continue;
            }
            const auto bs = numero(f[1]), bu = numero(f[2]), bg = numero(f[3]), ur = numero(f[4]);
            const auto c = inteiro(f[7]);
            if (!bs || !bu || !bg || !ur || !c) {
                ruins.add(n, l, QStringLiteral("temperatura, umidade ou contador inválido"));
                continue;
            }
            if (!inicio) {
                ruins.add(n, l, QStringLiteral("leitura antes de qualquer evento"));
                continue;
            }
            ultimo = *c;
            const QDateTime t = momento(*c);
            st.leituras.push_back({t.date(), t.time(), *bs, *bu, *bg, *ur, st.dataCalibracao});
        } else if (tipo == QLatin1Char('G')) {
            const auto pos = f.size() > 1 ? posicao(f[1]) : std::nullopt;
            const auto c = f.size() > 2 ? inteiro(f[2]) : std::nullopt;
            if (!pos || !c) {
                ruins.add(n, l, QStringLiteral("posição inválida"));
                continue;
            }
            if (!inicio) {
                ruins.add(n, l, QStringLiteral("posição antes de qualquer evento"));
                continue;
            }
            ultimo = *c;
            const QDateTime t = momento(*c);
            st.posicoes.push_back({t.date(), t.time(), pos->first, pos->second});
        }
        // Other kinds of line are not stored.
    }
    return st;
}

// ---- Instrument numbers and file names ----------------------------------------------------

std::optional<QString> numeroCalorva(const QString& digitado)
{
    QString s = digitado.trimmed();
    if (s.startsWith(QLatin1String("IBU"), Qt::CaseInsensitive)) {
        s = s.mid(3);
        if (s.size() != 10)
            return std::nullopt;
    }
    if (s.isEmpty() || s.size() > 10)
        return std::nullopt;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return QStringLiteral("IBU") + s.rightJustified(10, QLatin1Char('0'));
}

namespace {

QString seguroParaArquivo(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
    return out;
}

}  // namespace

QString nomeCopiaMonitor(const QString& nSerie)
{
    return QStringLiteral("Calorva") + seguroParaArquivo(nSerie) + QStringLiteral(".txt");
}

QString nomeCopiaSensor(const QString& nSerie, const QString& entrada)
{
    // 1-based ranges kept from the entry; the separators at 6, 9, 12, 15, 18
    // and 21 are dropped.
    static const int faixas[][2] = {{1, 5}, {7, 8}, {10, 11}, {13, 14}, {16, 17}, {19, 20}, {22, 23}};
    QString meio;
    for (const auto& f : faixas)
        meio += entrada.mid(f[0] - 1, f[1] - f[0] + 1);
    return QStringLiteral("Calsento") + seguroParaArquivo(nSerie) + seguroParaArquivo(meio) + QStringLiteral(".txt");
}

}  // namespace qhs::heat
