#include "platform/ui/ReportPreview.h"

#include <QPrintPreviewWidget>
#include <QPrinter>

namespace qhs::ui {

static void preparePrinter(const report::Document& doc, QPrinter& printer)
{
    // Our pages carry their own margins: the printer's origin is the paper's corner.
    printer.setFullPage(true);
    if (!doc.pages.isEmpty())
        printer.setPageLayout(doc.pages.first().setup.pageLayout());
}

ReportPreviewDialog::ReportPreviewDialog(const report::Document& doc, const QString& caption,
                                         QWidget* parent)
    : QPrintPreviewDialog(parent), m_doc(doc), m_printer(printer())
{
    setWindowTitle(caption);
    preparePrinter(m_doc, *m_printer);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { paintRequest(p); });
}

QPrintPreviewWidget* ReportPreviewDialog::previewWidget() const
{
    return findChild<QPrintPreviewWidget*>();
}

void ReportPreviewDialog::paintRequest(QPrinter* printer)
{
    m_error.clear();
    // Printing from the preview may bring another printer object; it gets the
    // same set-up.
    if (printer != m_printer)
        preparePrinter(m_doc, *printer);
    printer->setFullPage(true);
    report::paintDocument(m_doc, *printer, &m_error, false);
}

void previewReport(const report::Document& doc, const QString& caption, QWidget* parent)
{
    if (doc.pages.isEmpty())
        return;
    ReportPreviewDialog dlg(doc, caption, parent);
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

bool printReport(const report::Document& doc, QPrinter& printer, QString* error)
{
    preparePrinter(doc, printer);
    return report::paintDocument(doc, printer, error, false);
}

}  // namespace qhs::ui
