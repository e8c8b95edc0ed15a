// Layout of banded reports: where bands, lines and elements land on which
// page, checked on the drawing items before anything is painted.

#include "ReportTestSupport.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

using namespace qhs::report;
using qhs::test::findAll;
using qhs::test::makeRows;

namespace {

constexpr double kTol = 1e-6;

// A4 portrait whose body is exactly bodyHeight mm tall, 10 mm from the top.
void setBody(Report& r, double bodyHeight)
{
    r.page().setPaper(QPageSize::A4).setMargins(10, 10, 10, 297.0 - 10.0 - bodyHeight);
}

QStringList textsOnPage(const Document& doc, int page, const QString& name)
{
    QStringList out;
    for (const DrawItem* it : doc.pages.at(page).named(name))
        if (it->kind == DrawItem::Kind::Text)
            out.append(it->text);
    return out;
}

}  // namespace

// A change of the group value starts a new page; the header reads the new
// group's first row; the footer of a group sees that group's rows only.
TEST(ReportGroups, NewPageOnChangeAndGroupRows)
{
    // "LAVG" and "LAVG " differ: they are two groups.
    auto rows = makeRows({"Histograma", "Valor"},
                         {{"LAVG", 80.0}, {"LAVG", 82.0}, {"LAVG ", 90.0}, {"LEQ", 70.0},
                          {"LEQ", 71.0}, {"LEQ", 75.0}});
    Report rep;
    rep.setSource(rows);
    rep.onStartPage([](Context& c) {
        c.setText(QStringLiteral("titulo"), QStringLiteral("Histograma tabular - [%1]")
                                                .arg(c.value(QStringLiteral("Histograma")).toString()));
    });
    rep.pageHeader().addLine(8).addText(QStringLiteral("?")).name(QStringLiteral("titulo"));
    Group& g = rep.addGroup(QStringLiteral("Histograma"));
    g.newPageOnChange();
    g.footer().addLine(5).addText([](const Context& c) {
        double sum = 0;
        for (int r = c.groupFirstRow(); r <= c.groupLastRow(); ++r)
            sum += c.value(r, QStringLiteral("Valor")).toDouble();
        return QStringLiteral("media %1").arg(sum / (c.groupLastRow() - c.groupFirstRow() + 1));
    }).name(QStringLiteral("media"));
    rep.detail().addLine(5).addField(QStringLiteral("Valor")).name(QStringLiteral("valor"));

    const Document doc = rep.render();
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(rep.prepare(), 3);
    const QStringList titles = {"Histograma tabular - [LAVG]", "Histograma tabular - [LAVG ]",
                                "Histograma tabular - [LEQ]"};
    const QList<QStringList> values = {{"80", "82"}, {"90"}, {"70", "71", "75"}};
    const QStringList means = {"media 81", "media 90", "media 72"};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(textsOnPage(doc, p, "titulo"), QStringList{titles[p]}) << "page " << p;
        EXPECT_EQ(textsOnPage(doc, p, "valor"), values[p]) << "page " << p;
        EXPECT_EQ(textsOnPage(doc, p, "media"), QStringList{means[p]}) << "page " << p;
    }

    // Without the page break the three groups share one page, each with its footer.
    g.newPageOnChange(false);
    const Document one = rep.render();
    ASSERT_EQ(one.pageCount(), 1);
    EXPECT_EQ(textsOnPage(one, 0, "media"), means);
}

// Nested groups: a change of the outer group restarts the inner one even when
// the inner value stays the same.
TEST(ReportGroups, OuterChangeRestartsInnerGroup)
{
    auto rows = makeRows({"Canal", "Tipo"}, {{"1", "LEQ"}, {"1", "LEQ"}, {"2", "LEQ"}, {"2", "MAX"}});
    Report rep;
    rep.setSource(rows);
    rep.addGroup(QStringLiteral("Canal")).header().addLine(5).addField(QStringLiteral("Canal")).name("canal");
    rep.addGroup(QStringLiteral("Tipo")).header().addLine(5).addField(QStringLiteral("Tipo")).name("tipo");
    rep.detail().addLine(5).addText(QStringLiteral("x"));
    const Document doc = rep.render();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(textsOnPage(doc, 0, "canal"), (QStringList{"1", "2"}));
    EXPECT_EQ(textsOnPage(doc, 0, "tipo"), (QStringList{"LEQ", "LEQ", "MAX"}));
}

