// Reading the binary recordset form (ADTG): the worked example of the
// protocol document, files of every column type from the test encoder, row
// operations, and damaged files.

#include "AdtgTestEncoder.h"
#include "exchange/AdtgReader.h"
#include "exchange/ExchangeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qhs::exchange;
using namespace qhs::exchange::test;

namespace {

// Builds a UTC date-time with unspecified time parts at zero; the DATE, DBDATE, DBTIME and
// DBTIMESTAMP cases state their expected values this way.
QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The TableGram of the rdsExecuteResponse example (section 4.5 of [MS-ADTG]),
// bytes 0x1B6 to 0x49D of the message: one row of the publishers table.
const QByteArray kWorkedExample = QByteArray::fromHex(
        "010754472100000000021900b692f23f04b2cf118d2300aa005ffe5801000000"
        "0000000300036700d2ad63f602ebcf11b0e300aa003f000f0000000500050000"
        "0001000000010000000100c13c8eb6eb6dd0118df600aa005ffe5807000b0000"
        "00040001000000130000000400010000000d00000000000e00000000000f0000"
        "000000100000000000120000000000107c000200be22b5c8f35cce11ade500aa"
        "0044773d04007f0000000200ffff860000000200ffff2200000004001e000000"
        "49000000040000000000c13c8eb6eb6dd0118df600aa005ffe58050004000000"
        "04000f000000050000000400020000000300000004000f000000070000000400"
        "3200000008000000040003000000054a00010014002200700075006200730022"
        "002e002e0022005000750062006c0069007300680065007200730022000a0050"
        "00750062006c006900730068006500720073000000050001000100064500f201"
        "00010006007000750062005f00690064000100010006007000750062005f0069"
        "006400810004000000ff000000ff000000188000000400700075006200730000"
        "00ffff064d00f20100020008007000750062005f006e0061006d006500010002"
        "0008007000750062005f006e0061006d006500810028000000ff000000ff0000"
        "0068000000040070007500620073000000ffff063d00f2010003000400630069"
        "00740079000100030004006300690074007900810014000000ff000000ff0000"
        "0068000000040070007500620073000000ffff064100f2010004000500730074"
        "0061007400650001000400050073007400610074006500810002000000ff0000"
        "00ff00000078000000040070007500620073000000ffff064900f20100050007"
        "0063006f0075006e0074007200790001000500070063006f0075006e00740072"
        "00790081001e000000ff000000ff000000680000000400700075006200730000"
        "00ffff07ff303733360e4e6577204d6f6f6e20426f6f6b73084e657720596f72"
        "6b4d41035553410f");

// Writes the low byte first, whatever the host's order: le16(0x1234) is the bytes 34 12.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }
// Little-endian from two 16-bit halves, low half first: le32(1) is 01 00 00 00.
QByteArray le32(quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); }
// The low 32 bits come first, so le64(12345678) is the currency value's eight bytes in file order.
QByteArray le64(quint64 v) { return le32(quint32(v & 0xFFFFFFFF)) + le32(quint32(v >> 32)); }
// Injects a DATE's raw bytes, including values the encoder would not build itself, such as NaN.
QByteArray leDouble(double d)
{
    // Copying the bits with memcpy reads the double's IEEE representation without breaking
    // aliasing rules; le64 then fixes the byte order.
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return le64(bits);
}

}  // namespace

