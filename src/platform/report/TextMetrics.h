#pragma once
// Text measuring shared by layout and painting (internal to the report engine).
//
// Text is measured and painted at one reference resolution, 720 dots per inch
// (a point is ten reference units), with pixel-sized unhinted fonts; painting
// scales the reference units to the device. So a line broken at layout time
// fits the same width on screen, printer and PDF.

#include <QFont>
#include <QString>
#include <QStringList>

namespace qhs::report::detail {

constexpr double kRefDpi = 720.0;
constexpr double kMmPerInch = 25.4;

inline double mmToRef(double mm) { return mm * kRefDpi / kMmPerInch; }
inline double refToMm(double ref) { return ref * kMmPerInch / kRefDpi; }

// The font as used at the reference resolution (pixel size = 10 × points).
QFont referenceFont(const QFont& font);

// Distance between baselines of consecutive lines, mm.
double lineHeightMm(const QFont& font);

// Breaks text into lines no wider than widthMm. Without wrap only line feeds
// break lines. Trailing blanks of a broken line are dropped. An empty text
// gives no lines.
QStringList breakLines(const QString& text, const QFont& font, double widthMm, bool wrap);

}  // namespace qhs::report::detail
