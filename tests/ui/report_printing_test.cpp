// Printing the event list: a three-page report of the viewer's rows printed to PDF and read
// back with pdftotext (page numbers, header, rows, footer), its first page drawn as PNG; the
// page-number text never read as a format; refusals and Cancel give the window back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/report_printer.h"
#include "dvr/shell/font_combo.h"
#include "platform/message_box.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;

QString ScreenshotPath(const QString& name) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

std::string PdfText(const std::string& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

class ReportPrinting : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    void SetUp() override {
        if (QStandardPathsFind("pdftotext").empty()) {
            GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
        }
        host.programFolder = folder.str() + "/";
        fs::create_directories(folder.path() / "LOG");
    }
    static std::string QStandardPathsFind(const char* program) {
        QProcess which;
        which.start("sh", {"-c", QString("command -v ") + program});
        which.waitForFinished();
        return which.readAllStandardOutput().trimmed().toStdString();
    }
    // A report job that prints to pdf without asking, with the options as the dialog keeps
    // them (after what change does to its controls).
    void Prepare(CReportPrinter& report, QAbstractItemView* list, const std::string& title,
                 const std::string& pdf, const std::function<void(CPrintOptionDlg&)>& change = {}) {
        report.SetParent(&window);
        report.SetMainWindow(&window);
        report.SetTitle(title);
        report.SetList(list);
        report.SetHeaderText(title);
        report.SetFooterText(kReportFooter);
        report.SetPageFormat(kReportPageFormat);
        report.askOptions = [change](CPrintOptionDlg& dialog) {
            if (change) {
                change(dialog);
            }
            dialog.accept();
            return true;
        };
        report.askPrinter = [pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
    }
    static void Fill(QTreeWidget& list, int rows) {
        list.setColumnCount(3);
        list.setHeaderLabels({"Occurrence time", "channel", "Occurrence event"});
        list.setColumnWidth(0, 135);
        list.setColumnWidth(1, 45);
        list.setColumnWidth(2, 165);
        for (int i = 0; i < rows; ++i) {
            auto* item = new QTreeWidgetItem(&list);
            item->setText(0, QString("row %1").arg(i, 4, 10, QChar('0')));
            item->setText(1, "SYS");
            item->setText(2, "text");
        }
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir folder;
    testing_support::FakePlaybackHost host;
    QWidget window;
};

TEST_F(ReportPrinting, TheViewersListPrintsAsAThreePageRuledTable) {
    // How many rows a page takes with the standard options.
    int perPage = 0;
    {
        QTreeWidget probe;
        Fill(probe, 1);
        CReportPrinter report;
        Prepare(report, &probe, "probe", folder.file("probe.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(report.Print(printer));
        perPage = report.Layout().rowsPerPage;
    }
    ASSERT_GT(perPage, 5);
    // Two full pages and three rows of the event log, printed from the viewer's list.
    const int lines = 2 * perPage + 3;
    std::string day;
    for (int i = 0; i < lines; ++i) {
        std::tm local{};
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = 9;
        local.tm_hour = i / 3600;
        local.tm_min = (i / 60) % 60;
        local.tm_sec = i % 60;
        day += EventLogWriter::FormatLine(12, 0, " event " + std::to_string(i), local) + "\r\n";
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    QElapsedTimer waited;
    waited.start();
    while (viewer.SearchesFinished() == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(viewer.List()->model()->rowCount(), lines);

    const std::string pdf = folder.file("report.pdf");
    CReportPrinter report;
    Prepare(report, viewer.List(), viewer.PrintTitle(), pdf);
    std::vector<std::string> progress;
    report.afterPage = [&](int, CPrintProgressDlg& dialog) {
        progress.push_back(dialog.windowTitle().toStdString() + "|" +
                           dialog.PageText()->text().toStdString() + "|" +
                           dialog.Percent()->text().toStdString());
        EXPECT_FALSE(window.isEnabled());
    };
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
    EXPECT_TRUE(window.isEnabled());
    ASSERT_EQ(report.Layout().pages, 3);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0],
              "Stampa di all channels Log record in corso ..|Page 1 of 3, ?? left to end ..|33 %");
    EXPECT_EQ(progress[2].substr(progress[2].size() - 5), "100 %");

    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
        pages.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const std::string& page = pages[size_t(p)];
        EXPECT_NE(page.find("Page " + std::to_string(p + 1) + " of 3"), std::string::npos);
        EXPECT_NE(page.find("all channels Log record"), std::string::npos);
        EXPECT_NE(page.find("Occurrence time"), std::string::npos);
        EXPECT_NE(page.find(kReportFooter), std::string::npos);
    }
    // Newest first, as the list shows them: the first page opens with the last event.
    EXPECT_NE(pages[0].find(" event " + std::to_string(lines - 1)), std::string::npos);
    EXPECT_NE(pages[2].find(" event 0"), std::string::npos);
    EXPECT_EQ(Count(pages[2], " event "), 3);
    EXPECT_EQ(Count(text, " event "), lines);

    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                              QString::fromStdString(pdf), ScreenshotPath("report_page1")});
    render.waitForFinished(60000);
    EXPECT_TRUE(fs::exists(ScreenshotPath("report_page1.png").toStdString()));
}

// A face the options name that is not installed prints in the desktop's sans font, as
// fontconfig resolves it, not in whichever font happens to be listed first.
TEST_F(ReportPrinting, AMissingFaceFallsBackToTheDesktopsSansFont) {
    const QString sans = DesktopSansFamily();
    ASSERT_FALSE(sans.isEmpty());
    QTreeWidget list;
    Fill(list, 2);
    const std::string pdf = folder.file("faces.pdf");
    CReportPrinter report;
    QString shownHeader;
    QString shownFooter;
    Prepare(report, &list, "title", pdf, [&](CPrintOptionDlg& dialog) {
        dialog.HeaderPage()->HeaderFont()->SelectFace("No Such Face Anywhere");
        QCoreApplication::processEvents();  // the lists fill once the dialog is up
        shownHeader = dialog.HeaderPage()->HeaderFont()->currentText();
        shownFooter = dialog.HeaderPage()->FooterFont()->currentText();
    });
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
    EXPECT_EQ(shownHeader, sans);
    if (!ListableFontFamilies().contains("Arial")) {
        EXPECT_EQ(shownFooter, sans);  // the standard "Arial" is missing here too
    }
    QProcess fonts;
    fonts.start("pdffonts", {QString::fromStdString(pdf)});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(used.contains(QString(sans).remove(' '))) << used.toStdString();
}

TEST_F(ReportPrinting, ThePageNumberTextIsNeverReadAsAFormat) {
    QTreeWidget list;
    Fill(list, 4);
    const std::string pdf = folder.file("format.pdf");
    CReportPrinter report;
    Prepare(report, &list, "title", pdf, [](CPrintOptionDlg& dialog) {
        dialog.HeaderPage()->PageFormat()->setText("%s%n [%d/%d] %d %x");
    });
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
    EXPECT_NE(PdfText(pdf).find("%s%n [1/1] %d %x"), std::string::npos);
}

TEST_F(ReportPrinting, NoRoomForARowIsRefusedAndTheWindowComesBack) {
    QTreeWidget list;
    Fill(list, 4);
    const std::string pdf = folder.file("none.pdf");
    CReportPrinter report;
    Prepare(report, &list, "title", pdf,
            [](CPrintOptionDlg& dialog) { dialog.MarginPage()->Top()->setValue(290); });
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_FALSE(report.Print(printer));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The fonts and margins leave no room for a row.\nChoose smaller fonts or margins.");
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(report.PagesPrinted(), 0);

    // "Exit" in the option dialog ends the job without a page; so does an empty list.
    report.askOptions = [](CPrintOptionDlg& dialog) {
        dialog.reject();
        return false;
    };
    EXPECT_FALSE(report.Print(printer));
    QTreeWidget empty;
    empty.setColumnCount(3);
    CReportPrinter nothing;
    Prepare(nothing, &empty, "title", pdf);
    EXPECT_FALSE(nothing.Print(printer));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(ReportPrinting, CancelStopsAfterThePageInHand) {
    QTreeWidget list;
    Fill(list, 1);
    int perPage = 0;
    {
        CReportPrinter probe;
        Prepare(probe, &list, "probe", folder.file("probe.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(probe.Print(printer));
        perPage = probe.Layout().rowsPerPage;
    }
    list.clear();
    Fill(list, perPage * 5);
    CReportPrinter report;
    Prepare(report, &list, "title", folder.file("cancel.pdf"));
    report.afterPage = [](int done, CPrintProgressDlg& progress) {
        if (done == 2) {
            progress.findChild<QPushButton*>("2")->click();
        }
    };
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_FALSE(report.Print(printer));
    EXPECT_EQ(report.Layout().pages, 5);
    EXPECT_EQ(report.PagesPrinted(), 2);
    EXPECT_TRUE(window.isEnabled());
}

}  // namespace
}  // namespace dvr