// Detail in three columns fills column 1 top to bottom, then column 2, then 3,
// then a new page; every column starts with the column header.
TEST(ReportColumns, FlowDownThenAcross)
{
    QList<QVariantList> data;
    for (int i = 0; i < 17; ++i)
        data.append(QVariantList{i});
    Report rep;
    rep.setSource(makeRows({"N"}, data));
    setBody(rep, 55);  // column header 5 + five rows of 10
    rep.setColumns(3, 5.0);
    rep.columnHeader().addLine(5).addText(QStringLiteral("Hora")).name(QStringLiteral("cab"));
    rep.detail().addLine(10).addField(QStringLiteral("N")).name(QStringLiteral("n"));

    const Document doc = rep.render();
    ASSERT_EQ(doc.pageCount(), 2);
    const auto items = findAll(doc, "n");
    ASSERT_EQ(items.size(), 17);
    const double colW = (190.0 - 2 * 5.0) / 3;
    for (int i = 0; i < 17; ++i) {
        const int page = i / 15, col = (i % 15) / 5, pos = i % 5;
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].item->text, QString::number(i));
        EXPECT_EQ(items[i].page, page);
        EXPECT_NEAR(items[i].item->rect.left(), 10 + col * (colW + 5.0), kTol);
        EXPECT_NEAR(items[i].item->rect.top(), 10 + 5 + pos * 10.0, kTol);
        EXPECT_NEAR(items[i].item->rect.width(), colW, kTol);
    }
    EXPECT_EQ(doc.pages[0].named("cab").size(), 3);
    EXPECT_EQ(doc.pages[1].named("cab").size(), 1);
}

// A full-width band after columns starts below the deepest column (here on
// the next page, the first column being full), and the columns below it start
// again at the first column.
TEST(ReportColumns, FullWidthBandClosesTheColumns)
{
    for (int rowsOfA : {3, 7}) {
        SCOPED_TRACE(rowsOfA);
        QList<QVariantList> data;
        for (int i = 0; i < rowsOfA; ++i)
            data.append(QVariantList{"A", i});
        data.append(QVariantList{"B", 100});
        data.append(QVariantList{"B", 101});
        Report rep;
        rep.setSource(makeRows({"G", "N"}, data));
        setBody(rep, 58);  // group header 8 + five rows of 10
        rep.setColumns(2, 4.0);
        rep.addGroup(QStringLiteral("G")).header().addLine(8).addField(QStringLiteral("G")).name("g");
        rep.detail().addLine(10).addField(QStringLiteral("N")).name("n");

        const Document doc = rep.render();
        const auto g = findAll(doc, "g");
        const auto n = findAll(doc, "n");
        ASSERT_EQ(g.size(), 2);
        ASSERT_EQ(n.size(), rowsOfA + 2);
        const double colW = (190.0 - 4.0) / 2;
        if (rowsOfA == 3) {
            ASSERT_EQ(doc.pageCount(), 1);
            EXPECT_NEAR(g[1].item->rect.top(), 10 + 8 + 30, kTol);
        } else {
            ASSERT_EQ(doc.pageCount(), 2);
            EXPECT_NEAR(n[5].item->rect.left(), 10 + colW + 4.0, kTol);  // second column
            EXPECT_NEAR(n[5].item->rect.top(), 18, kTol);
            EXPECT_EQ(g[1].page, 1);
            EXPECT_NEAR(g[1].item->rect.top(), 10, kTol);
        }
        const auto& b0 = n[rowsOfA];
        EXPECT_EQ(b0.page, g[1].page);
        EXPECT_NEAR(b0.item->rect.left(), 10, kTol);
        EXPECT_NEAR(b0.item->rect.top(), g[1].item->rect.top() + 8, kTol);
    }
}

