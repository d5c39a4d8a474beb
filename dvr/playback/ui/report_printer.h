// The event list printed as a ruled table: a header block with a free text and the page
// number, a row of column titles, the rows, and a footer text, in three fonts of the user's
// choice. The layout is LayoutReport's; this class measures and draws.
#pragma once

#include <QFont>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "dvr/playback/report_layout.h"
#include "dvr/playback/ui/print_job_base.h"
#include "dvr/playback/ui/print_option_dlg.h"

class QAbstractItemView;
class QHeaderView;

namespace dvr {

// The footer the event report always carries.
constexpr const char* kReportFooter = "VEXO DVR _ Keldo Zirazer Co.,Ltd.";
constexpr const char* kReportPageFormat = "Page %d of %d";

class CReportPrinter : public CPrintJobBase {
public:
    CReportPrinter();
    ~CReportPrinter() override;

    // The list printed as it stands: its rows in its order, its header's columns.
    void SetList(QAbstractItemView* list) { m_list = list; }
    void SetHeaderText(const std::string& text) { m_options.headerText = text; }
    void SetFooterText(const std::string& text) { m_options.footerText = text; }
    void SetPageFormat(const std::string& format) { m_options.pageFormat = format; }
    PrintOptions& Options() { return m_options; }
    const ReportLayout& Layout() const { return m_layout; }

    // Replace the option dialog's run (tests); false ends the job.
    std::function<bool(CPrintOptionDlg& dialog)> askOptions;
    // Every cell measured by laying its text out, none found short enough beforehand (tests
    // compare the two).
    bool layOutEveryCell = false;

protected:
    bool PrepareJob(PrintInfo& info, bool skipDialog) override;
    bool BeginPrinting(QPrinter& printer, PrintInfo& info) override;
    void PrintPage(QPainter& painter, PrintInfo& info) override;

private:
    // Every character the report prints, each once, for the choice of a font that covers them
    // (a list of millions of rows is not gathered into one text for it); false when the job was
    // cancelled meanwhile.
    bool PrintedCharacters(QString& characters);
    int Rows() const;
    QString Cell(int row, int column) const;

    QAbstractItemView* m_list = nullptr;
    PrintOptions m_options;
    std::vector<int> m_widths;
    std::vector<int> m_alignments;
    std::vector<QString> m_titles;
    QFont m_headerFont;
    QFont m_bodyFont;
    QFont m_footerFont;
    int m_headerLine = 0;
    int m_bodyLine = 0;
    int m_cellPadding = 0;  // between a rule and its cell's text
    int m_footerLine = 0;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    QRect m_printable;
    ReportLayout m_layout;
};

// Prints the list with the viewer's title, the fixed footer and page format; the printer
// dialog chooses where.
void PrintEventList(QWidget* parent, QAbstractItemView* list, const std::string& title);

}  // namespace dvr
