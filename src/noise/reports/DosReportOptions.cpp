#include "noise/reports/DosReportOptions.h"

#include "noise/DosModels.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs::noise::reports {

namespace {

// Profile suffixes of the results, in the order of Resultado.
constexpr std::array<const char*, kResultados> kSufixoResultado{"LAVG", "LEQ",  "TWA", "NEN", "DOSE",
                                                                "DOSE8", "LMAX", "PICO", "MIN", "DOSEp"};
constexpr std::array<const char*, kTipos> kSufixoTipo{"LAVG", "LEQ", "LMAX", "PICO"};
// The order follows Est (ELeq = 0, then ELavg), so index 0 is "LEQ".
constexpr std::array<const char*, kEst> kSufixoEst{"LEQ", "LAVG"};
// Profile suffixes of the 23 bands, low to high (the octaves 1, 2, 4, 8 kHz by their kHz).
constexpr std::array<const char*, kNumBandas> kSufixoBanda{"31",  "62",   "80",   "100",  "125", "160",
                                                           "200", "250",  "315",  "400",  "500", "630",
                                                           "800", "1",    "1250", "1600", "2",   "2500",
                                                           "3150", "4",   "5000", "6300", "8"};

// The key is lower-cased before the lookup, so the map must use lower-case keys. A missing or null
// value reads as false. Otherwise any value whose toInt() is non-zero counts, so 1 and "1" are
// true, while "0" and non-numeric text are false.
bool flag(const QVariantMap& m, const QString& nome)
{
    const QVariant v = m.value(nome.toLower());
    if (!v.isValid() || v.isNull())
        return false;
    return v.toInt() != 0;
}

// banda must be in 0..kNumBandas-1, because infoBandas() is indexed without a check.
bool ehOitava(int banda)
{
    return infoBandas()[banda].oitava;
}

}  // namespace

// The arrays are function-local statics, so the returned references stay valid for the whole run.
const std::array<const char*, kResultados>& captionsResultados()
{
    static const std::array<const char*, kResultados> c{"LAVG", "LEQ",  "TWA", "NEN", "DOSE",
                                                        "DOSE 8h", "LMAX", "Pico", "Min", "DOSE p"};
    return c;
}

const std::array<const char*, kTipos>& captionsTipos()
{
    static const std::array<const char*, kTipos> c{"Nível Médio - LAVG", "Nível Equivalente - LEQ",
                                                   "Nível Máximo - Lmáx", "Pico - Lpico"};
    return c;
}

const std::array<const char*, kNumBandas>& captionsBandas()
{
    static const std::array<const char*, kNumBandas> c{
        "31,5 Hz", "62,5 Hz", "80 Hz",   "100 Hz",  "125 Hz",  "160 Hz",  "200 Hz",  "250 Hz",
        "315 Hz",  "400 Hz",  "500 Hz",  "630 Hz",  "800 Hz",  "1000 Hz", "1250 Hz", "1600 Hz",
        "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz"};
    return c;
}

bool OpcoesCanal::algumHistograma() const
{
    for (bool b : histogramas)
        if (b)
            return true;
    return false;
}

bool OpcoesCanal::algumGrafico() const
{
    for (bool b : graficos)
        if (b)
            return true;
    return false;
}

bool OpcoesCanal::algumaEstatistica() const
{
    return estatistica[ELeq] || estatistica[ELavg];
}

// This walks all kCanais channels, including channel 3. On a classic evaluation opcoesIniciais has
// already unchecked channel 3, so it does not count there.
bool OpcoesRelatorio::algumCanal() const
{
    for (int c = 0; c < kCanais; ++c)
        if (canais[c].ativo)
            return true;
    return false;
}

// A channel's boxes count only while the channel itself is checked. A histogram box left on an
// unchecked channel prints nothing.
bool OpcoesRelatorio::imprimeHistogramas() const
{
    for (const OpcoesCanal& c : canais)
        if (c.ativo && c.algumHistograma())
            return true;
    return false;
}

bool OpcoesRelatorio::imprimeGraficos() const
{
    for (const OpcoesCanal& c : canais)
        if (c.ativo && c.algumGrafico())
            return true;
    return false;
}

bool OpcoesRelatorio::imprimeEstatistica() const
{
    for (const OpcoesCanal& c : canais)
        if (c.ativo && c.algumaEstatistica())
            return true;
    return false;
}

// Unlike the imprime* checks, this one does not look at ativo, so "Unificar" set on an unchecked
// channel still returns true.
bool OpcoesRelatorio::graficosUnificados() const
{
    for (const OpcoesCanal& c : canais)
        if (c.unificar)
            return true;
    return false;
}

