/*
 * Lays reports out into a Document of pages of DrawItems, and implements the builder and Context
 * calls that report callbacks use. An Engine walks one report's rows and prints its bands in
 * order: title, group headers and footers, detail (optionally in columns), summary, and page
 * header and footer. Each band is first laid out at the origin as a Laid, then translated onto the
 * current page or split across pages. RunState is shared by the Engine and every Context handed to
 * callbacks; it carries the row, page numbers, variables and the hide, show, text and image
 * overrides. renderReports runs the engines once to count pages, then again with the totals known
 * until the per-report counts repeat, at most three more times.
 */
#include "platform/report/Report.h"

#include "platform/Formats.h"
#include "platform/report/TextMetrics.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qhs::report {

namespace detail {

// Tolerance in mm for height and break comparisons, so rounding in sums of line heights does not
// push a band that exactly fits onto the next page.
constexpr double kEps = 1e-6;

// Overrides set through Context: names hidden or shown, and replacement texts and images for named
// elements. Context::hide and Context::show keep a name in only one of the two sets.
struct Overrides {
    QSet<QString> hidden;
    QSet<QString> shown;
    QHash<QString, QString> texts;
    QHash<QString, QImage> images;
    void clear()
    {
        hidden.clear();
        shown.clear();
        texts.clear();
        images.clear();
    }
};

// One per report per pass, so variables and page counters restart on every pass. Row -1 means no
// current row.
struct RunState {
    const RowSource* src = nullptr;
    int rowCount = 0;
    int row = -1;
    // startPage increments it before each page; renderReports seeds it with the pages of the
    // reports before this one.
    int page = 0;        // global page number of the page being laid out
    int total = 0;       // global total, 0 in the first pass
    int reportPage = 0;  // within this report
    int reportTotal = 0;
    bool finalPass = false;
    QHash<QString, QVariant> vars;
    // bandOv wins over pageOv on every lookup; inBand decides which of the two Context calls write
    // to.
    Overrides pageOv, bandOv;
    bool inBand = false;
    // Set only by Context::hideBand while a band's beforePrint runs; layoutBand then drops the
    // whole band.
    bool bandHidden = false;
    // [level][row]
    std::vector<std::vector<int>> groupFirst, groupLast;
};

// A band laid out at the origin: its items, its height and where it may be
// split between lines (y offsets from its top, ascending).
struct Laid {
    double height = 0;
    QList<DrawItem> items;
    QList<double> breaks;
};

// Lays one report out, appending pages to doc. m_y is the next free position on the page and
// m_bottom the lowest position usable above the page footer.
class Engine {
public:
    Engine(const Report& r, RunState& s, Document& doc, int reportIndex)
        : m_r(r), m_s(s), m_doc(doc), m_reportIndex(reportIndex)
    {
    }
    void run();

private:
    // Context holds a pointer to the shared state, so callbacks see the row and page as they are
    // at the moment of the call.
    Context ctx() { return Context(&m_s); }
    bool isVisible(const Node& n);
    QFont resolveFont(const Element& e) const;
    QString resolveText(const Element& e);
    QImage resolveImage(const Element& e);
    double layoutLine(const Line& l, double x, double y, double width, Laid& out, bool& present);
    double layoutStack(const Stack& s, double x, double y, double width, Laid& out, bool& present);
    std::optional<Laid> layoutBand(const Band& b, double width, const QString& name);

    void computeGroups();
    void startPage();
    void endPage();
    void newPage();
    void put(const Laid& l, double x, double y);
    void placeBand(const Band& b, const QString& name);
    void placeFull(Laid l, bool keepTogether);
    // Cuts a band: at the last line break above avail, or (allowMid, when
    // there is none, or forceMid) at avail itself, between lines of text.
    std::pair<Laid, Laid> split(const Laid& l, double avail, bool allowMid, bool forceMid);
    void placeDetail();
    double columnWidth() const;
    double columnX() const;
    void openRegion();
    void startColumn();
    void nextColumn();
    void closeRegion();

    const Report& m_r;
    RunState& m_s;
    Document& m_doc;
    int m_reportIndex;

    QRectF m_body;
    double m_y = 0;
    // Body bottom minus the page footer's measured height, set in startPage.
    double m_bottom = 0;
    // Position just under the page header; placeDetail compares against it to tell that a column
    // region starts at the top of an otherwise empty page.
    double m_headerBottom = 0;
    // True until something besides the page header is placed. A fresh page must accept content,
    // otherwise the placement loops would open pages without end.
    bool m_fresh = true;
    bool m_pageOpen = false;

