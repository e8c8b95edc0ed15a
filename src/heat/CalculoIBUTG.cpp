#include "heat/CalculoIBUTG.h"

#include "platform/Formats.h"
#include "platform/Numeric.h"

#include <cmath>

namespace qhs::heat {

// ---- Rounding -----------------------------------------------------------------

double deDecimos(long long decimos)
{
    return static_cast<double>(decimos) / 10.0;
}

long long decimosDeRazao(long long num, long long den)
{
    if (den <= 0)
        return 0;
    // round(num / den), halves away from zero, in integers.
    if (num >= 0)
        return (2 * num + den) / (2 * den);
    return -((-2 * num + den) / (2 * den));
}

long long inteiroTexto(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double a = std::fabs(x);
    // A decimal half may reach us as 250.49999...; treat it as the half.
    const double tol = 1e-9 * std::max(1.0, a);
    const auto r = static_cast<long long>(std::floor(a + 0.5 + tol));
    return x < 0 ? -r : r;
}

namespace {

long long centesimos(double t)
{
    return std::llround(t * 100.0);
}

long long decimosDe(double v)
{
    return std::llround(v * 10.0);
}

// Whole number of num / den, halves to the even neighbour, in integers.
long long inteiroParDeRazao(long long num, long long den)
{
    if (den <= 0)
        return 0;
    const bool neg = num < 0;
    const long long a = neg ? -num : num;
    long long q = a / den;
    const long long r2 = 2 * (a % den);
    if (r2 > den || (r2 == den && (q % 2) == 1))
        ++q;
    return neg ? -q : q;
}

QString horaTexto(int segundos)
{
    if (segundos < 0)
        return QStringLiteral("--:--:--");
    return textoHorasMinutosSegundos(segundos);
}

}  // namespace

// ---- Reading index --------------------------------------------------------------

Ambiente ambienteDeTexto(const QString& texto)
{
    return texto.trimmed().compare(QLatin1String(kExterno), Qt::CaseInsensitive) == 0 ? Ambiente::Externo
                                                                                       : Ambiente::Interno;
}

long long ibutgDecimos(Ambiente amb, double tempBS, double tempBU, double tempBG)
{
    // Temperatures in hundredths times weights in tenths: thousandths of a degree.
    long long milesimos = 0;
    if (amb == Ambiente::Interno)
        milesimos = 7 * centesimos(tempBU) + 3 * centesimos(tempBG);
    else
        milesimos = 7 * centesimos(tempBU) + 1 * centesimos(tempBS) + 2 * centesimos(tempBG);
    return decimosDeRazao(milesimos, 100);
}

// ---- Permanence time --------------------------------------------------------------

int calculoTempoPermanencia(const std::vector<int>& horasSegundos)
{
    int total = 0;
    int anterior = -1;
    for (int h : horasSegundos) {
        if (h < 0)
            continue;  // empty time: neither counted nor a previous time
        if (anterior > 0) {
            int d = h - anterior;
            if (d < 0)
                d += 24 * 3600;  // the reading after midnight
            total += d;
        }
        anterior = h;  // 00:00:00 becomes "no previous time" for the next one
    }
    return total;
}

QString textoHorasMinutos(int segundos)
{
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'));
}

QString textoHorasMinutosSegundos(int segundos)
{
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

// ---- Reference tables ---------------------------------------------------------------

bool NormaCalor::fahrenheit() const
{
    return unidade.contains(QLatin1Char('F'), Qt::CaseInsensitive);
}

const NormaCalor* ReferenciaCalor::norma(const QString& descricao) const
{
    for (const NormaCalor& n : normas)
        if (n.descricao == descricao)
            return &n;
    return nullptr;
}

namespace {

bool ehNormaNova(const QString& d)
{
    return d == QLatin1String(kNHO062017) || d == QLatin1String(kNHO062025) || d == QLatin1String(kNR152019);
}

QString taxaTexto(long long r)
{
    return QString::number(r);
}

QString msgTabelaAusente(const QString& tabela, const QString& norma, const QString& figura)
{
    return QStringLiteral("%1 da norma %2 não cadastrada: %3 fica sem valor.").arg(tabela, norma, figura);
}

QString msgForaDaTabela(long long r, const QString& tabela, const QString& norma)
{
    return QStringLiteral("Taxa metabólica %1 fora da tabela %2 da norma %3: limite fica sem valor.")
        .arg(taxaTexto(r), tabela, norma);
}

QString nomeTabelaNHO06(int t)
{
    return QStringLiteral("NHO 06 Tabela %1 (tb_NHO06tabelas)").arg(t);
}

// The first row whose key is at least r; nullptr when none (beyond every row).
const LinhaNHO06* primeiraNHO06(const std::vector<LinhaNHO06>& linhas, double r)
{
    for (const LinhaNHO06& l : linhas)
        if (l.w >= r)
            return &l;
    return nullptr;
}

// The limits of tb_normax for rate R (NR15 rest elsewhere, NHO06).
LimitesCalor limitesNormax(const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref)
{
    LimitesCalor lim;
    lim.ibutgCalc.escrever = lim.ibutgNA.escrever = lim.limite.escrever = true;
    const long long r = inteiroTexto(rmetab);
    std::vector<const LinhaNormax*> linhas;
    for (const LinhaNormax& l : ref.normax)
        if (l.idNorma == norma.id)
            linhas.push_back(&l);
    if (linhas.empty()) {
        lim.avisos << msgTabelaAusente(QStringLiteral("Tabela tb_normax"), norma.descricao, QStringLiteral("limite"));
        return lim;
    }
    for (const LinhaNormax* l : linhas) {
        if (l->m >= r) {
            lim.ibutgCalc.valor = l->ibutg;
            lim.ibutgNA.valor = l->ibutgNA;
            if (l->ibutg)
                lim.limite.valor = fmt::number(*l->ibutg, 1);
            return lim;
        }
    }
    lim.avisos << msgForaDaTabela(r, QStringLiteral("tb_normax"), norma.descricao);
    return lim;
}

}  // namespace

// ---- Limit routines -------------------------------------------------------------------

LimitesCalor calcNR15(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref)
{
    if (av.descanso != QLatin1String(kDescansoMesmoLocal))
        return limitesNormax(norma, rmetab, ref);

    // Rest in the same place: class from the activity types, bounds from the
    // regime's row of tb_normay. Every figure is written: NULL when not found.
    LimitesCalor lim;
    lim.atividade.escrever = lim.limite.escrever = true;
    lim.l1.escrever = lim.l2.escrever = true;
    lim.l1Leitura.escrever = lim.l2Leitura.escrever = lim.ibutgCalc.escrever = true;
    const long long r = inteiroTexto(rmetab);
    if (ref.atividadesNR15.empty()) {
        lim.avisos << msgTabelaAusente(QStringLiteral("Tabela tb_tpatividade"), norma.descricao,
                                       QStringLiteral("tipo de atividade"));
        return lim;
    }
    const LinhaAtividade* at = nullptr;
    for (const LinhaAtividade& a : ref.atividadesNR15)
        if (a.taxaMetab >= static_cast<double>(r)) {
            at = &a;
            break;
        }
    if (!at) {
        lim.avisos << msgForaDaTabela(r, QStringLiteral("tb_tpatividade"), norma.descricao);
        return lim;
    }
    lim.atividade.valor = at->classif;
    const LinhaNormay* reg = nullptr;
    for (const LinhaNormay& y : ref.normay)
        if (y.idNorma == norma.id && y.regime == av.regime) {
            reg = &y;
            break;
        }
    if (!reg) {
        lim.avisos << QStringLiteral("Regime \"%1\" não encontrado na tabela tb_normay da norma %2: limite fica sem valor.")
                          .arg(av.regime, norma.descricao);
        return lim;
    }
    std::optional<QString> texto;
    std::optional<double> b1, b2;
    if (at->classif == QLatin1String("Leve")) {
        texto = reg->leve, b1 = reg->l1, b2 = reg->l2;
    } else if (at->classif == QLatin1String("Moderado")) {
        texto = reg->moderado, b1 = reg->m1, b2 = reg->m2;
    } else if (at->classif == QLatin1String("Pesado")) {
        texto = reg->pesado, b1 = reg->p1, b2 = reg->p2;
    } else {
        lim.avisos << QStringLiteral("Atividade \"%1\" (taxa metabólica %2) sem coluna na tabela tb_normay da norma %3: "
                                     "limite fica sem valor.")
                          .arg(at->classif, taxaTexto(r), norma.descricao);
        return lim;
    }
    lim.limite.valor = texto;
    lim.l1.valor = lim.l1Leitura.valor = b1;
    lim.l2.valor = lim.l2Leitura.valor = lim.ibutgCalc.valor = b2;
    return lim;
}

LimitesCalor calcNHO06(const AvaliacaoCalor&, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref)
{
    return limitesNormax(norma, rmetab, ref);
}

LimitesCalor calcNHO062017(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab,
                           const ReferenciaCalor& ref, bool* alterados)
{
    LimitesCalor lim;
    const bool sim = av.aclimatizado == QLatin1String("Sim");
    const bool nao = av.aclimatizado == QStringLiteral("Não");
    if (!sim && !nao) {
        lim.avisos << QString::fromUtf8(kMsgAclimatizado);
        if (alterados)
            *alterados = false;
        return lim;
    }
    if (alterados)
        *alterados = true;
    lim.ibutgCalc.escrever = lim.ibutgNA.escrever = lim.l1Leitura.escrever = lim.l2Leitura.escrever = true;
    lim.limite.escrever = true;
    const long long r = inteiroTexto(rmetab);
    const double rd = static_cast<double>(r);

    // Tabela t for rate r; nullptr with the reason added when missing or beyond.
    auto busca = [&](int t, const QString& figura) -> const LinhaNHO06* {
        const auto& linhas = ref.tabelasNHO06[static_cast<size_t>(t - 1)];
        if (linhas.empty()) {
            lim.avisos << msgTabelaAusente(nomeTabelaNHO06(t), norma.descricao, figura);
            return nullptr;
        }
        const LinhaNHO06* l = primeiraNHO06(linhas, rd);
        if (!l)
            lim.avisos << msgForaDaTabela(r, nomeTabelaNHO06(t), norma.descricao);
        return l;
    };

    if (nao) {
        // Not acclimatised: the limit is Tabela 1; no action level or
        // uncertainty region applies (stored NULL, not 0).
        if (const LinhaNHO06* t1 = busca(1, QStringLiteral("limite"))) {
            lim.ibutgCalc.valor = t1->ibutg;
            if (t1->ibutg)
                lim.limite.valor = fmt::number(*t1->ibutg, 1);
        }
        return lim;
    }
    lim.l1.escrever = lim.l2.escrever = true;
    if (const LinhaNHO06* t2 = busca(2, QStringLiteral("limite"))) {
        lim.ibutgCalc.valor = t2->ibutg;
        if (t2->ibutg)
            lim.limite.valor = fmt::number(*t2->ibutg, 1);
    }
    if (const LinhaNHO06* t1 = busca(1, QStringLiteral("nível de ação")))
        lim.ibutgNA.valor = t1->ibutg;
    if (const LinhaNHO06* t4 = busca(4, QStringLiteral("região de incerteza (L1, L2)"))) {
        lim.l1.valor = lim.l1Leitura.valor = t4->ibutg;
        lim.l2.valor = lim.l2Leitura.valor = t4->ibutgMax;
    }
    return lim;
}

LimitesCalor calcNR152019(const AvaliacaoCalor&, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref)
{
    // Above the tables' last rows the norm sets no limit (no exposure without
    // control measures): the figures are cleared, not taken from the last row.
    LimitesCalor lim;
    lim.ibutgCalc.escrever = lim.ibutgNA.escrever = lim.limite.escrever = true;
    const long long r = inteiroTexto(rmetab);
    const double rd = static_cast<double>(r);
    for (int t : {2, 1}) {
        const auto& linhas = ref.tabelasNHO06[static_cast<size_t>(t - 1)];
        const QString figura = t == 2 ? QStringLiteral("limite") : QStringLiteral("nível de ação");
        if (linhas.empty()) {
            lim.avisos << msgTabelaAusente(nomeTabelaNHO06(t), norma.descricao, figura);
            continue;
        }
        const LinhaNHO06* l = primeiraNHO06(linhas, rd);
        if (!l) {
            lim.avisos << msgForaDaTabela(r, nomeTabelaNHO06(t), norma.descricao);
            continue;
        }
        if (t == 2) {
            lim.ibutgCalc.valor = l->ibutg;
            if (l->ibutg)
                lim.limite.valor = fmt::number(*l->ibutg, 1);
        } else {
            lim.ibutgNA.valor = l->ibutg;
        }
    }
    return lim;
}

Campo tetoEvento(const EventoCalor& ev, const ReferenciaCalor& ref, QStringList* avisos)
{
    Campo c;
    c.escrever = true;
    const auto& t3 = ref.tabelasNHO06[2];
    const long long r = ev.taxaMetab;
    if (t3.empty()) {
        if (avisos)
            avisos->append(QStringLiteral("%1 não cadastrada: teto do evento de %2 fica sem valor.")
                               .arg(nomeTabelaNHO06(3), horaTexto(ev.horaESegundos)));
        return c;
    }
    if (const LinhaNHO06* l = primeiraNHO06(t3, static_cast<double>(r)))
        c.valor = l->ibutg;
    else if (avisos)
        avisos->append(QStringLiteral("Taxa metabólica %1 do evento de %2 fora da tabela %3: teto fica sem valor.")
                           .arg(taxaTexto(r), horaTexto(ev.horaESegundos), nomeTabelaNHO06(3)));
    return c;
}

// ---- The evaluation --------------------------------------------------------------------

std::optional<ResultadoCalculo> calculoIBUTG(const AvaliacaoCalor& av, const ReferenciaCalor& ref, QString* erro)
{
    auto falha = [&](const QString& m) -> std::optional<ResultadoCalculo> {
        if (erro)
            *erro = m;
        return std::nullopt;
    };
    const NormaCalor* norma = ref.norma(av.norma);
    if (!norma)
        return falha(QStringLiteral("Norma \"%1\" da avaliação não encontrada nas tabelas de referência: "
                                    "cálculo não realizado.")
                         .arg(av.norma));

    ResultadoCalculo res;
    res.norma = *norma;
    const bool nova = ehNormaNova(norma->descricao);
    const double escala = norma->fahrenheit() ? 1.8 : 1.0;  // a ºC increment in ºF

    // NR15, rest elsewhere: minute-weighted sums of the unrounded means.
    double minTrab = 0, idxTrab = 0, taxaTrab = 0, minDesc = 0, idxDesc = 0, taxaDesc = 0;
    // Other norms: sums of the one-decimal means (in tenths) times seconds.
    long long somaIdx = 0, somaCorr = 0, somaMetab = 0;

    for (const EventoCalor& ev : av.eventos) {
        const QString nomeEvento = horaTexto(ev.horaESegundos);
        const int n = static_cast<int>(ev.leituras.size());
        if (n == 0) {
            res.avisos << QStringLiteral("Evento de %1 sem leituras: fora do cálculo.").arg(nomeEvento);
            continue;
        }
        long long somaDecimos = 0, somaM = 0;
        int nIbutg = 0;
        double sBS = 0, sBU = 0, sBG = 0;
        std::vector<int> horas;
        horas.reserve(ev.leituras.size());
        for (const LeituraCalor& l : ev.leituras) {
            if (l.ibutg) {
                somaDecimos += decimosDe(*l.ibutg);
                ++nIbutg;
            }
            somaM += l.mPerfil;
            sBS += l.tempBS;
            sBU += l.tempBU;
            sBG += l.tempBG;
            horas.push_back(l.horaSegundos);
        }
        if (nIbutg == 0) {
            res.avisos << QStringLiteral("Evento de %1 sem IBUTG nas leituras: fora do cálculo.").arg(nomeEvento);
            continue;
        }

        ResultadoEvento re;
        re.id = ev.id;
        re.n = n;
        re.tempoPermSegundos = calculoTempoPermanencia(horas);
        // A zero JTecnico takes the permanence time (hours and minutes) before
        // any weight is taken from it.
        re.jTecnicoSegundos = ev.jTecnicoSegundos > 0 ? ev.jTecnicoSegundos : (re.tempoPermSegundos / 60) * 60;

        const double w = static_cast<double>(somaDecimos) / 10.0 / nIbutg;
        const double mm = static_cast<double>(somaM) / n;
        const double d = re.jTecnicoSegundos / 60;  // whole minutes
        if (ev.descPonto == QLatin1String(kTrabalho)) {
            minTrab += d, idxTrab += d * w, taxaTrab += d * mm;
        } else if (ev.descPonto == QLatin1String(kDescanso)) {
            minDesc += d, idxDesc += d * w, taxaDesc += d * mm;
        }

        const long long mediaDec = decimosDeRazao(somaDecimos, nIbutg);
        re.mediaIBUTG = deDecimos(mediaDec);
        re.mediaMetab = static_cast<int>(inteiroParDeRazao(somaM, n));

        long long corrDec = 0;
        if (nova) {
            // Clothing addition: the chosen clothing's ADICAO, plus 1 ºC for the
            // hood whether or not a clothing is chosen; in ºF scaled by 1.8.
            double adicaoC = 0;
            if (ev.idVestimenta) {
                for (const Vestimenta& v : ref.vestimentas)
                    if (v.id == *ev.idVestimenta) {
                        adicaoC = v.adicao;
                        break;
                    }
            }
            re.corrigido = true;
            re.corrVest = adicaoC * escala;
            re.adicao = (adicaoC + (ev.capuz ? 1.0 : 0.0)) * escala;
            // Mean + addition in thousandths, rounded to tenths exactly.
            const long long adMil = std::llround(re.adicao * 1000.0);
            corrDec = decimosDeRazao(somaDecimos * 100 + adMil * nIbutg, 100LL * nIbutg);
            re.mediaIBUTGCorr = deDecimos(corrDec);
        }

        re.tbs = sBS / n;
        re.tbn = sBU / n;
        re.tg = sBG / n;
        if (norma->descricao == QLatin1String(kNHO062017) || norma->descricao == QLatin1String(kNHO062025))
            re.ibutgTeto = tetoEvento(ev, ref, &res.avisos);

        somaIdx += mediaDec * re.jTecnicoSegundos;
        somaMetab += static_cast<long long>(re.mediaMetab) * re.jTecnicoSegundos;
        somaCorr += corrDec * re.jTecnicoSegundos;
        res.rexminSegundos += re.tempoPermSegundos;
        res.rjpminSegundos += re.jTecnicoSegundos;
        res.eventos.push_back(re);
    }

    if (norma->descricao == QLatin1String(kNR15) && av.descanso == QLatin1String(kDescansoOutroLocal)) {
        const double minutos = minTrab + minDesc;
        if (minutos <= 0)
            return falha(QStringLiteral("Nenhum evento de Trabalho ou Descanso com duração: cálculo não realizado."));
        res.ributg = num::round1((idxTrab + idxDesc) / minutos);
        res.rmetab = (taxaTrab + taxaDesc) / minutos;
    } else {
        if (res.rjpminSegundos <= 0)
            return falha(QStringLiteral("Nenhum evento com duração: cálculo não realizado."));
        res.ributg = deDecimos(decimosDeRazao(somaIdx, res.rjpminSegundos));
        res.rmetab = static_cast<double>(inteiroParDeRazao(somaMetab, res.rjpminSegundos));
        if (nova)
            res.ributgCorr = deDecimos(decimosDeRazao(somaCorr, res.rjpminSegundos));
    }

    const QString& d = norma->descricao;
    if (d == QLatin1String(kNR15)) {
        res.limites = calcNR15(av, *norma, res.rmetab, ref);
    } else if (d == QLatin1String(kNHO06)) {
        res.limites = calcNHO06(av, *norma, res.rmetab, ref);
    } else if (d == QLatin1String(kNHO062017) || d == QLatin1String(kNHO062025)) {
        res.limites = calcNHO062017(av, *norma, res.rmetab, ref, &res.limitesAlterados);
    } else if (d == QLatin1String(kNR152019)) {
        res.limites = calcNR152019(av, *norma, res.rmetab, ref);
    } else {
        res.limitesAlterados = false;  // a norm without limit routine
    }
    res.avisos << res.limites.avisos;
    return res;
}

TotaisPermanencia totalPerm(const std::vector<EventoCalor>& eventos)
{
    TotaisPermanencia t;
    for (const EventoCalor& ev : eventos) {
        std::vector<int> horas;
        horas.reserve(ev.leituras.size());
        for (const LeituraCalor& l : ev.leituras)
            horas.push_back(l.horaSegundos);
        t.tempoPermSegundos.push_back(calculoTempoPermanencia(horas));
        t.somaJTecnicoSegundos += std::max(0, ev.jTecnicoSegundos);
    }
    t.somaJTecnico = textoHorasMinutosSegundos(t.somaJTecnicoSegundos);
    return t;
}

}  // namespace qhs::heat
