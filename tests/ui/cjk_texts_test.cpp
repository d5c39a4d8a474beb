// Korean and Japanese users: Qt's own buttons (message boxes, the print dialog) in their
// language, the file-length list in hours, the camera controls' names, status captions tall
// enough for a CJK line and centred on their fields as English ones are, and Japanese printed
// so that it copies and searches as written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QtMath>
#include <filesystem>

#include "dvr/admin/ui/time_page.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/report_printer.h"
#include "dvr/shell/font_combo.h"
#include "dvr/video/ui/camera_settings_dlg.h"
#include "platform/message_box.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"
#include "tests/support/fake_playback_host.h"
#include "tests/ui/admin_sheet_fixture.h"
#include "tests/ui/screenshots.h"

namespace {

using platform::Language;

struct LanguageCase {
    Language language;
    const char* code;
};

// Uses the program's own message boxes (not a test's answerer) while it lives.
class ScopedWidgetMessageBoxes {
public:
    ScopedWidgetMessageBoxes() { platform::ui::InstallWidgetMessageBoxes(); }

private:
    platform::ScopedHook<platform::MessageBoxPresenter> restore_{
        platform::MessageBoxPresenterSlot(), platform::MessageBoxPresenter()};
    platform::ScopedHook<platform::MessageBoxAnswerer> noAnswerer_{
        platform::MessageBoxAnswererSlot(), platform::MessageBoxAnswerer()};
};

QStringList ButtonTexts(QWidget* window) {
    QStringList texts;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            texts << button->text().remove('&');
        }
    }
    return texts;
}

