// The neutral table: columns by name whatever the case, values kept in one
// form per column type, and the date/time texts it reads.

#include "exchange/ExchangeTable.h"


#include <gtest/gtest.h>

using namespace qhs::exchange;

namespace {

// Builds the expected date/time in UTC, so the values the table gives back are compared as
// wall-clock times with no local-zone shift. The time parts default to midnight with 0 ms.
QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Five columns, one of each ColumnType, in the order Integer, Double, DateTime, Text, Bool. Every
// test below reads values by these indexes, 0 to 4. Only ID_DOS has false as its fourth field, and
// only Matricula has a size (20).
ExchangeTable dosLeiLike()
{
    ExchangeTable t;
    // EXPECT rather than ASSERT, because gtest's ASSERT_* can only be used in functions returning
    // void. A failed add is reported, but the table is still returned.
    EXPECT_TRUE(t.addColumn({QStringLiteral("ID_DOS"), ColumnType::Integer, 0, false}).isOk());
    EXPECT_TRUE(t.addColumn({QStringLiteral("dos1_Dose"), ColumnType::Double, 0, true}).isOk());
    EXPECT_TRUE(t.addColumn({QStringLiteral("Hora"), ColumnType::DateTime, 0, true}).isOk());
    EXPECT_TRUE(t.addColumn({QStringLiteral("Matricula"), ColumnType::Text, 20, true}).isOk());
    EXPECT_TRUE(t.addColumn({QStringLiteral("Bandas"), ColumnType::Bool, 0, true}).isOk());
    return t;
}

}  // namespace

TEST(ExchangeTable, ColumnsByNameWhateverTheCase)
{
    ExchangeTable t = dosLeiLike();
    // Lookup ignores case, so "id_dos" finds column 0. A name that is not there gives -1, not an
    // error.
    EXPECT_EQ(t.indexOf(QStringLiteral("id_dos")), 0);
    EXPECT_EQ(t.indexOf(QStringLiteral("DOS1_DOSE")), 1);
    EXPECT_EQ(t.indexOf(QStringLiteral("dos2_Dose")), -1);
    // "HORA" clashes with the existing "Hora" even though its type differs. The message quotes the
    // name as it was passed, not as it is stored.
    const qhs::Status twice = t.addColumn({QStringLiteral("HORA"), ColumnType::Text, 0, true});
    EXPECT_FALSE(twice.isOk());
    EXPECT_EQ(twice.message(), QStringLiteral("Coluna repetida: HORA."));
    // A name made only of blanks is refused. The count of 5 then shows that neither refused add
    // changed the table.
    EXPECT_FALSE(t.addColumn({QStringLiteral("  "), ColumnType::Text, 0, true}).isOk());
    EXPECT_EQ(t.columnCount(), 5);
}

// Values as the database gives them back become the column's one form.
TEST(ExchangeTable, AppendRowConvertsToTheColumnForms)
{
    ExchangeTable t = dosLeiLike();
    // Each value arrives in another form and is converted: "42" becomes qlonglong 42, "12,5" with
    // a decimal comma becomes 12.5, the date text becomes a DateTime, the int 7 in the text column
    // becomes "7", and "1" becomes true.
    ASSERT_TRUE(t.appendRow({QStringLiteral("42"), QStringLiteral("12,5"), QStringLiteral("2026-12-13 08:05:00"),
                             7, QStringLiteral("1")})
                    .isOk());
    // Invalid QVariants stay null in any column, including the date and text ones.
    ASSERT_TRUE(t.appendRow({qlonglong(43), 0.25, QVariant(), QVariant(), false}).isOk());
    // 44.0 has no fraction, so the integer column takes it. A QTime alone becomes a date/time on
    // 1899-12-30, and the text "false" becomes false.
    ASSERT_TRUE(t.appendRow({44.0, 3, QTime(8, 5), QStringLiteral("A-1"), QStringLiteral("false")}).isOk());
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value(0, 0), QVariant(qlonglong(42)));
    EXPECT_EQ(t.value(0, 1), QVariant(12.5));
    EXPECT_EQ(t.value(0, 2), QVariant(wall(2026, 12, 13, 8, 5)));
    EXPECT_EQ(t.value(0, 3), QVariant(QStringLiteral("7")));
    EXPECT_EQ(t.value(0, 4), QVariant(true));
    EXPECT_FALSE(t.value(1, 2).isValid());
    // value also takes a column name, with the case ignored.
    EXPECT_FALSE(t.value(1, QStringLiteral("matricula")).isValid());
    EXPECT_EQ(t.value(2, 0), QVariant(qlonglong(44)));
    EXPECT_EQ(t.value(2, 1), QVariant(3.0));
    EXPECT_EQ(t.value(2, 2), QVariant(wall(1899, 12, 30, 8, 5)));
    EXPECT_EQ(t.value(2, 4), QVariant(false));
}