TEST(AdtgReader, ReadsTheWorkedExampleOfTheProtocolDocument)
{
    // The example spans 0x1B6 to 0x49D inclusive, so it must be exactly 0x49E - 0x1B6 = 744 bytes;
    // a shorter count means the hex literal is incomplete.
    ASSERT_EQ(kWorkedExample.size(), 0x49E - 0x1B6);
    const auto t = readAdtg(kWorkedExample);
    // The reader's message is streamed into the failure so a refusal shows why.
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // pub_id char(4) key not null; pub_name varchar(40), city varchar(20),
    // state char(2), country varchar(30), all nullable.
    const QList<Column> expected = {
        {QStringLiteral("pub_id"), ColumnType::Text, 4, false},
        {QStringLiteral("pub_name"), ColumnType::Text, 40, true},
        {QStringLiteral("city"), ColumnType::Text, 20, true},
        {QStringLiteral("state"), ColumnType::Text, 2, true},
        {QStringLiteral("country"), ColumnType::Text, 30, true},
    };
    // Each expected entry gives name, type, size and nullability; only pub_id, the key, is not
    // nullable.
    EXPECT_EQ(t->columns(), expected);
    ASSERT_EQ(t->rowCount(), 1);
    // Asking for "PUB_ID" must find the column stored as "pub_id", so lookup by name ignores case.
    EXPECT_EQ(t->value(0, QStringLiteral("PUB_ID")).toString(), QStringLiteral("0736"));
    EXPECT_EQ(t->value(0, QStringLiteral("pub_name")).toString(), QStringLiteral("New Moon Books"));
    EXPECT_EQ(t->value(0, QStringLiteral("city")).toString(), QStringLiteral("New York"));
    EXPECT_EQ(t->value(0, QStringLiteral("state")).toString(), QStringLiteral("MA"));
    EXPECT_EQ(t->value(0, QStringLiteral("country")).toString(), QStringLiteral("USA"));
}

