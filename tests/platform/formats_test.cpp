#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/Numeric.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qhs;

TEST(Rounding, OneDecimalHalvesAwayFromZero)
{
    struct Case { double in, out; };
    const Case cases[] = {
        {84.95, 85.0}, {-84.95, -85.0}, {1.15, 1.2}, {-1.15, -1.2}, {0.05, 0.1},
        {84.94, 84.9}, {84.96, 85.0}, {2.25, 2.3}, {100.0, 100.0}, {0.0, 0.0},
        {89.45, 89.5}, {1e-12, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(num::round1(c.in), c.out) << c.in;
}

TEST(Rounding, WholeNumbersHalvesToEven)
{
    EXPECT_EQ(num::roundHalfEven(2.5), 2);
    EXPECT_EQ(num::roundHalfEven(3.5), 4);
    EXPECT_EQ(num::roundHalfEven(-2.5), -2);
    EXPECT_EQ(num::roundHalfEven(2.6), 3);
}

TEST(Formats, NumbersUseDecimalCommaWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fmt::number(12.5, 1), QStringLiteral("12,5"));
    EXPECT_EQ(fmt::number(-0.04, 1), QStringLiteral("0,0"));
    EXPECT_EQ(fmt::number(1234.5, 2), QStringLiteral("1234,50"));
    fmt::applyProcessFormats();
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"));
}

TEST(Formats, InstrumentNumbersAreLocaleFree)
{
    EXPECT_EQ(fmt::parseDouble(u" 85.3 "), 85.3);
    EXPECT_EQ(fmt::parseDouble(u"-0.5"), -0.5);
    EXPECT_EQ(fmt::parseDouble(u"+7"), 7.0);
    EXPECT_FALSE(fmt::parseDouble(u"85,3"));
    EXPECT_FALSE(fmt::parseDouble(u""));
    EXPECT_FALSE(fmt::parseDouble(u"abc"));
    EXPECT_FALSE(fmt::parseDouble(u"1e5x"));
    EXPECT_EQ(fmt::parseUserDouble(u"85,3"), 85.3);
    EXPECT_EQ(fmt::parseInt(u"042"), 42);
}

TEST(Formats, DatesAndTimes)
{
    EXPECT_EQ(fmt::parseDate(u"13/12/26"), QDate(2026, 12, 13));
    EXPECT_EQ(fmt::parseDate(u"01/02/2025"), QDate(2025, 2, 1));
    EXPECT_FALSE(fmt::parseDate(u"31/02/26"));
    EXPECT_FALSE(fmt::parseDate(u"13-12-26"));
    EXPECT_EQ(fmt::parseTime(u"08:05"), QTime(8, 5));
    EXPECT_EQ(fmt::parseTime(u"23:59:59"), QTime(23, 59, 59));
    EXPECT_FALSE(fmt::parseTime(u"24:00:00"));
    EXPECT_EQ(fmt::date(QDate(2026, 1, 2)), QStringLiteral("02/01/2026"));
    EXPECT_EQ(fmt::longDate(QDate(2026, 12, 13)), QStringLiteral("domingo, 13 de dezembro de 2026"));
}

TEST(DbValue, StoredDateTimeConvention)
{
    EXPECT_EQ(db::fromTime(QTime(8, 5, 9)).toString(), QStringLiteral("1899-12-30 08:05:09"));
    EXPECT_EQ(db::fromDate(QDate(2026, 12, 13)).toString(), QStringLiteral("2026-12-13 00:00:00"));
    EXPECT_TRUE(db::fromDate(QDate()).isNull());
    EXPECT_EQ(db::toTime(QStringLiteral("1899-12-30 08:05:09")), QTime(8, 5, 9));
    EXPECT_EQ(db::toDate(QStringLiteral("2026-12-13")), QDate(2026, 12, 13));
    EXPECT_FALSE(db::toDateTime(QVariant()).isValid());
    EXPECT_FALSE(db::toDateTime(QStringLiteral("garbage")).isValid());
}

TEST(DbValue, DatesNeverPassThroughTheLocalTimeZone)
{
    // 2018-11-04 00:00 did not exist in Brasília (daylight saving began then).
    qputenv("TZ", "America/Sao_Paulo");
    EXPECT_EQ(db::fromDate(QDate(2018, 11, 4)).toString(), QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(db::toDateTime(QStringLiteral("2018-11-04 00:00:00")).toString(QString::fromLatin1(db::kDateTimeFormat)),
              QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(db::toTime(QStringLiteral("2026-01-01T07:30:00")), QTime(7, 30));
    // The server's driver reads that stored midnight as a local date-time that
    // is invalid yet holds its date and time: written back, shown and stored
    // as it was.
    const QDateTime pulada(QDate(2018, 11, 4), QTime(0, 0));
    ASSERT_FALSE(pulada.isValid());
    EXPECT_EQ(db::fromDateTime(pulada).toString(), QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(db::asStored(QVariant(pulada)).toString(), QStringLiteral("2018-11-04 00:00:00"));
    EXPECT_EQ(db::toDate(QVariant(pulada)), QDate(2018, 11, 4));
    qunsetenv("TZ");
}
