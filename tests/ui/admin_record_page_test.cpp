// The record page against a running main window: rates, free-space limits, automatic deletion
// and the capture size, with their refusals.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dvr/core/control_ids.h"
#include "tests/ui/admin_sheet_fixture.h"

namespace {

using admin_testing::AdminSheetTest;

TEST_F(AdminSheetTest, TheRecordRateNeverExceedsTheDisplayRate) {
    // Channel 1 starts at display rate 20 and record rate 15. The second argument switches on
    // channels 1 and 2.
    StartWindow("[CH1]\r\nPREVIEW_RATE=20\r\nFRAME_RATE=15\r\n", 2);
    dvr::CMyPropertyPage5& page = OpenSheet().RecordPage();
    // The record list runs from 3 up to the channel's display rate, which is 20 here.
    EXPECT_EQ(Entries(page.RecordList(1)), (QStringList{"3", "5", "7", "10", "15", "20"}));
    EXPECT_EQ(Shown(page.RecordList(1)), "15");

    // Display lists go 3, 5, 7, 10, 15, 20, 25, 30, so index 3 is 10 and index 7 is 30.
    Choose(page.DisplayList(1), 3);  // 10
    // Lowering the display rate to 10 cuts the record list at 10 and pulls the record rate down
    // from 15 to 10.
    EXPECT_EQ(Entries(page.RecordList(1)), (QStringList{"3", "5", "7", "10"}));
    EXPECT_EQ(Shown(page.RecordList(1)), "10");
    EXPECT_EQ(dialog->m_adminEdits.recordRate[1], 10);

    Choose(page.DisplayList(1), 7);  // 30
    // With display rate 30 the record list ends at 25.
    EXPECT_EQ(Entries(page.RecordList(1)), (QStringList{"3", "5", "7", "10", "15", "20", "25"}));
    // Raising the display rate does not raise the record rate back.
    EXPECT_EQ(Shown(page.RecordList(1)), "10");
    // The all-channels list offers up to the lowest display rate of the cameras that are on.
    EXPECT_EQ(Entries(page.Control(dvr::IDC_REC_RECORD_RATE_ALL)),
              (QStringList{"All", "3", "5", "7", "10"}));
}

TEST_F(AdminSheetTest, TheAllChannelListsSkipCamerasThatAreOff) {
    StartWindow("", 2);
    dvr::CMyPropertyPage5& page = OpenSheet().RecordPage();
    // Channels 3 and 4 are off, so their lists are disabled.
    EXPECT_FALSE(page.DisplayList(3)->isEnabled());
    EXPECT_FALSE(page.RecordList(4)->isEnabled());
    EXPECT_FALSE(page.ResolutionList(4)->isEnabled());
    // With "All" first, index 7 here is 25, and index 3 of the record list is 7.
    Choose(page.Control(dvr::IDC_REC_DISPLAY_RATE_ALL), 7);  // 25
    Choose(page.Control(dvr::IDC_REC_RECORD_RATE_ALL), 3);   // 7
    const dvr::AdminEdits& edits = dialog->m_adminEdits;
    EXPECT_EQ(edits.displayRate[1], 25);
    EXPECT_EQ(edits.displayRate[2], 25);
    // Channel 3 is off and keeps its default display rate of 10.
    EXPECT_EQ(edits.displayRate[3], 10);
    EXPECT_EQ(edits.recordRate[2], 7);
    // Channel 4 is off and keeps its default record rate of 5.
    EXPECT_EQ(edits.recordRate[4], 5);
    EXPECT_EQ(Shown(page.DisplayList(2)), "25");
}

TEST_F(AdminSheetTest, RateAndDeletionChangesWaitForChannelsToStop) {
    StartWindow("", 2);
    dialog->OnChannel(1);
    dialog->OnRecord();
    // Channel 1 is recording, which blocks every change below on that channel.
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    dvr::CMyPropertyPage5& page = OpenSheet().RecordPage();
    boxes.clear();
    // Each of these four changes is refused with its own box and put back: 15 returns to 10, 3
    // returns to 5, and the all-channels list returns to "All".
    Choose(page.DisplayList(1), 4);
    Choose(page.RecordList(1), 0);
    Choose(page.Control(dvr::IDC_REC_DISPLAY_RATE_ALL), 2);
    auto* autoDelete = qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_REC_AUTO_DELETE));
    autoDelete->click();
    ASSERT_EQ(boxes.size(), 4u);
    for (const platform::MessageBoxCall& box : boxes) {
        EXPECT_EQ(box.text.substr(0, 22), "First, stop channel th");
        EXPECT_EQ(box.caption, "status");
    }
    EXPECT_EQ(Shown(page.DisplayList(1)), "10");
    EXPECT_EQ(Shown(page.RecordList(1)), "5");
    EXPECT_EQ(Shown(page.Control(dvr::IDC_REC_DISPLAY_RATE_ALL)), "All");
    // Auto deletion starts on, so the refused click leaves it checked.
    EXPECT_TRUE(autoDelete->isChecked());
    EXPECT_EQ(dialog->m_adminEdits.displayRate[1], 10);
    EXPECT_EQ(dialog->m_adminEdits.autoDelete, 1);
    // A channel that is not busy may change.
    Choose(page.DisplayList(2), 4);
    EXPECT_EQ(dialog->m_adminEdits.displayRate[2], 15);
}

