// libFuzzer target: the heat-stress monitor and sensor record parsers and the
// pure parts of their protocol.
//
// Input: the first byte selects the parser (bit 0: sensor file instead of
// monitor memory; bit 1: sensor firmware "2.0"); the rest is the text, one
// byte per character, lines separated by LF.
//
// Besides crashes and sanitizer reports, the target checks invariants: every
// staged row has a valid date and time, every stored coordinate is
// "[-]degrees.dddddd", bad lines are numbered within the input in increasing
// order, a line is either staged or listed as bad (never both), two parses of
// the same input agree, and a monitor download step never yields a record
// line without its carriage return.

#include "heat/CalorvaProtocol.h"
#include "heat/CalorvaRecords.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace qhs::heat;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkRuins(const std::vector<LinhaRuim>& ruins, int nLinhas)
{
    int anterior = 0;
    for (const LinhaRuim& r : ruins) {
        check(r.numero > anterior && r.numero <= nLinhas);
        check(!r.motivo.isEmpty());
        anterior = r.numero;
    }
}

bool coordenadaValida(const QString& c)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d{1,3}\\.\\d{6}$"));
    return re.match(c).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const uint8_t sel = data[0];
    const QString texto = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    const int n = static_cast<int>(linhas.size());
    const QString nSerie = QStringLiteral("IBU0000000009");

    if ((sel & 1) == 0) {
        const StagingMonitor a = lerRegistrosMonitor(linhas, nSerie);
        const StagingMonitor b = lerRegistrosMonitor(linhas, nSerie);
        check(a.leituras.size() == b.leituras.size() && a.pontos.size() == b.pontos.size() &&
              a.ruins.size() == b.ruins.size());
        check(a.leituras.size() + a.pontos.size() + a.ruins.size() <= static_cast<size_t>(n));
        for (const LeituraMonitor& l : a.leituras)
            check(l.data.isValid() && l.hora.isValid() && (!l.dataCalibracao || l.dataCalibracao->isValid()));
        for (const PontoMonitor& p : a.pontos)
            check(p.data.isValid() && p.hora.isValid() && !p.iButton.isEmpty() && p.tipo.size() <= 1);
        checkRuins(a.ruins, n);
    } else {
        const QString versao = (sel & 2) ? QStringLiteral("2.0") : QStringLiteral("1.0");
        const StagingSensor a = lerRegistrosSensor(linhas, nSerie, versao);
        const StagingSensor b = lerRegistrosSensor(linhas, nSerie, versao);
        check(a.leituras.size() == b.leituras.size() && a.eventos.size() == b.eventos.size() &&
              a.posicoes.size() == b.posicoes.size() && a.ruins.size() == b.ruins.size());
        check(a.leituras.size() + a.eventos.size() + a.posicoes.size() + a.ruins.size() <= static_cast<size_t>(n));
        for (const LeituraSensor& l : a.leituras)
            check(l.data.isValid() && l.hora.isValid());
        for (const EventoSensor& e : a.eventos)
            check(e.data.isValid() && e.hora.isValid());
        for (const PosicaoSensor& p : a.posicoes)
            check(p.data.isValid() && p.hora.isValid() && coordenadaValida(p.latitude) && coordenadaValida(p.longitude));
        checkRuins(a.ruins, n);
    }

    // Protocol replies over the same text.
    const PassoMonitor p = passoMonitor(texto);
    if (p.tipo == PassoMonitor::Registro)
        check(texto.contains(QLatin1Char('\r')) && !p.linha.contains(QLatin1Char('.')));
    if (const auto id = lerIdentificacao(texto))
        check(id->numero.startsWith(QLatin1String("IBU")) && id->versao.size() <= 3);
    for (const QString& i : instrumentosEncontrados(texto))
        check(i.size() == 13 && i.startsWith(QLatin1String("IBU")));
    for (const QString& a : arquivosDoSensor(texto))
        check(a.size() > 10);
    (void)resumoLinhasRuins({});
    return 0;
}