// Hidden and empty lines take no room: the lines below move up. Each row is a
// case; the distance from the first line to the last shows the collapse.
TEST(ReportLines, HiddenOrEmptyLinesCollapse)
{
    struct Case {
        const char* what;
        QVariant opt;      // value of the optional line
        bool hideByHook;   // before-print hides the optional element
        bool hideByPred;   // the optional line's predicate says no
        bool hideBlock;    // hides the nested block by name
        double expected;   // y of "fim" minus y of "ini"
    };
    // Lines: ini 5 | opt 5 | gap 3 (no elements: never collapses) | block of
    // two lines 4 + 4 | fim.
    const std::vector<Case> cases = {
        {"everything shown", "x", false, false, false, 5 + 5 + 3 + 8},
        {"empty optional value", "", false, false, false, 5 + 3 + 8},
        {"null optional value", QVariant(), false, false, false, 5 + 3 + 8},
        {"hidden by the before-print hook", "x", true, false, false, 5 + 3 + 8},
        {"hidden by its predicate", "x", false, true, false, 5 + 3 + 8},
        {"block hidden by name", "x", false, false, true, 5 + 5 + 3},
        {"hook only hid the row before", "x", false, false, false, 5 + 5 + 3 + 8},
    };
    auto src = std::make_shared<MemoryRowSource>(QStringList{"opt", "hook", "pred", "block"});
    for (const Case& c : cases)
        src->addRow(QVariantList{c.opt, c.hideByHook, c.hideByPred, c.hideBlock});

    Report rep;
    rep.setSource(src);
    Band& d = rep.detail();
    d.addLine(5).addText(QStringLiteral("ini")).name("ini");
    d.addLine(5)
        .visibleIf([](const Context& c) { return !c.value("pred").toBool(); })
        .addField(QStringLiteral("opt"))
        .name("optText");
    d.addLine(3);
    Stack& block = d.addStack().name("bloco");
    block.addLine(4).addText(QStringLiteral("b1"));
    block.addLine(4).addText(QStringLiteral("b2"));
    d.addLine(5).addText(QStringLiteral("fim")).name("fim");
    d.beforePrint([](Context& c) {
        if (c.value("hook").toBool())
            c.hide(QStringLiteral("optText"));
        if (c.value("block").toBool())
            c.hide(QStringLiteral("bloco"));
    });

    const Document doc = rep.render();
    const auto ini = findAll(doc, "ini");
    const auto fim = findAll(doc, "fim");
    ASSERT_EQ(ini.size(), int(cases.size()));
    ASSERT_EQ(fim.size(), int(cases.size()));
    double bandTop = 10;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(fim[i].item->rect.top() - ini[i].item->rect.top(), cases[i].expected, kTol);
        // Each band starts where the previous one ended (its last line is 5 mm).
        EXPECT_NEAR(ini[i].item->rect.top(), bandTop, kTol);
        bandTop = fim[i].item->rect.top() + 5;
    }
}

// A line keeps its room when asked to, and a framed stack whose lines all
// collapse leaves neither room nor frame.
TEST(ReportLines, KeepWhenEmptyAndCollapsedFrame)
{
    auto src = makeRows({"a", "b"}, {{"", ""}});
    Report rep;
    rep.setSource(src);
    Band& d = rep.detail();
    d.addLine(5).addText("topo").name("topo");
    d.addLine(6).keepWhenEmpty().addField("a");
    Stack& box = d.addStack().framed().name("caixa");
    box.addLine(4).addField("b");
    d.addLine(5).addText("fim").name("fim");
    const Document doc = rep.render();
    const auto topo = findAll(doc, "topo");
    const auto fim = findAll(doc, "fim");
    ASSERT_EQ(fim.size(), 1);
    EXPECT_NEAR(fim[0].item->rect.top() - topo[0].item->rect.top(), 11, kTol);
    EXPECT_TRUE(findAll(doc, "caixa", DrawItem::Kind::Rect).isEmpty());
}

