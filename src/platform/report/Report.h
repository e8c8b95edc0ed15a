#pragma once
// Banded reports built in C++.
//
// A Report prints the rows of one RowSource through bands:
//
//   page header        top of every page
//   title              once, at the top of the first page
//   group headers      when a group's value changes (optionally on a new page)
//   column header      at the top of every column of the detail
//   detail             once per row; in several columns it flows down, then across
//   group footers      after a group's last row
//   summary            once, after the last row
//   page footer        bottom of every page
//
// A band is a vertical stack of lines; a line holds elements (text, lines,
// rectangles, pictures) placed in millimetres from the line's top-left
// corner. A line grows to fit its tallest element (wrapped text grows), and a
// line whose elements are all hidden or empty takes no room, so the lines
// below move up. Stacks can nest (a framed block of lines).
//
// Hooks: the start-of-page hook runs before each page's header; a band's
// before-print hook runs before the band is laid out for the current row and
// may hide the band, hide or show named elements, lines and stacks, or set
// the text or picture of named elements for this print only.
//
// Layout runs twice: a first pass counts pages, the second knows the total,
// so texts can show "n de N" (Context::pageNumber(), Context::totalPages()).
// A CompositeReport prints several reports one after another with one page
// numbering and one total. Hooks and text functions therefore run more than
// once per band and must not count or accumulate outside the Context's
// variables (which are reset at the start of every pass).
//
// Example:
//
//   using namespace qhs::report;
//   Report rep("histograma");
//   rep.setSource(rows);                                     // shared_ptr<RowSource>
//   rep.page().setPaper(QPageSize::A4);
//   rep.setColumns(10, 2.0);
//   rep.addGroup("Histograma").newPageOnChange();
//   rep.pageHeader().addLine(8).addText([](const Context& c) {
//       return "Histograma tabular - " + c.value("Histograma").toString(); })
//       .bold().pointSize(12);
//   Line& ch = rep.columnHeader().addLine(5);
//   ch.addText("Hora").width(8);
//   ch.addField("Histograma").at(8).width(7).align(Qt::AlignRight);
//   Line& d = rep.detail().addLine(4);
//   d.addField("Hora").width(8).format(timeFormat("hh:mm:ss"));
//   d.addField("Valor").at(8).width(7).align(Qt::AlignRight).format(numberFormat(1));
//   rep.pageFooter().addLine(5).addText([](const Context& c) { return c.pageOfTotal(); })
//       .align(Qt::AlignRight);
//
//   CompositeReport all;
//   all.add(summaryPage);
//   all.add(rep);
//   Document doc = all.render();          // pages of drawing items
//   writePdf(doc, "relatorio.pdf");       // or qhs::ui::previewReport(doc, ...)

#include "platform/report/Document.h"
#include "platform/report/RowSource.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qhs::report {

class Context;
class Report;

using TextFn = std::function<QString(const Context&)>;
using ValueFn = std::function<QVariant(const Context&)>;
using ImageFn = std::function<QImage(const Context&)>;
using Predicate = std::function<bool(const Context&)>;
using FormatFn = std::function<QString(const QVariant&)>;
using Hook = std::function<void(Context&)>;

namespace detail {
struct RunState;
class Engine;
}

