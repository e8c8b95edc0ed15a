// The XML form of a persisted recordset: what we write reads back the same,
// a file in the style of the installed base's XML output is read, damaged
// files give a message, and xmllint finds what we write well formed.

#include "exchange/ExchangeFile.h"
#include "exchange/RowsetXml.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qhs::exchange;

namespace {

// UTC wall-clock time for expected values.
QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Every type, a name XML does not allow as an attribute, a column whose name
// is the alias the first would get, and the texts XML must escape.
ExchangeTable everyType()
{
    ExchangeTable t;
    // "c2" already holds the alias "Nome Avaliado" would otherwise get, so the written file is
    // expected to use "c2_" for that column.
    const QList<Column> cols = {
        {QStringLiteral("ID"), ColumnType::Integer, 0, false},
        {QStringLiteral("Nome Avaliado"), ColumnType::Text, 60, true},
        {QStringLiteral("c2"), ColumnType::Text, 10, true},
        {QStringLiteral("Obs"), ColumnType::Text, 0, true},
        {QStringLiteral("dos1_Lavg"), ColumnType::Double, 0, true},
        {QStringLiteral("Data"), ColumnType::DateTime, 0, true},
        {QStringLiteral("Hora"), ColumnType::DateTime, 0, true},
        {QStringLiteral("AJAjustado"), ColumnType::Bool, 0, true},
        {QStringLiteral("Contador"), ColumnType::Integer, 0, true},
    };
    for (const Column& c : cols)
        EXPECT_TRUE(t.addColumn(c).isOk());
    const double inf = std::numeric_limits<double>::infinity();
    // Row 1 holds 5000000000 in Contador, beyond 32 bits. Row 2 is null except for ID, and row 3
    // holds an empty text beside nulls, 250 ms and the int32 minimum. Row 4 holds the date
    // extremes 9999-12-31 and 0001-01-01, and rows 5 and 6 hold NaN and -infinity.
    const QList<QList<QVariant>> rows = {
        {1, QStringLiteral("D'Ávila & <Filhos> \"aspas\" ação"), QStringLiteral("x"),
         QStringLiteral("linha 1\nlinha 2\ttab\r"), 85.35, wall(2026, 12, 13), wall(1899, 12, 30, 8, 5), true,
         qlonglong(5000000000)},
        {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {3, QString(""), QStringLiteral("ç"), QStringLiteral("€ – “curvas” 😀"), -0.1, wall(1900, 1, 1, 6, 0, 0, 250),
         wall(1899, 12, 30, 23, 59, 59), false, qlonglong(-2147483648LL)},
        {4, QStringLiteral("   espaços   "), QVariant(), QVariant(), 1e-300, wall(9999, 12, 31, 23, 59, 59),
         wall(1, 1, 1), QVariant(), qlonglong(0)},
        {5, QVariant(), QVariant(), QVariant(), std::nan(""), QVariant(), QVariant(), QVariant(), QVariant()},
        {6, QVariant(), QVariant(), QVariant(), -inf, QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (const QList<QVariant>& r : rows)
        EXPECT_TRUE(t.appendRow(r).isOk());
    return t;
}

}  // namespace

TEST(RowsetXml, WhatWeWriteReadsBackTheSame)
{
    const ExchangeTable t = everyType();
    const auto xml = writeRowsetXml(t);
    ASSERT_TRUE(xml.isOk()) << xml.message().toStdString();
    const auto back = readRowsetXml(*xml);
    ASSERT_TRUE(back.isOk()) << back.message().toStdString();
    // The XML is printed on failure so the written bytes can be inspected.
    EXPECT_TRUE(back->sameAs(t)) << xml->toStdString();
    // Spot checks on the values themselves (not only on sameAs).
    EXPECT_EQ(back->value(0, QStringLiteral("nome avaliado")).toString(),
              QStringLiteral("D'Ávila & <Filhos> \"aspas\" ação"));
    EXPECT_EQ(back->value(0, QStringLiteral("Obs")).toString(), QStringLiteral("linha 1\nlinha 2\ttab\r"));
    // The value beyond 32 bits survives the round trip.
    EXPECT_EQ(back->value(0, QStringLiteral("Contador")).toLongLong(), 5000000000);
    // An empty text and a null stay distinct: row 3 is "", row 2 is invalid.
    EXPECT_EQ(back->value(2, QStringLiteral("Nome Avaliado")), QVariant(QString("")));
    EXPECT_FALSE(back->value(1, QStringLiteral("Nome Avaliado")).isValid());
    EXPECT_EQ(back->value(2, QStringLiteral("Data")).toDateTime(), wall(1900, 1, 1, 6, 0, 0, 250));
    // NaN is checked with isnan, because NaN never equals itself.
    EXPECT_TRUE(std::isnan(back->value(4, QStringLiteral("dos1_Lavg")).toDouble()));
    EXPECT_EQ(back->value(0, QStringLiteral("dos1_Lavg")).toDouble(), 85.35);
    // The file itself: the alias with the real name, escaped texts, a 64-bit integer column.
    const QString text = QString::fromUtf8(*xml);
    // A name with a blank cannot be an XML attribute name. It is written under the alias "c2_",
    // and the real name goes in rs:name.
    EXPECT_TRUE(text.contains(QStringLiteral("<s:AttributeType name=\"c2_\" rs:name=\"Nome Avaliado\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("D&apos;Ávila &amp; &lt;Filhos&gt; &quot;aspas&quot;")));
    // Line break, tab and CR are written as character references, so XML attribute-value
    // normalization does not turn them into spaces when the file is read.
    EXPECT_TRUE(text.contains(QStringLiteral("Obs=\"linha 1&#10;linha 2&#9;tab&#13;\"")));
    // "i8" appears because Contador holds a value beyond 32 bits.
    EXPECT_TRUE(text.contains(QStringLiteral("dt:type=\"i8\"")));
    // A date with no time is written with an explicit midnight time.
    EXPECT_TRUE(text.contains(QStringLiteral("Data=\"2026-12-13T00:00:00\"")));
}

TEST(RowsetXml, AnEmptyTableKeepsItsColumns)
{
    ExchangeTable t;
    ASSERT_TRUE(t.addColumn({QStringLiteral("ID_AvInd"), ColumnType::Integer, 0, true}).isOk());
    ASSERT_TRUE(t.addColumn({QStringLiteral("HoraE"), ColumnType::DateTime, 0, true}).isOk());
    const auto xml = writeRowsetXml(t);
    ASSERT_TRUE(xml.isOk());
    const auto back = readRowsetXml(*xml);
    ASSERT_TRUE(back.isOk()) << back.message().toStdString();
    EXPECT_EQ(back->rowCount(), 0);
    // With no rows, the schema alone must carry the columns back, with their names and types.
    EXPECT_TRUE(back->sameAs(t));
}

// Written by hand from the format's documentation, in the installed base's
// manner: single quotes, types on nested s:datatype (and one on the
// AttributeType itself, one absent), an alias, a boolean written "True",
// an attribute the schema does not declare, and pending changes.
TEST(RowsetXml, ReadsAFileInTheInstalledBaseStyle)
{
    const QByteArray sample = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='ID' rs:number='1' rs:basetable='tb_dos_eve' rs:basecolumn='ID' rs:keycolumn='true' rs:autoincrement='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='ID_DOS' rs:number='2' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='c3' rs:name='Hora Inicial' rs:number='4' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='Data' rs:number='3' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='Status' rs:number='5' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='Valor' rs:number='6' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='Ajustado' rs:number='7' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='Obs' rs:number='8' rs:nullable='true' rs:write='true'>
			<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>
		</s:AttributeType>
		<s:AttributeType name='Nivel' rs:number='9' dt:type='float' rs:nullable='true'/>
		<s:AttributeType name='Origem' rs:number='10'/>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row ID='1' ID_DOS='7' Data='2026-12-13T00:00:00' c3='1899-12-30T08:05:00' Status='1' Valor='1234.5678'
		 Ajustado='True' Obs='D&apos;Ávila &amp; filhos &lt;fim&gt;' Nivel='85.3' Origem='A' Extra='ignorado'/>
	<z:row ID='2' ID_DOS='7' Status='2'/>
	<rs:insert>
		<z:row ID='3' ID_DOS='7' Status='0' Ajustado='0'/>
	</rs:insert>
	<rs:update>
		<rs:original>
			<z:row ID='4' ID_DOS='7' Status='1' Obs='antes'/>
		</rs:original>
		<z:row Obs='depois'/>
	</rs:update>
	<rs:delete>
		<z:row ID='5' ID_DOS='7' Status='2'/>
	</rs:delete>
</rs:data>
</xml>
)";
    // sniffFormat recognises the content as XML, and readExchangeData reads it without being told
    // the format.
    EXPECT_EQ(sniffFormat(sample), ExchangeFormat::Xml);
    const auto t = readExchangeData(sample);
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    // Columns come in rs:number order, not document order, so Data (3) comes before Hora Inicial
    // (4). i2 is read as Integer, the currency "number" as Double, and Origem, with no datatype,
    // as nullable Text. Every size is expected to be 0 here, even where dt:maxLength is given. ID
    // is the only column expected with false as its fourth field, beside its rs:maybenull='false'.
    const QList<Column> expected = {
        {QStringLiteral("ID"), ColumnType::Integer, 0, false},
        {QStringLiteral("ID_DOS"), ColumnType::Integer, 0, true},
        {QStringLiteral("Data"), ColumnType::DateTime, 0, true},
        {QStringLiteral("Hora Inicial"), ColumnType::DateTime, 0, true},
        {QStringLiteral("Status"), ColumnType::Integer, 0, true},
        {QStringLiteral("Valor"), ColumnType::Double, 0, true},
        {QStringLiteral("Ajustado"), ColumnType::Bool, 0, true},
        {QStringLiteral("Obs"), ColumnType::Text, 0, true},
        {QStringLiteral("Nivel"), ColumnType::Double, 0, true},
        {QStringLiteral("Origem"), ColumnType::Text, 0, true},
    };
    EXPECT_EQ(t->columns(), expected);
    ASSERT_EQ(t->rowCount(), 4);  // rows 1, 2, the insertion 3, the updated 4; 5 is deleted
    EXPECT_EQ(t->value(0, QStringLiteral("Data")).toDateTime(), wall(2026, 12, 13));
    EXPECT_EQ(t->value(0, QStringLiteral("hora inicial")).toDateTime(), wall(1899, 12, 30, 8, 5));
    EXPECT_EQ(t->value(0, QStringLiteral("Valor")).toDouble(), 1234.5678);
    // The boolean written "True" is accepted.
    EXPECT_EQ(t->value(0, QStringLiteral("Ajustado")), QVariant(true));
    EXPECT_EQ(t->value(0, QStringLiteral("Obs")).toString(), QStringLiteral("D'Ávila & filhos <fim>"));
    EXPECT_EQ(t->value(0, QStringLiteral("Nivel")).toDouble(), 85.3);
    // Origem is read, and the undeclared Extra attribute is dropped.
    EXPECT_EQ(t->value(0, QStringLiteral("Origem")), QVariant(QStringLiteral("A")));
    EXPECT_EQ(t->value(1, QStringLiteral("Status")), QVariant(qlonglong(2)));
    EXPECT_FALSE(t->value(1, QStringLiteral("Data")).isValid());
    EXPECT_EQ(t->value(2, QStringLiteral("ID")), QVariant(qlonglong(3)));
    EXPECT_EQ(t->value(2, QStringLiteral("Ajustado")), QVariant(false));
    EXPECT_EQ(t->value(3, QStringLiteral("ID")), QVariant(qlonglong(4)));
    EXPECT_EQ(t->value(3, QStringLiteral("Status")), QVariant(qlonglong(1)));
    // The updated row keeps its original values, with only Obs changed to "depois".
    EXPECT_EQ(t->value(3, QStringLiteral("Obs")), QVariant(QStringLiteral("depois")));
}

// Only the namespace names count, not the prefixes.
TEST(RowsetXml, PrefixesAreFree)
{
    // Other prefixes, the schema namespace written in lower case, and rows with no prefix in the
    // default namespace '#RowsetSchema'.
    const QByteArray sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<root xmlns:x="uuid:bdc6e3f0-6da3-11d1-a2a3-00aa00c14882" xmlns:t="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"
      xmlns:r="urn:schemas-microsoft-com:rowset" xmlns="#RowsetSchema">
  <x:Schema id="RowsetSchema"><x:ElementType name="row" content="eltOnly">
    <x:AttributeType name="Regua"><x:datatype t:type="string" t:maxLength="13"/></x:AttributeType>
    <x:AttributeType name="TempBU"><x:datatype t:type="r8"/></x:AttributeType>
  </x:ElementType></x:Schema>
  <r:data><row Regua="IBU0000000001" TempBU="24.5"/></r:data>
</root>)";
    const auto t = readRowsetXml(sample);
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    ASSERT_EQ(t->rowCount(), 1);
    // A string type's t:maxLength becomes the column size of 13.
    EXPECT_EQ(t->columns()[0].size, 13);
    EXPECT_EQ(t->value(0, QStringLiteral("regua")).toString(), QStringLiteral("IBU0000000001"));
    EXPECT_EQ(t->value(0, QStringLiteral("TempBU")).toDouble(), 24.5);
}

TEST(RowsetXml, DamagedFilesGiveAMessage)
{
    const QByteArray head = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                            "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                            "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>";
    const QByteArray schema = "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
                              "<s:AttributeType name='ID'><s:datatype dt:type='int'/></s:AttributeType>"
                              "<s:AttributeType name='Data'><s:datatype dt:type='dateTime'/></s:AttributeType>"
                              "</s:ElementType></s:Schema>";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    // Cases: an unclosed file, an unbound prefix, no schema, data before the schema, a schema with
    // no columns, values that do not convert, and two columns differing only in case. The
    // duplicate message names the second spelling, "id".
    const QList<Case> cases = {
        {"cut short", head + schema + "<rs:data><z:row ID='1'/>", "XML malformado"},
        {"undeclared prefix", head + schema + "<rs:data><q:row ID='1'/></rs:data></xml>", "XML malformado"},
        {"no schema", head + "</xml>", "esquema do conjunto de registros (s:Schema) ausente"},
        {"data before schema", head + "<rs:data/>" + schema + "</xml>", "dados antes do esquema"},
        {"no columns",
         head + "<s:Schema id='RowsetSchema'><s:ElementType name='row'/></s:Schema><rs:data/></xml>",
         "não descreve nenhuma coluna"},
        {"bad integer", head + schema + "<rs:data><z:row ID='1x'/></rs:data></xml>",
         "valor \"1x\" da coluna ID não é inteiro"},
        {"bad date", head + schema + "<rs:data><z:row ID='1' Data='31/12/2026'/></rs:data></xml>",
         "valor \"31/12/2026\" da coluna Data não é data/hora"},
        {"same column twice",
         head + "<s:Schema id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='ID'/>"
                "<s:AttributeType name='id'/></s:ElementType></s:Schema><rs:data/></xml>",
         "Coluna repetida: id."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = readRowsetXml(c.bytes);
        ASSERT_FALSE(t.isOk());
        EXPECT_TRUE(t.message().startsWith(QStringLiteral("Arquivo de intercâmbio danificado (formato XML): ")))
            << t.message().toStdString();
        // Each message has the common prefix, then a part naming the specific problem.
        EXPECT_TRUE(t.message().contains(QString::fromUtf8(c.expected))) << t.message().toStdString();
    }
}

TEST(RowsetXml, RefusesTextXmlCannotCarry)
{
    ExchangeTable t;
    ASSERT_TRUE(t.addColumn({QStringLiteral("Obs"), ColumnType::Text, 0, true}).isOk());
    // appendRow accepts U+0007. The refusal comes only when writing, and it names the column, the
    // 1-based row and the code point.
    ASSERT_TRUE(t.appendRow({QStringLiteral("ok")}).isOk());
    ASSERT_TRUE(t.appendRow({QStringLiteral("sino\x07")}).isOk());
    const auto xml = writeRowsetXml(t);
    ASSERT_FALSE(xml.isOk());
    EXPECT_EQ(xml.message(), QStringLiteral("Coluna Obs, linha 2: o texto tem um caractere que o XML não admite (U+0007)."));
}

// Feeds a RowsetXmlWriter cell by cell: beginRow, one value per column index, then endRow, for
// each row in order. The caller calls finish afterwards.
void escrever(RowsetXmlWriter& w, const ExchangeTable& t)
{
    for (int r = 0; r < t.rowCount(); ++r) {
        w.beginRow();
        for (int c = 0; c < t.columnCount(); ++c)
            w.value(c, t.value(r, c));
        w.endRow();
    }
}

// Straight into a device, as an export writes its files: the same bytes as in
// memory, across more than one buffer of about a megabyte. A value beyond 32
// bits, with the head already written, stops it (the caller then writes the
// table in memory).
TEST(RowsetXml, TheWriterIntoADeviceGivesTheBytesOfTheOneInMemory)
{
    const ExchangeTable todos = everyType();
    ExchangeTable t;
    for (const Column& c : todos.columns())
        ASSERT_TRUE(t.addColumn(c).isOk());
    const int contador = todos.indexOf(QStringLiteral("Contador"));
    for (int r = 0; r < todos.rowCount(); ++r) {
        QList<QVariant> linha = todos.row(r);
        // 2147483647 (2^31-1) replaces 5000000000, so every column fits "int" and the device
        // writer can finish.
        if (r == 0)
            linha[contador] = qlonglong(2147483647);  // the largest that keeps the column "int"
        ASSERT_TRUE(t.appendRow(linha).isOk());
    }
    // 20,000 added rows, each with a 100-character Obs.
    const QString obs(100, u'x');  // 20,000 rows of some 190 bytes: about 3.8 MB
    for (int r = 0; r < 20000; ++r)
        ASSERT_TRUE(t.appendRow({r + 7, QVariant(), QVariant(), obs, 1.5, QVariant(), QVariant(), QVariant(), r}).isOk());

    const auto naMemoria = writeRowsetXml(t);
    ASSERT_TRUE(naMemoria.isOk()) << naMemoria.message().toStdString();
    EXPECT_FALSE(naMemoria->contains("dt:type=\"i8\""));
    // 3 << 20 is 3145728 bytes, so the output spans several buffers of about a megabyte.
    EXPECT_GT(naMemoria->size(), 3 << 20);
    QBuffer saida;
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    // The writer takes the columns and the device up front and writes through to the device as it
    // goes.
    RowsetXmlWriter w(t.columns(), saida);
    escrever(w, t);
    const qhs::Status st = w.finish();
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_FALSE(w.tooWide());
    // The device's bytes must equal the in-memory output exactly.
    EXPECT_TRUE(saida.data() == *naMemoria);

    QBuffer largo;
    ASSERT_TRUE(largo.open(QIODevice::WriteOnly));
    RowsetXmlWriter w2(todos.columns(), largo);
    escrever(w2, todos);
    EXPECT_FALSE(w2.finish().isOk());
    EXPECT_TRUE(w2.tooWide());
    // tooWide is set and writeFailed is not, so the caller can tell a value beyond 32 bits from a
    // device error.
    EXPECT_FALSE(w2.writeFailed());
}

TEST(ExchangeFile, WritesAWholeFileThatReadsBack)
{
    // QTemporaryDir removes its directory and files when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ibuAvInd.xml"));
    const ExchangeTable t = everyType();
    ASSERT_TRUE(writeExchangeFile(path, t).isOk());
    const auto back = readExchangeFile(path);
    ASSERT_TRUE(back.isOk()) << back.message().toStdString();
    EXPECT_TRUE(back->sameAs(t));

    // The parent folders do not exist, so the write fails. The message names only the file,
    // "x.xml", and not the whole path.
    const qhs::Status bad = writeExchangeFile(dir.filePath(QStringLiteral("sem/pasta/x.xml")), t);
    EXPECT_FALSE(bad.isOk());
    EXPECT_TRUE(bad.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo x.xml")))
        << bad.message().toStdString();
}

// xmllint checks that what we write is well formed. The inline schema is an
// XML-Data (XDR) schema, which xmllint does not validate against.
TEST(RowsetXml, XmllintFindsWhatWeWriteWellFormed)
{
    // findExecutable returns an empty string when xmllint is not on the PATH, and the test is then
    // skipped rather than failed.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed: the well-formedness check was skipped";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dosLei.xml"));
    ASSERT_TRUE(writeExchangeFile(path, everyType()).isOk());
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), path});
    // Waits up to 30 s. --noout keeps xmllint from echoing the document, so exit code 0 and an
    // empty standard error mean the file is well formed.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
}