    bool m_regionOpen = false;
    int m_col = 0;
    // Multi-column detail region: m_regionTop is where every column starts, m_regionBottom the
    // deepest point any column reached, m_colY the next row position in the current column.
    double m_regionTop = 0, m_regionBottom = 0, m_colY = 0;
    bool m_colHasRows = false;
    int m_lastRow = -1;  // last row that printed a body band
};

// Order of precedence: band hide, band show, page hide, page show, then the node's static flag,
// then its visibleIf callback. For example, an element hidden for the page but shown by its band's
// beforePrint is printed. Nodes without a name skip the overrides.
bool Engine::isVisible(const Node& n)
{
    if (!n.m_name.isEmpty()) {
        if (m_s.bandOv.hidden.contains(n.m_name))
            return false;
        if (m_s.bandOv.shown.contains(n.m_name))
            return true;
        if (m_s.pageOv.hidden.contains(n.m_name))
            return false;
        if (m_s.pageOv.shown.contains(n.m_name))
            return true;
    }
    if (!n.m_visible)
        return false;
    if (n.m_visibleIf) {
        const Context c = ctx();
        return n.m_visibleIf(c);
    }
    return true;
}

// Starts from the element's own font or the report's, then applies a positive point size and
// non-negative bold and italic flags; negative values keep the base font's setting.
QFont Engine::resolveFont(const Element& e) const
{
    QFont f = e.m_hasFont ? e.m_font : m_r.m_font;
    if (e.m_pointSize > 0)
        f.setPointSizeF(e.m_pointSize);
    if (e.m_bold >= 0)
        f.setBold(e.m_bold == 1);
    if (e.m_italic >= 0)
        f.setItalic(e.m_italic == 1);
    return f;
}

// Precedence: band override, page override, text callback, field value (through the element's
// format or defaultFormat), then the fixed text.
QString Engine::resolveText(const Element& e)
{
    if (!e.m_name.isEmpty()) {
        auto it = m_s.bandOv.texts.constFind(e.m_name);
        if (it != m_s.bandOv.texts.constEnd())
            return *it;
        it = m_s.pageOv.texts.constFind(e.m_name);
        if (it != m_s.pageOv.texts.constEnd())
            return *it;
    }
    if (e.m_textFn) {
        const Context c = ctx();
        return e.m_textFn(c);
    }
    if (!e.m_field.isEmpty()) {
        const Context c = ctx();
        const QVariant v = c.value(e.m_field);
        return e.m_format ? e.m_format(v) : defaultFormat(v);
    }
    return e.m_fixed;
}

// Same precedence as resolveText, then the fixed image, then the image file, which is loaded again
// on each layout.
QImage Engine::resolveImage(const Element& e)
{
    if (!e.m_name.isEmpty()) {
        auto it = m_s.bandOv.images.constFind(e.m_name);
        if (it != m_s.bandOv.images.constEnd())
            return *it;
        it = m_s.pageOv.images.constFind(e.m_name);
        if (it != m_s.pageOv.images.constEnd())
            return *it;
    }
    if (e.m_imageFn) {
        const Context c = ctx();
        return e.m_imageFn(c);
    }
    if (!e.m_image.isNull())
        return e.m_image;
    if (!e.m_imageFile.isEmpty())
        return loadPicture(e.m_imageFile);
    return {};
}

// Fill stays invalid here; callers set it when the element has one.
static DrawItem frameItem(const QRectF& r, double pen, const QColor& color, const QString& name)
{
    DrawItem f;
    f.kind = DrawItem::Kind::Rect;
    f.rect = r;
    f.penWidth = pen;
    f.color = color;
    f.name = name;
    return f;
}

// Appends the items of a line's visible elements at (x, y) to out and returns the line's height:
// the larger of its own height and the bottom of each element. present is false when the line
// should take no space.
double Engine::layoutLine(const Line& l, double x, double y, double width, Laid& out, bool& present)
{
    struct Placed {
        const Element* e;
        QList<DrawItem> items;
    };
    std::vector<Placed> placed;
    bool anyContent = false;
    double bottom = l.m_height;

    for (const auto& ep : l.m_elements) {
        const Element& e = *ep;
        if (!isVisible(e))
            continue;
        const double ex = x + e.m_x;
        const double ey = y + e.m_y;
        // A width of zero or less reaches to the right edge, e.g. width 190 and x 40 gives 150.
        const double ew = e.m_w > 0 ? e.m_w : std::max(0.0, width - e.m_x);
        Placed p{&e, {}};
        double h = e.m_h;
        switch (e.m_kind) {
        case Element::Kind::Text: {
            const QString text = resolveText(e);
            const QFont font = resolveFont(e);
            const double lh = lineHeightMm(font);
            const QStringList lines = breakLines(text, font, ew, e.m_wrap);
            // Text grows with its line count: 3 lines of 4 mm in an element of height 5 gives 12,
            // while one line stays at 5.
            h = std::max(e.m_h > 0 ? e.m_h : lh, lh * lines.size());
            // Background and frame go before the text so the text is painted over them.
            if (e.m_fill.isValid() || e.m_framed) {
                DrawItem f = frameItem(QRectF(ex, ey, ew, h), e.m_framed ? e.m_penWidth : 0,
                                       Qt::black, e.m_name);
                f.fill = e.m_fill;
                p.items.append(f);
            }
            // Empty text adds no item and does not count as content, though its height still
            // counts toward bottom.
            if (!text.isEmpty()) {
                anyContent = true;
                DrawItem t;
                t.kind = DrawItem::Kind::Text;
                t.rect = QRectF(ex, ey, ew, h);
                t.text = text;
                t.lines = lines;
                t.lineHeight = lh;
                t.font = font;
                t.align = e.m_align;
                t.color = e.m_color;
                t.name = e.m_name;
                p.items.append(t);
            }
            break;
        }
        case Element::Kind::HLine:
        case Element::Kind::VLine: {
            anyContent = true;
            DrawItem li;
            li.kind = DrawItem::Kind::Line;
            // A vertical line takes its length from the element's height; a horizontal one takes
            // the computed width.
            li.rect = e.m_kind == Element::Kind::HLine ? QRectF(ex, ey, ew, 0) : QRectF(ex, ey, 0, e.m_h);
            li.penWidth = e.m_penWidth;
            li.color = e.m_color;
            li.name = e.m_name;
            p.items.append(li);
            break;
        }
        case Element::Kind::Rect: {
            anyContent = true;
            DrawItem r = frameItem(QRectF(ex, ey, ew, e.m_h), e.m_penWidth, e.m_color, e.m_name);
            r.fill = e.m_fill;
            p.items.append(r);
            break;
        }
        case Element::Kind::Picture: {
            // A picture element is content even without its picture: the frame
            // keeps its place and prints empty.
            anyContent = true;
            const QImage img = resolveImage(e);
            if (!img.isNull()) {
                DrawItem pi;
                pi.kind = DrawItem::Kind::Picture;
                pi.rect = QRectF(ex, ey, ew, e.m_h);
                pi.image = img;
                pi.stretch = e.m_stretch;
                pi.name = e.m_name;
                p.items.append(pi);
            }
            if (e.m_framed)
                p.items.append(frameItem(QRectF(ex, ey, ew, e.m_h), e.m_penWidth, e.m_color, e.m_name));
            break;
        }
        }
        bottom = std::max(bottom, e.m_y + h);
        placed.push_back(std::move(p));
    }

    // A line whose elements all produced no content (empty texts, or all hidden) collapses unless
    // keepEmpty is set. A line with no elements at all keeps its own height.
    if (!l.m_elements.empty() && !anyContent && !l.m_keepEmpty) {
        present = false;
        return 0;
    }
    if (bottom <= kEps) {
        present = false;
        return 0;
    }
    for (Placed& p : placed) {
        // Stretches this element's items down to the line's bottom so framed cells in a row share
        // one height, e.g. bottom 12 and element y 2 gives 10.
        if (p.e->m_fitLine) {
            const double h = std::max(0.0, bottom - p.e->m_y);
            for (DrawItem& it : p.items)
                it.rect.setHeight(h);
        }
        for (DrawItem& it : p.items)
            out.items.append(std::move(it));
    }
    present = true;
    return bottom;
}

// Places the children one below another inside the padding. The bottom of each present child is
// recorded as a break, so the band can be split between children. Returns the stack's height.
double Engine::layoutStack(const Stack& s, double x, double y, double width, Laid& out, bool& present)
{
    const double pad = s.m_padding;
    // Remembered so an empty stack can drop what it appended and a frame can be inserted beneath
    // its children.
    const qsizetype firstItem = out.items.size();
    double cy = y + pad;
    bool any = false;
    for (const Stack::Child& c : s.m_children) {
        bool p = false;
        double h = 0;
        if (c.line) {
            if (!isVisible(*c.line))
                continue;
            // Children lose the padding on both sides, e.g. width 190 and padding 2 gives 186
            // starting at x + 2.
            h = layoutLine(*c.line, x + pad, cy, width - 2 * pad, out, p);
        } else {
            if (!isVisible(*c.stack))
                continue;
            h = layoutStack(*c.stack, x + pad, cy, width - 2 * pad, out, p);
        }
        if (!p)
            continue;
        any = true;
        cy += h;
        out.breaks.append(cy);
    }
    if (!any && s.m_minHeight <= 0) {
        present = false;
        out.items.resize(firstItem);
        return 0;
    }
    // Example: padding 2 and children of 10 and 6 give 2 + 16 + 2 = 20; a minimum height of 25
    // raises it to 25.
    const double h = std::max(cy + pad - y, s.m_minHeight);
    // Inserted at firstItem so the frame is painted under the children.
    if (s.m_framed)
        out.items.insert(firstItem, frameItem(QRectF(x, y, width, h), s.m_penWidth, Qt::black, s.m_name));
    present = h > kEps;
    return h;
}

// Returns nothing for an empty band, a band hidden by its beforePrint, or one of zero height. The
// band overrides are cleared before and after, so one band's hide, show and setText calls never
// reach another band.
std::optional<Laid> Engine::layoutBand(const Band& b, double width, const QString& name)
{
    if (b.isEmpty())
        return std::nullopt;
    m_s.bandOv.clear();
    m_s.bandHidden = false;
    m_s.inBand = true;
    if (b.m_beforePrint) {
        Context c = ctx();
        b.m_beforePrint(c);
    }
    std::optional<Laid> result;
    if (!m_s.bandHidden) {
        Laid l;
        bool present = false;
        l.height = layoutStack(b, 0, 0, width, l, present);
        if (present && l.height > kEps) {
            for (DrawItem& it : l.items)
                it.band = name;
            // Nested stacks append breaks in their own order, so they are sorted. Only breaks
            // strictly inside the band are kept, and near-duplicates are dropped: height 20 with
            // breaks 8, 8, 20 keeps only 8.
            std::sort(l.breaks.begin(), l.breaks.end());
            QList<double> breaks;
            for (double v : l.breaks)
                if (v > kEps && v < l.height - kEps && (breaks.isEmpty() || v > breaks.last() + kEps))
                    breaks.append(v);
            l.breaks = breaks;
            result = std::move(l);
        }
    }
    m_s.inBand = false;
    m_s.bandHidden = false;
    m_s.bandOv.clear();
    return result;
}

// For each level and row, finds the first and last row of the run of equal keys containing that
// row. Keys are evaluated once per row with the row set, so key callbacks and Context::value see
// that row.
void Engine::computeGroups()
{
    const auto& groups = m_r.m_groups;
    const int n = m_s.src ? m_s.rowCount : 0;
    m_s.groupFirst.assign(groups.size(), std::vector<int>(std::max(n, 0), -1));
    m_s.groupLast.assign(groups.size(), std::vector<int>(std::max(n, 0), -1));
    if (groups.empty() || n <= 0)
        return;
    std::vector<std::vector<QVariant>> keys(groups.size(), std::vector<QVariant>(n));
    const int saved = m_s.row;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (int r = 0; r < n; ++r) {
            m_s.row = r;
            const Context c = ctx();
            keys[g][r] = groups[g]->m_key ? groups[g]->m_key(c) : c.value(groups[g]->m_field);
        }
    }
    m_s.row = saved;
    // A change of an outer group starts every inner group again.
    for (size_t g = 0; g < groups.size(); ++g) {
        // Example with outer keys A A B and inner keys x y y: inner firsts are 0, 1, 2, because
        // row 2 also changes the outer key.
        int first = 0;
        for (int r = 0; r < n; ++r) {
            bool changed = r == 0;
            for (size_t o = 0; o <= g && !changed; ++o)
                changed = keys[o][r] != keys[o][r - 1];
            if (changed)
                first = r;
            m_s.groupFirst[g][r] = first;
        }
        // Walking backwards, each run ends one row before the next run's first row.
        int last = n - 1;
        for (int r = n - 1; r >= 0; --r) {
            m_s.groupLast[g][r] = last;
            if (m_s.groupFirst[g][r] == r)
                last = r - 1;
        }
    }
}