// One column per type the database's provider gives, one row of values and
// one row of nulls; expected values worked out by hand from the encodings.
TEST(AdtgReader, ReadsEveryColumnType)
{
    // One column under test: how the encoder receives the value, and what the reader should report
    // for type and value.
    struct Case {
        const char* name;
        AdtgColumn column;
        QVariant encoded;  // what the encoder writes (raw bytes when a QByteArray)
        ColumnType type;
        QVariant expected;
    };
    const QList<Case> cases = {
        {"I2", nullableColumn("Status", dbtype::I2, 2), qlonglong(-2), ColumnType::Integer, qlonglong(-2)},
        {"I4", nullableColumn("ID", dbtype::I4, 4), qlonglong(-123456), ColumnType::Integer, qlonglong(-123456)},
        {"UI1", nullableColumn("Canal", dbtype::UI1, 1), qlonglong(200), ColumnType::Integer, qlonglong(200)},
        {"I8", nullableColumn("Grande", dbtype::I8, 8), qlonglong(5000000000000), ColumnType::Integer,
         qlonglong(5000000000000)},
        {"R8", nullableColumn("dos1_Lavg", dbtype::R8, 8), 93.7, ColumnType::Double, 93.7},
        {"R4", nullableColumn("Umidade", dbtype::R4, 4), 0.5, ColumnType::Double, 0.5},
        // Currency: a 64-bit integer of ten-thousandths; 12,345,678 is 1234.5678.
        {"CY", nullableColumn("Valor", dbtype::CY, 8), le64(12345678), ColumnType::Double, 1234.5678},
        // DECIMAL: reserved 2 bytes, scale 2, sign 0x80, high, low, middle: -123.45.
        {"DECIMAL", nullableColumn("Dec", dbtype::DECIMAL, 16),
         QByteArray::fromHex("00000280" "00000000" "39300000" "00000000"), ColumnType::Double, -123.45},
        // DATE 2.25 is 1900-01-01 06:00; 45000 is 2023-03-15.
        {"DATE 2.25", nullableColumn("Data", dbtype::DATE, 8), leDouble(2.25), ColumnType::DateTime,
         wall(1900, 1, 1, 6)},
        {"DATE 45000", nullableColumn("Data", dbtype::DATE, 8), leDouble(45000.0), ColumnType::DateTime,
         wall(2023, 3, 15)},
        // Before the epoch the fraction still counts forward: -1.25 is 1899-12-29 06:00.
        {"DATE -1.25", nullableColumn("Data", dbtype::DATE, 8), leDouble(-1.25), ColumnType::DateTime,
         wall(1899, 12, 29, 6)},
        // A time of day: 08:05:00 is 29,100 s of 86,400.
        {"DATE time", nullableColumn("Hora", dbtype::DATE, 8), leDouble(29100.0 / 86400.0), ColumnType::DateTime,
         wall(1899, 12, 30, 8, 5)},
        {"DBTIMESTAMP", nullableColumn("Quando", dbtype::DBTIMESTAMP, 16), wall(2026, 12, 13, 14, 30, 15, 250),
         ColumnType::DateTime, wall(2026, 12, 13, 14, 30, 15, 250)},
        {"DBDATE", nullableColumn("Dia", dbtype::DBDATE, 6), le16(2026) + le16(2) + le16(28), ColumnType::DateTime,
         wall(2026, 2, 28)},
        {"DBTIME", nullableColumn("Hora", dbtype::DBTIME, 6), le16(23) + le16(59) + le16(58), ColumnType::DateTime,
         wall(1899, 12, 30, 23, 59, 58)},
        {"BOOL true", nullableColumn("AJAjustado", dbtype::BOOL, 2), true, ColumnType::Bool, true},
        {"BOOL false", nullableColumn("AJAjustado", dbtype::BOOL, 2), false, ColumnType::Bool, false},
        // Windows-1252 bytes: C1 is "Á", E7 "ç", E3 "ã", 80 the euro sign.
        {"STR", nullableColumn("Avaliado", dbtype::STR, 50),
         QByteArray::fromHex("0e" "4427c176696c6120" "61e7e36f2080"), ColumnType::Text,
         QStringLiteral("D'Ávila ação €")},
        {"WSTR", nullableColumn("Obs", dbtype::WSTR, 100), QStringLiteral("Ruído contínuo <85 dB> & \"pico\""),
         ColumnType::Text, QStringLiteral("Ruído contínuo <85 dB> & \"pico\"")},
        // Longer than 255: a 4-byte length.
        {"WSTR long", nullableColumn("Comentarios", dbtype::WSTR, 536870910), QString(300, QChar(u'é')),
         ColumnType::Text, QString(300, QChar(u'é'))},
        {"GUID", nullableColumn("Guid", dbtype::GUID, 16),
         QByteArray::fromHex("3d8dc68a098a03448860d0e494bbe894"), ColumnType::Text,
         QStringLiteral("{8AC68D3D-8A09-4403-8860-D0E494BBE894}")},
    };
    // Each case gets its own encoder and file, so a failure in one type cannot shift the bytes of
    // another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key column lacks the NULLABLE flag, so it stays out of the presence map, and the
        // column under test is the map's only, highest bit.
        AdtgColumn key{QStringLiteral("ID_DOS"), dbtype::I4, 4, colflag::WRITEUNKNOWN | colflag::FIXED, 0, {}};
        AdtgEncoder enc({key, c.column});
        // The first row carries the value; the second uses an invalid QVariant, which the encoder
        // writes as an absent column.
        enc.addRow({qlonglong(7), c.encoded});
        enc.addRow({qlonglong(8), QVariant()});
        const auto t = readAdtg(enc.bytes());
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        ASSERT_EQ(t->columnCount(), 2);
        // Only column 1's type is checked; the key's Integer type is covered by the value checks
        // below.
        EXPECT_EQ(t->columns()[1].type, c.type);
        EXPECT_TRUE(t->columns()[1].nullable);
        EXPECT_FALSE(t->columns()[0].nullable);
        ASSERT_EQ(t->rowCount(), 2);
        EXPECT_EQ(t->value(0, 0).toLongLong(), 7);
        const QVariant got = t->value(0, 1);
        // CY, DECIMAL and R4 go through division or single precision (1234.5678 has no exact
        // binary form), so doubles are compared within 1e-9 and all other types exactly.
        if (c.type == ColumnType::Double)
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9);
        else
            EXPECT_EQ(got, c.expected) << got.toString().toStdString();
        EXPECT_EQ(t->value(1, 0).toLongLong(), 8);
        // A null must come back as an invalid QVariant, not as zero or an empty string.
        EXPECT_FALSE(t->value(1, 1).isValid()) << "null";
    }
}

TEST(AdtgReader, TextSizesAndFixedLengthText)
{
    // A fixed-length, non-nullable UTF-16 column of two characters, as a state code would be.
    AdtgColumn fixed{QStringLiteral("UF"), dbtype::WSTR, 2, colflag::WRITEUNKNOWN | colflag::FIXED, 0, {}};
    AdtgEncoder enc({fixed, nullableColumn(QStringLiteral("Memo"), dbtype::WSTR, 536870910),
                     nullableColumn(QStringLiteral("Nome"), dbtype::WSTR, 60)});
    // The row gives all three values, so the presence map has both nullable bits set.
    enc.addRow({QStringLiteral("SP"), QStringLiteral("longo"), QStringLiteral("Ana")});
    const auto t = readAdtg(enc.bytes());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    EXPECT_EQ(t->columns()[0].size, 2);
    // The memo's declared maximum of 536870910 must not appear as a size; the reader reports 0
    // instead.
    EXPECT_EQ(t->columns()[1].size, 0) << "a memo has no stated maximum";
    EXPECT_EQ(t->columns()[2].size, 60);
    EXPECT_EQ(t->value(0, 0).toString(), QStringLiteral("SP"));
    EXPECT_EQ(t->value(0, 1).toString(), QStringLiteral("longo"));
}

