#pragma once
// Shared by the vibration tests: fixture lines, log lookups, small builders.

#include "TestSupport.h"
#include "vibration/VibRecords.h"

#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qhs::test {

// Lines of a fixture under tests/fixtures/vibration (CR LF removed).
inline QStringList vibFixture(const QString& name)
{
    QFile f(fixture(QStringLiteral("vibration/") + name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
        return {};
    }
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The log texts of one level that contain part (all of the level when part is empty).
inline QStringList vibLog(const vibration::VibStaging& s, const char* level, const QString& part = {})
{
    QStringList out;
    for (const vibration::VibLogEntry& e : s.log)
        if (e.level == QLatin1String(level) && e.text.contains(part))
            out << e.text;
    return out;
}

// "AX;v1;...;v6" for one axis (values as given).
inline QString vibGroup(const QString& designator, const QString& values) { return designator + u';' + values; }

// A LEGADO text with both channels connected, ready for data lines.
inline QStringList legacyHead()
{
    return {QStringLiteral("007;TREMORA"), QStringLiteral("12/03/24;08:00:00;TR-0042;15/01/24;2.10;87,5;1"),
            QStringLiteral("00001;10;ACC123;10/01/24;10,2;10,3;10,4"),
            QStringLiteral("ACT3;WB;X;000;1,4;Y;000;1,4;Z;001;1"),
            QStringLiteral("00002;50;ACC456;11/01/24;1,01;1,02;1,03"), QStringLiteral("ACT3;HA;X;002;1;Y;002;1;Z;002;1")};
}

// A V3 text with channels A and B connected, ready for data lines.
inline QStringList v3Head(const QString& header = QStringLiteral("A007;12/03/24;08:00:00;TR-0042;15/01/24;3.02;87.5;1"))
{
    return {header, QStringLiteral("00001;10;ACC123;10/01/24;10.2;10.3;10.4"),
            QStringLiteral("ACT3:WB:X:000:1.4:Y:000:1.4:Z:001:1"), QStringLiteral("00002;50;ACC456;11/01/24;1;1;1"),
            QStringLiteral("ACT3:HA:X:002:1:Y:002:1:Z:002:1")};
}

inline int countRows(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select count(*) from ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace qhs::test
