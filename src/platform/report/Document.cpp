#include "platform/report/Document.h"

#include "platform/report/TextMetrics.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace qhs::report {

using namespace detail;

QSizeF PageSetup::paperSize() const
{
    QSizeF s = QPageSize(paper).size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

QRectF PageSetup::bodyRect() const
{
    const QSizeF s = paperSize();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QList<const DrawItem*> Page::named(const QString& name) const
{
    QList<const DrawItem*> out;
    for (const DrawItem& it : items)
        if (it.name == name)
            out.append(&it);
    return out;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawItem& it : items)
        if (it.kind == DrawItem::Kind::Text)
            out.append(it.text);
    return out;
}

static QRectF toRef(const QRectF& mm)
{
    return QRectF(mmToRef(mm.x()), mmToRef(mm.y()), mmToRef(mm.width()), mmToRef(mm.height()));
}

static void paintText(QPainter& p, const DrawItem& it)
{
    if (it.lines.isEmpty())
        return;
    p.setFont(referenceFont(it.font));
    p.setPen(it.color);
    const double lh = it.lineHeight;
    const double block = lh * it.lines.size();
    double top = it.rect.top();
    if (it.align & Qt::AlignVCenter)
        top += (it.rect.height() - block) / 2;
    else if (it.align & Qt::AlignBottom)
        top += it.rect.height() - block;
    const int h = int(it.align & Qt::AlignHorizontal_Mask) ? int(it.align & Qt::AlignHorizontal_Mask)
                                                           : int(Qt::AlignLeft);
    for (int i = 0; i < it.lines.size(); ++i) {
        const QRectF line(it.rect.left(), top + i * lh, it.rect.width(), lh);
        p.drawText(toRef(line), h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   it.lines.at(i));
    }
}

static QPen makePen(const DrawItem& it)
{
    if (it.penWidth <= 0)
        return QPen(Qt::NoPen);
    QPen pen(it.color, mmToRef(it.penWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintPage(QPainter& p, const Page& page)
{
    p.save();
    const QPaintDevice* dev = p.device();
    const double sx = dev ? dev->logicalDpiX() / kRefDpi : 1.0;
    const double sy = dev ? dev->logicalDpiY() / kRefDpi : 1.0;
    p.scale(sx, sy);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem& it : page.items) {
        switch (it.kind) {
        case DrawItem::Kind::Text:
            paintText(p, it);
            break;
        case DrawItem::Kind::Line:
            p.setPen(makePen(it));
            p.drawLine(QPointF(mmToRef(it.rect.left()), mmToRef(it.rect.top())),
                       QPointF(mmToRef(it.rect.right()), mmToRef(it.rect.bottom())));
            break;
        case DrawItem::Kind::Rect:
            p.setPen(makePen(it));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(toRef(it.rect));
            p.setBrush(Qt::NoBrush);
            break;
        case DrawItem::Kind::Picture: {
            if (it.image.isNull())
                break;
            QRectF target = it.rect;
            if (!it.stretch) {
                QSizeF s = QSizeF(it.image.size());
                s.scale(it.rect.size(), Qt::KeepAspectRatio);
                target = QRectF(QPointF(it.rect.center().x() - s.width() / 2,
                                        it.rect.center().y() - s.height() / 2),
                                s);
            }
            p.drawImage(toRef(target), it.image);
            break;
        }
        }
    }
    p.restore();
}

// Places a page on paper of another size or orientation: a quarter turn when
// the orientations differ, shrunk to fit when larger.
static void fitOnDevice(QPainter& p, const QPagedPaintDevice& device, const Page& page)
{
    const QSizeF dev = device.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QSizeF pg = page.setup.paperSize();
    if (dev.isEmpty() || pg.isEmpty())
        return;
    const double dpmmX = device.logicalDpiX() / kMmPerInch;
    const bool turn = (pg.width() > pg.height()) != (dev.width() > dev.height());
    if (turn) {
        p.translate(dev.width() * dpmmX, 0);
        p.rotate(90);
        pg.transpose();
    }
    const double s = std::min({1.0, dev.width() / pg.width(), dev.height() / pg.height()});
    if (s < 1.0)
        p.scale(s, s);
}

bool paintDocument(const Document& doc, QPagedPaintDevice& device, QString* error, bool pagesSetDevice)
{
    if (doc.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("O relatório não tem páginas para imprimir.");
        return false;
    }
    if (pagesSetDevice)
        device.setPageLayout(doc.pages.first().setup.pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("Não foi possível iniciar a impressão do relatório.");
        return false;
    }
    for (int i = 0; i < doc.pages.size(); ++i) {
        const Page& page = doc.pages.at(i);
        if (i > 0) {
            if (pagesSetDevice &&
                !page.setup.pageLayout().isEquivalentTo(doc.pages.at(i - 1).setup.pageLayout()))
                device.setPageLayout(page.setup.pageLayout());
            if (!device.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("Falha ao iniciar a página %1 do relatório.").arg(i + 1);
                return false;
            }
        }
        painter.save();
        if (!pagesSetDevice)
            fitOnDevice(painter, device, page);
        paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Falha ao concluir a impressão do relatório.");
        return false;
    }
    return true;
}

bool writePdf(const Document& doc, const QString& path, QString* error, const QString& title)
{
    if (doc.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("O relatório não tem páginas para gravar.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                         .arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("qhs"));
        if (!title.isEmpty())
            writer.setTitle(title);
        if (!paintDocument(doc, writer, error)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

QImage renderPage(const Page& page, double dpi)
{
    const QSizeF mm = page.setup.paperSize();
    const QSize px(int(std::ceil(mm.width() / kMmPerInch * dpi)),
                   int(std::ceil(mm.height() / kMmPerInch * dpi)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(std::lround(dpi / kMmPerInch * 1000.0));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page);
    p.end();
    return img;
}

}  // namespace qhs::report
