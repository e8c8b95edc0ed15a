#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace qhs::report::detail {

QFont referenceFont(const QFont& font)
{
    QFont f(font);
    double pt = font.pointSizeF();
    if (pt <= 0)  // a pixel-sized font: take its pixels as points
        pt = font.pixelSize() > 0 ? font.pixelSize() : 9.0;
    f.setPixelSize(std::max(1, int(std::lround(pt * kRefDpi / 72.0))));
    f.setHintingPreference(QFont::PreferNoHinting);
    // No shaping for the Latin text of reports: the fonts would otherwise join
    // "fi" and "fl" into single ligature glyphs, and the PDF's text would then
    // read "Gráﬁco" (U+FB01) when searched or copied into a client's document.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    f.setKerning(true);
    return f;
}

double lineHeightMm(const QFont& font)
{
    // Reports use a handful of fonts; layout asks on every text element.
    static QHash<QString, double> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const double h = refToMm(QFontMetricsF(referenceFont(font)).lineSpacing());
    cache.insert(key, h);
    return h;
}

static QString stripTrailing(QString s)
{
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == QChar::LineSeparator))
        s.chop(1);
    return s;
}

QStringList breakLines(const QString& text, const QFont& font, double widthMm, bool wrap)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!wrap || widthMm <= 0)
        return t.split(QLatin1Char('\n'));

    const QFont ref = referenceFont(font);
    const double width = mmToRef(widthMm);
    QStringList out;
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(para, ref);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            out.append(stripTrailing(para.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace qhs::report::detail
