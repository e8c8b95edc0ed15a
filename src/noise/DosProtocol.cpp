/*
 * Turns the instrument's text into values and drives its serial conversations. Parsers read the
 * identification and the two listing layouts, and aceitarDownload checks that a received download
 * is whole. Builders produce the request and delete commands. DosRecepcao moves through phases:
 * the menu script, then the request script chosen by the model's transfer, then receiving lines
 * until an end line, a silence or the total time runs out. DosExclusao runs the menu script, then
 * the delete command and its pause. Both call advance on start and on every timer expiry, so each
 * script resumes after its waits.
 */
#include "noise/DosProtocol.h"

#include "noise/DosRecords.h"
#include "serial/TechLog.h"

#include <QDir>

namespace qhs::noise {

using serial::LogLevel;
using serial::trimCtl;


QString ruleText(DosRule rule)
{
    return QString::fromLatin1(dosModel(rule).ruleText);
}

DosIdentification parseIdentification(const QString& firstLine)
{
    // Fields are separated by ';' and field 1 is skipped; missing fields become empty. For example
    // "123;x;ACUDOSE MINI;4.1" gives serial "123", model "ACUDOSE MINI" and firmware "4.1".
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
        // Blank lines and lines starting with "FIM" are markers, not evaluations.
        if (line.isEmpty() || line.startsWith(QStringLiteral("FIM")))
            continue;
        DosListEntry e;
        const qsizetype semi = line.indexOf(u';');
        // A line without ';' is taken whole as the number, with no time or date.
        if (semi < 0) {
            e.numero = line;
        } else {
            e.numero = trimCtl(QStringView(line).left(semi));
            const QString rest = trimCtl(QStringView(line).mid(semi + 1));
            // The text after ';' is read as "time date". For example "07;10:15 01/02" gives number
            // "07", time "10:15" and date "01/02". Without a blank, all of that text is the date.
            const qsizetype blank = rest.indexOf(u' ');
            if (blank < 0) {
                e.data = rest;
            } else {
                e.hora = trimCtl(QStringView(rest).left(blank));
                e.data = trimCtl(QStringView(rest).mid(blank + 1));
            }
        }
        // A line such as ";10:15 01/02" has an empty number and is dropped.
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
        // Only exactly two ASCII digits count as a number line; the code-point test rejects digits
        // from other scripts that isDigit accepts.
        if (t.size() != 2 || !t[0].isDigit() || !t[1].isDigit() || t[0].unicode() > 127 || t[1].unicode() > 127)
            continue;
        const int n = t.toInt();
        // Only 01 through 98 are listed, so "00" and "99" are skipped.
        if (n < 1 || n > 98)
            continue;
        DosListEntry e;
        e.numero = t;
        // The next line is taken as the date without being checked; a number on the last line gets
        // no date.
        if (i + 1 < lines.size())
            e.data = trimCtl(lines[i + 1]);
        rows << e;
    }
    return rows;
}

bool isEndLine(DosRule rule, const QString& line, int lineNumber)
{
    const DosModel& m = dosModel(rule);
    return isDosEndLine(line, lineNumber, m.format, m.transfer);
}

std::optional<QString> aceitarDownload(DosRule rule, const QStringList& lines)
{
    // An empty download is rejected for every model before the format is considered.
    if (lines.isEmpty())
        return QStringLiteral("nenhum dado recebido");
    if (dosModel(rule).format != DosFormat::Mini)
        return validarArquivo(lines);
    const QString head = trimCtl(lines.first());
    // The Mini header must contain ';' and must not itself parse as a Mini record line.
    if (head.isEmpty() || !head.contains(u';') || isDosRecordLine(head, DosFormat::Mini))
        return QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao");
    // The last line is checked using the line count as its 1-based line number.
    if (!isEndLine(rule, lines.last(), int(lines.size())))
        return QStringLiteral("arquivo incompleto: marcador final FIM nao recebido");
    return std::nullopt;
}

