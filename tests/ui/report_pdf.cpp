/*
 * Runs pdftotext as a child process to read a PDF back in three forms: page layout, raw drawing
 * order, and word boxes. It also sets up a CReportPrinter so that printing skips both its option
 * dialog and its printer dialog and writes the given PDF. Each reader gets back empty text, or no
 * words, when pdftotext fails or runs past a minute.
 */
#include "tests/ui/report_pdf.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "dvr/playback/ui/report_printer.h"

namespace testing_support {

namespace {

// pdftotext's output with the given options, or empty when it failed.
QByteArray PdfToText(const QStringList& options, const std::string& pdf) {
    // The "-" output file sends the text to standard output; a timeout or a nonzero exit gives an
    // empty result rather than partial text.
    QProcess process;
    process.start("pdftotext", QStringList(options) << QString::fromStdString(pdf) << "-");
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace

bool HavePdfToText() {
    QProcess which;
    // The shell's command -v prints the tool's path only when it is found, so any output means it
    // can run.
    which.start("sh", {"-c", "command -v pdftotext"});
    which.waitForFinished();
    return !which.readAllStandardOutput().trimmed().isEmpty();
}

void PrepareReportToPdf(dvr::CReportPrinter& report, QWidget* window, QAbstractItemView* list,
                        const std::string& title, const std::string& pdf,
                        const std::function<void(dvr::CPrintOptionDlg&)>& change) {
    report.SetParent(window);
    report.SetMainWindow(window);
    report.SetTitle(title);
    report.SetList(list);
    report.SetHeaderText(title);
    report.SetFooterText(dvr::kReportFooter);
    report.SetPageFormat(dvr::kReportPageFormat);
    // Runs change on the dialog's controls before accepting, so the report takes its options as
    // the dialog holds them after the change; returning true lets the job go on.
    report.askOptions = [change](dvr::CPrintOptionDlg& dialog) {
        if (change) {
            change(dialog);
        }
        dialog.accept();
        return true;
    };
    // Sends the job to the named PDF with no dialog; returning true means the printer was chosen.
    report.askPrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
}

std::string PdfText(const std::string& pdf) {
    return PdfToText({"-layout"}, pdf).toStdString();
}

std::string PdfWords(const std::string& pdf) {
    // With -raw the words come in the order they were drawn, and simplified() turns each run of
    // whitespace into one blank.
    return QString::fromUtf8(PdfToText({"-raw"}, pdf)).simplified().toStdString();
}

std::vector<PdfWord> PdfWordBoxes(const std::string& pdf) {
    const QString html = QString::fromUtf8(PdfToText({"-bbox"}, pdf));
    // Captures 1 to 4 are the word's box corners and capture 5 its text, taken as it stands in the
    // HTML.
    const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        words.push_back({found.captured(5).toStdString(), found.captured(1).toDouble(),
                         found.captured(2).toDouble(), found.captured(3).toDouble(),
                         found.captured(4).toDouble()});
    }
    return words;
}

}  // namespace testing_support
