// Printing the event list: a three-page report of the viewer's rows printed to PDF and read
// back with pdftotext (page numbers, header, rows, footer), its first page drawn as PNG; the
// page-number text never read as a format; refusals and Cancel give the window back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/report_printer.h"
#include "dvr/shell/font_combo.h"
#include "platform/message_box.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/clipped_text.h"
#include "tests/ui/report_pdf.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;
using testing_support::PdfText;
using testing_support::PdfWord;
using testing_support::PdfWordBoxes;
using testing_support::PdfWords;

QString ScreenshotPath(const QString& name) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The first page as <build>/screenshots/<name>.png, for people to look at.
void RenderFirstPage(const std::string& pdf, const std::string& name) {
    QProcess render;
    render.start("pdftoppm",
                 {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile",
                  QString::fromStdString(pdf), ScreenshotPath(QString::fromStdString(name))});
    render.waitForFinished(60000);
}

class ReportPrinting : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    void SetUp() override {
        if (!testing_support::HavePdfToText()) {
            GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
        }
        host.programFolder = folder.str() + "/";
        fs::create_directories(folder.path() / "LOG");
    }
    // A report job that prints to pdf without asking, with the options as the dialog keeps
    // them (after what change does to its controls).
    void Prepare(CReportPrinter& report, QAbstractItemView* list, const std::string& title,
                 const std::string& pdf, const std::function<void(CPrintOptionDlg&)>& change = {}) {
        testing_support::PrepareReportToPdf(report, &window, list, title, pdf, change);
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
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; }));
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
    EXPECT_EQ(testing_support::CountOf(pages[2], " event "), 3);
    EXPECT_EQ(testing_support::CountOf(text, " event "), lines);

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

// A long event wraps within its row: the whole of it is on paper, and the rows after it stay.
TEST_F(ReportPrinting, ALongEventIsPrintedWhole) {
    const std::string longEvent =
        " 2 of the chosen recordings could not be copied and stay in the list.";
    const std::string endless = " " + std::string(300, 'W') + "-end";  // one word, no break
    std::string day;
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    for (const std::string& event :
         {std::string(" program start"), longEvent, endless, std::string(" program exit")}) {
        ++local.tm_min;
        day += EventLogWriter::FormatLine(12, 0, event, local) + "\r\n";
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; }));
    ASSERT_EQ(viewer.List()->model()->rowCount(), 4);

    const std::string pdf = folder.file("long.pdf");
    CReportPrinter report;
    Prepare(report, viewer.List(), viewer.PrintTitle(), pdf);
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
    const std::string words = PdfWords(pdf);
    EXPECT_NE(words.find("could not be copied and stay in the list."), std::string::npos) << words;
    QString unbroken = QString::fromStdString(words);
    unbroken.remove(' ');
    EXPECT_TRUE(unbroken.contains(QString::fromStdString(std::string(300, 'W') + "-end"))) << words;
    EXPECT_NE(words.find("program start"), std::string::npos);
    EXPECT_NE(words.find("program exit"), std::string::npos);
    RenderFirstPage(pdf, "report_long_event");
}

// Korean and Japanese rows read back from the PDF as written, punctuation too, and their
// letters keep clear of the rules: rows are as high as the letters' font needs.
TEST_F(ReportPrinting, KoreanAndJapaneseRowsReadBackAsWrittenAndKeepClearOfTheRules) {
    const struct {
        platform::Language language;
        std::vector<std::string> events;
    } cases[] = {
        {platform::Language::Korean,
         {"변경:정문카메라", "녹화 시작, 채널 2.", "설정 변경: 후문카메라, 주차장."}},
        {platform::Language::Japanese,
         {"変更:正面玄関カメラ", "録画開始、チャンネル2。", "設定変更: 裏口カメラ, 駐車場."}},
    };
    for (const auto& c : cases) {
        for (const char* face : {"", "DejaVu Sans", "Noto Sans CJK KR", "Noto Sans CJK JP",
                                 "Noto Serif CJK KR", "VL Gothic", "VL PGothic"}) {
            SCOPED_TRACE(testing_support::LanguageName(c.language) + " in " + face);
            testing_support::ScopedLanguage language(c.language);
            QTreeWidget list;
            Fill(list, 0);
            for (const std::string& event : c.events) {
                auto* item = new QTreeWidgetItem(&list);
                item->setText(0, "2026-12-09 05:00:00");
                item->setText(1, "SYS");
                item->setText(2, QString::fromStdString(event));
            }
            const std::string pdf = folder.file("cjk.pdf");
            CReportPrinter report;
            Prepare(report, &list, "title", pdf, [face](CPrintOptionDlg& dialog) {
                if (*face != 0) {  // else the standard faces
                    for (CFontCombo* combo :
                         {dialog.HeaderPage()->HeaderFont(), dialog.HeaderPage()->BodyFont(),
                          dialog.HeaderPage()->FooterFont()}) {
                        combo->SelectFace(face);
                    }
                }
            });
            QPrinter printer(QPrinter::HighResolution);
            ASSERT_TRUE(report.Print(printer));
            const std::string words = PdfWords(pdf);
            for (const std::string& event : c.events) {
                EXPECT_NE(words.find(event), std::string::npos) << event << " in " << words;
            }
            // The event rows one under another: between one row's letters and the next row's,
            // room for the rules and their margins.
            std::vector<PdfWord> rows;
            for (const PdfWord& word : PdfWordBoxes(pdf)) {
                for (const std::string& event : c.events) {
                    if (word.text == event.substr(0, event.find(' '))) {
                        rows.push_back(word);
                    }
                }
            }
            if (*face == 0) {
                RenderFirstPage(pdf, "report_" + testing_support::LanguageName(c.language));
            }
            ASSERT_EQ(rows.size(), c.events.size()) << words;
            for (size_t i = 1; i < rows.size(); ++i) {
                const double height = rows[i - 1].yMax - rows[i - 1].yMin;
                const double gap = rows[i].yMin - rows[i - 1].yMax;
                EXPECT_GE(gap, 0.15 * height) << rows[i - 1].text << " / " << rows[i].text;
            }
        }
    }
}

