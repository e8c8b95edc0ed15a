// Report engine: layout (both passes) and PDF output of a full set of tabular
// histograms: 35 histograms (23 bands and 4 kinds for 3 channels) of one
// reading a minute over 8 h, ten columns of time and value per page, a new
// page for every histogram.

#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>

using namespace qhs::report;

namespace {

std::shared_ptr<MemoryRowSource> histogramRows(int histograms, int perHistogram)
{
    auto rows = std::make_shared<MemoryRowSource>(QStringList{"Histograma", "Hora", "Valor"});
    for (int h = 0; h < histograms; ++h)
        for (int i = 0; i < perHistogram; ++i)
            rows->addRow(QVariantList{QVariant(QStringLiteral("H%1").arg(h)),
                                      QVariant(QTime(8, 0).addSecs(60 * i)),
                                      QVariant(70.0 + (i % 37) * 0.55)});
    return rows;
}

void buildHistogramReport(Report& r, std::shared_ptr<MemoryRowSource> rows)
{
    r.setSource(std::move(rows));
    r.setColumns(10, 1.5);
    r.addGroup(QStringLiteral("Histograma")).newPageOnChange();
    r.pageHeader().addLine(9).addText([](const Context& c) {
        return QStringLiteral("Histograma tabular - ") + c.value(QStringLiteral("Histograma")).toString();
    }).bold().pointSize(12);
    Line& ch = r.columnHeader().addLine(4.5);
    ch.addText(QStringLiteral("Hora")).width(10).bold().pointSize(7);
    ch.addField(QStringLiteral("Histograma")).at(10).width(7).bold().pointSize(7).align(Qt::AlignRight);
    Line& d = r.detail().addLine(3.6);
    d.addField(QStringLiteral("Hora")).width(10).pointSize(7).format(timeFormat(QStringLiteral("hh:mm")));
    d.addField(QStringLiteral("Valor")).at(10).width(7).pointSize(7).align(Qt::AlignRight).format(numberFormat(1));
    r.pageFooter().addLine(5).addText([](const Context& c) { return c.pageOfTotal(); }).align(Qt::AlignRight);
}

void BM_LayoutHistograms(benchmark::State& state)
{
    Report r;
    buildHistogramReport(r, histogramRows(35, int(state.range(0))));
    int pages = 0;
    for (auto _ : state) {
        Document doc = r.render();
        pages = doc.pageCount();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = 35.0 * state.range(0);
}
BENCHMARK(BM_LayoutHistograms)->Arg(480)->Arg(1440)->Unit(benchmark::kMillisecond);

void BM_WritePdfHistograms(benchmark::State& state)
{
    Report r;
    buildHistogramReport(r, histogramRows(35, int(state.range(0))));
    const Document doc = r.render();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.pdf"));
    for (auto _ : state) {
        if (!writePdf(doc, path))
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = doc.pageCount();
}
BENCHMARK(BM_WritePdfHistograms)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
