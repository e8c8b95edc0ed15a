#include "noise/DosProtocol.h"

#include "noise/DosRecords.h"
#include "serial/TechLog.h"

#include <QDir>

namespace qhs::noise {

using serial::trimCtl;


QString ruleText(DosRule rule)
{
    switch (rule) {
    case DosRule::Mini: return QStringLiteral("ACUMINI (lista e baixa em fluxo)");
    case DosRule::Fw4: return QStringLiteral("ACUDOSE FW>=4 (lista antiga + baixa em fluxo)");
    case DosRule::Classic: return QStringLiteral("ACUDOSE ANTIGO (OK por pacote)");
    case DosRule::None: break;
    }
    return QString();
}

double extrairVersaoFirmware(const QString& firmware)
{
    return dosFirmwareVersion(firmware);
}

DosRule definirRegra(const QString& modelo, double versao)
{
    if (modelo.toUpper().contains(QStringLiteral("MINI")))
        return DosRule::Mini;
    if (versao >= 4.0)
        return DosRule::Fw4;
    return DosRule::Classic;
}

DosIdentification parseIdentification(const QString& firstLine)
{
    const QStringList f = firstLine.split(u';');
    DosIdentification id;
    id.numSerie = f.value(0);
    id.modelo = f.value(2);
    id.firmware = f.value(3);
    return id;
}

QVector<DosListEntry> parseListingMini(const QStringList& lines)
{
    QVector<DosListEntry> rows;
    for (const QString& raw : lines) {
        const QString line = trimCtl(raw);
        if (line.isEmpty() || line.startsWith(QStringLiteral("FIM")))
            continue;
        DosListEntry e;
        const qsizetype semi = line.indexOf(u';');
        if (semi < 0) {
            e.numero = line;
        } else {
            e.numero = trimCtl(QStringView(line).left(semi));
            const QString rest = trimCtl(QStringView(line).mid(semi + 1));
            const qsizetype blank = rest.indexOf(u' ');
            if (blank < 0) {
                e.data = rest;
            } else {
                e.hora = trimCtl(QStringView(rest).left(blank));
                e.data = trimCtl(QStringView(rest).mid(blank + 1));
            }
        }
        if (e.numero.isEmpty())
            continue;
        rows << e;
    }
    return rows;
}

QVector<DosListEntry> parseListingClassic(const QStringList& lines)
{
    QVector<DosListEntry> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = trimCtl(lines[i]);
        if (t.size() != 2 || !t[0].isDigit() || !t[1].isDigit() || t[0].unicode() > 127 || t[1].unicode() > 127)
            continue;
        const int n = t.toInt();
        if (n < 1 || n > 98)
            continue;
        DosListEntry e;
        e.numero = t;
        if (i + 1 < lines.size())
            e.data = trimCtl(lines[i + 1]);
        rows << e;
    }
    return rows;
}

bool isEndLine(DosRule rule, const QString& line, int lineNumber)
{
    return isDosEndLine(line, lineNumber, ehModeloMini(rule) ? DosFormat::Mini : DosFormat::Classic,
                        usaBaixaEmFluxo(rule) ? DosTransfer::Streamed : DosTransfer::Acknowledged);
}

std::optional<QString> aceitarDownload(DosRule rule, const QStringList& lines)
{
    if (lines.isEmpty())
        return QStringLiteral("nenhum dado recebido");
    if (!ehModeloMini(rule))
        return validarArquivo(lines);
    const QString head = trimCtl(lines.first());
    if (head.isEmpty() || !head.contains(u';') || isDosRecordLine(head, DosFormat::Mini))
        return QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao");
    if (!isEndLine(rule, lines.last(), int(lines.size())))
        return QStringLiteral("arquivo incompleto: marcador final FIM nao recebido");
    return std::nullopt;
}

std::optional<QString> validarArquivo(const QStringList& rawLines)
{
    QStringList lines;
    lines.reserve(rawLines.size());
    for (const QString& l : rawLines) {
        QString c = l;
        c.remove(u'\r');
        c.remove(u'\n');
        lines << trimCtl(c);
    }
    if (lines.size() <= 2)
        return QStringLiteral("arquivo incompleto: cabecalho, ajuste ou final ausente");
    const QString& last = lines.last();
    if (!last.startsWith(QStringLiteral("V*")) && last != u"FIM")
        return QStringLiteral("arquivo incompleto: marcador final V* nao recebido");
    const QString& head = lines[0];
    static const char* prefixes[] = {"E*", "L*", "R#", "R*", "V*"};
    bool prefixed = false;
    for (const char* p : prefixes)
        prefixed = prefixed || head.startsWith(QLatin1String(p));
    if (head.isEmpty() || !head.contains(u';') || prefixed)
        return QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao");
    if (lines[1].isEmpty() || !lines[1].contains(u';'))
        return QStringLiteral("segunda linha nao corresponde aos dados de ajuste");
    return std::nullopt;
}

QString streamRequest(const QString& numero)
{
    return QStringLiteral("4") + numero;
}

QStringList ackRequestWrites(const QString& numero)
{
    QStringList w{QStringLiteral("4")};
    if (numero.size() >= 2)
        w << numero.mid(0, 1) << numero.mid(1, 1);
    w << QStringLiteral("+") << QStringLiteral("+");
    return w;
}

DeleteCommand deleteCommand(DosRule rule, const QString& numero)
{
    DeleteCommand out;
    const QString invalid = QStringLiteral("O número da avaliação selecionada é inválido.");
    QString n = trimCtl(numero);
    if (ehModeloMini(rule)) {
        if (n.left(3).compare(QStringLiteral("QZR"), Qt::CaseInsensitive) == 0)
            n = trimCtl(QStringView(n).mid(3));
        if (n.isEmpty()) {
            out.error = invalid;
            return out;
        }
        out.command = QStringLiteral("b") + n;
        return out;
    }
    bool ok = false;
    const int v = n.toInt(&ok);
    if (!ok) {
        out.error = invalid;
        return out;
    }
    if (v < 0 || v > 99) {
        out.error = QStringLiteral("O número da avaliação deve estar entre 0 e 99.");
        return out;
    }
    out.command = QStringLiteral("3%1++").arg(v, 2, 10, QChar(u'0'));
    return out;
}

QString logFileName(const QDateTime& localTime)
{
    return QStringLiteral("log_acudose_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".txt");
}

}  // namespace qhs::noise