TEST(ExchangeTable, AppendRowRefusesValuesThatDoNotFitAndAddsNothing)
{
    // Only the start of the message is compared, so each case states just the prefix that names
    // the column and the refused value.
    struct Case {
        const char* name;
        QList<QVariant> row;
        const char* message;
    };
    // The first four rows each break exactly one column and leave the others valid. The fifth has
    // too few values, and its message gives both counts (2 of 5).
    const QList<Case> cases = {
        {"text in an integer", {QStringLiteral("4x"), 1.0, QVariant(), QVariant(), true},
         "Coluna ID_DOS: o valor \"4x\" não é inteiro"},
        {"fraction in an integer", {2.5, 1.0, QVariant(), QVariant(), true}, "Coluna ID_DOS: o valor \"2.5\" não é inteiro"},
        {"not a date", {1, 1.0, QStringLiteral("13/12/2026"), QVariant(), true},
         "Coluna Hora: o valor \"13/12/2026\" não é data/hora"},
        {"not yes/no", {1, 1.0, QVariant(), QVariant(), QStringLiteral("talvez")},
         "Coluna Bandas: o valor \"talvez\" não é sim/não"},
        {"too few values", {1, 1.0}, "Linha com 2 valores numa tabela de 5 colunas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh table, so a row count of 0 proves that a refused row adds
        // nothing, not even its valid leading values.
        ExchangeTable t = dosLeiLike();
        const qhs::Status s = t.appendRow(c.row);
        EXPECT_FALSE(s.isOk());
        EXPECT_TRUE(s.message().startsWith(QString::fromUtf8(c.message))) << s.message().toStdString();
        EXPECT_EQ(t.rowCount(), 0);
    }
}

// A file holds rows of other headers too: the import takes those of one.
TEST(ExchangeTable, RowsWhereAColumnHoldsAValue)
{
    ExchangeTable t = dosLeiLike();
    ASSERT_TRUE(t.appendRow({7, 1.0, QVariant(), QStringLiteral("a"), true}).isOk());
    ASSERT_TRUE(t.appendRow({8, 2.0, QVariant(), QVariant(), true}).isOk());
    ASSERT_TRUE(t.appendRow({7, 3.0, QStringLiteral("2026-12-13 08:05:00"), QStringLiteral("b"), false}).isOk());
    // The searched value is converted to the column's form before comparing, so the int 7 and the
    // text "8" both match the integer column. The ISO text with "T" matches the date that was
    // appended with a space.
    EXPECT_EQ(t.rowsWhere(QStringLiteral("id_dos"), 7), QList<int>({0, 2}));
    EXPECT_EQ(t.rowsWhere(QStringLiteral("ID_DOS"), QStringLiteral("8")), QList<int>({1}));
    EXPECT_EQ(t.rowsWhere(QStringLiteral("ID_DOS"), 9), QList<int>());
    // A null searched value matches only null cells, here the Matricula of row 1.
    EXPECT_EQ(t.rowsWhere(QStringLiteral("Matricula"), QVariant()), QList<int>({1}));
    EXPECT_EQ(t.rowsWhere(QStringLiteral("Hora"), QStringLiteral("2026-12-13T08:05:00")), QList<int>({2}));
    EXPECT_EQ(t.rowsWhere(QStringLiteral("Bandas"), false), QList<int>({2}));
    // A value that does not convert to the column's type, or a column that is not there, gives an
    // empty list rather than an error.
    EXPECT_EQ(t.rowsWhere(QStringLiteral("ID_DOS"), QStringLiteral("sete")), QList<int>());
    EXPECT_EQ(t.rowsWhere(QStringLiteral("ID_Vib"), 7), QList<int>());
}

TEST(ExchangeTable, ReadsDateTimeTexts)
{
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: refused
    };
    // Accepted forms: a space or "T" between date and time, fractional seconds (".25" gives 250
    // ms), a "Z" or "±hh:mm" suffix that is dropped, no seconds, date only (midnight), and time
    // only (1899-12-30). Refused: an impossible day, hour 25, a day-first text, an offset of "+3",
    // and the empty text.
    const QList<Case> cases = {
        {"2026-12-13 08:05:00", wall(2026, 12, 13, 8, 5)},
        {"2026-12-13T08:05:07", wall(2026, 12, 13, 8, 5, 7)},
        {"2026-12-13T08:05:07.25", wall(2026, 12, 13, 8, 5, 7, 250)},
        {"2008-01-25T13:04:00Z", wall(2008, 1, 25, 13, 4)},          // zone ignored: wall-clock time
        {"2008-01-25T13:04:00-03:00", wall(2008, 1, 25, 13, 4)},
        {"2026-12-13T08:05", wall(2026, 12, 13, 8, 5)},
        {"2026-12-13", wall(2026, 12, 13)},
        {"08:05:00", wall(1899, 12, 30, 8, 5)},
        // A Brazilian daylight-saving start (no local midnight) still exists here.
        {"2018-11-04T00:30:00", wall(2018, 11, 4, 0, 30)},
        {"2026-02-30", QDateTime()},
        {"2026-12-13T25:00:00", QDateTime()},
        {"13/12/2026", QDateTime()},
        {"2026-12-13T08:05:00+3", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime got = parseWallClock(QString::fromUtf8(c.text));
        // Validity is compared first. An expected invalid result is only checked for being
        // invalid, because two refused values have nothing else to compare.
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        if (c.expected.isValid())
            EXPECT_EQ(got, c.expected);
    }
}
