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

namespace qhs::exchange {

inline constexpr const char* kNsSchema = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr const char* kNsDataTypes = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr const char* kNsRowset = "urn:schemas-microsoft-com:rowset";
inline constexpr const char* kNsRow = "#RowsetSchema";

// True when the bytes start (after a byte-order mark and blanks) with "<".
bool looksLikeXml(const QByteArray& bytes);

Result<ExchangeTable> readRowsetXml(const QByteArray& bytes);
Result<QByteArray> writeRowsetXml(const ExchangeTable& table);

}  // namespace qhs::exchange
