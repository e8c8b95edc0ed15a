#pragma once
// Text filters and conversions of the vibration meter's records.
//
// The meter writes ";"-separated text, one record per line, in a single-byte
// code page. Numbers are read locale-free and accept either decimal mark
// ("0.35" and "0,35" are the same value: older firmware writes ",", the V3
// header and the GPS field write "."), dates "dd/mm/yy" or "dd/mm/yyyy",
// times of day "hh:nn:ss". Durations are whole seconds and may reach or pass
// 24 h; they are stored as a date-time counted from 1899-12-30 00:00:00 so
// that 25:00:00 is 1899-12-31 01:00:00 and never wraps to 01:00:00.

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace qhs::vibration {

inline constexpr double kVibNull = std::numeric_limits<double>::quiet_NaN();
inline bool vibIsNull(double v) { return std::isnan(v); }

// Keeps space ( ) , - . / digits : ; A-Z \ _ a-z; drops tab, CR, LF and every
// other control character; every other character becomes one space; trimmed.
QString limparTexto(QStringView s);
// Keeps "-", digits, "A"-"Z", "_", "a"-"z".
QString filtrarIdentificador(QStringView s);
// Keeps "+", ",", "-", ".", digits, "E", "e".
QString filtrarNumero(QStringView s);
// Keeps space, "-", "/", digits, ":"; trimmed.
QString filtrarDataHora(QStringView s);
// Keeps digits.
QString filtrarDigitos(QStringView s);
// "007" -> "7", "000" -> "0", "" -> "0" (trimmed first).
QString removerZerosEsquerda(QStringView s);

// A number after filtrarNumero, with "." or "," as decimal mark. nullopt for
// an empty or unreadable text. Never uses the locale.
std::optional<double> parseVibNumber(QStringView s);

// "dd/mm/yy" (20yy) or "dd/mm/yyyy" after filtrarDataHora; nullopt when the
// text has no two "/" or is no valid date.
std::optional<QDate> parseVibDate(QStringView s);
// "hh:nn:ss" or "hh:nn" as a time of day; nullopt otherwise.
std::optional<QTime> parseVibTime(QStringView s);
// A duration "h:nn:ss" (hours may pass 23) or "hh:nn", in seconds; nullopt
// otherwise. "01:30:00" -> 5400, "25:00:00" -> 90000.
std::optional<qint64> parseVibDuration(QStringView s);

// Duration <-> stored date-time value ("1899-12-30 HH:mm:ss" plus whole days).
QVariant durationToDb(qint64 seconds);
// Seconds of a stored duration (days since 1899-12-30 included); nullopt for
// NULL or an unreadable value. Reads also a bare "h:nn:ss" text.
std::optional<qint64> durationFromDb(const QVariant& v);
// "h:nn:ss" without wrapping: 5459 -> "1:30:59", 90000 -> "25:00:00".
QString durationText(qint64 seconds);

// GPS position in degrees and decimal minutes ("2330.1234" with "S"), with n
// degree digits (2 latitude, 3 longitude), to signed decimal degrees written
// "%.6f" with ".": -23.502057. nullopt with *error (Portuguese) when malformed.
std::optional<QString> converterCoordenadaGps(QStringView text, QStringView hemisphere, int degreeDigits,
                                              QString* error = nullptr);

}  // namespace qhs::vibration
