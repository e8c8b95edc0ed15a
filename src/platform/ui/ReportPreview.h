#pragma once
// Preview and printing of laid-out reports (see platform/report/Report.h).
//
//   qhs::report::Document doc = composite.render();
//   qhs::ui::previewReport(doc, QStringLiteral("Relatório da avaliação"), this);
//
// The preview is Qt's print preview dialog; printing from it paints the same
// drawing items onto the chosen printer, page by page, with each page's own
// paper and orientation.

#include "platform/report/Document.h"

#include <QPrintPreviewDialog>

class QPrinter;
class QPrintPreviewWidget;

namespace qhs::ui {

class ReportPreviewDialog : public QPrintPreviewDialog {
public:
    // The document is copied; the printer starts on the first page's paper.
    ReportPreviewDialog(const report::Document& doc, const QString& caption, QWidget* parent = nullptr);

    const report::Document& document() const { return m_doc; }
    // The preview widget inside the dialog (for page navigation and tests).
    QPrintPreviewWidget* previewWidget() const;
    // The last error of a paint request ("" when it went well).
    QString lastError() const { return m_error; }

private:
    void paintRequest(QPrinter* printer);

    report::Document m_doc;
    QPrinter* m_printer;
    QString m_error;
};

// Shows the document modally. A document without pages shows nothing.
void previewReport(const report::Document& doc, const QString& caption, QWidget* parent = nullptr);

// Prints every page on the printer (no dialog). false and a message in
// *error when the printer cannot be started.
bool printReport(const report::Document& doc, QPrinter& printer, QString* error = nullptr);

}  // namespace qhs::ui