// Copies items onto the last page, translated from the band origin to (x, y).
void Engine::put(const Laid& l, double x, double y)
{
    Page& page = m_doc.pages.last();
    for (const DrawItem& it : l.items) {
        page.items.append(it);
        page.items.last().rect.translate(x, y);
    }
}

// Order matters: page overrides are cleared, then the startPage callback may set new ones, then
// the footer and header are laid out under them.
void Engine::startPage()
{
    Page p;
    p.setup = m_r.m_page;
    p.reportIndex = m_reportIndex;
    p.number = ++m_s.page;
    p.reportPage = ++m_s.reportPage;
    m_doc.pages.append(std::move(p));
    m_pageOpen = true;
    m_s.pageOv.clear();
    if (m_r.m_startPage) {
        Context c = ctx();
        m_r.m_startPage(c);
    }
    m_y = m_body.top();
    m_bottom = m_body.bottom();
    // The footer is laid out here only to reserve its height; its items are discarded and its
    // beforePrint runs again in endPage.
    if (auto f = layoutBand(m_r.m_pageFooter, m_body.width(), QStringLiteral("pageFooter")))
        m_bottom -= f->height;
    if (auto h = layoutBand(m_r.m_pageHeader, m_body.width(), QStringLiteral("pageHeader"))) {
        put(*h, m_body.left(), m_y);
        m_y += h->height;
    }
    m_headerBottom = m_y;
    m_fresh = true;
    // A column region never continues onto a new page; placeDetail and nextColumn open a fresh
    // one.
    m_regionOpen = false;
}

