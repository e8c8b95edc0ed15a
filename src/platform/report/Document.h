#pragma once
// A laid-out report: pages as lists of drawing items in millimetres, and the
// painting of those pages onto any paint device (screen preview, printer,
// PDF file, image).
//
// Layout and painting are separate so that what a report puts on its pages
// can be inspected without painting, and every output paints the very same
// items. Coordinates are millimetres from the top-left corner of the paper;
// font sizes are points.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPagedPaintDevice;

namespace qhs::report {

// Paper, orientation and margins of a report. Letter portrait with 10 mm
// margins unless changed.
struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // left, top, right, bottom, mm

    PageSetup& setPaper(QPageSize::PageSizeId id) { paper = id; return *this; }
    PageSetup& setLandscape(bool on = true)
    {
        orientation = on ? QPageLayout::Landscape : QPageLayout::Portrait;
        return *this;
    }
    PageSetup& setMargins(double left, double top, double right, double bottom)
    {
        margins = QMarginsF(left, top, right, bottom);
        return *this;
    }

    // Paper size in mm, turned for landscape.
    QSizeF paperSize() const;
    // The printable body inside the margins, mm from the paper's corner.
    QRectF bodyRect() const;
    // The layout for a paint device: our margins are drawn by us, so the
    // device gets zero margins and its origin is the paper's corner.
    QPageLayout pageLayout() const;

    bool operator==(const PageSetup& o) const
    {
        return paper == o.paper && orientation == o.orientation && margins == o.margins;
    }
};

// One thing to draw.
struct DrawItem {
    enum class Kind {
        Text,     // lines of text inside rect
        Line,     // a straight line from rect.topLeft() to rect.bottomRight()
        Rect,     // an outline (and fill when fill is valid)
        Picture,  // image scaled into rect
    };
    Kind kind = Kind::Text;
    QRectF rect;  // mm from the paper's top-left corner

    // Text: the whole text, and the lines it was broken into for rect's
    // width (painting draws these lines; it never breaks lines again).
    QString text;
    QStringList lines;
    double lineHeight = 0;  // mm between baselines
    QFont font;             // size in points
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;

    // Line and Rect: pen width in mm (0 = no outline) and fill.
    double penWidth = 0.2;
    QColor fill;  // invalid: not filled

    // Picture: kept proportional and centred in rect unless stretch is set.
    QImage image;
    bool stretch = false;

    // Where the item came from: the element's name in the report builder
    // (empty when unnamed) and the band that printed it ("pageHeader",
    // "title", "groupHeader0", "columnHeader", "detail", "groupFooter0",
    // "summary", "pageFooter").
    QString name;
    QString band;
};

struct Page {
    PageSetup setup;
    int number = 0;       // 1-based over the whole document
    int reportIndex = 0;  // which report of a composite printed it (0-based)
    int reportPage = 0;   // 1-based within that report
    QList<DrawItem> items;

    // Items with this element name, in drawing order.
    QList<const DrawItem*> named(const QString& name) const;
    // Every text item's text, in drawing order.
    QStringList texts() const;
};

struct Document {
    QList<Page> pages;
    int pageCount() const { return int(pages.size()); }
};

// Paints one page. The painter's origin must be the paper's top-left corner
// (QPdfWriter with zero margins, QPrinter with full page, a QImage of the
// paper's size); the scale comes from the device's logical resolution.
void paintPage(QPainter& painter, const Page& page);

// Paints every page onto a paged device (QPdfWriter, QPrinter). With
// pagesSetDevice each page sets the device's paper and orientation
// (QPdfWriter); without it (a printer, whose paper cannot change during a
// job) every page goes on the first page's paper, turned a quarter when its
// orientation differs and shrunk when it is larger. false and a message in
// *error when the device cannot be painted or the document has no pages.
bool paintDocument(const Document& doc, QPagedPaintDevice& device, QString* error = nullptr,
                   bool pagesSetDevice = true);

// Writes the document as a PDF file. The file is replaced only when the whole
// document was written; false and a message in *error otherwise.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr,
              const QString& title = QString());

// Renders one page to an image at the given resolution (dots per inch), white
// background. Used for thumbnails and by tests.
QImage renderPage(const Page& page, double dpi);

}  // namespace qhs::report