// The presence map counts nullable columns only, first column in the most
// significant bit: with ten nullable columns and a key in front, only the
// ninth nullable column present is the map 00 80.
TEST(AdtgReader, PresenceMapCountsNullableColumnsFromTheHighBit)
{
    // FIXED alone, without NULLABLE: the key is always written and takes no bit in the map.
    QList<AdtgColumn> cols = {{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}}};
    // Ten nullable columns need two map bytes, since each byte covers eight columns.
    for (int i = 1; i <= 10; ++i)
        cols.append(nullableColumn(QStringLiteral("c%1").arg(i), dbtype::I2, 2));
    AdtgEncoder enc(cols);
    // The row is token 07, then the map 00 80 (c1 to c8 absent, the second byte's high bit for
    // c9), then ID's four bytes and only c9's two bytes. Absent columns carry no bytes, so any
    // misplaced bit would misread 99.
    enc.addRawRowBytes(QByteArray::fromHex("07") + QByteArray::fromHex("0080") + le32(5) + le16(99));
    const auto t = readAdtg(enc.bytes());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    ASSERT_EQ(t->rowCount(), 1);
    // Only c9 may be valid; each other nullable column must read as null.
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(t->value(0, c).isValid(), c == 9) << "column c" << c;
    EXPECT_EQ(t->value(0, QStringLiteral("c9")).toLongLong(), 99);
    EXPECT_EQ(t->value(0, QStringLiteral("ID")).toLongLong(), 5);
}

// Pending changes persisted with the recordset: an insertion is a row, a
// change applies to its original (a forced null included), a deletion is gone.
TEST(AdtgReader, AppliesPendingInsertionsChangesAndDeletions)
{
    // A non-nullable key followed by two nullable columns; every operation below writes values in
    // this order.
    AdtgEncoder enc({{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}},
                     nullableColumn(QStringLiteral("Nome"), dbtype::WSTR, 40),
                     nullableColumn(QStringLiteral("Nivel"), dbtype::R8, 8)});
    enc.addRow({qlonglong(1), QStringLiteral("um"), 80.5});
    // This original row is deleted, so it must not reach the table.
    enc.addDelete({qlonglong(2), QStringLiteral("dois"), 81.0});
    // Column 1 gets a new value and column 2 an explicit null; column 0 keeps its original 3.
    enc.addChange({qlonglong(3), QStringLiteral("três"), 82.0}, {{1, QStringLiteral("TRÊS")}, {2, QVariant()}});
    // A pending insertion with a null name becomes an ordinary row.
    enc.addInsert({qlonglong(4), QVariant(), 84.25});
    const auto t = readAdtg(enc.bytes());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // Four operations give three rows: the deletion drops one, and the remaining rows keep file
    // order (1, then the changed 3, then the inserted 4).
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->value(0, 1).toString(), QStringLiteral("um"));
    EXPECT_EQ(t->value(1, 0).toLongLong(), 3);
    EXPECT_EQ(t->value(1, 1).toString(), QStringLiteral("TRÊS"));
    EXPECT_FALSE(t->value(1, 2).isValid());
    EXPECT_EQ(t->value(2, 0).toLongLong(), 4);
    EXPECT_FALSE(t->value(2, 1).isValid());
    // 84.25 is exact in binary, so plain equality holds for this R8 value.
    EXPECT_EQ(t->value(2, 2).toDouble(), 84.25);
}

