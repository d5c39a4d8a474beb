// Printing the viewer's list to a PDF without asking, and reading the PDF back with pdftotext
// (poppler-utils), for the tests of printed reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace dvr {
class CPrintOptionDlg;
class CReportPrinter;
}  // namespace dvr

namespace testing_support {

// Whether pdftotext can be run here.
bool HavePdfToText();

// A report job on window that prints list to pdf, with the options as the dialog keeps them
// (after what change does to its controls), the standard footer and page numbers.
void PrepareReportToPdf(dvr::CReportPrinter& report, QWidget* window, QAbstractItemView* list,
                        const std::string& title, const std::string& pdf,
                        const std::function<void(dvr::CPrintOptionDlg&)>& change = {});

// The PDF's text laid out as on paper; empty when pdftotext failed.
std::string PdfText(const std::string& pdf);
// The PDF's text in the order it was drawn, every run of blanks and line ends made one blank.
std::string PdfWords(const std::string& pdf);

// Each word pdftotext finds with its box, from its -bbox page.
struct PdfWord {
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    bool operator==(const PdfWord&) const = default;
};
std::vector<PdfWord> PdfWordBoxes(const std::string& pdf);

}  // namespace testing_support