// The report's title and page number keep clear of the table's top rule as a row keeps clear
// of its rules, in every language: Japanese letters from a taller fallback font too.
TEST_F(ReportPrinting, TheTitleKeepsClearOfTheTablesTopRuleInEveryLanguage) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    local.tm_hour = 5;
    testing_support::WriteFileBytes(
        folder.str() + "/LOG/20261209.dat",
        EventLogWriter::FormatLine(12, 0, " program start", local) + "\r\n");
    for (platform::Language language :
         {platform::Language::English, platform::Language::Korean, platform::Language::Japanese}) {
        SCOPED_TRACE(testing_support::LanguageName(language));
        testing_support::ScopedLanguage shown(language);
        CEventLogDlg viewer(host, nullptr);
        viewer.setAttribute(Qt::WA_DeleteOnClose, false);
        static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
        ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; }));
        const std::string pdf = folder.file("title.pdf");
        CReportPrinter report;
        Prepare(report, viewer.List(), viewer.PrintTitle(), pdf);
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(report.Print(printer));

        // On the first page's picture: the top rule (the first row dark across most of the
        // page) and the header's letters above it (title and page number), the rule's grey
        // edge left out.
        constexpr int kDpi = 288;
        const QString png = QString::fromStdString(folder.file("title"));
        QProcess render;
        render.start("pdftoppm", {"-png", "-r", QString::number(kDpi), "-f", "1", "-l", "1",
                                  "-singlefile", QString::fromStdString(pdf), png});
        ASSERT_TRUE(render.waitForFinished(60000));
        const QImage page = QImage(png + ".png").convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(page.isNull());
        const auto darkIn = [&page](int y, int below) {
            const uchar* row = page.constScanLine(y);
            return int(
                std::count_if(row, row + page.width(), [below](uchar v) { return v < below; }));
        };
        int rule = 0;
        while (rule < page.height() && darkIn(rule, 200) < page.width() / 2) {
            ++rule;
        }
        ASSERT_LT(rule, page.height()) << "no table on the page";
        int inkBottom = rule - 1;
        while (inkBottom >= 0 &&
               (darkIn(inkBottom, 128) == 0 || darkIn(inkBottom, 200) > page.width() / 4)) {
            --inkBottom;
        }
        int inkTop = inkBottom;
        while (inkTop > 0 && darkIn(inkTop - 1, 128) > 0) {
            --inkTop;
        }
        ASSERT_GE(inkBottom, 0) << "no header above the table";
        const double gap = (rule - inkBottom - 1) * 72.0 / kDpi;
        const double height = (inkBottom - inkTop + 1) * 72.0 / kDpi;
        // As much room as the rows keep to their rules.
        EXPECT_GE(gap, 0.15 * height) << "the header's letters, " << height << " pt high, stand "
                                      << gap << " pt above the top rule";
    }
}

// Cells found short enough to print on one line without laying their text out print exactly
// as when every cell is laid out: the same rows, lines, pages and every word in its place.
TEST_F(ReportPrinting, CellsFoundShortPrintAsWhenEachIsLaidOut) {
    const std::vector<std::string> events = {
        " program start",
        " 2 of the chosen recordings could not be copied and stay in the list, twice over.",
        " " + std::string(120, 'W') + "-end",  // one word, no break
        " 녹화 시작, 채널 2.",                 // letters from a fallback font
        " tab\there",
    };
    std::string day;
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    for (int i = 0; i < 60; ++i) {  // each event met again, over pages
        local.tm_sec = i;
        day += EventLogWriter::FormatLine(2 + i % 11, i % 5, events[size_t(i) % events.size()],
                                          local) +
               "\r\n";
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.show();
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; }));
    ASSERT_EQ(viewer.RowCount(), 60);
    // The columns as they stay: the last one narrowed beside the scroll bar.
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return viewer.List()->verticalScrollBar()->isVisible(); }));

    std::vector<ReportLayout> layouts;
    std::vector<std::vector<PdfWord>> words;
    for (bool layOutEveryCell : {true, false}) {
        SCOPED_TRACE(layOutEveryCell);
        const std::string pdf = folder.file(layOutEveryCell ? "every.pdf" : "found.pdf");
        CReportPrinter report;
        Prepare(report, viewer.List(), viewer.PrintTitle(), pdf);
        report.layOutEveryCell = layOutEveryCell;
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(report.Print(printer));
        layouts.push_back(report.Layout());
        words.push_back(PdfWordBoxes(pdf));
    }
    EXPECT_EQ(layouts[1].rowHeight, layouts[0].rowHeight);
    EXPECT_EQ(layouts[1].rowLines, layouts[0].rowLines);
    EXPECT_EQ(layouts[1].pageStarts, layouts[0].pageStarts);
    EXPECT_GT(layouts[0].pages, 1);
    EXPECT_GT(*std::max_element(layouts[0].rowLines.begin(), layouts[0].rowLines.end()), 1);
    ASSERT_FALSE(words[0].empty());
    ASSERT_EQ(words[1].size(), words[0].size());
    for (size_t i = 0; i < words[0].size(); ++i) {
        const PdfWord& found = words[1][i];
        const PdfWord& laidOut = words[0][i];
        ASSERT_TRUE(found == laidOut)
            << i << ": " << found.text << " " << found.xMin << "," << found.yMin << " / "
            << laidOut.text << " " << laidOut.xMin << "," << laidOut.yMin;
    }
}