TEST_F(AdminSheetTest, AFreeSpaceLimitMustStayBelowTheFreeGigabytes) {
    StartWindow("[HDDSET]\r\nHDD=2\r\n");
    // 102,400,000 × 55 = 5,632,000,000 bytes, which the label shows as 5.5 GB.
    storage.freeBytes = uint64_t(102'400'000) * 55;  // "5.5 GB"
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage5& page = s.RecordPage();
    EXPECT_EQ(qobject_cast<QLabel*>(page.Control(dvr::IDC_REC_RECORD_FREE))->text(),
              QString::fromStdString("(" + dialog->m_paths.recordRoot + ") 5.5 GB"));
    auto* limit = qobject_cast<QLineEdit*>(page.Control(dvr::IDC_REC_RECORD_LIMIT));
    EXPECT_EQ(limit->text(), "2");
    const auto enter = [&](const QString& text) {
        limit->setText(text);
        emit limit->editingFinished();
    };
    boxes.clear();
    // A limit must leave at least 1 GB of free space. 5 exceeds 5.5 − 1 = 4.5, so the field goes
    // back to 2 with a box.
    enter("5");  // the whole free gigabytes: refused
    EXPECT_EQ(limit->text(), "2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please set the HDD space space of 1GB or lower than the remains.");
    EXPECT_EQ(boxes[0].caption, "System");
    // Zero and empty input also go back to 2, but with no box.
    enter("0");  // undone without a word
    EXPECT_EQ(limit->text(), "2");
    enter("");
    EXPECT_EQ(limit->text(), "2");
    EXPECT_EQ(boxes.size(), 1u);
    // 4 is below 4.5, so it is kept in the edits.
    enter("4");
    EXPECT_EQ(dialog->m_adminEdits.recordLimitGb, 4);
    EXPECT_EQ(limit->maxLength(), 3);
    // OK writes the limit to the HDDSET section, logs it and puts it in the window's options.
    s.OkButton()->click();
    EXPECT_EQ(Setting("HDDSET", "HDD"), "4");
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "Free space setting change:4GB")));
    EXPECT_EQ(dialog->m_options.recordLimitGb, 4);
}

TEST_F(AdminSheetTest, HighResolutionRestartsTheCaptureAtOnceAtFifteenFrames) {
    // Channel 1 starts at display rate 25 and record rate 20.
    StartWindow("[CH1]\r\nPREVIEW_RATE=25\r\nFRAME_RATE=20\r\n", 2);
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage5& page = s.RecordPage();
    EXPECT_EQ(Entries(page.ResolutionList(1)),
              (QStringList{"Regular ( 320*240 )", "High ( 640*480 )"}));
    // High resolution takes effect at once. The option, settings file, log and capture width
    // change, and the display rate drops to 15, which clips the record rate from 20 to 15.
    Choose(page.ResolutionList(1), 1);
    EXPECT_EQ(dialog->m_options.channel[1].resolution, 2);
    EXPECT_EQ(dialog->m_options.channel[1].displayRate, 15);
    EXPECT_EQ(dialog->m_channels.captureWidth[1], 640);
    EXPECT_EQ(dialog->m_published.Current()->channel[1].resolution, 2);
    EXPECT_EQ(Setting("CH1", "RESOLUTION"), "2");
    EXPECT_EQ(Setting("CH1", "PREVIEW_RATE"), "15");
    EXPECT_TRUE(Logged(LogLine(6, "CH1", "change of screen quality:High Resolution")));
    EXPECT_EQ(Shown(page.DisplayList(1)), "15");
    EXPECT_EQ(Shown(page.RecordList(1)), "15");
    // Frames come at the new size.
    dialog->m_channels.frameSeen[1] = 0;
    EXPECT_TRUE(PumpUntil([&] { return dialog->m_channels.frameSeen[1] != 0; }, 5));
    // The size is in force whatever the sheet ends with.
    s.CancelButton()->click();
    EXPECT_EQ(dialog->m_options.channel[1].resolution, 2);

    // A recording channel keeps its size.
    dialog->OnChannel(2);
    dialog->OnRecord();
    dvr::CMyPropertyPage5& again = OpenSheet().RecordPage();
    boxes.clear();
    // Channel 2 is recording, so the change is refused: the list goes back to Regular, one box
    // appears and nothing is written.
    Choose(again.ResolutionList(2), 1);
    EXPECT_EQ(Shown(again.ResolutionList(2)), "Regular ( 320*240 )");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "status");
    EXPECT_EQ(dialog->m_options.channel[2].resolution, 1);
    EXPECT_FALSE(Setting("CH2", "RESOLUTION"));
}

}  // namespace