std::optional<QString> validarArquivo(const QStringList& rawLines)
{
    QStringList lines;
    lines.reserve(rawLines.size());
    for (const QString& l : rawLines) {
        // CR and LF are removed before trimming, so "FIM\r\n" compares equal to "FIM".
        QString c = l;
        c.remove(u'\r');
        c.remove(u'\n');
        lines << trimCtl(c);
    }
    // Header, adjustment data and end marker need at least three lines.
    if (lines.size() <= 2)
        return QStringLiteral("arquivo incompleto: cabecalho, ajuste ou final ausente");
    const QString& last = lines.last();
    if (!last.startsWith(QStringLiteral("V*")) && last != u"FIM")
        return QStringLiteral("arquivo incompleto: marcador final V* nao recebido");
    const QString& head = lines[0];
    static const char* prefixes[] = {"E*", "L*", "R#", "R*", "V*"};
    bool prefixed = false;
    // The header must not begin with any record prefix.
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
    // For example number "07" gives the request "407".
    return QStringLiteral("4") + numero;
}

QStringList ackRequestWrites(const QString& numero)
{
    QStringList w{QStringLiteral("4")};
    // Each of the first two characters goes as its own write: "07" gives "4", "0", "7", "+", "+".
    // Shorter numbers send only "4", "+", "+".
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
    // For the Mini, an optional "QZR" prefix (any case) is stripped, so "qzr12" gives the command
    // "b12".
    if (dosModel(rule).listing == DosListing::Mini) {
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
    // The number is zero-padded to two digits: "7" gives "307++".
    out.command = QStringLiteral("3%1++").arg(v, 2, 10, QChar(u'0'));
    return out;
}

QString logFileName(const QDateTime& localTime)
{
    return QStringLiteral("log_acudose_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".txt");
}

// --- Exchanges ------------------------------------------------------------

serial::Script menuScript()
{
    serial::Script s;
    s.clearInput()
        .send(QStringLiteral("+"))
        .pause(dos_timing::kMenuPause1)
        .send(QStringLiteral("+"))
        .pause(dos_timing::kMenuPause2)
        .reopen()
        .clearInput();
    return s;
}

namespace {

// Runs the menu script; true once it is over (done, or failed and logged).
bool resumeMenu(serial::Script& menu, serial::ExchangePort& port)
{
    // A failed menu script is logged as a warning but still counts as over, so the command goes
    // on.
    switch (menu.resume(port)) {
    case serial::Script::State::Running: return false;
    case serial::Script::State::Failed:
        port.log(LogLevel::Aviso, QStringLiteral("VoltarMenu: ") + menu.failure().message());
        return true;
    case serial::Script::State::Done: return true;
    }
    return true;
}

}  // namespace

DosRecepcao::DosRecepcao(DosRule rule, QString numero, DosReceiveEvents events)
    : m_model(dosModel(rule)), m_rule(rule), m_numero(std::move(numero)), m_events(std::move(events))
{
    // The input is emptied first, so leftover bytes are not read as the download's lines.
    m_request.clearInput();
    if (m_model.transfer == DosTransfer::Streamed) {
        m_request.send(streamRequest(m_numero)).pause(dos_timing::kStreamPause);
    } else {
        // The acknowledged request pauses after each of its writes, while the streamed request
        // pauses once.
        for (const QString& w : ackRequestWrites(m_numero))
            m_request.send(w).pause(dos_timing::kAckPause);
    }
}

void DosRecepcao::start(serial::ExchangePort& port)
{
    Exchange::start(port);
    advance();
}

void DosRecepcao::failed(const Status& s)
{
    // The received lines are discarded and the exchange still ends ok, so aceitarDownload then
    // rejects the empty download as "nenhum dado recebido".
    port().log(LogLevel::Erro, QString::fromLatin1(m_model.receiver) + QStringLiteral(": ") + s.message());
    m_lines.clear();
    finish(Status::ok());
}

void DosRecepcao::advance()
{
    if (m_phase == Phase::Menu) {
        if (!resumeMenu(m_menu, port()))
            return;
        m_phase = Phase::Request;
    }
    if (m_phase == Phase::Request) {
        switch (m_request.resume(port())) {
        case serial::Script::State::Running: return;
        case serial::Script::State::Failed: return failed(m_request.failure());
        case serial::Script::State::Done: break;
        }
        m_phase = Phase::Receive;
        // Both the total limit and the silence limit are counted from the moment the request
        // script is done.
        m_start = m_last = port().nowMs();
        if (m_events.progress)
            m_events.progress(0, 100);
        armReceive();
    }
}

void DosRecepcao::armReceive()
{
    // The next moment a limit may be passed: "more than" the silence after
    // the last line, "more than" the total since the request.
    const qint64 end = m_start + m_model.totalMs;
    // With silence 4000 and total 180000, start at 0 and the last line at 10000, the wake time is
    // min(14000, 180000) + 1 = 14001. Before the first line arrives, only the total limit applies,
    // and the wake time is 180001.
    const qint64 wake = m_lines.isEmpty() ? end + 1 : std::min<qint64>(m_last + m_model.silenceMs, end) + 1;
    port().armTimer(wake - port().nowMs());
}

void DosRecepcao::onTimeout()
{
    // Before the receive phase, timer expiries only end the scripts' pauses.
    if (m_phase != Phase::Receive)
        return advance();
    const qint64 t = port().nowMs();
    // Silence ends the download only after at least one line has arrived.
    if (!m_lines.isEmpty() && t - m_last > m_model.silenceMs)
        return finish(Status::ok());
    if (t - m_start > m_model.totalMs) {
        port().log(LogLevel::Timeout, QString::fromLatin1(m_model.receiver) + QStringLiteral(": tempo total esgotado."));
        return finish(Status::ok());
    }
    armReceive();
}

void DosRecepcao::onLine(const QString& line)
{
    if (trimCtl(line).isEmpty())
        return;  // blank: neither kept nor acknowledged, no effect on the timers
    // The instrument waits for this before its next line: answer first,
    // show afterwards.
    if (m_model.transfer == DosTransfer::Acknowledged) {
        // If the acknowledgement cannot be sent, failed discards the lines received so far.
        if (Status s = port().send("OK"); !s)
            return failed(s);
    }
    m_lines << line;
    m_last = port().nowMs();
    if (m_events.line)
        m_events.line(line);
    if (finished())
        return;  // the line's handler asked to stop
    port().log(LogLevel::Rx, line);
    // The bar cycles: after 100 it starts again at 0.
    m_progress = m_progress >= 100 ? 0 : m_progress + 1;
    if (m_events.progress)
        m_events.progress(m_progress, 100);
    if (m_events.progressText)
        m_events.progressText(QStringLiteral("Recebendo dados... (") + QString::number(m_lines.size()) +
                              QString::fromLatin1(m_model.unitText));
    // The end test uses the count that already includes this line.
    if (isEndLine(m_rule, line, int(m_lines.size())))
        return finish(Status::ok());
    armReceive();
}

void DosRecepcao::abort()
{
    port().log(LogLevel::Info, QStringLiteral("Download cancelado pelo usuario."));
    // An abort ends with a warning status, while failures and time-outs end ok.
    finish(Status::warning(QStringLiteral("cancelado pelo usuario")));
}

DosExclusao::DosExclusao(DosRule rule, QString command)
{
    // The pause comes from the model row: 300 ms for the Acudose rows and 500 ms for the Mini.
    m_command.clearInput().send(command).pause(dosModel(rule).deletePauseMs);
}

void DosExclusao::start(serial::ExchangePort& port)
{
    Exchange::start(port);
    advance();
}

void DosExclusao::onTimeout()
{
    advance();
}

void DosExclusao::advance()
{
    // The menu script runs to its end first; after that, each advance resumes only the command
    // script.
    if (m_inMenu) {
        if (!resumeMenu(m_menu, port()))
            return;
        m_inMenu = false;
    }
    switch (m_command.resume(port())) {
    case serial::Script::State::Running: return;
    // A failed command ends the exchange with its failure, unlike a failed download request.
    case serial::Script::State::Failed: return finish(m_command.failure());
    case serial::Script::State::Done: return finish(Status::ok());
    }
}

}  // namespace qhs::noise