// Wrapped memo text grows its element, its line, its band; the rest of the
// band and the next band move down; cells that fit the line grow with it.
TEST(ReportText, WordWrapGrowsTheBand)
{
    const QString shortText = QStringLiteral("curto");
    const QString longText = QStringLiteral(
        "Registro de campo: trabalhador operou a prensa hidráulica durante toda a jornada, "
        "com pausas de dez minutos a cada duas horas, usando protetor auricular tipo concha.");
    auto src = makeRows({"memo"}, {{shortText}, {longText}, {shortText}});
    Report rep;
    rep.setSource(src);
    Line& l = rep.detail().addLine(5);
    l.addText("Obs.:").width(15).framed().fitLine().name("rotulo");
    l.addField("memo").at(15).width(40).wrap().name("memo");
    rep.detail().addLine(5).addText("depois").name("depois");

    const Document doc = rep.render();
    const auto memo = findAll(doc, "memo");
    const auto depois = findAll(doc, "depois");
    const auto frames = findAll(doc, "rotulo", DrawItem::Kind::Rect);
    ASSERT_EQ(memo.size(), 3);
    ASSERT_EQ(depois.size(), 3);
    ASSERT_EQ(frames.size(), 3);

    const DrawItem& shortItem = *memo[0].item;
    const DrawItem& longItem = *memo[1].item;
    ASSERT_EQ(shortItem.lines.size(), 1);
    ASSERT_GT(longItem.lines.size(), 3);
    // No word lost or changed by the breaking.
    EXPECT_EQ(longItem.lines.join(' ').simplified(), longText.simplified());
    EXPECT_NEAR(longItem.rect.height(), longItem.lines.size() * longItem.lineHeight, kTol);
    // Each broken line fits the 40 mm; the line with the next word would not.
    const QFontMetricsF fm(detail::referenceFont(longItem.font));
    const double width = detail::mmToRef(40);
    for (int i = 0; i < longItem.lines.size(); ++i) {
        const QString& line = longItem.lines[i];
        EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
        if (i + 1 < longItem.lines.size()) {
            const QString next = line + ' ' + longItem.lines[i + 1].section(' ', 0, 0);
            EXPECT_GT(fm.horizontalAdvance(next), width) << next.toStdString();
        }
    }

    // The line below follows the grown text; the framed cell grew with its line.
    EXPECT_NEAR(depois[1].item->rect.top(), longItem.rect.bottom(), kTol);
    EXPECT_NEAR(frames[1].item->rect.height(), longItem.rect.height(), kTol);
    EXPECT_NEAR(frames[0].item->rect.height(), 5, kTol);
    // The next band starts after the grown one.
    EXPECT_NEAR(memo[2].item->rect.top(), depois[1].item->rect.top() + 5, kTol);
    const double shortBand = memo[1].item->rect.top() - shortItem.rect.top();
    const double longBand = memo[2].item->rect.top() - longItem.rect.top();
    EXPECT_NEAR(longBand - shortBand, longItem.rect.height() - 5, kTol);
}