// Starts from all-false, so any analysis value not in the switch leaves a Mini with no band boxes.
// A classic model gets every octave, including 31.5 Hz. For example, a Mini with TercosOitava
// enables 22 of the 23 bands: every band except 31.5 Hz.
std::array<bool, kNumBandas> verificaBandas(bool mini, int analiseFreq)
{
    std::array<bool, kNumBandas> h{};
    if (!mini) {
        for (int b : bandasOitava())
            h[b] = true;
        return h;
    }
    switch (analiseFreq) {
    case Oitavas:
        // Assigns rather than skips, so 31.5 Hz is explicitly set false even though it is an
        // octave.
        for (int b : bandasOitava())
            h[b] = b != B31_5;
        break;
    case TercosOitava:
        for (int b = 0; b < kNumBandas; ++b)
            h[b] = b != B31_5;
        break;
    case TercosReagrupados:
        for (int b : {B125, B250, B500, B1K, B2K, B4K})
            h[b] = true;
        break;
    default:
        break;
    }
    return h;
}

// Channel and result defaults come from OpcoesCanal's initializers. Histogram, graph, statistics
// and band boxes start false.
OpcoesRelatorio opcoesIniciais(const QString& modelo, int analiseFreq, const QVariantMap& cab)
{
    OpcoesRelatorio o;
    o.mini = ehModeloMini(modelo);
    o.analiseFreq = analiseFreq;
    o.bandasHabilitadas = verificaBandas(o.mini, analiseFreq);
    if (!o.mini) {
        o.canais[2].ativo = false;
        o.canal3Habilitado = false;
    }
    // The header is lower-cased first, so a column stored as CHKN1 or Nome1 is still found.
    QVariantMap c;
    for (auto it = cab.begin(); it != cab.end(); ++it)
        c.insert(it.key().toLower(), it.value());
    // Only the exact text "1" after trimming checks the signature box. "1.0", "2" or an absent
    // column leave it unchecked.
    o.assinatura1 = c.value(QStringLiteral("chkn1")).toString().trimmed() == QLatin1String("1");
    o.assinatura2 = c.value(QStringLiteral("chkn2")).toString().trimmed() == QLatin1String("1");
    o.nome1 = c.value(QStringLiteral("nome1")).toString();
    o.ident1 = c.value(QStringLiteral("ident1")).toString();
    o.nome2 = c.value(QStringLiteral("nome2")).toString();
    o.ident2 = c.value(QStringLiteral("ident2")).toString();
    return o;
}

void selecionarResultados(OpcoesRelatorio& o, int canal, bool on)
{
    o.canais[canal].todosResultados = on;
    o.canais[canal].resultados.fill(on);
}

void selecionarHistogramas(OpcoesRelatorio& o, int canal, bool on)
{
    o.canais[canal].todosHistogramas = on;
    o.canais[canal].histogramas.fill(on);
}

void selecionarGraficos(OpcoesRelatorio& o, int canal, bool on)
{
    o.canais[canal].todosGraficos = on;
    o.canais[canal].graficos.fill(on);
}

// On a classic evaluation only the octave boxes change and the third octaves keep their state. On
// a Mini all 23 boxes are set; bandasHabilitadas is not consulted.
void selecionarBandas(OpcoesRelatorio& o, bool on)
{
    o.todasBandas = on;
    for (int b = 0; b < kNumBandas; ++b)
        if (ehOitava(b) || o.mini)
            o.bandas[b] = on;
}

// --- Profiles ---------------------------------------------------------------------

QString colunaPerfilResultado(int canal, int resultado)
{
    // canal is 0-based and the column number 1-based. For example, (1, RDose8) gives "D2_DOSE8".
    return QStringLiteral("D%1_%2").arg(canal + 1).arg(QLatin1String(kSufixoResultado[resultado]));
}

QString colunaPerfilTipo(int canal, char grupo, int tipo)
{
    // For example, (2, 'g', TPico) gives "D3g_PICO". grupo is inserted as given, without a check.
    return QStringLiteral("D%1%2_%3").arg(canal + 1).arg(QLatin1Char(grupo)).arg(QLatin1String(kSufixoTipo[tipo]));
}

QString colunaPerfilEstatistica(int canal, int est)
{
    return QStringLiteral("D%1e_%2").arg(canal + 1).arg(QLatin1String(kSufixoEst[est]));
}

QString colunaPerfilBanda(int canal, int banda)
{
    // The suffix is the band's entry in kSufixoBanda, so 1000 Hz becomes "D1b_1" and 1250 Hz
    // "D1b_1250".
    return QStringLiteral("D%1b_%2").arg(canal + 1).arg(QLatin1String(kSufixoBanda[banda]));
}

QStringList colunasPerfilResultados(int canal)
{
    QStringList l;
    for (int r = 0; r < kResultados; ++r)
        l << colunaPerfilResultado(canal, r);
    return l;
}

QStringList colunasPerfilHistogramas(int canal)
{
    QStringList l;
    for (int t = 0; t < kTipos; ++t)
        l << colunaPerfilTipo(canal, 'h', t);
    return l;
}

QStringList colunasPerfilGraficos(int canal)
{
    QStringList l;
    for (int t = 0; t < kTipos; ++t)
        l << colunaPerfilTipo(canal, 'g', t);
    return l;
}

