#pragma once
// Reader of the binary recordset form (Advanced Data TableGram, "ADTG"), the
// default form in which the installed base persists an exchange file.
//
// What is read: the header ("TG!", little-endian), the handler options, one
// result descriptor with its context, the base-table descriptors, the column
// descriptors (all optional fields), and the row operations of a flat
// recordset: unchanged rows, inserted rows, changed rows (original values with
// the changes applied) and deleted rows (left out). A hierarchical recordset
// (chapter columns, child rows) and big-endian files are refused.
//
// Column types, in the container's terms:
//   integer   I1, I2, I4, I8, UI1, UI2, UI4, UI8
//   real      R4, R8, CY (currency), DECIMAL
//   text      STR (Windows-1252 bytes), WSTR and BSTR (UTF-16LE), GUID
//   date/time DATE (days since 1899-12-30), DBDATE, DBTIME, DBTIMESTAMP
//   yes/no    BOOL
// Any other type is refused with the column's name.
//
// Bit order of the row bitmaps (nullable-column presence, update and
// force-null maps): the first column is the most significant bit of the first
// byte (a map of 19 columns leaves the 5 least significant bits of its third
// byte unused).
//
// Text lengths: a 1-byte length (columns of at most 255 characters) or a
// 4-byte one (longer columns) counts bytes; since a 255-character column can
// hold 510 bytes of UTF-16, a file that fails so is read once more with the
// 1-byte lengths of UTF-16 text counted in characters.
//
// Length fields are checked against the bytes that remain before anything is
// allocated; a damaged file gives a Portuguese message with the byte offset.

#include "exchange/ExchangeTable.h"

#include <QByteArray>

namespace qhs::exchange {

// True when the bytes start like a TableGram (header token, then "TG!").
bool looksLikeAdtg(const QByteArray& bytes);

Result<ExchangeTable> readAdtg(const QByteArray& bytes);

// The most cells (rows x columns) a file may hold, XML or ADTG; a file above it
// is refused rather than read into memory. A 24-hour Mini evaluation (86,400
// readings of about 60 columns) holds 5.2 million.
inline constexpr qint64 kMaxCells = 20'000'000;

}  // namespace qhs::exchange