// What text functions, predicates and hooks see while a report is laid out.
class Context {
public:
    // The current row: the row being printed; in the start-of-page hook and
    // the page header the next row to print; in group footers, the summary
    // and the page footer the last row printed. -1 when the report has no
    // source.
    int row() const;
    int rowCount() const;
    const RowSource* source() const;
    // Value of a field of the current row (invalid without a source).
    QVariant value(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    // Rows of the group of this level (0 = outermost) that holds the current
    // row, first and last; -1 when the report has no such group.
    int groupFirstRow(int level = 0) const;
    int groupLastRow(int level = 0) const;

    // Page number over the whole printed document (a composite counts all its
    // reports) and the document's total (0 during the first pass).
    int pageNumber() const;
    int totalPages() const;
    // "3 de 12"; while the total is unknown "3 de ?".
    QString pageOfTotal() const;
    // Page number within this report alone, and this report's page count (0
    // during the first pass).
    int reportPageNumber() const;
    int reportPageCount() const;
    // True in the pass whose pages are kept.
    bool isFinalPass() const;

    // Variables for the whole pass of one report, e.g. a value computed by a
    // start-of-page hook and shown by a text function.
    QVariant var(const QString& name) const;
    void setVar(const QString& name, const QVariant& value);

    // Changes for named elements, lines and stacks. In a before-print hook
    // they last for this print of the band; in the start-of-page hook for the
    // whole page. A band's own changes win over the page's.
    void hide(const QString& name);
    void show(const QString& name);
    void setText(const QString& name, const QString& text);
    void setImage(const QString& name, const QImage& image);
    // Before-print hook only: do not print this band for the current row.
    void hideBand();

private:
    friend class detail::Engine;
    explicit Context(detail::RunState* s) : m_s(s) {}
    detail::RunState* m_s;
};

// Formats for field values. Without a format a value prints as: double with a
// decimal comma and up to 15 significant digits, date "dd/mm/yyyy", time
// "hh:mm:ss", date-time "dd/mm/yyyy hh:mm:ss", anything else as text.
FormatFn numberFormat(int decimals, const QString& suffix = QString());  // "85,2 dB(A)"
FormatFn timeFormat(const QString& qtFormat);                               // "hh:mm"
FormatFn dateFormat(const QString& qtFormat = QStringLiteral("dd/MM/yyyy"));
QString defaultFormat(const QVariant& v);

// Reads a picture file; a null image when the file is missing or unreadable
// (its frame then prints empty).
QImage loadPicture(const QString& path);

// Something that can be shown or hidden by name.
class Node {
public:
    virtual ~Node() = default;
    const QString& nodeName() const { return m_name; }

protected:
    friend class detail::Engine;
    QString m_name;
    bool m_visible = true;
    Predicate m_visibleIf;
};

// One element of a line. Settings chain: line.addText("x").at(5).width(30).bold();
class Element : public Node {
public:
    enum class Kind { Text, HLine, VLine, Rect, Picture };

    Element& name(const QString& n) { m_name = n; return *this; }
    // Position from the line's top-left corner, mm.
    Element& at(double x, double y = 0) { m_x = x; m_y = y; return *this; }
    // Size, mm. A width of 0 or less reaches the right edge of the band (or
    // column). A height of 0 for text is one text line.
    Element& size(double w, double h) { m_w = w; m_h = h; return *this; }
    Element& width(double w) { m_w = w; return *this; }
    Element& height(double h) { m_h = h; return *this; }

    Element& font(const QFont& f) { m_font = f; m_hasFont = true; return *this; }
    Element& pointSize(double pt);
    Element& bold(bool on = true);
    Element& italic(bool on = true);
    Element& align(Qt::Alignment a) { m_align = a; return *this; }
    Element& color(const QColor& c) { m_color = c; return *this; }
    // Break text into lines at word boundaries to fit the width (memo text);
    // the element, its line and its band grow to the text's height.
    Element& wrap(bool on = true) { m_wrap = on; return *this; }
    Element& format(FormatFn f) { m_format = std::move(f); return *this; }

    // An outline around a text or picture element.
    Element& framed(bool on = true) { m_framed = on; return *this; }
    // Line width (mm) of rules, rectangles and picture frames, and their
    // colour (the same colour as color()).
    Element& pen(double widthMm, const QColor& c = Qt::black)
    {
        m_penWidth = widthMm;
        m_color = c;
        return *this;
    }
    Element& fill(const QColor& c) { m_fill = c; return *this; }
    // Grow to the bottom of the line (table cells of one row, vertical rules).
    Element& fitLine(bool on = true) { m_fitLine = on; return *this; }
    // Pictures: fill the frame ignoring the picture's proportions.
    Element& stretch(bool on = true) { m_stretch = on; return *this; }