// A Korean desktop: the process starts in a Korean locale, and the text shaper takes its
// language from that locale once, at its first use. Only a process started so shows what a
// Korean user prints, so the report below is printed by a child process of this program.
constexpr const char* kKoreanReportPdf = "NORVI_KOREAN_REPORT_PDF";

// Event texts as the program logs them: a channel renamed, a skipped deletion, a comma.
std::vector<std::string> KoreanEvents() {
    using platform::Language;
    using platform::Strings;
    return {Strings::Get(IDS_CHANNEL_NAME_CHANGE, Language::Korean) + ":정문카메라",
            Strings::Get(IDS_AUTO_DELETION_NO_FOLDER, Language::Korean), "녹화 시작, 채널 2."};
}

// The compiled Korean locale in folder (for LOCPATH); empty when it cannot be made.
std::string MakeKoreanLocale(const std::string& folder) {
    QProcess localedef;
    localedef.start("localedef", {"-i", "ko_KR", "-f", "UTF-8",
                                  QString::fromStdString(folder + "/ko_KR.UTF-8")});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
        return {};
    }
    return folder;
}

class ReportPrintingChild : public ReportPrinting {};

// The child: the viewer lists the day's Korean events in the interface's own language and
// prints them to the PDF named in its environment, in the option dialog's standard faces.
TEST_F(ReportPrintingChild, PrintTheKoreanEventList) {
    const char* pdf = std::getenv(kKoreanReportPdf);
    if (pdf == nullptr) {
        GTEST_SKIP() << "runs only as the Korean process the report test starts";
    }
    // The C library's locale, not only the texts': the shaper's language comes from it.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "ko_KR.UTF-8");
    testing_support::ScopedLanguage korean(platform::Strings::LanguageFromLocale());
    ASSERT_EQ(platform::Strings::CurrentLanguage(), platform::Language::Korean);
    std::string day;
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    for (const std::string& event : KoreanEvents()) {
        ++local.tm_min;
        day += EventLogWriter::FormatLine(kEventSystem, 1, event, local) + "\r\n";
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] {
        return viewer.SearchesFinished() > 0 &&
               viewer.List()->model()->rowCount() == int(KoreanEvents().size());
    }));
    CReportPrinter report;
    // The option dialog as the user sees it: its lists filled, its faces and sizes unchanged.
    Prepare(report, viewer.List(), viewer.PrintTitle(), pdf,
            [](CPrintOptionDlg&) { QCoreApplication::processEvents(); });
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(report.Print(printer));
}

// Korean events printed on a Korean desktop read back as written, their colons, commas and
// full stops too.
TEST_F(ReportPrinting, KoreanEventsPrintedOnAKoreanDesktopReadBackAsWritten) {
    const std::string locales = MakeKoreanLocale(folder.str());
    ASSERT_FALSE(locales.empty()) << "localedef could not make ko_KR.UTF-8 (package locales)";
    const std::string pdf = folder.file("korean.pdf");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCPATH", QString::fromStdString(locales));
    env.insert("LANG", "ko_KR.UTF-8");
    env.insert("LC_ALL", "ko_KR.UTF-8");
    env.insert(kKoreanReportPdf, QString::fromStdString(pdf));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ReportPrintingChild.PrintTheKoreanEventList"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;
    ASSERT_TRUE(fs::exists(pdf)) << output;
    const std::string words = PdfWords(pdf);
    for (const std::string& event : KoreanEvents()) {
        EXPECT_NE(words.find(event), std::string::npos) << event << " in " << words;
    }
    EXPECT_NE(words.find(platform::Strings::Get(IDS_LOG_TAB_ALL, platform::Language::Korean)),
              std::string::npos)
        << words;
    EXPECT_NE(words.find(kReportFooter), std::string::npos) << words;  // Latin text as well
    RenderFirstPage(pdf, "report_korean_desktop");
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
