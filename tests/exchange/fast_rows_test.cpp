// The fast reading of rs:data against Qt's stream reader: for every XML file
// the exchange tests use and for the writer's output, both give the same table
// (values of the same type, doubles bit for bit); hand-written rows read to
// the values worked out by hand; what the fast rows do not expect is read by
// the stream reader; damaged files give the stream reader's message.

#include "exchange/RowsetXml.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qhs::exchange;

namespace {

// UTC wall-clock time for expected values, as in the other exchange tests.
QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Reads the bytes both ways: the same outcome, and the fast rows used or not as said.
void expectSameBothWays(const QByteArray& bytes, bool fast)
{
    // The flag starts as the opposite of the expected path, so the check that follows passes only
    // if readRowsetXml really sets it.
    bool tookFast = !fast;
    // readRowsetXml reports through the optional flag whether its fast row reading produced the
    // table. readRowsetXmlGeneral always uses the stream reader and serves as the reference.
    const qhs::Result<ExchangeTable> a = readRowsetXml(bytes, &tookFast);
    const qhs::Result<ExchangeTable> b = readRowsetXmlGeneral(bytes);
    EXPECT_EQ(tookFast, fast);
    // On a mismatch, the message printed is the one from whichever reader failed.
    ASSERT_EQ(a.isOk(), b.isOk()) << (a.isOk() ? b : a).message().toStdString();
    // Success is judged with sameTable, which per this file's header means the same value types
    // and doubles bit for bit. Two failures must carry the identical message.
    if (a.isOk())
        EXPECT_TRUE(sameTable(*a, *b));
    else
        EXPECT_EQ(a.message(), b.message());
}

// A schema of five columns, N, V, T, D and B, numbered 1 to 5 with the datatypes int, float,
// string, dateTime and boolean. The hand-written expectations index columns 0 to 4 in this order,
// and z is bound to '#RowsetSchema', the binding the fast rows take.
const QByteArray kHead = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                         "     xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                         "     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
                         "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\n"
                         "<s:AttributeType name='N' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>\n"
                         "<s:AttributeType name='V' rs:number='2'><s:datatype dt:type='float'/></s:AttributeType>\n"
                         "<s:AttributeType name='T' rs:number='3'><s:datatype dt:type='string'/></s:AttributeType>\n"
                         "<s:AttributeType name='D' rs:number='4'><s:datatype dt:type='dateTime'/></s:AttributeType>\n"
                         "<s:AttributeType name='B' rs:number='5'><s:datatype dt:type='boolean'/></s:AttributeType>\n"
                         "</s:ElementType></s:Schema>\n";

// Wraps the given rows in rs:data on their own lines and closes the root, so each case only writes
// its z:row elements.
QByteArray file(const QByteArray& data)
{
    return kHead + "<rs:data>\n" + data + "\n</rs:data>\n</xml>\n";
}

// A table with every column type written by the program's writer.
ExchangeTable written(int rows)
{
    ExchangeTable t;
    const QList<Column> cols = {
        {QStringLiteral("ID"), ColumnType::Integer, 0, false},
        {QStringLiteral("Nome Avaliado"), ColumnType::Text, 60, true},
        {QStringLiteral("Obs"), ColumnType::Text, 0, true},
        {QStringLiteral("Nivel"), ColumnType::Double, 0, true},
        {QStringLiteral("Hora"), ColumnType::DateTime, 0, true},
        {QStringLiteral("Ativo"), ColumnType::Bool, 0, true},
        {QStringLiteral("Seq"), ColumnType::Integer, 0, true},
    };
    for (const Column& c : cols)
        EXPECT_TRUE(t.addColumn(c).isOk());
    // Texts that need escaping (quote, apostrophe, &, <, >), raw line break, tab and CR,
    // multi-byte UTF-8 including a four-byte emoji, an empty text (not null), and leading and
    // trailing blanks.
    const QStringList texts = {QStringLiteral("D'Ávila & <Filhos> \"aspas\""), QStringLiteral("linha 1\nlinha 2\ttab\r"),
                               QStringLiteral("€ – “curvas” 😀"), QString(""), QStringLiteral("  espaços  ")};
    // Doubles at the edges of the format: the smallest denormal 5e-324, ±1e300, -0.0, infinity,
    // NaN, 1e21, and a value that is exact in binary (123456789.125).
    const QList<double> reals = {85.35, -0.1, 1e-300, 1e300, 0.0, -0.0, 5e-324, 123456789.125,
                                 std::numeric_limits<double>::infinity(), std::nan(""), 1e21, 3.0};
    // Rows with r % 7 == 3 null the first text, Nivel and Ativo, and Obs is null when r % 3 == 0.
    // Reals alternate sign, so r=0 gives -85.35 and r=1 gives -0.1. Seq is r*1000000007, which
    // passes 2^31-1 from r=3 on (3000000021), so 250 rows make that column 64-bit.
    for (int r = 0; r < rows; ++r) {
        const bool nulls = r % 7 == 3;
        EXPECT_TRUE(t.appendRow({qlonglong(r) - 3, nulls ? QVariant() : QVariant(texts[r % texts.size()]),
                                 r % 3 == 0 ? QVariant() : QVariant(texts[(r + 2) % texts.size()]),
                                 nulls ? QVariant() : QVariant(reals[r % reals.size()] * (r % 2 ? 1 : -1)),
                                 wall(1899 + r % 200, 1 + r % 12, 1 + r % 28, r % 24, r % 60, r % 60, r % 5 ? 0 : 250),
                                 nulls ? QVariant() : QVariant(r % 2 == 0),
                                 qlonglong(r) * 1000000007LL})
                        .isOk());
    }
    return t;
}

}  // namespace