    Element& visible(bool on) { m_visible = on; return *this; }
    Element& visibleIf(Predicate p) { m_visibleIf = std::move(p); return *this; }

    // Replace what the element shows (builder or before printing starts).
    Element& setText(const QString& fixed);
    Element& setField(const QString& field);
    Element& setTextFn(TextFn fn);
    Element& setImage(const QImage& image);
    Element& setImageFile(const QString& path);
    Element& setImageFn(ImageFn fn);

    Kind kind() const { return m_kind; }

private:
    friend class Line;
    friend class detail::Engine;
    explicit Element(Kind k) : m_kind(k) {}

    Kind m_kind;
    double m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    QFont m_font;
    bool m_hasFont = false;
    // Changes asked before a font was set apply to the report's font.
    double m_pointSize = 0;
    int m_bold = -1, m_italic = -1;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    QColor m_color = Qt::black;
    bool m_wrap = false;
    FormatFn m_format;
    bool m_framed = false;
    double m_penWidth = 0.2;
    QColor m_fill;
    bool m_fitLine = false;
    bool m_stretch = false;

    QString m_fixed;
    QString m_field;
    TextFn m_textFn;
    QImage m_image;
    QString m_imageFile;
    ImageFn m_imageFn;
};

// A row of elements. Its height is the given height or the bottom of its
// tallest element, whichever is larger. A line with elements of which none
// is visible and non-empty takes no room (an empty text is empty; shapes and
// picture frames are never empty); a line without elements is a fixed gap.
class Line : public Node {
public:
    Line& name(const QString& n) { m_name = n; return *this; }
    Line& visible(bool on) { m_visible = on; return *this; }
    Line& visibleIf(Predicate p) { m_visibleIf = std::move(p); return *this; }
    Line& height(double mm) { m_height = mm; return *this; }
    // Keep the line's room even when all its elements are hidden or empty.
    Line& keepWhenEmpty(bool on = true) { m_keepEmpty = on; return *this; }

    // Fixed text.
    Element& addText(const QString& text);
    // Text computed for the current row and page.
    Element& addText(TextFn fn);
    // The value of a field of the current row.
    Element& addField(const QString& field);
    // A horizontal rule at the element's y across its width.
    Element& addHLine();
    // A vertical rule at the element's x down its height (use fitLine()).
    Element& addVLine();
    // A rectangle; set size(), pen() and fill().
    Element& addRect();
    // Pictures: fixed, from a file read at layout time, or computed.
    Element& addPicture(const QImage& image);
    Element& addPictureFile(const QString& path);
    Element& addPicture(ImageFn fn);

    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

private:
    friend class Stack;
    friend class detail::Engine;
    Line() = default;
    Element& add(Element::Kind k);

    double m_height = 0;
    bool m_keepEmpty = false;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A vertical list of lines and nested stacks. A stack whose children all
// take no room takes none.
class Stack : public Node {
public:
    Stack& name(const QString& n) { m_name = n; return *this; }
    Stack& visible(bool on) { m_visible = on; return *this; }
    Stack& visibleIf(Predicate p) { m_visibleIf = std::move(p); return *this; }
    // An outline around the stack and a padding inside it, mm.
    Stack& framed(bool on = true, double penWidthMm = 0.2)
    {
        m_framed = on;
        m_penWidth = penWidthMm;
        return *this;
    }
    Stack& padding(double mm) { m_padding = mm; return *this; }
    // Least height of the stack, mm (a band of fixed height).
    Stack& minHeight(double mm) { m_minHeight = mm; return *this; }

    // Appends a line (height in mm, 0 = as tall as its elements).
    Line& addLine(double height = 0);
    Stack& addStack();