// Always built on channel 0, because a profile holds one band set for the whole report.
QStringList colunasPerfilBandas()
{
    QStringList l;
    for (int b = 0; b < kNumBandas; ++b)
        l << colunaPerfilBanda(0, b);
    return l;
}

QStringList colunasPerfilTrabalhador()
{
    return {QStringLiteral("Depto"),  QStringLiteral("Cargo"),     QStringLiteral("GHE"),
            QStringLiteral("Imagens"), QStringLiteral("Funcao"),   QStringLiteral("Matricula"),
            QStringLiteral("Qualificacao")};
}

// Only channels 1 and 2 get columns here, and there are no name or identification columns. Every
// value is the integer 0.
QVariantMap valoresPerfilNovo()
{
    QVariantMap m;
    QStringList cols;
    for (int c = 0; c < 2; ++c) {
        cols << QStringLiteral("D%1").arg(c + 1) << colunasPerfilResultados(c) << colunasPerfilHistogramas(c)
             << colunasPerfilGraficos(c) << colunaPerfilEstatistica(c, ELeq) << colunaPerfilEstatistica(c, ELavg);
    }
    cols << colunasPerfilTrabalhador() << QStringLiteral("Assinatura1") << QStringLiteral("Assinatura2")
         << colunasPerfilBandas();
    for (const QString& c : cols)
        m.insert(c, 0);
    return m;
}

// erro is written only when the query fails. On that failure the list is empty, which looks the
// same as an empty table unless the caller checks erro.
QStringList carregarPerfis(QSqlDatabase& db, QString* erro)
{
    QStringList nomes;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select NomePerfil from tb_dos_perfil order by ID"))) {
        if (erro)
            *erro = q.lastError().text();
        return nomes;
    }
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

// Returns nullopt both when the query fails and when no row matches. Only a filled erro tells the
// two apart. Field names are lower-cased into the keys.
std::optional<QVariantMap> lerPerfil(QSqlDatabase& db, const QString& nome, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from tb_dos_perfil where NomePerfil = ? order by ID limit 1"));
    q.addBindValue(nome);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

// The row is lower-cased again so that callers may pass keys of any case; flag() then looks up
// lower-case names.
void aplicarPerfil(const QVariantMap& perfilQualquer, OpcoesRelatorio& o)
{
    QVariantMap p;
    for (auto it = perfilQualquer.begin(); it != perfilQualquer.end(); ++it)
        p.insert(it.key().toLower(), it.value());

    // On a classic evaluation channel 3 is not touched at all, so it keeps the unchecked state
    // from opcoesIniciais.
    const int canais = o.mini ? 3 : 2;
    for (int c = 0; c < canais; ++c) {
        OpcoesCanal& oc = o.canais[c];
        // Every box of each handled channel is overwritten. A column missing from the row unchecks
        // its box rather than keeping the screen's value.
        oc.ativo = flag(p, QStringLiteral("D%1").arg(c + 1));
        for (int r = 0; r < kResultados; ++r)
            oc.resultados[r] = flag(p, colunaPerfilResultado(c, r));
        for (int t = 0; t < kTipos; ++t) {
            oc.histogramas[t] = flag(p, colunaPerfilTipo(c, 'h', t));
            oc.graficos[t] = flag(p, colunaPerfilTipo(c, 'g', t));
        }
        for (int e = 0; e < kEst; ++e)
            oc.estatistica[e] = flag(p, colunaPerfilEstatistica(c, e));
    }
    // The band choice of a profile is the channel-1 set, for the whole report.
    for (int b = 0; b < kNumBandas; ++b)
        if (ehOitava(b) || o.mini)
            o.bandas[b] = flag(p, colunaPerfilBanda(0, b));

    o.depto = flag(p, QStringLiteral("Depto"));
    o.cargo = flag(p, QStringLiteral("Cargo"));
    o.funcao = flag(p, QStringLiteral("Funcao"));
    o.matricula = flag(p, QStringLiteral("Matricula"));
    o.ghe = flag(p, QStringLiteral("GHE"));
    o.qualificacao = flag(p, QStringLiteral("Qualificacao"));
    o.imagens = flag(p, QStringLiteral("Imagens"));
    o.assinatura1 = flag(p, QStringLiteral("Assinatura1"));
    // Names are read as text, not flags. The identification columns are identificacao1/2, not the
    // header's ident1/2. A missing column overwrites the header's value with an empty string.
    o.nome1 = p.value(QStringLiteral("nome1")).toString();
    o.ident1 = p.value(QStringLiteral("identificacao1")).toString();
    o.assinatura2 = flag(p, QStringLiteral("Assinatura2"));
    o.nome2 = p.value(QStringLiteral("nome2")).toString();
    o.ident2 = p.value(QStringLiteral("identificacao2")).toString();
}

}  // namespace qhs::noise::reports
