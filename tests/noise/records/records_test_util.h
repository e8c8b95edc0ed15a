/*
 * Gives the dosimeter record tests readable gtest output for QString, QDate and QTime, a loader
 * that turns a Latin-1 fixture file into a list of lines, a filter over a staging log by level,
 * and fixed parse options for the classic and Mini formats. Both option sets pin the date passed
 * as today, so parse results compare the same from run to run.
 */
#pragma once
// Shared by the dosimeter record tests: fixture lines and log lookups.

#include "noise/DosRecords.h"
#include "TestSupport.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QTime& t, std::ostream* os)
{
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace qhs::test {

// Lines of a fixture under tests/fixtures/noise/records (CR LF removed).
inline QStringList recordFixture(const QString& name)
{
    QFile f(fixture(QStringLiteral("noise/records/") + name));
    // A missing file fails the running test but still returns an empty list, so the caller goes on
    // with no lines.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
        return {};
    }
    // Only CR LF splits; a lone LF stays inside its line. A final CR LF leaves an empty last
    // entry, which the loop below drops along with any other trailing empty lines.
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The log texts of one level.
inline QStringList logTexts(const noise::DosStaging& s, const char* level)
{
    QStringList out;
    // Levels match exactly, with case, against the given name.
    for (const noise::DosLogEntry& e : s.log)
        if (e.level == QLatin1String(level))
            out << e.text;
    return out;
}

// Defaults give firmware 4.10 and number 07; the store tests pass another pair to make the stored
// number differ from the one asked for.
inline noise::DosParseOptions classicOptions(const QString& firmware = QStringLiteral("4.10"),
                                             const QString& number = QStringLiteral("07"))
{
    noise::DosParseOptions o;
    o.modelo = QStringLiteral("Acudose");
    o.numSerie = QStringLiteral("0012345678");
    o.firmware = firmware;
    o.requestedNumber = number;
    o.today = QDate(2026, 12, 13);
    return o;
}

inline noise::DosParseOptions miniOptions()
{
    noise::DosParseOptions o;
    o.modelo = QStringLiteral("ACUMINI");
    o.numSerie = QStringLiteral("0099887766");
    o.firmware = QStringLiteral("2.3");
    o.requestedNumber = QStringLiteral("QZR01");
    o.today = QDate(2026, 12, 13);
    return o;
}

}  // namespace qhs::test