    bool isEmpty() const { return m_children.empty() && m_minHeight <= 0; }

    // The first element, line or stack with this name inside this stack.
    Node* find(const QString& name);
    Element* findElement(const QString& name);

private:
    friend class detail::Engine;
    struct Child {
        std::unique_ptr<Line> line;
        std::unique_ptr<Stack> stack;
    };
    std::vector<Child> m_children;
    bool m_framed = false;
    double m_penWidth = 0.2;
    double m_padding = 0;
    double m_minHeight = 0;
};

class Band : public Stack {
public:
    // Runs before the band is laid out for the current row.
    Band& beforePrint(Hook h) { m_beforePrint = std::move(h); return *this; }
    // A band that does not fit in the rest of the page moves whole to the
    // next page (default). Without keepTogether it is split between its
    // lines. A band taller than a whole page is always split, a too tall
    // memo text between its lines of text.
    Band& keepTogether(bool on) { m_keepTogether = on; return *this; }

private:
    friend class detail::Engine;
    Hook m_beforePrint;
    bool m_keepTogether = true;
};

class Group {
public:
    Band& header() { return m_header; }
    Band& footer() { return m_footer; }
    // Start a new page whenever the group's value changes (not before the
    // first group).
    Group& newPageOnChange(bool on = true) { m_newPage = on; return *this; }

private:
    friend class Report;
    friend class detail::Engine;
    Group() = default;
    QString m_field;
    ValueFn m_key;
    bool m_newPage = false;
    Band m_header, m_footer;
};

class Report {
public:
    explicit Report(const QString& name = QString());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }
    PageSetup& page() { return m_page; }
    const PageSetup& page() const { return m_page; }

    // The rows; without a source the detail prints once.
    Report& setSource(std::shared_ptr<const RowSource> source);
    // Whether a source without rows still prints a page (headers, title,
    // summary, footer). Off by default: an empty report has no pages.
    Report& setPrintIfEmpty(bool on) { m_printIfEmpty = on; return *this; }
    // Detail in n columns flowing down then across, gap between columns in mm.
    Report& setColumns(int n, double gapMm = 2.0);
    // Font of every element that sets none (DejaVu Sans 9 pt by default).
    Report& setFont(const QFont& f) { m_font = f; return *this; }
    const QFont& font() const { return m_font; }
    Report& onStartPage(Hook h) { m_startPage = std::move(h); return *this; }

    Band& pageHeader() { return m_pageHeader; }
    Band& title() { return m_title; }
    Band& columnHeader() { return m_columnHeader; }
    Band& detail() { return m_detail; }
    Band& summary() { return m_summary; }
    Band& pageFooter() { return m_pageFooter; }
    // Groups nest in the order added (the first is the outermost).
    Group& addGroup(const QString& field);
    Group& addGroup(ValueFn key);

    // The first element, line or stack with this name in any band.
    Node* find(const QString& name);
    Element* findElement(const QString& name);

    // Lays the report out by itself and returns its page count.
    int prepare() const;
    // Lays the report out by itself ("n de N" over this report only).
    Document render() const;

private:
    friend class detail::Engine;
    QString m_name;
    PageSetup m_page;
    std::shared_ptr<const RowSource> m_source;
    bool m_printIfEmpty = false;
    int m_columns = 1;
    double m_columnGap = 2.0;
    QFont m_font;
    Hook m_startPage;
    Band m_pageHeader, m_title, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
};

// Several reports printed as one document: one page numbering, one total.
// The reports are referenced, not copied, and must outlive the composite.
class CompositeReport {
public:
    CompositeReport& add(const Report& r)
    {
        m_reports.push_back(&r);
        return *this;
    }
    // Page count of the whole document (every report laid out once).
    int prepare() const;
    Document render() const;

private:
    std::vector<const Report*> m_reports;
};

}  // namespace qhs::report