// What the program writes is read by the fast rows, to the same table as
// the stream reader's, and to the table that was written.
TEST(FastRows, WhatWeWriteReadsTheSameBothWays)
{
    // 0, 1 and 250 rows: an empty table, a single row, and enough rows to cycle through all 5
    // texts, all 12 reals and the 7-row null pattern many times.
    for (const int rows : {0, 1, 250}) {
        SCOPED_TRACE(rows);
        const ExchangeTable t = written(rows);
        const auto bytes = writeRowsetXml(t);
        ASSERT_TRUE(bytes.isOk()) << bytes.message().toStdString();
        // The writer's own output must always take the fast path and match the stream reader.
        expectSameBothWays(*bytes, true);
        const auto back = readRowsetXml(*bytes);
        ASSERT_TRUE(back.isOk());
        // Besides the two readers agreeing, the result must equal the table that was written.
        EXPECT_TRUE(back->sameAs(t));
    }
}

// The XML inputs of the exchange tests and of the fuzz corpus.
TEST(FastRows, TheCorpusFilesReadTheSameBothWays)
{
    // QHS_EXCHANGE_CORPUS is a string literal given at build time naming the corpus directory.
    const QDir dir(QStringLiteral(QHS_EXCHANGE_CORPUS));
    int xml = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll().mid(1);  // the first byte chooses the fuzzed reader
        // Non-XML corpus inputs are skipped and not counted.
        if (!looksLikeXml(bytes))
            continue;
        SCOPED_TRACE(name.toStdString());
        ++xml;
        const qhs::Result<ExchangeTable> a = readRowsetXml(bytes);
        const qhs::Result<ExchangeTable> b = readRowsetXmlGeneral(bytes);
        // No path is required here: a corpus file may take either one, and only whether both
        // readers succeed is compared.
        ASSERT_EQ(a.isOk(), b.isOk());
        if (a.isOk())
            EXPECT_TRUE(sameTable(*a, *b));
    }
    // At least two XML files, so an empty or misnamed corpus directory cannot let the test pass
    // with nothing checked.
    EXPECT_GE(xml, 2);
}

