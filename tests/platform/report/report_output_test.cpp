// Outputs of laid-out reports: PDF files, printing through QPrinter, the
// print preview, and painting of pictures and frames.

#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "platform/report/Report.h"
#include "platform/ui/ReportPreview.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace qhs::report;
using qhs::test::findAll;
using qhs::test::makeRows;
using qhs::test::ScratchDir;

namespace {

// Output of a poppler tool, or nullopt when it cannot run.
std::optional<QString> runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page count of a PDF by pdfinfo, or by the page tree's /Count when pdfinfo
// is not installed; -1 when the file is not a PDF.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF-") || !data.trimmed().endsWith("%%EOF"))
        return -1;
    if (auto info = runTool(QStringLiteral("pdfinfo"), {path})) {
        const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption)
                           .match(*info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    const auto m = QRegularExpression(QStringLiteral("/Type\\s*/Pages.*?/Count\\s+(\\d+)"),
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(QString::fromLatin1(data));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Text of one page (1-based) by pdftotext; nullopt when it is not installed.
std::optional<QString> pdfPageText(const QString& path, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// A composite of three reports (1 + 3 + 2 pages, the last landscape A4),
// every page with "n de N" in its footer.
struct ThreeReports {
    Report summary, hist, tall;
    CompositeReport all;
    ThreeReports()
    {
        summary.detail().addLine(10).addText(QStringLiteral("Relatório de dosimetria de ruído"));
        hist.setSource(makeRows({"H"}, {{"LAVG"}, {"LEQ"}, {"Lpico"}}));
        hist.addGroup("H").newPageOnChange();
        hist.pageHeader().addLine(8).addField("H").bold().pointSize(12);
        hist.detail().addLine(5).addText(QStringLiteral("Hora"));
        tall.page().setPaper(QPageSize::A4).setLandscape();
        tall.setSource(makeRows({"N"}, {{1}, {2}}));
        tall.detail().addLine(120).addField("N");
        for (Report* r : {&summary, &hist, &tall})
            r->pageFooter()
                .addLine(5)
                .addText([](const Context& c) { return QStringLiteral("Página ") + c.pageOfTotal(); })
                .align(Qt::AlignRight)
                .name("rodape");
        all.add(summary).add(hist).add(tall);
    }
};

}  // namespace

// The PDF has the pages laid out, each page's own paper, and the footer
// texts with the one total.
TEST(ReportPdf, CompositeWritesEveryPageWithTheTotal)
{
    ScratchDir dir;
    ThreeReports r;
    const Document doc = r.all.render();
    ASSERT_EQ(doc.pageCount(), 6);
    const QString path = dir.file("relatorio.pdf");
    QString error;
    ASSERT_TRUE(writePdf(doc, path, &error, QStringLiteral("Relatório da avaliação"))) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(pdfPageCount(path), 6);

    if (auto info = runTool(QStringLiteral("pdfinfo"),
                            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                             QStringLiteral("6"), path})) {
        // Letter portrait for the first four pages, A4 landscape for the last two.
        EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page +1 size: +612 x 792"))))
            << info->toStdString();
        EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page +6 size: +842 x 595"))))
            << info->toStdString();
        EXPECT_TRUE(info->contains(QStringLiteral("Relatório da avaliação")));
    }
    for (int p = 1; p <= 6; ++p) {
        const auto text = pdfPageText(path, p);
        if (!text)
            GTEST_SKIP() << "pdftotext not installed";
        EXPECT_TRUE(text->contains(QStringLiteral("Página %1 de 6").arg(p))) << p << text->toStdString();
    }
    EXPECT_TRUE(pdfPageText(path, 1)->contains(QStringLiteral("Relatório de dosimetria de ruído")));
    EXPECT_TRUE(pdfPageText(path, 3)->contains(QStringLiteral("LEQ")));
}

// The PDF's text reads as typed: no "fi"/"fl"/"ff" ligature glyphs, so a
// search for "Gráfico" finds it and copied text carries plain letters.
TEST(ReportPdf, TextHasNoLigatureGlyphs)
{
    ScratchDir dir;
    Report r;
    const QString typed = QStringLiteral("Gráfico de fluxo, perfil e eficiência do afinador");
    r.detail().addLine(10).addText(typed);
    r.detail().addLine(10).addText(QStringLiteral("Gráfico")).bold().pointSize(14);
    const QString path = dir.file("ligaduras.pdf");
    ASSERT_TRUE(writePdf(r.render(), path));
    const auto text = pdfPageText(path, 1);
    if (!text)
        GTEST_SKIP() << "pdftotext not installed";
    for (QChar lig : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text->contains(lig)) << "ligature U+" << std::hex << int(lig.unicode()) << " in " << text->toStdString();
    EXPECT_TRUE(text->contains(typed)) << text->toStdString();
    EXPECT_EQ(text->count(QStringLiteral("Gráfico")), 2) << text->toStdString();
}

// A PDF that cannot be written reports why and leaves no file; an older file
// at the path is not lost when the new document has no pages.
TEST(ReportPdf, FailuresAreReportedAndLeaveNothingHalfWritten)
{
    ScratchDir dir;
    ThreeReports r;
    const Document doc = r.all.render();
    QString error;
    const QString missingFolder = dir.file("nao/existe/relatorio.pdf");
    EXPECT_FALSE(writePdf(doc, missingFolder, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Não foi possível gravar o arquivo"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString path = dir.file("anterior.pdf");
    ASSERT_TRUE(writePdf(doc, path));
    const qint64 size = QFileInfo(path).size();
    error.clear();
    EXPECT_FALSE(writePdf(Document(), path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_EQ(pdfPageCount(path), 6);
}

// A missing picture leaves its frame empty and the output goes on; a present
// picture is drawn proportionally inside its frame.
TEST(ReportPictures, MissingPictureLeavesAnEmptyFrame)
{
    ScratchDir dir;
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString redPath = dir.file("img1.png");
    ASSERT_TRUE(red.save(redPath));

    Report rep;
    Line& l = rep.detail().addLine(5);
    l.addText(QStringLiteral("Imagem 01")).width(60).name("leg1");
    l.addText(QStringLiteral("Imagem 02")).at(100).width(60).name("leg2");
    Line& pics = rep.detail().addLine();
    pics.addPictureFile(redPath).at(0, 2).size(80, 80).framed().name("foto1");
    pics.addPictureFile(dir.file("img2.jpg")).at(100, 2).size(80, 80).framed().name("foto2");
    rep.detail().addLine(5).addText(QStringLiteral("depois")).name("depois");

    const Document doc = rep.render();
    ASSERT_EQ(doc.pageCount(), 1);
    ASSERT_EQ(findAll(doc, "foto1", DrawItem::Kind::Picture).size(), 1);
    EXPECT_TRUE(findAll(doc, "foto2", DrawItem::Kind::Picture).isEmpty());
    const auto frame2 = findAll(doc, "foto2", DrawItem::Kind::Rect);
    ASSERT_EQ(frame2.size(), 1);
    EXPECT_EQ(frame2[0].item->rect, QRectF(110, 17, 80, 80));
    // The picture line keeps its room: the line below follows the frames.
    EXPECT_NEAR(findAll(doc, "depois")[0].item->rect.top(), 15 + 82, 1e-6);

    // Painted: red in the middle of the first frame, white in the second,
    // and white above and below the 2:1 picture kept in proportion.
    const double dpi = 50;
    const QImage img = renderPage(doc.pages[0], dpi);
    auto px = [&](double xmm, double ymm) {
        return img.pixelColor(int(xmm / 25.4 * dpi), int(ymm / 25.4 * dpi));
    };
    EXPECT_EQ(px(50, 57), QColor(Qt::red));
    EXPECT_EQ(px(150, 57), QColor(Qt::white));
    EXPECT_EQ(px(50, 22), QColor(Qt::white));   // above the 80 x 40 picture
    EXPECT_EQ(px(50, 45), QColor(Qt::red));     // inside it
    EXPECT_NE(px(110, 57), QColor(Qt::white));  // the empty frame's left edge is drawn

    const QString path = dir.file("imagens.pdf");
    QString error;
    ASSERT_TRUE(writePdf(doc, path, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(path), 1);
}

// Printing through QPrinter paints the same pages; the preview dialog shows
// them all.
TEST(ReportPrint, PrinterAndPreviewShowEveryPage)
{
    ScratchDir dir;
    ThreeReports r;
    const Document doc = r.all.render();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.file("impresso.pdf");
    printer.setOutputFileName(path);
    QString error;
    ASSERT_TRUE(qhs::ui::printReport(doc, printer, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(path), 6);
    if (auto text = pdfPageText(path, 4))
        EXPECT_TRUE(text->contains(QStringLiteral("Página 4 de 6"))) << text->toStdString();
    // The printer keeps the first page's Letter paper: the landscape A4 pages
    // are turned onto it, their text inside the paper.
    if (auto info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("5"),
                                                        QStringLiteral("-l"), QStringLiteral("5"), path}))
        EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page +5 size: +612 x 792"))));
    if (auto text = runTool(QStringLiteral("pdftotext"),
                            {"-f", "5", "-l", "5", "-x", "0", "-y", "0", "-W", "612", "-H", "792", path, "-"}))
        EXPECT_TRUE(text->contains(QStringLiteral("5 de 6"))) << text->toStdString();

    qhs::ui::ReportPreviewDialog dlg(doc, QStringLiteral("Relatório da avaliação"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Relatório da avaliação"));
    QPrintPreviewWidget* w = dlg.previewWidget();
    ASSERT_NE(w, nullptr);
    w->updatePreview();
    EXPECT_EQ(w->pageCount(), 6);
    EXPECT_TRUE(dlg.lastError().isEmpty()) << dlg.lastError().toStdString();
}
