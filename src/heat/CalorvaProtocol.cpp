#include "heat/CalorvaProtocol.h"

namespace qhs::heat {

QString comandoSelecionar(const QString& nSerie)
{
    return QStringLiteral("atdn") + nSerie + QStringLiteral("\r\n");
}

bool selecaoConfirmada(const QString& recebido)
{
    return recebido.trimmed() == QLatin1String("OK");
}

QString comandoBaixarArquivo(const QString& entrada)
{
    return QString::fromLatin1(kCmdBaixarMemoria) + entrada.left(5);
}

QString normalizarRecebido(const QString& pedaco)
{
    QString s = pedaco;
    s.replace(QStringLiteral("\r\n") + QChar(0), QStringLiteral("\r\n"));
    return s;
}

std::optional<Identificacao> lerIdentificacao(const QString& resposta)
{
    const QString linha = resposta.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QStringList f = linha.split(QLatin1Char(';'));
    if (f.size() < 3 || f[0].trimmed().isEmpty())
        return std::nullopt;
    Identificacao id;
    id.numero = QStringLiteral("IBU") + f[0].trimmed();
    id.modelo = f[2].trimmed();
    id.versao = f.size() > 3 ? f.mid(3).join(QLatin1Char(';')).trimmed().left(3) : QString();
    return id;
}

namespace {

QStringList linhas(const QString& recebido)
{
    QString s = recebido;
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (const QString& l : s.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << l;
    return out;
}

}  // namespace

QStringList instrumentosEncontrados(const QString& recebido)
{
    QStringList out;
    for (const QString& l : linhas(recebido))
        if (l.size() == 13 && l.startsWith(QLatin1String("IBU")) && !out.contains(l))
            out << l;
    return out;
}

QStringList arquivosDoSensor(const QString& recebido)
{
    QStringList out;
    for (const QString& l : linhas(recebido))
        if (l.size() > 10)
            out << l;
    return out;
}

PassoMonitor passoMonitor(const QString& recebido)
{
    PassoMonitor p;
    // Leading line breaks belong to the previous record.
    int i = 0;
    while (i < recebido.size() && (recebido[i] == QLatin1Char('\r') || recebido[i] == QLatin1Char('\n') ||
                                   recebido[i] == QChar(0)))
        ++i;
    if (i >= recebido.size())
        return p;
    const int fim = recebido.indexOf(QLatin1Char('\r'), i);
    QString linha = (fim < 0 ? recebido.mid(i) : recebido.mid(i, fim - i));
    linha.replace(QLatin1Char('\n'), QLatin1Char(' '));
    linha.replace(QLatin1Char('.'), QLatin1Char(','));
    linha = linha.trimmed();
    if (linha == QLatin1String(kFimMemoria)) {
        p.tipo = PassoMonitor::Fim;
        p.linha = linha;
        return p;
    }
    if (fim < 0) {
        p.tipo = PassoMonitor::Incompleto;
        return p;
    }
    p.tipo = linha.isEmpty() ? PassoMonitor::Nada : PassoMonitor::Registro;
    p.linha = linha;
    return p;
}

bool arquivoSensorCompleto(const QString& recebido)
{
    return recebido.contains(QLatin1String(kFimArquivoSensor));
}

}  // namespace qhs::heat