TEST(AdtgReader, ColumnsFollowTheirOrdinalsNotTheDescriptorOrder)
{
    // B is described first but has ordinal 2, A second with ordinal 1; the reader must order
    // columns by ordinal.
    AdtgEncoder enc({{QStringLiteral("B"), dbtype::I4, 4, colflag::FIXED, 2, {}},
                     {QStringLiteral("A"), dbtype::I2, 2, colflag::FIXED, 1, {}}});
    // Neither column is nullable, so no map byte follows the token: A's two bytes, then B's four.
    enc.addRawRowBytes(QByteArray::fromHex("07") + le16(1) + le32(2));  // A then B, by ordinal
    const auto t = readAdtg(enc.bytes());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // The table lists A first, matching the ordinals rather than the descriptor order.
    EXPECT_EQ(t->columns()[0].name, QStringLiteral("A"));
    EXPECT_EQ(t->value(0, QStringLiteral("A")).toLongLong(), 1);
    EXPECT_EQ(t->value(0, QStringLiteral("B")).toLongLong(), 2);
}

// What the format allows besides the common case: a computed column's
// calculation after its descriptor (here the null calculation: size 1, one
// zero byte), and non-Unicode text sent as UTF-16 when the header says so.
TEST(AdtgReader, ReadsCalculationInfoAndUnicodeText)
{
    // Calculation info is a 4-byte length, then that many bytes; here length 1 and one zero byte.
    AdtgColumn total{QStringLiteral("Total"), dbtype::R8, 8, colflag::FIXED, 0,
                     QByteArray::fromHex("0100000000")};
    AdtgEncoder enc({total, nullableColumn(QStringLiteral("Nome"), dbtype::STR, 20)});
    // With the header flag set, the STR column's text is written as UTF-16, and the reader must
    // decode it that way rather than as single-byte text.
    enc.unicodeStrings = true;
    enc.addRow({2.5, QStringLiteral("Conceição")});
    const auto t = readAdtg(enc.bytes());
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    EXPECT_EQ(t->value(0, 0).toDouble(), 2.5);
    EXPECT_EQ(t->value(0, 1).toString(), QStringLiteral("Conceição"));

    // The length exceeds the bytes that follow, so a reader trusting it would consume the next
    // descriptor and the end mark.
    total.calculationInfo = QByteArray::fromHex("09000000") + "abc";  // says 9 bytes, has 3 then the next part
    // No rows are needed: the damage lies in the column descriptor alone.
    AdtgEncoder cut({total});
    const auto bad = readAdtg(cut.bytes());
    ASSERT_FALSE(bad.isOk());
}

// The 1-byte length before UTF-16 text counts bytes; a file whose writer
// counted characters (text of 200 characters in a 255-character column) is
// still read.
TEST(AdtgReader, ReadsShortUtf16LengthsCountedInCharacters)
{
    // 10 + 190 = 200 characters, which is 400 bytes of UTF-16: too many for a 1-byte length
    // counted in bytes.
    const QString longName = QStringLiteral("Conceição ") + QString(190, QChar(u'x'));
    // Both conventions must read the short values the same way; only the character-counting writer
    // can also store the long name.
    for (const bool inChars : {false, true}) {
        SCOPED_TRACE(inChars ? "characters" : "bytes");
        AdtgEncoder enc({{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}},
                         nullableColumn(QStringLiteral("Nome"), dbtype::WSTR, 255),
                         nullableColumn(QStringLiteral("UF"), dbtype::WSTR, 2)});
        enc.shortWideLengthInChars = inChars;
        enc.addRow({qlonglong(1), QStringLiteral("Ana"), QStringLiteral("SP")});
        if (inChars)  // bytes would not fit a 1-byte length
            enc.addRow({qlonglong(2), longName, QStringLiteral("RJ")});
        const auto t = readAdtg(enc.bytes());
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        // The second row exists only when lengths count characters.
        ASSERT_EQ(t->rowCount(), inChars ? 2 : 1);
        EXPECT_EQ(t->value(0, 1).toString(), QStringLiteral("Ana"));
        EXPECT_EQ(t->value(0, 2).toString(), QStringLiteral("SP"));
        if (inChars) {
            // The 200-character text must read whole, and the next column must still line up after
            // it.
            EXPECT_EQ(t->value(1, 1).toString(), longName);
            EXPECT_EQ(t->value(1, 2).toString(), QStringLiteral("RJ"));
        }
    }
}

