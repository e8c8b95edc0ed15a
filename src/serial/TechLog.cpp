/*
 * Builds the text of the technical log. levelText maps each LogLevel to its upper-case label.
 * formatLogLine joins a local time, that label and the text into one bracketed line. trimCtl
 * strips blanks and control characters from both ends of instrument text.
 */
#include "serial/TechLog.h"

namespace qhs::serial {

QString levelText(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Aviso: return QStringLiteral("AVISO");
    case LogLevel::Erro: return QStringLiteral("ERRO");
    case LogLevel::Sucesso: return QStringLiteral("SUCESSO");
    case LogLevel::Tx: return QStringLiteral("TX");
    case LogLevel::Rx: return QStringLiteral("RX");
    case LogLevel::Timeout: return QStringLiteral("TIMEOUT");
    case LogLevel::Parser: return QStringLiteral("PARSER");
    case LogLevel::Banco: return QStringLiteral("BANCO");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the log
    // line then shows empty level brackets.
    return QString();
}

QString formatLogLine(const QDateTime& localTime, LogLevel level, const QString& text)
{
    return QStringLiteral("[%1] [%2] %3")
        .arg(localTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), levelText(level), text);
}

QString trimCtl(QStringView text)
{
    qsizetype b = 0, e = text.size();
    // Every code unit at or below 32 counts, so tab, CR, LF and NUL are removed too; an all-blank
    // text yields an empty string.
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b).toString();
}

}  // namespace qhs::serial