// A band that does not fit in the rest of the page moves whole to the next
// one; the page footer's room is kept free.
TEST(ReportPaging, BandThatDoesNotFitMovesToNextPage)
{
    QList<QVariantList> data;
    for (int i = 0; i < 5; ++i)
        data.append(QVariantList{i});
    Report rep;
    rep.setSource(makeRows({"N"}, data));
    setBody(rep, 100);
    Line& foot = rep.pageFooter().addLine(10);
    foot.addText([](const Context& c) { return c.pageOfTotal(); }).width(50).name("rod");
    // The footer sees the last row printed on its page, the header the first.
    foot.addText([](const Context& c) { return c.value("N").toString(); }).at(60).width(20).name("ultima");
    rep.pageHeader().addLine().addText([](const Context& c) { return c.value("N").toString(); }).name("primeira");
    Band& d = rep.detail();
    d.addLine(20).addField("N").name("n");
    d.addLine(20).addText("segunda linha").name("n2");

    const Document doc = rep.render();
    ASSERT_EQ(doc.pageCount(), 3);  // 90 mm less a header line: two bands of 40 mm
    const auto n = findAll(doc, "n");
    const auto n2 = findAll(doc, "n2");
    ASSERT_EQ(n.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n[i].page, i / 2);
        EXPECT_EQ(n2[i].page, n[i].page);  // the band is not split
        const double header = findAll(doc, "primeira")[0].item->rect.height();
        EXPECT_NEAR(n[i].item->rect.top(), 10 + header + (i % 2) * 40.0, kTol);
    }
    for (const Page& p : doc.pages)
        for (const DrawItem& it : p.items)
            if (it.band != "pageFooter")
                EXPECT_LE(it.rect.bottom(), 100.0 + kTol);
    const auto rod = findAll(doc, "rod");
    ASSERT_EQ(rod.size(), 3);
    EXPECT_NEAR(rod[0].item->rect.top(), 100, kTol);
    EXPECT_EQ(rod[2].item->text, "3 de 3");
    QStringList first, last;
    for (const auto& f : findAll(doc, "ultima"))
        last << f.item->text;
    for (const auto& f : findAll(doc, "primeira"))
        first << f.item->text;
    EXPECT_EQ(last, (QStringList{"1", "3", "4"}));
    EXPECT_EQ(first, (QStringList{"0", "2", "4"}));
}

// Without keepTogether a band is split between its lines; with it, it moves.
TEST(ReportPaging, KeepTogetherOrSplitBetweenLines)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep together" : "split");
        Report rep;
        setBody(rep, 100);
        rep.title().addLine(75).addText("titulo");
        Band& s = rep.summary();
        s.keepTogether(keep);
        for (int i = 0; i < 3; ++i)
            s.addLine(10).addText(QStringLiteral("linha %1").arg(i)).name(QStringLiteral("l%1").arg(i));
        const Document doc = rep.render();
        ASSERT_EQ(doc.pageCount(), 2);
        const int first = findAll(doc, "l0")[0].page;
        const int second = findAll(doc, "l1")[0].page;
        const int third = findAll(doc, "l2")[0].page;
        EXPECT_EQ(first, keep ? 1 : 0);
        EXPECT_EQ(second, keep ? 1 : 0);
        EXPECT_EQ(third, 1);
        EXPECT_NEAR(findAll(doc, "l2")[0].item->rect.top(), keep ? 30 : 10, kTol);
    }
}