// Hand-written rows, each read to the values worked out by hand.
TEST(FastRows, HandWrittenRows)
{
    struct Case {
        const char* name;
        QByteArray row;
        QList<QVariant> expected;  // N, V, T, D, B
    };
    // An invalid QVariant stands for an attribute absent from the row.
    const QVariant null;
    // An absent attribute is null, while T='' is an empty text. Attribute order and quote style
    // are free, and blanks may surround "=". The fast rows also take the general conversions: " 12
    // ", "INF", a date alone, "true", and "-1" read as true. The integer edges are int64 minimum
    // and eighteen nines.
    const QList<Case> cases = {
        {"every type", "<z:row N='42' V='85.25' T='abc' D='2026-12-13T08:05:09' B='1'/>",
         {qlonglong(42), 85.25, QStringLiteral("abc"), wall(2026, 12, 13, 8, 5, 9), true}},
        {"attributes reordered, double quotes", "<z:row B=\"0\" D=\"1899-12-30T23:59:59\" T=\"x\" V=\"-0.5\" N=\"-7\"/>",
         {qlonglong(-7), -0.5, QStringLiteral("x"), wall(1899, 12, 30, 23, 59, 59), false}},
        {"all null", "<z:row/>", {null, null, null, null, null}},
        {"empty text is not null", "<z:row T=''/>", {null, null, QString(""), null, null}},
        {"the five entities", "<z:row T='&lt;&gt;&amp;&quot;&apos;'/>", {null, null, QStringLiteral("<>&\"'"), null, null}},
        {"numeric references", "<z:row T='&#65;&#x42;&#xe7;&#128512;&#9;&#10;&#13;'/>",
         {null, null, QStringLiteral("ABç😀\t\n\r"), null, null}},
        {"UTF-8 text", "<z:row T='ação € 😀'/>", {null, null, QStringLiteral("ação € 😀"), null, null}},
        {"blanks around = and before />", "<z:row\n\tN = '1'\r\n V\t=\"2\"  />", {qlonglong(1), 2.0, null, null, null}},
        {"start and end tags", "<z:row N='3'></z:row >", {qlonglong(3), null, null, null, null}},
        {"exponent, leading zeros, -0", "<z:row N='007' V='1.5e+3'/>", {qlonglong(7), 1500.0, null, null, null}},
        {"values the general conversion takes", "<z:row N=' 12 ' V='INF' D='2026-12-13' B='true'/>",
         {qlonglong(12), std::numeric_limits<double>::infinity(), null, wall(2026, 12, 13), true}},
        {"milliseconds and a bare time", "<z:row D='08:05:00.25'/>", {null, null, null, wall(1899, 12, 30, 8, 5, 0, 250), null}},
        {"integers at 64 bits", "<z:row N='-9223372036854775808'/>",
         {std::numeric_limits<qlonglong>::min(), null, null, null, null}},
        {"the largest eighteen digits", "<z:row N='999999999999999999' B='-1'/>",
         {qlonglong(999999999999999999LL), null, null, null, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = file(c.row);
        // Every hand-written case must also take the fast path and agree with the stream reader.
        expectSameBothWays(bytes, true);
        bool fast = false;
        const auto t = readRowsetXml(bytes, &fast);
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        ASSERT_EQ(t->rowCount(), 1);
        for (int col = 0; col < 5; ++col) {
            SCOPED_TRACE(col);
            const QVariant& v = t->value(0, col);
            EXPECT_EQ(v.isValid(), c.expected[col].isValid());
            if (!c.expected[col].isValid())
                continue;
            // The date column is compared through toDateTime, and the other columns by QVariant
            // equality.
            if (col == 3)
                EXPECT_EQ(v.toDateTime(), c.expected[col].toDateTime());
            else
                EXPECT_EQ(v, c.expected[col]);
        }
    }
    // -0 keeps its sign, as the stream reader's conversion gives it.
    const auto z = readRowsetXml(file("<z:row V='-0'/><z:row V='0.0'/>"));
    ASSERT_TRUE(z.isOk());
    // signbit is needed because -0.0 == 0.0, so plain equality cannot tell the two rows apart.
    EXPECT_TRUE(std::signbit(z->value(0, 1).toDouble()));
    EXPECT_FALSE(std::signbit(z->value(1, 1).toDouble()));
}

// What the fast rows do not expect goes to the stream reader, whose result stands.
TEST(FastRows, WhatItDoesNotExpectIsReadByTheStreamReader)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The value bytes are Latin-1 and not valid UTF-8 as they stand, so the declared encoding must
    // be honoured.
    QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n" + file("<z:row T='a\xe7\xe3o'/>");
    // An entity declared in an internal DTD, which only a full parser resolves.
    QByteArray doctype = "<!DOCTYPE xml [<!ENTITY e 'entidade'>]>\n" + file("<z:row T='&e;'/>");
    QByteArray zRowset = file("<z:row N='1'/>");
    // The same prefix z, now bound to the rowset namespace instead of '#RowsetSchema', so the fast
    // rows decline the file.
    zRowset.replace("xmlns:z='#RowsetSchema'", "xmlns:z='urn:schemas-microsoft-com:rowset'");
    // rs:data sits under an extra element instead of directly under the root.
    QByteArray nested = kHead + "<wrap><rs:data><z:row N='1'/></rs:data></wrap></xml>";
    // Every case is well formed, but its structure is outside what the fast rows handle. Raw line
    // breaks and tabs in values matter because XML attribute-value normalization turns them into
    // spaces, a step left to the stream reader.
    const QList<Case> cases = {
        {"comment in data", file("<z:row N='1'/><!-- nota --><z:row N='2'/>")},
        {"CDATA in data", file("<z:row N='1'/><![CDATA[texto]]>")},
        {"processing instruction", file("<?pi x?><z:row N='1'/>")},
        {"text in data", file("texto<z:row N='1'/>")},
        {"pending insertion", file("<rs:insert><z:row N='1'/></rs:insert>")},
        {"another element", file("<z:outro N='1'/><z:row N='2'/>")},
        {"an attribute the schema does not declare", file("<z:row N='1' Extra='x'/>")},
        {"a prefixed attribute", file("<z:row N='1' rs:forcenull='V'/>")},
        {"raw line break in a value", file("<z:row T='a\nb'/>")},
        {"raw tab in a value", file("<z:row T='a\tb'/>")},
        {"row without prefix in the default namespace", file("<row xmlns='#RowsetSchema' N='1'/>")},
        {"encoding ISO-8859-1", latin1},
        {"DOCTYPE with an entity", doctype},
        {"z bound to the rowset namespace", zRowset},
        {"data below another element", nested},
        {"comment after the root", file("<z:row N='1'/>") + "<!-- fim -->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameBothWays(c.bytes, false);
    }
    // The ISO-8859-1 text is decoded by the stream reader (it is not read as UTF-8).
    const auto t = readRowsetXml(latin1);
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // Column 2 is T. The bytes come back decoded as ISO-8859-1 characters.
    EXPECT_EQ(t->value(0, 2).toString(), QStringLiteral("ação"));
}

// Damaged files: the stream reader's message, never a crash nor a table.
TEST(FastRows, DamagedFilesGiveTheStreamReadersMessage)
{
    // Two rows, the second with an entity. The truncation points below are found by searching this
    // text.
    const QByteArray whole = file("<z:row N='1' T='abc'/>\n<z:row N='2' T='d&amp;e'/>");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cut at "d&amp;" plus 2 ends right after "d&", and the cut at "&amp;" plus 3 ends inside
    // the reference at "&am". The cut before "</rs:data>" leaves both rows complete but the file
    // unclosed.
    const QList<Case> cases = {
        {"truncated inside an attribute", whole.left(whole.indexOf("d&amp;") + 2)},
        {"truncated inside a reference", whole.left(whole.indexOf("&amp;") + 3)},
        {"truncated after a row", whole.left(whole.indexOf("</rs:data>"))},
        {"unterminated row", file("<z:row N='1' <z:row N='2'/>")},
        {"row without its end tag", file("<z:row N='1'>")},
        {"unknown entity", file("<z:row T='&nbsp;'/>")},
        {"reference to a character XML refuses", file("<z:row T='&#1;'/>")},
        {"reference beyond Unicode", file("<z:row T='&#x110000;'/>")},
        {"reference without digits", file("<z:row T='&#;'/>")},
        {"reference without its ;", file("<z:row T='&#65'/>")},
        {"attribute given twice", file("<z:row N='1' N='2'/>")},
        {"attributes without a blank between", file("<z:row N='1'V='2'/>")},
        {"value without quotes", file("<z:row N=1/>")},
        {"bad integer", file("<z:row N='1x'/>")},
        {"integer beyond 64 bits", file("<z:row N='99999999999999999999'/>")},
        {"bad real", file("<z:row V='1,5'/>")},
        {"impossible date", file("<z:row D='2026-02-30T00:00:00'/>")},
        {"hour 24", file("<z:row D='2026-02-03T24:00:00'/>")},
        {"bad yes/no", file("<z:row B='2'/>")},
        {"invalid UTF-8", file("<z:row T='a\xc3('/>")},
        {"overlong UTF-8", file("<z:row T='\xc0\xaf'/>")},
        {"less-than in a value", file("<z:row T='a<b'/>")},
        {"end tags crossed", kHead + "<rs:data><z:row N='1'/></xml></rs:data>"},
        {"content after the root", file("<z:row N='1'/>") + "<xml/>"},
        {"unbound prefix", file("<q:row N='1'/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts true, so expecting false proves readRowsetXml cleared it for a damaged
        // file.
        bool fast = true;
        const auto t = readRowsetXml(c.bytes, &fast);
        EXPECT_FALSE(fast);
        ASSERT_FALSE(t.isOk()) << c.bytes.toStdString();
        EXPECT_TRUE(t.message().startsWith(QStringLiteral("Arquivo de intercâmbio danificado (formato XML): ")))
            << t.message().toStdString();
        // The message must be exactly the stream reader's, not just share its prefix.
        EXPECT_EQ(t.message(), readRowsetXmlGeneral(c.bytes).message());
    }
}

// The self-check reads a fast file again with the stream reader and counts agreements.
TEST(FastRows, TheCrossCheckCountsAgreements)
{
    // The counts are cumulative across the process, so the test compares against a snapshot rather
    // than absolute values.
    const CrossCheckCounts before = rowsetXmlCrossCheckCounts();
    setRowsetXmlCrossCheck(true);
    const auto t = readRowsetXml(file("<z:row N='1'/>"));
    // The cross-check is switched off before any ASSERT can return early, so it stays on for this
    // one read only.
    setRowsetXmlCrossCheck(false);
    ASSERT_TRUE(t.isOk());
    EXPECT_EQ(rowsetXmlCrossCheckCounts().agreed, before.agreed + 1);
    EXPECT_EQ(rowsetXmlCrossCheckCounts().differed, before.differed);
}

// Where the data starts is found in bytes after a byte-order mark and after
// names beyond ASCII in the head (the stream reader counts UTF-16 units).
TEST(FastRows, DataFoundAfterAByteOrderMarkAndNamesBeyondAscii)
{
    // "í" is two bytes in UTF-8 but one UTF-16 unit, so byte and character offsets of the data
    // differ after the head.
    QByteArray accented = file("<z:row N='5' T='x'/>");
    accented.replace("name='T'", "name='T' rs:name='Período'");
    // The emoji is four UTF-8 bytes and two UTF-16 units, and "ç" and "ã" are two bytes each,
    // widening the gap further.
    const QByteArray emoji = kHead + "<!-- 😀 ação -->\n<rs:data><z:row N='6'/></rs:data></xml>";
    struct Case {
        const char* name;
        QByteArray bytes;
        int n;
    };
    // Each file carries a different N, so the value read proves that row, and not another file's,
    // was found.
    const QList<Case> cases = {
        {"byte-order mark", "\xEF\xBB\xBF" + file("<z:row N='4'/>"), 4},
        {"declaration", "<?xml version='1.0' encoding='utf-8'?>\n" + file("<z:row N='3'/>"), 3},
        {"accented column name", accented, 5},
        {"four-byte character in a comment of the head", emoji, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameBothWays(c.bytes, true);
        const auto t = readRowsetXml(c.bytes);
        ASSERT_TRUE(t.isOk()) << t.message().toStdString();
        ASSERT_EQ(t->rowCount(), 1);
        EXPECT_EQ(t->value(0, 0), QVariant(qlonglong(c.n)));
    }
    const auto t = readRowsetXml(accented);
    ASSERT_TRUE(t.isOk());
    // The column is found by its rs:name, not by the attribute name T used in the rows.
    EXPECT_EQ(t->value(0, QStringLiteral("Período")), QVariant(QStringLiteral("x")));
    // An attribute name beyond ASCII (whose validity as an XML name the stream
    // reader judges) is left to the stream reader.
    QByteArray named = file("<z:row N='7' Período='y'/>");
    named.replace("name='T'", "name='Período'");
    // The schema and the row both name the column "Período" directly, so the fast rows must
    // decline it.
    expectSameBothWays(named, false);
    const auto u = readRowsetXml(named);
    ASSERT_TRUE(u.isOk()) << u.message().toStdString();
    EXPECT_EQ(u->value(0, QStringLiteral("Período")), QVariant(QStringLiteral("y")));
}