TEST(AdtgReader, EveryTruncationOfAValidFileIsRefusedWithAMessage)
{
    AdtgEncoder enc({{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}},
                     nullableColumn(QStringLiteral("Nome"), dbtype::WSTR, 40),
                     nullableColumn(QStringLiteral("Data"), dbtype::DATE, 8)});
    enc.addRow({qlonglong(1), QStringLiteral("Ana"), wall(2026, 1, 2, 3, 4, 5)});
    const QByteArray whole = enc.bytes();
    ASSERT_TRUE(readAdtg(whole).isOk());
    // Every proper prefix, from the empty file to one byte short of the end mark, must be refused,
    // and each with a non-empty message.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const auto t = readAdtg(whole.left(n));
        ASSERT_FALSE(t.isOk()) << "accepted a file cut at byte " << n;
        EXPECT_FALSE(t.message().isEmpty());
    }
}

TEST(AdtgReader, DamagedFilesGiveAMessage)
{
    const AdtgColumn id{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}};
    const AdtgColumn nome = nullableColumn(QStringLiteral("Nome"), dbtype::WSTR, 40);
    const AdtgColumn memo = nullableColumn(QStringLiteral("Memo"), dbtype::WSTR, 100000);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;  // words the message must hold
    };
    QList<Case> cases;
    {
        AdtgEncoder e({id, nome});
        // 0x42 is not a row token the reader knows, and the message must name it in hex.
        e.addRawRowBytes(QByteArray::fromHex("42"));
        cases.append({"unknown token", e.bytes(), "marca desconhecida 0x42"});
    }
    {
        AdtgEncoder e({id, nome});
        // The text claims 200 bytes; the file has 6 more.
        e.addRawRowBytes(QByteArray::fromHex("0780") + le32(1) + QByteArray::fromHex("c8") + QByteArray("A\0n\0a\0", 6));
        cases.append({"text longer than the file", e.bytes(), "termina no meio de um campo"});
    }
    {
        AdtgEncoder e({id, memo});
        // A 4-byte length of almost 2 GB must not be allocated.
        e.addRawRowBytes(QByteArray::fromHex("0780") + le32(1) + le32(0x7FFFFFF0));
        cases.append({"huge length", e.bytes(), "termina no meio de um campo"});
    }
    {
        AdtgEncoder e({id, memo});
        // Read as a signed 32-bit number, 0xFFFFFFF0 is -16, which must be refused as negative
        // rather than taken as a size.
        e.addRawRowBytes(QByteArray::fromHex("0780") + le32(1) + le32(0xFFFFFFF0));
        cases.append({"negative length", e.bytes(), "comprimento negativo"});
    }
    {
        AdtgEncoder e({id, nome});
        // UTF-16 text takes two bytes per unit, so a byte length of 3 cannot be valid.
        e.addRawRowBytes(QByteArray::fromHex("0780") + le32(1) + QByteArray::fromHex("03") + "abc");
        cases.append({"odd UTF-16 length", e.bytes(), "comprimento ímpar"});
    }
    {
        AdtgEncoder e({id, nome});
        // The result descriptor announces three columns while only two descriptors follow.
        e.declaredColumns = 3;
        e.addRow({qlonglong(1), QStringLiteral("x")});
        cases.append({"column count", e.bytes(), "anuncia 3 colunas"});
    }
    {
        AdtgEncoder e({id, nome});
        // Any byte order other than 0 in the header is refused, and the message names big-endian.
        e.byteOrder = 1;
        cases.append({"big-endian", e.bytes(), "big-endian"});
    }
    {
        // A CHAPTER column points to a child recordset, which the reader refuses by name.
        AdtgEncoder e({id, {QStringLiteral("Filhos"), dbtype::CHAPTER, 4, colflag::FIXED, 0, {}}});
        cases.append({"chapter column", e.bytes(), "capítulo"});
    }
    {
        // BYTES (0x80) is not among the supported types; the message names the column and its type
        // as four hex digits.
        AdtgEncoder e({id, nullableColumn(QStringLiteral("Foto"), dbtype::BYTES, 100)});
        cases.append({"binary column", e.bytes(), "coluna Foto de tipo 0x0080"});
    }
    {
        AdtgEncoder e({id, nome});
        // Token 0x87 with a 4-byte value must be refused with a message about a child set.
        e.addRawRowBytes(QByteArray::fromHex("87") + le32(1));
        cases.append({"child row", e.bytes(), "conjunto filho"});
    }
    {
        AdtgEncoder e({id, nullableColumn(QStringLiteral("Data"), dbtype::DATE, 8)});
        // NaN cannot be a date, and the message must name the column holding it.
        e.addRow({qlonglong(1), leDouble(std::nan(""))});
        cases.append({"date NaN", e.bytes(), "data/hora inválida na coluna Data"});
    }
    {
        AdtgEncoder e({id, nullableColumn(QStringLiteral("Dia"), dbtype::DBDATE, 6)});
        // 2026 is not a leap year, so 30 February is not a date.
        e.addRow({qlonglong(1), le16(2026) + le16(2) + le16(30)});
        cases.append({"30 February", e.bytes(), "data/hora inválida"});
    }
    {
        // ID takes ordinal 1 by position, so ordinal 3 leaves 2 unused.
        AdtgEncoder e({id, {QStringLiteral("B"), dbtype::I4, 4, colflag::FIXED, 3, {}}});
        cases.append({"ordinal gap", e.bytes(), "fora da sequência"});
    }
    {
        // The names differ only in case; since lookup ignores case, the reader must refuse them as
        // the same column.
        AdtgEncoder e({id, {QStringLiteral("id"), dbtype::I4, 4, colflag::FIXED, 0, {}}});
        cases.append({"same name twice", e.bytes(), "Coluna repetida"});
    }
    {
        QByteArray b = AdtgEncoder({id}).bytes();
        // The column descriptor (41 bytes after its token and size, then the
        // end mark) says it is 3 bytes long: its fields overrun it.
        const qsizetype col = b.size() - 1 - 41 - 3;
        ASSERT_EQ(b[col], '\x06');
        // The two size bytes become 3 little-endian, far less than the fields that follow.
        b[col + 1] = 3;
        b[col + 2] = 0;
        cases.append({"descriptor size", b, "ultrapassa o tamanho declarado"});
    }
    {
        QByteArray b = AdtgEncoder({id}).bytes();
        // The end mark is the file's last byte; without it the reader must refuse even though the
        // descriptors are complete.
        b.chop(1);  // the end mark
        cases.append({"no end mark", b, "antes da marca de fim"});
    }
    // Each message must hold the case's words, carry Error severity and begin with the common ADTG
    // prefix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = readAdtg(c.bytes);
        ASSERT_FALSE(t.isOk());
        EXPECT_EQ(t.status().severity(), qhs::Severity::Error);
        EXPECT_TRUE(t.message().contains(QString::fromUtf8(c.expected))) << t.message().toStdString();
        EXPECT_TRUE(t.message().startsWith(QStringLiteral("Arquivo de intercâmbio danificado (formato ADTG)")))
            << t.message().toStdString();
    }
}

