#pragma once
// Process-wide formats and locale-free conversions.
//
// The program shows numbers with a decimal comma and dates as dd/mm/yyyy
// whatever the system locale. Text that comes from instruments is parsed with
// "." as decimal separator and never through the locale.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

namespace qhs::fmt {

// Sets the default QLocale to Portuguese (Brazil): decimal ",", short date
// "dd/MM/yyyy". Called once at start by both programs.
void applyProcessFormats();

// "12,5" for (12.5, 1). Always a comma, never group separators.
QString number(double value, int decimals);
// "13/12/2026".
QString date(const QDate& d);
// "08:05:09".
QString time(const QTime& t);
// "domingo, 13 de dezembro de 2026" (Portuguese day and month names).
QString longDate(const QDate& d);

// Locale-free number from instrument or file text: "." decimal separator,
// optional sign, surrounding blanks ignored. nullopt when not a number.
std::optional<double> parseDouble(QStringView text);
std::optional<int> parseInt(QStringView text);
// A number typed by the user: accepts "," or "." as decimal separator.
std::optional<double> parseUserDouble(QStringView text);

// "dd/mm/yy" (20yy) or "dd/mm/yyyy"; nullopt when invalid.
std::optional<QDate> parseDate(QStringView text);
// "hh:mm" or "hh:mm:ss"; nullopt when invalid.
std::optional<QTime> parseTime(QStringView text);

}  // namespace qhs::fmt