// Closes any column region, then lays the footer out again and places it flush with the body
// bottom.
void Engine::endPage()
{
    if (!m_pageOpen)
        return;
    closeRegion();
    // The footer sees the last row printed on its page.
    const int row = m_s.row;
    if (m_lastRow >= 0)
        m_s.row = m_lastRow;
    if (auto f = layoutBand(m_r.m_pageFooter, m_body.width(), QStringLiteral("pageFooter")))
        put(*f, m_body.left(), m_body.bottom() - f->height);
    m_s.row = row;
    m_pageOpen = false;
}

void Engine::newPage()
{
    endPage();
    startPage();
}

// A full-width band first closes the column region so it starts below the deepest column.
void Engine::placeBand(const Band& b, const QString& name)
{
    auto l = layoutBand(b, m_body.width(), name);
    if (!l)
        return;
    closeRegion();
    placeFull(std::move(*l), b.m_keepTogether);
}

void Engine::placeFull(Laid l, bool keepTogether)
{
    // Each turn either places the band, places a part of it, or opens a new
    // page that had something on it; a fresh page always takes something.
    for (;;) {
        const double avail = m_bottom - m_y;
        if (l.height <= avail + kEps) {
            put(l, m_body.left(), m_y);
            m_y += l.height;
            m_fresh = false;
            m_lastRow = m_s.row;
            return;
        }
        // keepTogether moves the band whole to a new page; on a fresh page it is split anyway,
        // since nothing more can be gained.
        if (keepTogether && !m_fresh) {
            newPage();
            continue;
        }
        // Only a fresh page allows a cut between lines when no break fits; a used page instead
        // moves to a new page.
        auto parts = split(l, avail, m_fresh, false);
        // No progress: the upper part is empty or of zero height, or the rest is as tall as the
        // band.
        auto useless = [&l](const std::pair<Laid, Laid>& p) {
            return p.first.height <= kEps || p.first.items.isEmpty() || p.second.height >= l.height - kEps;
        };
        // On a fresh page, when the lines above the last break that fits hold
        // nothing, cut through the band at the page's end instead.
        if (useless(parts) && m_fresh)
            parts = split(l, avail, true, true);
        auto& [first, rest] = parts;
        // Nothing of the band fits (or a page smaller than one line of its
        // text): a fresh page prints it whole.
        if (useless(parts)) {
            if (!m_fresh) {
                newPage();
                continue;
            }
            put(l, m_body.left(), m_y);
            m_y += l.height;
            m_fresh = false;
            m_lastRow = m_s.row;
            return;
        }
        // Example: height 30, available 18, breaks 10 and 20: the first 10 mm are placed here and
        // the remaining 20 continue on a new page.
        put(first, m_body.left(), m_y);
        m_y += first.height;
        m_fresh = false;
        m_lastRow = m_s.row;
        if (rest.height <= kEps)
            return;
        newPage();
        l = std::move(rest);
    }
}