// The installed base names its binary files ".xml": the content decides.
TEST(ExchangeFile, ReadsTheFormTheContentIsIn)
{
    // The file is written into a temporary directory, which is removed when the test ends.
    QTemporaryDir dir;
    AdtgEncoder enc({{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}}});
    enc.addRow({qlonglong(42)});
    // An ".xml" name with binary content: the reader must decide the format from the bytes, not
    // the name.
    const QString path = dir.filePath(QStringLiteral("dosCab.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(enc.bytes());
    f.close();
    // Detection from the bytes alone must recognize the ADTG form.
    EXPECT_EQ(sniffFormat(enc.bytes()), ExchangeFormat::Adtg);
    const auto t = readExchangeFile(path);
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // The lowercase name finds the column "ID".
    EXPECT_EQ(t->value(0, QStringLiteral("id")).toLongLong(), 42);

    // Bytes that start with a ZIP signature are in neither known form and must be refused as
    // unknown.
    const auto unknown = readExchangeData(QByteArray("PK\x03\x04 not an exchange file"));
    ASSERT_FALSE(unknown.isOk());
    EXPECT_TRUE(unknown.message().contains(QStringLiteral("formato desconhecido")));
    // A file that does not exist must give a message naming the file.
    const auto missing = readExchangeFile(dir.filePath(QStringLiteral("dosLei.xml")));
    ASSERT_FALSE(missing.isOk());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("dosLei.xml")));
}