TEST(QtTexts, MessageBoxButtonsFollowTheLanguage) {
    struct Case {
        Language language;
        const char* code;
        QStringList buttons;
    };
    const Case cases[] = {
        {Language::English, "en", {"Yes", "No"}},
        {Language::Korean, "ko", {"예(Y)", "아니요(N)"}},
        {Language::Japanese, "ja", {"はい(Y)", "いいえ(N)"}},
    };
    ScopedWidgetMessageBoxes widgetBoxes;
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const platform::ui::QtTranslations translations(c.language);
        EXPECT_EQ(translations.Installed(), c.language != Language::English);
        QStringList shown;
        QTimer::singleShot(0, &owner, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = ButtonTexts(box);
            EXPECT_TRUE(testing_support::SaveScreenshot(*box, QString("message_box_") + c.code));
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(platform::ShowMessageBox(nullptr, "Stop recording on all channels?", "NORVI",
                                           platform::MB_YESNO, platform::MB_ICONQUESTION),
                  platform::IDNO);
        shown.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST(QtTexts, ThePrintDialogFollowsTheLanguage) {
    struct Case {
        Language language;
        const char* code;
        const char* print;  // the button that prints
    };
    const Case cases[] = {
        {Language::English, "en", "Print"},
        {Language::Korean, "ko", "인쇄(P)"},
        {Language::Japanese, "ja", "印刷(P)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const platform::ui::QtTranslations translations(c.language);
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ButtonTexts(&dialog).contains(c.print))
            << ButtonTexts(&dialog).join("|").toStdString();
        EXPECT_TRUE(testing_support::SaveScreenshot(dialog, QString("print_dialog_") + c.code));
        dialog.reject();
    }
}

// The main window and its sheet in Korean and Japanese.
class CjkWindow : public admin_testing::AdminSheetTest {};

TEST_F(CjkWindow, FileLengthsAreHoursAndCameraControlsAreNamedInTheLanguage) {
    struct Case {
        Language language;
        const char* first;
        const char* last;
        const char* exitHour;  // an hour of the day keeps the o'clock word
        const char* brightness;
        const char* contrast;
    };
    const Case cases[] = {
        {Language::English, "1hr", "12hr", "5hr", "Brightness", "Contrast"},
        {Language::Korean, "1시간", "12시간", "5시", "밝기", "대비"},
        {Language::Japanese, "1時間", "12時間", "5時", "明るさ", "コントラスト"},
    };
    StartWindow("", 1);
    dialog->OnChannel(1);
    for (const Case& c : cases) {
        platform::Strings::SetLanguage(c.language);
        SCOPED_TRACE(int(c.language));
        {
            dvr::CMyPropertySheet& s = OpenSheet();
            const QStringList lengths = Entries(s.TimePage().Control(dvr::IDC_TIME_FILE_LENGTH));
            ASSERT_EQ(lengths.size(), 12);
            EXPECT_EQ(lengths.front(), c.first);
            EXPECT_EQ(lengths.back(), c.last);
            EXPECT_EQ(Entries(s.TimePage().Control(dvr::IDC_TIME_EXIT_HOUR)).at(6), c.exitHour);
            sheet.reset();
        }
        QStringList names;
        QTimer::singleShot(0, dialog.get(), [&] {
            auto* setup = qobject_cast<dvr::CCameraSettingsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(setup, nullptr);
            for (QLabel* label : setup->findChildren<QLabel*>()) {
                names << label->text();
            }
            setup->accept();
        });
        dialog->OnCameraSetup();
        EXPECT_TRUE(names.contains(c.brightness)) << names.join("|").toStdString();
        EXPECT_TRUE(names.contains(c.contrast)) << names.join("|").toStdString();
    }
}

// The height a line of the label's text takes as the label draws it (with the fonts that
// supply the letters its own font lacks).
int LineHeight(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return qCeil(line.height());
}

// The status captions hold a whole line and stand in the middle of the fields the skin draws
// for them, in every language: a Korean or Japanese line, taller than an English one, as much
// as an English one.
class CjkCaptions : public admin_testing::AdminSheetTest,
                    public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(CjkCaptions, StatusCaptionsHoldAWholeLineInTheMiddleOfTheirFields) {
    platform::Strings::SetLanguage(GetParam().language);
    StartWindow("", 4);
    dialog->show();
    dialog->OnChannel(2);
    dialog->OnRecord();
    dialog->OnChannel(3);
    dialog->OnMotion();
    QCoreApplication::processEvents();
    std::vector<QLabel*> captions;
    for (int id : {dvr::IDC_STATUS_LABEL1, dvr::IDC_STATUS_LABEL2, dvr::IDC_STATUS_LABEL3,
                   dvr::IDC_STATUS_LABEL4}) {
        captions.push_back(qobject_cast<QLabel*>(dialog->Control(id)));
        ASSERT_NE(captions.back(), nullptr);
        ASSERT_FALSE(captions.back()->text().isEmpty()) << id;
        EXPECT_GE(captions.back()->contentsRect().height(), LineHeight(*captions.back()))
            << captions.back()->text().toStdString();
    }
    // The window with the captions and without them: what differs is their letters.
    const QImage shown = dialog->grab().toImage();
    for (QLabel* caption : captions) {
        caption->hide();
    }
    const QImage bare = dialog->grab().toImage();
    for (QLabel* caption : captions) {
        caption->show();
    }
    const auto differ = [](QRgb a, QRgb b, int by) {
        return std::abs(qRed(a) - qRed(b)) > by || std::abs(qGreen(a) - qGreen(b)) > by ||
               std::abs(qBlue(a) - qBlue(b)) > by;
    };
    for (QLabel* caption : captions) {
        SCOPED_TRACE(caption->text().toStdString());
        const QRect place = caption->geometry();
        // The field: the skin's face around the caption's middle, up and down to its frame.
        const int x = place.left() + 1;
        const QRgb face = bare.pixel(x, place.center().y());
        int top = place.center().y();
        while (top > 0 && !differ(bare.pixel(x, top - 1), face, 40)) {
            --top;
        }
        int bottom = place.center().y();
        while (bottom + 1 < bare.height() && !differ(bare.pixel(x, bottom + 1), face, 40)) {
            ++bottom;
        }
        // The rows the caption's letters cover within its field.
        int first = -1;
        int last = -1;
        for (int y = top; y <= bottom; ++y) {
            for (int column = place.left(); column <= place.right(); ++column) {
                if (differ(shown.pixel(column, y), bare.pixel(column, y), 60)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0) << "no letters in the field";
        EXPECT_LE(std::abs((first + last) - (top + bottom)), 2)
            << "letters on rows " << first << "-" << last << " of a field on rows " << top << "-"
            << bottom;
    }
    EXPECT_TRUE(
        testing_support::SaveScreenshot(*dialog, QString("main_window_captions_") + GetParam().code,
                                        captions[0]->geometry().adjusted(-30, -30, 90, 80)));
    dialog->OnChannel(2);
    dialog->OnRecord();
    dialog->OnChannel(3);
    dialog->OnMotion();
}

constexpr LanguageCase kEveryLanguage[] = {
    {Language::English, "en"}, {Language::Korean, "ko"}, {Language::Japanese, "ja"}};
INSTANTIATE_TEST_SUITE_P(EveryLanguage, CjkCaptions, ::testing::ValuesIn(kEveryLanguage),
                         [](const auto& info) { return std::string(info.param.code); });

// The event-log viewer in Japanese prints its list to PDF; pdftotext reads back what it shows.
TEST(CjkPrinting, JapaneseReportCopiesAsWritten) {
    QProcess which;
    which.start("sh", {"-c", "command -v pdftotext"});
    which.waitForFinished();
    if (which.readAllStandardOutput().trimmed().isEmpty()) {
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    }
    testing_support::ScopedEnglishTexts texts;
    platform::Strings::SetLanguage(Language::Japanese);
    testing_support::TempDir folder;
    testing_support::FakePlaybackHost host;
    host.programFolder = folder.str() + "/";
    std::filesystem::create_directories(folder.path() / "LOG");
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 9;
    local.tm_hour = 5;
    const std::string written[] = {"録画停止", "再生", "動き検知停止"};
    std::string day;
    for (const std::string& text : written) {
        ++local.tm_min;
        day += dvr::EventLogWriter::FormatLine(2, 1, text, local) + "\r\n";
    }
    testing_support::WriteFileBytes(folder.str() + "/LOG/20261209.dat", day);
    dvr::CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    static_cast<QAbstractButton*>(viewer.Control(dvr::IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; },
                                           std::chrono::milliseconds(10000)));
    ASSERT_EQ(viewer.List()->model()->rowCount(), 3);

    // With the standard faces (not installed: letters come from fallback fonts) and with a CJK
    // font chosen that draws 生 and its radical ⽣ with one glyph.
    for (const char* face : {"", "Noto Sans CJK JP"}) {
        SCOPED_TRACE(face);
        const std::string pdf = folder.file("report.pdf");
        dvr::CReportPrinter report;
        report.SetParent(&viewer);
        report.SetMainWindow(&viewer);
        report.SetTitle(viewer.PrintTitle());
        report.SetList(viewer.List());
        report.SetHeaderText(viewer.PrintTitle());
        report.SetFooterText("再生と停止");
        report.askOptions = [face](dvr::CPrintOptionDlg& options) {
            QCoreApplication::processEvents();  // the font lists fill once the dialog is up
            for (const char* combo : {"1168", "1171", "1174"}) {
                auto* faces = options.findChild<dvr::CFontCombo*>(combo);
                if (*face != 0) {
                    faces->SelectFace(face);
                    EXPECT_EQ(faces->currentText(), face);
                }
            }
            options.accept();
            return true;
        };
        report.askPrinter = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        QPrinter printer(QPrinter::HighResolution);
        ASSERT_TRUE(report.Print(printer));

        QProcess read;
        read.start("pdftotext", {QString::fromStdString(pdf), "-"});
        ASSERT_TRUE(read.waitForFinished(60000));
        const QString text = QString::fromUtf8(read.readAllStandardOutput());
        for (const std::string& line : written) {
            EXPECT_TRUE(text.contains(QString::fromStdString(line))) << text.toStdString();
        }
        EXPECT_TRUE(text.contains("再生と停止"));
        EXPECT_FALSE(text.contains(QChar(0x2F63)));  // KANGXI RADICAL LIFE for 生
        EXPECT_FALSE(text.contains(QChar(0x2F4C)));  // KANGXI RADICAL STOP for 止
    }
}

}  // namespace
