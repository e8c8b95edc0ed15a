#pragma once
// A small TableGram (ADTG) writer for the tests and the benchmark, written from
// the published description of the format: header, handler options, result
// descriptor, empty context, one base table, one descriptor per column, the
// row operations and the end mark. It writes what a test asks for, also
// things a reader must refuse (raw bytes in place of a value).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace qhs::exchange::test {

namespace dbtype {
inline constexpr quint16 I2 = 0x02, I4 = 0x03, R4 = 0x04, R8 = 0x05, CY = 0x06, DATE = 0x07, BSTR = 0x08,
                         BOOL = 0x0B, DECIMAL = 0x0E, I1 = 0x10, UI1 = 0x11, I8 = 0x14, GUID = 0x48, BYTES = 0x80,
                         STR = 0x81, WSTR = 0x82, DBDATE = 0x85, DBTIME = 0x86, DBTIMESTAMP = 0x87, CHAPTER = 0x88;
}

namespace colflag {
inline constexpr quint32 WRITEUNKNOWN = 0x08, FIXED = 0x10, NULLABLE = 0x20, MAYBENULL = 0x40, ISLONG = 0x80,
                         KEY = 0x8000;
}

struct AdtgColumn {
    QString name;
    quint16 dbType = dbtype::I4;
    quint32 maxLength = 4;
    quint32 flags = colflag::WRITEUNKNOWN | colflag::FIXED;
    quint16 ordinal = 0;  // 0: its position (1-based)
    QByteArray calculationInfo;  // when not empty: announced in the descriptor and written after it
};

// A nullable column of a type, as the database's provider describes it.
AdtgColumn nullableColumn(const QString& name, quint16 type, quint32 maxLength);

class AdtgEncoder {
public:
    explicit AdtgEncoder(QList<AdtgColumn> columns);

    // Values by column; an invalid QVariant is a null; a QByteArray is written
    // as raw bytes in place of the value (for damaged files).
    void addRow(const QList<QVariant>& values);                                   // unchanged row
    void addInsert(const QList<QVariant>& values);                                // pending insertion
    void addChange(const QList<QVariant>& original, const QMap<int, QVariant>& changed);  // null = set to null
    void addDelete(const QList<QVariant>& original);
    void addRawRowBytes(const QByteArray& bytes) { m_rows += bytes; }

    int declaredColumns = -1;  // the result descriptor's column count (-1: the real one)
    quint8 byteOrder = 0;
    bool unicodeStrings = false;  // the header's flag: STR values as UTF-16 too
    bool shortWideLengthInChars = false;  // a 1-byte length of UTF-16 text counts characters

    QByteArray bytes() const;

    // Days since 1899-12-30 with the time as a fraction, as a DATE value holds it.
    static double oleDate(const QDateTime& dt);

private:
    QByteArray value(const AdtgColumn& c, const QVariant& v) const;
    QByteArray originalRowData(const QList<QVariant>& values) const;
    QByteArray updateRowData(const QMap<int, QVariant>& changed) const;

    QList<AdtgColumn> m_cols;
    QByteArray m_rows;
    int m_rowCount = 0;
};

}  // namespace qhs::exchange::test
