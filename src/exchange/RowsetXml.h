#pragma once
// The XML form of a persisted recordset: a root element declaring the
// namespaces s: (XML-Data schema), dt: (data types), rs: (rowset) and z:
// ("#RowsetSchema"), an inline schema <s:Schema id="RowsetSchema"> whose
// ElementType "row" lists one AttributeType per column (type in dt:type, on the
// AttributeType or on a nested s:datatype), then <rs:data> with one <z:row>
// per row, each value an attribute, a null value an absent attribute.
//
// Reader: namespace prefixes are free (only the namespace names count);
// columns are ordered by rs:number when every column has one; rs:name gives a
// column's real name when the attribute name is an alias; a column without
// dt:type is text; attributes the schema does not declare are ignored; pending
// changes are applied (rows in rs:insert are rows, rs:update applies its row to
// the rs:original row, rows in rs:delete are left out).
//   integer   int, i1, i2, i4, i8, ui1, ui2, ui4, ui8
//   real      float, r4, r8, number, fixed.14.4
//   date/time dateTime, dateTime.tz, date, time, time.tz ("yyyy-mm-ddThh:mm:ss")
//   yes/no    boolean ("1"/"0", also "true"/"false" and "-1")
//   text      string and every other type (uuid, bin.hex, ...), kept as written
//
// Writer: UTF-8, every column with its type (int or i8, float, string,
// dateTime, boolean), its size and nullability; a name that is not a valid XML
// attribute name gets an alias "c<n>" and its real name in rs:name. A text
// holding a character XML cannot carry (control characters other than tab,
// line feed and carriage return) is refused, naming the column and row.

#include "exchange/ExchangeTable.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringView>

namespace qhs::exchange {

inline constexpr const char* kNsSchema = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr const char* kNsDataTypes = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr const char* kNsRowset = "urn:schemas-microsoft-com:rowset";
inline constexpr const char* kNsRow = "#RowsetSchema";

// True when the bytes start (after a byte-order mark and blanks) with "<".
bool looksLikeXml(const QByteArray& bytes);

// Reads the rows of rs:data straight from the bytes when the file is laid out
// as this program and the installed base write it (z:row elements with their
// attributes in any order, the five XML entities and numeric references, UTF-8,
// no DOCTYPE); anything else is read by Qt's stream reader, with the same
// result and the same messages. tookFastPath tells which one read the file.
Result<ExchangeTable> readRowsetXml(const QByteArray& bytes, bool* tookFastPath = nullptr);
// The stream reader alone (what the fast rows must always agree with).
Result<ExchangeTable> readRowsetXmlGeneral(const QByteArray& bytes);

// Self-check: when on, every file the fast rows read is read again by the
// stream reader and a difference fails the read with a message; the counts
// say how many files agreed and differed since the start of the process.
void setRowsetXmlCrossCheck(bool on);
struct CrossCheckCounts {
    int agreed = 0;
    int differed = 0;
};
CrossCheckCounts rowsetXmlCrossCheckCounts();

// Equal columns and rows, each value of the same type and the same value
// (doubles bit for bit, NaN equal to NaN; date/times by date, time and time-zone kind).
bool sameTable(const ExchangeTable& a, const ExchangeTable& b);
Result<QByteArray> writeRowsetXml(const ExchangeTable& table);

// The writer behind writeRowsetXml, row by row. Values come in their
// column's form, in column order, each column at most once per row; a column
// not given is null. The first failure is kept (failed() tells) and returned
// by finish(); what comes after it is ignored.
//
// Two ways: in memory (the head is made last, so an integer column is declared
// i8 only when a value needs it), or straight into a device, for tables too
// large to hold (an evaluation's readings go from the database cursor into the
// file through one buffer of about a megabyte, written whenever it fills).
// Into a device the head goes first, every integer column declared 32-bit; a
// value beyond 32 bits stops the writer with tooWide(), and the caller writes
// the table again in memory. Both give the same bytes for the same rows.
class RowsetXmlWriter {
public:
    explicit RowsetXmlWriter(const QList<Column>& columns);
    RowsetXmlWriter(const QList<Column>& columns, QIODevice& out);

    const QList<Column>& columns() const { return m_columns; }
    bool failed() const { return !m_error.isEmpty(); }
    bool tooWide() const { return m_tooWide; }
    // The device refused bytes (its errorString() says why).
    bool writeFailed() const { return m_writeFailed; }

    void beginRow();
    void integer(int column, qlonglong v);
    void real(int column, double v);
    void boolean(int column, bool v);
    void dateTime(int column, const QDateTime& v);
    void dateTime(int column, const QDate& date, const QTime& time);
    void text(int column, QStringView v);
    // A value in the column's form (ExchangeTable's); an invalid QVariant is null.
    void value(int column, const QVariant& v);
    void endRow();

    // Writes the closing tags; in memory, the whole file is then in bytes().
    Status finish();
    const QByteArray& bytes() const { return m_bytes; }

private:
    void start();
    QByteArray head() const;
    // Makes at least n bytes free at the end of the buffer; where they start.
    char* room(qsizetype n);
    void used(const char* end) { m_used = end - m_block.constData(); }
    bool flush();  // into the device: the buffer written and emptied
    // Writes the column's ' name="' with room for valueBytes more; where the value goes.
    char* open(int column, qsizetype valueBytes);
    void fail(const QString& why);

    QList<Column> m_columns;
    QIODevice* m_out = nullptr;
    QList<QByteArray> m_attrName;  // the name in z:row ("c<n>" alias when the name is no XML name)
    QList<QByteArray> m_rsName;    // the real name escaped, for rs:name; null when it is the attribute's
    QList<QByteArray> m_attrOpen;  // ' ' + name + '="'
    QList<bool> m_wide;            // an integer column with a value beyond 32 bits
    QList<QByteArray> m_done;      // in memory: full blocks of rows
    QByteArray m_block;            // the block being written; m_used bytes of it
    qsizetype m_used = 0;
    qsizetype m_row = 0;  // rows begun (the current one's number, from 1)
    bool m_tooWide = false;
    bool m_writeFailed = false;
    QString m_error;
    QByteArray m_bytes;
};

}  // namespace qhs::exchange
