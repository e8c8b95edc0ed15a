#pragma once
// The technical log of the download screens: one line per event,
// "[dd/mm/yyyy hh:nn:ss] [LEVEL] text", local time.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace qhs::serial {

enum class LogLevel { Info, Aviso, Erro, Sucesso, Tx, Rx, Timeout, Parser, Banco };

// "INFO", "AVISO", "ERRO", "SUCESSO", "TX", "RX", "TIMEOUT", "PARSER", "BANCO".
QString levelText(LogLevel level);

// "[13/12/2026 09:15:02] [INFO] text". The text goes in as it is (a text with
// CR LF spans several lines of the log).
QString formatLogLine(const QDateTime& localTime, LogLevel level, const QString& text);

// The text without the blanks and control characters (code 32 and below) at
// both ends: how instrument text is trimmed everywhere in the link.
QString trimCtl(QStringView text);

// Instrument text is one character per byte (the instrument's 8-bit code page).
inline QString fromWire(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
inline QByteArray toWire(const QString& text) { return text.toLatin1(); }

}  // namespace qhs::serial