// Items fully above the cut go to the first part; those fully below move up to start at 0 in the
// rest. Text crossing the cut is divided between lines, rectangles and lines are cut in two, and
// pictures stay whole in the first part.
std::pair<Laid, Laid> Engine::split(const Laid& l, double avail, bool allowMid, bool forceMid)
{
    double cut = 0;
    // Breaks are ascending, so this keeps the last break that still fits.
    if (!forceMid)
        for (double b : l.breaks)
            if (b <= avail + kEps)
                cut = b;
    // Without a usable break, an empty first part tells placeFull there was no progress.
    if (cut <= kEps) {
        if (!allowMid || avail <= kEps)
            return {Laid{}, l};
        cut = avail;
    }
    Laid a, b;
    double shift = 0;
    QList<DrawItem> below, remainders;
    for (const DrawItem& it : l.items) {
        const double top = it.rect.top();
        const double bot = it.rect.bottom();
        if (bot <= cut + kEps) {
            a.items.append(it);
        } else if (top >= cut - kEps) {
            below.append(it);
        } else if (it.kind == DrawItem::Kind::Text && it.lineHeight > 0) {
            const double lh = it.lineHeight;
            const int n = int(it.lines.size());
            double textTop = top;
            // Lines are drawn from the top of the block of lines, not from the top of the
            // rectangle, so the block's top is found from its vertical alignment.
            if (it.align & Qt::AlignVCenter)
                textTop += (it.rect.height() - n * lh) / 2;
            else if (it.align & Qt::AlignBottom)
                textTop += it.rect.height() - n * lh;
            // Lines that end above the cut: text top 2, line height 4 and cut 11 give floor(2.25)
            // = 2 lines, ending at 10.
            const int k = std::clamp(int(std::floor((cut - textTop) / lh + kEps)), 0, n);
            if (k > 0) {
                DrawItem up = it;
                up.lines = it.lines.mid(0, k);
                up.text = up.lines.join(QLatin1Char('\n'));
                // Both parts fit their lines exactly and are top-aligned, so no line moves when
                // drawn.
                up.rect = QRectF(it.rect.left(), textTop, it.rect.width(), k * lh);
                up.align = (it.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                a.items.append(up);
            }
            if (k < n) {
                DrawItem down = it;
                down.lines = it.lines.mid(k);
                down.text = down.lines.join(QLatin1Char('\n'));
                down.rect = QRectF(it.rect.left(), 0, it.rect.width(), (n - k) * lh);
                down.align = (it.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                b.items.append(down);
                // The gap between the last whole line and the cut (11 − 10 = 1 in the example
                // above). The rest grows by it, and items below move down by it, so they keep
                // their distance from the remaining lines, which now start at 0.
                shift = std::max(shift, cut - (textTop + k * lh));
            }
        } else if (it.kind == DrawItem::Kind::Rect || it.kind == DrawItem::Kind::Line) {
            DrawItem up = it;
            up.rect.setBottom(cut);
            a.items.append(up);
            DrawItem down = it;
            // The lower piece restarts at 0 with the height left below the cut.
            down.rect = QRectF(it.rect.left(), 0, it.rect.width(), bot - cut);
            remainders.append(down);
        } else {
            a.items.append(it);  // a picture is not cut
        }
    }
    for (DrawItem& it : remainders) {
        it.rect.setHeight(it.rect.height() + shift);
        b.items.append(it);
    }
    for (DrawItem& it : below) {
        it.rect.translate(0, shift - cut);
        b.items.append(it);
    }
    // Example: height 30, cut 11 and shift 1 give parts of 11 and 20.
    a.height = cut;
    b.height = l.height - cut + shift;
    // A break lying at the cut itself is dropped from both parts.
    for (double v : l.breaks) {
        if (v < cut - kEps)
            a.breaks.append(v);
        else if (v > cut + kEps)
            b.breaks.append(v - cut + shift);
    }
    return {std::move(a), std::move(b)};
}

// Example: body 190, 3 columns and gap 5 give (190 − 10) / 3 = 60; column 2 then starts at left +
// 130.
double Engine::columnWidth() const
{
    const int n = std::max(1, m_r.m_columns);
    return (m_body.width() - (n - 1) * m_r.m_columnGap) / n;
}

double Engine::columnX() const
{
    return m_body.left() + m_col * (columnWidth() + m_r.m_columnGap);
}

// Every column of the region starts at the current position, with the column header repeated at
// the top of each.
void Engine::openRegion()
{
    m_regionOpen = true;
    m_col = 0;
    m_regionTop = m_y;
    m_regionBottom = m_y;
    startColumn();
}

void Engine::startColumn()
{
    m_colY = m_regionTop;
    m_colHasRows = false;
    if (auto h = layoutBand(m_r.m_columnHeader, columnWidth(), QStringLiteral("columnHeader"))) {
        put(*h, columnX(), m_colY);
        m_colY += h->height;
        m_regionBottom = std::max(m_regionBottom, m_colY);
    }
}

// Past the last column, the detail continues in a new region on a new page.
void Engine::nextColumn()
{
    if (++m_col >= std::max(1, m_r.m_columns)) {
        newPage();
        openRegion();
    } else {
        startColumn();
    }
}

// Moves below the deepest column so following bands do not overlap any column.
void Engine::closeRegion()
{
    if (!m_regionOpen)
        return;
    m_y = std::max(m_y, m_regionBottom);
    m_regionOpen = false;
}

// With one column the detail is an ordinary band and may be split. With several, each detail row
// is laid out at column width, never split, and goes into the current column, the next column, or
// a new page.
void Engine::placeDetail()
{
    if (m_r.m_columns <= 1) {
        placeBand(m_r.m_detail, QStringLiteral("detail"));
        return;
    }
    auto l = layoutBand(m_r.m_detail, columnWidth(), QStringLiteral("detail"));
    if (!l)
        return;
    if (!m_regionOpen)
        openRegion();
    for (;;) {
        if (m_colY + l->height <= m_bottom + kEps || (!m_colHasRows && m_regionTop <= m_headerBottom + kEps)) {
            // Fits, or is too tall even for an empty column of an empty page:
            // printed as it is.
            put(*l, columnX(), m_colY);
            m_colY += l->height;
            m_regionBottom = std::max(m_regionBottom, m_colY);
            m_colHasRows = true;
            m_fresh = false;
            m_lastRow = m_s.row;
            return;
        }
        // A column that already has rows hands over to the next column. An empty column in a
        // region that starts lower on the page goes to a new page, where the region starts under
        // the header.
        if (m_colHasRows) {
            nextColumn();
        } else {
            newPage();
            openRegion();
        }
    }
}

// Order per row: footers of the groups that close, an optional page break, headers from the first
// changing level inward, then the detail. After the rows come the remaining footers, the summary
// and the last page's footer.
void Engine::run()
{
    m_s.src = m_r.m_source.get();
    m_s.rowCount = m_s.src ? m_s.src->rowCount() : 0;
    // A source with no rows and without printIfEmpty yields no pages for this report.
    if (m_s.src && m_s.rowCount <= 0 && !m_r.m_printIfEmpty)
        return;
    // Without a source the detail prints once, for a row that has no values.
    const int rows = m_s.src ? m_s.rowCount : 1;
    m_body = m_r.m_page.bodyRect();
    computeGroups();
    const int groups = int(m_r.m_groups.size());
    const bool grouped = m_s.src && groups > 0;

    m_s.row = m_s.src ? (rows > 0 ? 0 : -1) : 0;
    startPage();
    placeBand(m_r.m_title, QStringLiteral("title"));

    for (int r = 0; r < rows; ++r) {
        m_s.row = r;
        // On row 0 every level's first row is 0, so the level is 0 and every group header prints.
        int level = groups;  // first group level that changes at this row
        if (grouped) {
            for (int g = 0; g < groups; ++g) {
                if (m_s.groupFirst[g][r] == r) {
                    level = g;
                    break;
                }
            }
        }
        // Footers close innermost first with the previous row current, so they see the last row of
        // their group.
        if (grouped && r > 0 && level < groups) {
            m_s.row = r - 1;
            for (int g = groups - 1; g >= level; --g)
                placeBand(m_r.m_groups[g]->m_footer, QStringLiteral("groupFooter%1").arg(g));
            m_s.row = r;
            // A break is requested when any closing level asks for one; it is skipped on a
            // still-fresh page so no blank page appears.
            bool brk = false;
            for (int g = level; g < groups; ++g)
                brk = brk || m_r.m_groups[g]->m_newPage;
            closeRegion();
            if (brk && !m_fresh)
                newPage();
        }
        if (grouped) {
            for (int g = level; g < groups; ++g)
                placeBand(m_r.m_groups[g]->m_header, QStringLiteral("groupHeader%1").arg(g));
        }
        placeDetail();
    }
    // The final group footers and the summary see the last row.
    if (rows > 0)
        m_s.row = rows - 1;
    if (grouped && rows > 0) {
        for (int g = groups - 1; g >= 0; --g)
            placeBand(m_r.m_groups[g]->m_footer, QStringLiteral("groupFooter%1").arg(g));
    }
    placeBand(m_r.m_summary, QStringLiteral("summary"));
    endPage();
}

// Lays the reports out one after another. The first pass counts pages; the
// next passes know the totals. A total that changes the layout (a longer
// "n de N" that wraps) gets one more pass.
static Document renderReports(const std::vector<const Report*>& reports, bool countOnly)
{
    // Pages each report produced in the first pass.
    std::vector<int> counts(reports.size(), 0);
    int total = 0;
    {
        // First pass: totals are 0 and finalPass is false, so pageOfTotal prints "?" in place of
        // the total.
        Document doc;
        for (size_t i = 0; i < reports.size(); ++i) {
            RunState st;
            st.page = total;
            const int before = doc.pageCount();
            Engine(*reports[i], st, doc, int(i)).run();
            counts[i] = doc.pageCount() - before;
            total += counts[i];
        }
        // prepare takes its page count from this first-pass document.
        if (countOnly)
            return doc;
    }
    Document doc;
    // Each pass uses the previous pass's counts. If three passes never repeat them, the last
    // document is returned as it stands.
    for (int attempt = 0; attempt < 3; ++attempt) {
        doc = Document();
        std::vector<int> now(reports.size(), 0);
        int offset = 0;
        for (size_t i = 0; i < reports.size(); ++i) {
            RunState st;
            st.page = offset;
            st.total = total;
            st.reportTotal = counts[i];
            st.finalPass = true;
            Engine(*reports[i], st, doc, int(i)).run();
            now[i] = doc.pageCount() - offset;
            offset = doc.pageCount();
        }
        if (now == counts)
            break;
        counts = now;
        total = offset;
    }
    return doc;
}

}  // namespace detail

using detail::RunState;

// ---------------------------------------------------------------- Context

int Context::row() const { return m_s->src ? m_s->row : -1; }
// 0 without a source, even though the detail then prints once.
int Context::rowCount() const { return m_s->src ? m_s->rowCount : 0; }
const RowSource* Context::source() const { return m_s->src; }

QVariant Context::value(const QString& field) const
{
    return value(m_s->row, field);
}

QVariant Context::value(int row, const QString& field) const
{
    // An invalid QVariant without a source or without a current row.
    if (!m_s->src || row < 0)
        return {};
    return m_s->src->value(row, field);
}

// -1 for an unknown level or no current row; otherwise the first row of the current row's run at
// that level.
int Context::groupFirstRow(int level) const
{
    if (level < 0 || size_t(level) >= m_s->groupFirst.size() || m_s->row < 0 ||
        size_t(m_s->row) >= m_s->groupFirst[level].size())
        return -1;
    return m_s->groupFirst[level][m_s->row];
}

int Context::groupLastRow(int level) const
{
    if (level < 0 || size_t(level) >= m_s->groupLast.size() || m_s->row < 0 ||
        size_t(m_s->row) >= m_s->groupLast[level].size())
        return -1;
    return m_s->groupLast[level][m_s->row];
}

// Counted across all reports of a composite, not restarted per report.
int Context::pageNumber() const { return m_s->page; }
int Context::totalPages() const { return m_s->total; }

// Example: page 3 of 12 gives "3 de 12"; in the first pass the total shows as "?".
QString Context::pageOfTotal() const
{
    return QString::number(m_s->page) + QStringLiteral(" de ") +
           (m_s->total > 0 ? QString::number(m_s->total) : QStringLiteral("?"));
}

int Context::reportPageNumber() const { return m_s->reportPage; }
// The previous pass's count for this report, 0 in the first pass.
int Context::reportPageCount() const { return m_s->reportTotal; }
bool Context::isFinalPass() const { return m_s->finalPass; }

// Variables start empty on every pass, so values a callback accumulates are rebuilt each pass.
QVariant Context::var(const QString& name) const { return m_s->vars.value(name); }
void Context::setVar(const QString& name, const QVariant& value) { m_s->vars.insert(name, value); }

// Inside a band's beforePrint this affects only that band; elsewhere, as in the startPage
// callback, it lasts until the next page starts.
void Context::hide(const QString& name)
{
    auto& ov = m_s->inBand ? m_s->bandOv : m_s->pageOv;
    ov.shown.remove(name);
    ov.hidden.insert(name);
}

void Context::show(const QString& name)
{
    auto& ov = m_s->inBand ? m_s->bandOv : m_s->pageOv;
    ov.hidden.remove(name);
    ov.shown.insert(name);
}

void Context::setText(const QString& name, const QString& text)
{
    (m_s->inBand ? m_s->bandOv : m_s->pageOv).texts.insert(name, text);
}

void Context::setImage(const QString& name, const QImage& image)
{
    (m_s->inBand ? m_s->bandOv : m_s->pageOv).images.insert(name, image);
}

// Has no effect outside a band's beforePrint.
void Context::hideBand()
{
    if (m_s->inBand)
        m_s->bandHidden = true;
}

// ---------------------------------------------------------------- formats

QString defaultFormat(const QVariant& v)
{
    // Invalid or null values print as empty text.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Up to 15 significant digits with a comma as decimal separator, e.g. 1234.5 gives
        // "1234,5".
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDate:
        return fmt::date(v.toDate());
    case QMetaType::QTime:
        return fmt::time(v.toTime());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

// Values that do not convert to a number are printed as they are.
FormatFn numberFormat(int decimals, const QString& suffix)
{
    return [decimals, suffix](const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return QString();
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return v.toString();
        return QString(fmt::number(d, decimals) + suffix);
    };
}

// QTime values are formatted directly; other values are parsed as "yyyy-MM-dd HH:mm:ss", and text
// that does not parse is printed as it is.
FormatFn timeFormat(const QString& qtFormat)
{
    return [qtFormat](const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time().toString(qtFormat);
        const QTime t = v.typeId() == QMetaType::QTime
                            ? v.toTime()
                            : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).time();
        return t.isValid() ? t.toString(qtFormat) : v.toString();
    };
}

// Same handling as timeFormat, keeping the date part.
FormatFn dateFormat(const QString& qtFormat)
{
    return [qtFormat](const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(qtFormat);
        const QDate d = v.typeId() == QMetaType::QDate
                            ? v.toDate()
                            : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
        return d.isValid() ? d.toString(qtFormat) : v.toString();
    };
}

// A missing path gives a null image, as does a file QImage cannot read.
QImage loadPicture(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QImage img(path);
    return img;
}

// ---------------------------------------------------------------- builder

Element& Element::pointSize(double pt)
{
    // With the element's own font the change goes into it directly; otherwise it is stored and
    // applied over the report font in resolveFont.
    if (m_hasFont)
        m_font.setPointSizeF(pt);
    else
        m_pointSize = pt;
    return *this;
}

Element& Element::bold(bool on)
{
    if (m_hasFont)
        m_font.setBold(on);
    else
        m_bold = on ? 1 : 0;
    return *this;
}

Element& Element::italic(bool on)
{
    if (m_hasFont)
        m_font.setItalic(on);
    else
        m_italic = on ? 1 : 0;
    return *this;
}

// Clears the field and callback so this fixed text is what resolveText returns, apart from
// overrides.
Element& Element::setText(const QString& fixed)
{
    m_fixed = fixed;
    m_field.clear();
    m_textFn = nullptr;
    return *this;
}

// m_fixed is kept, but a non-empty field takes precedence over it.
Element& Element::setField(const QString& field)
{
    m_field = field;
    m_textFn = nullptr;
    return *this;
}

// Takes precedence over field and fixed text without clearing them.
Element& Element::setTextFn(TextFn fn)
{
    m_textFn = std::move(fn);
    return *this;
}

// Clears the file and callback; setImageFn instead only takes precedence.
Element& Element::setImage(const QImage& image)
{
    m_image = image;
    m_imageFile.clear();
    m_imageFn = nullptr;
    return *this;
}

Element& Element::setImageFile(const QString& path)
{
    m_imageFile = path;
    m_image = QImage();
    m_imageFn = nullptr;
    return *this;
}

Element& Element::setImageFn(ImageFn fn)
{
    m_imageFn = std::move(fn);
    return *this;
}

Element& Line::add(Element::Kind k)
{
    // Elements are held through unique_ptr, so the reference returned stays valid as more elements
    // are added.
    m_elements.push_back(std::unique_ptr<Element>(new Element(k)));
    return *m_elements.back();
}

Element& Line::addText(const QString& text) { return add(Element::Kind::Text).setText(text); }
Element& Line::addText(TextFn fn) { return add(Element::Kind::Text).setTextFn(std::move(fn)); }
Element& Line::addField(const QString& field) { return add(Element::Kind::Text).setField(field); }
Element& Line::addHLine() { return add(Element::Kind::HLine); }
Element& Line::addVLine() { return add(Element::Kind::VLine); }
Element& Line::addRect() { return add(Element::Kind::Rect); }
Element& Line::addPicture(const QImage& image) { return add(Element::Kind::Picture).setImage(image); }
Element& Line::addPictureFile(const QString& path)
{
    return add(Element::Kind::Picture).setImageFile(path);
}
Element& Line::addPicture(ImageFn fn) { return add(Element::Kind::Picture).setImageFn(std::move(fn)); }

Line& Stack::addLine(double height)
{
    Child c;
    c.line.reset(new Line());
    // The line's minimum height; its elements can make it taller.
    c.line->m_height = height;
    m_children.push_back(std::move(c));
    return *m_children.back().line;
}

Stack& Stack::addStack()
{
    Child c;
    c.stack = std::make_unique<Stack>();
    m_children.push_back(std::move(c));
    return *m_children.back().stack;
}

// Depth-first in child order; the first match wins and an empty name matches nothing.
Node* Stack::find(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (Child& c : m_children) {
        if (c.line) {
            if (c.line->nodeName() == name)
                return c.line.get();
            for (auto& e : c.line->m_elements)
                if (e->nodeName() == name)
                    return e.get();
        } else {
            if (c.stack->nodeName() == name)
                return c.stack.get();
            if (Node* n = c.stack->find(name))
                return n;
        }
    }
    return nullptr;
}

// nullptr when the name belongs to a line or a stack rather than an element.
Element* Stack::findElement(const QString& name)
{
    return dynamic_cast<Element*>(find(name));
}

// Elements without their own font start from this 9-point report font.
Report::Report(const QString& name) : m_name(name), m_font(QStringLiteral("DejaVu Sans"), 9) {}

Report::~Report() = default;

Report& Report::setSource(std::shared_ptr<const RowSource> source)
{
    m_source = std::move(source);
    return *this;
}

Report& Report::setColumns(int n, double gapMm)
{
    // Fewer than one column becomes one, and a negative gap becomes 0.
    m_columns = std::max(1, n);
    m_columnGap = std::max(0.0, gapMm);
    return *this;
}

Group& Report::addGroup(const QString& field)
{
    m_groups.push_back(std::unique_ptr<Group>(new Group()));
    m_groups.back()->m_field = field;
    return *m_groups.back();
}

Group& Report::addGroup(ValueFn key)
{
    m_groups.push_back(std::unique_ptr<Group>(new Group()));
    m_groups.back()->m_key = std::move(key);
    return *m_groups.back();
}

Node* Report::find(const QString& name)
{
    // Bands are searched in this fixed order, then each group's header and footer, so a name used
    // twice finds the first.
    for (Band* b : {&m_pageHeader, &m_title, &m_columnHeader, &m_detail, &m_summary, &m_pageFooter})
        if (Node* n = b->find(name))
            return n;
    for (auto& g : m_groups) {
        if (Node* n = g->m_header.find(name))
            return n;
        if (Node* n = g->m_footer.find(name))
            return n;
    }
    return nullptr;
}

Element* Report::findElement(const QString& name)
{
    return dynamic_cast<Element*>(find(name));
}

// First-pass count only; it can differ from render's page count when the totals change the layout.
int Report::prepare() const
{
    return detail::renderReports({this}, true).pageCount();
}

Document Report::render() const
{
    return detail::renderReports({this}, false);
}

int CompositeReport::prepare() const
{
    return detail::renderReports(m_reports, true).pageCount();
}

Document CompositeReport::render() const
{
    return detail::renderReports(m_reports, false);
}

}  // namespace qhs::report