// A band taller than a page is split over pages between lines, and a memo
// taller than a page between its lines of text: nothing lost, nothing twice,
// nothing below the body.
TEST(ReportPaging, TallBandAndTallMemoAreSplit)
{
    Report rep;
    setBody(rep, 60);
    Band& s = rep.summary();
    for (int i = 0; i < 12; ++i)
        s.addLine(10).addText(QStringLiteral("L%1").arg(i)).name("linha");
    QStringList words;
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("p%1").arg(i);
    const QString memo = words.join(' ');
    rep.detail().addLine(3);  // a gap above the memo: the band has a break before it
    rep.detail().addLine(5).addText(memo).wrap().width(50).name("memo");
    rep.detail().addLine(5).addText("depois do memo").name("depois");

    const Document doc = rep.render();
    ASSERT_GE(doc.pageCount(), 3);
    QStringList seen;
    for (const auto& f : findAll(doc, "memo"))
        seen << f.item->lines;
    EXPECT_EQ(seen.join(' '), memo);
    const auto depois = findAll(doc, "depois");
    ASSERT_EQ(depois.size(), 1);
    QStringList lines;
    for (const auto& f : findAll(doc, "linha"))
        lines << f.item->text;
    ASSERT_EQ(lines.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(lines[i], QStringLiteral("L%1").arg(i));
    for (const Page& p : doc.pages)
        for (const DrawItem& it : p.items)
            EXPECT_LE(it.rect.bottom(), 70.0 + kTol) << it.text.toStdString();
    // The summary follows the memo's remainder.
    EXPECT_GE(findAll(doc, "linha")[0].page, depois[0].page);
}

// The before-print hook can drop the band for one row, and its text changes
// last only for that row.
TEST(ReportHooks, BeforePrintHidesBandAndSetsTextForThisRow)
{
    auto src = makeRows({"n"}, {{1}, {2}, {3}, {4}});
    Report rep;
    rep.setSource(src);
    Band& d = rep.detail();
    d.addLine(5).addField("n").name("n");
    d.addLine(5).addText("normal").name("nota");
    d.beforePrint([](Context& c) {
        if (c.value("n").toInt() == 2)
            c.hideBand();
        if (c.value("n").toInt() == 3)
            c.setText("nota", "especial");
    });
    const Document doc = rep.render();
    EXPECT_EQ(textsOnPage(doc, 0, "n"), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(textsOnPage(doc, 0, "nota"), (QStringList{"normal", "especial", "normal"}));
}

// Several reports as one document: one numbering, one total on every page.
TEST(ReportComposite, PageTotalOverAllReports)
{
    // Summary page: no source, one page.
    Report first;
    first.detail().addLine(10).addText("Relatório de dosimetria de ruído");
    // Histograms: three groups, one page each.
    Report hist;
    hist.setSource(makeRows({"H"}, {{"LAVG"}, {"LEQ"}, {"LEQ"}, {"Lmáx"}}));
    hist.addGroup("H").newPageOnChange();
    hist.detail().addLine(5).addField("H");
    // Empty: no pages, not counted.
    Report empty;
    empty.setSource(makeRows({"H"}, {}));
    empty.detail().addLine(5).addField("H");
    // Two pages by height, landscape.
    Report tall;
    tall.page().setLandscape();
    tall.setSource(makeRows({"N"}, {{1}, {2}}));
    tall.detail().addLine(150).addField("N");

    for (Report* r : {&first, &hist, &empty, &tall}) {
        Line& f = r->pageFooter().addLine(5);
        f.addText([](const Context& c) { return c.pageOfTotal(); }).name("pagina");
        f.addText([](const Context& c) {
             return QStringLiteral("%1/%2").arg(c.reportPageNumber()).arg(c.reportPageCount());
         })
            .at(100)
            .width(30)
            .name("local");
    }
    EXPECT_EQ(hist.prepare(), 3);
    EXPECT_EQ(empty.prepare(), 0);

    CompositeReport all;
    all.add(first).add(hist).add(empty).add(tall);
    const int prepared = all.prepare();
    const Document doc = all.render();
    ASSERT_EQ(prepared, 6);
    ASSERT_EQ(doc.pageCount(), prepared);
    const QStringList local = {"1/1", "1/3", "2/3", "3/3", "1/2", "2/2"};
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(doc.pages[p].number, p + 1);
        EXPECT_EQ(textsOnPage(doc, p, "pagina"), QStringList{QStringLiteral("%1 de 6").arg(p + 1)});
        EXPECT_EQ(textsOnPage(doc, p, "local"), QStringList{local[p]});
    }
    EXPECT_EQ(doc.pages[5].setup.orientation, QPageLayout::Landscape);
    EXPECT_EQ(doc.pages[5].reportIndex, 3);
}

// Field values print in the program's formats unless a format is given.
TEST(ReportFormats, DefaultAndGivenFormats)
{
    struct Case {
        QVariant value;
        FormatFn format;
        QString expected;
    };
    const std::vector<Case> cases = {
        {85.25, nullptr, "85,25"},
        {85.25, numberFormat(1, " dB(A)"), "85,3 dB(A)"},
        {-0.05, numberFormat(1), "-0,1"},
        {QDate(2026, 12, 13), nullptr, "13/12/2026"},
        {QTime(8, 5, 9), nullptr, "08:05:09"},
        {QStringLiteral("1899-12-30 08:05:09"), timeFormat("hh:mm"), "08:05"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), dateFormat(), "02/01/2026"},
        {QVariant(), numberFormat(1), ""},
        {QStringLiteral("texto"), nullptr, "texto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.format ? c.format(c.value) : defaultFormat(c.value), c.expected);
    }
}
