// The player over two years of hour folders (two channels whose recordings share their names
// where both recorded, as cameras started together name them): the whole range listed newest first,
// sorted by every heading with the chosen rows and the open one kept, "<<" and ">>" walking in time
// whatever the sort, a recording played, and chosen rows deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/player_dialog_fixture.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;
using playback_testing::RecordingName;
using player_testing::PlayerDialog;
using testing_support::CellText;
using testing_support::ChooseRow;
using testing_support::ListRows;

class PlayerYears : public PlayerDialog {
protected:
    void SetUp() override {
        PlayerDialog::SetUp();  // the real recordings, on 2026-12-09
        // Every hour of the two years before: a recording or a clip of the first channel, and
        // of the same name of the second every fourth hour, of sizes that differ (sparse, so
        // they cost no disk).
        std::tm day{};
        day.tm_year = 2024 - 1900;
        day.tm_mon = 11;
        day.tm_mday = 9;
        day.tm_hour = 12;
        const std::string root = (tree.path() / "rec").string() + "/";
        const auto dayKey = [](const std::tm& date) {
            return ((date.tm_year + 1900) * 100 + date.tm_mon + 1) * 100 + date.tm_mday;
        };
        for (std::mktime(&day); dayKey(day) < 20261209; ++day.tm_mday, std::mktime(&day)) {
            for (int hour = 0; hour < 24; ++hour) {
                char folder[48];
                std::snprintf(folder, sizeof folder, "%04d%02d%02d%02d", day.tm_year + 1900,
                              day.tm_mon + 1, day.tm_mday, hour);
                const std::string name = RecordingName(folder, 0, hour % 5 == 0 ? 'M' : 'S');
                const std::string hourFolder = root + folder;
                ASSERT_EQ(::mkdir(hourFolder.c_str(), 0755), 0);
                // The second channel every fourth hour: fewer folders to make.
                for (int ch = 1; ch <= (hour % 4 == 3 ? 2 : 1); ++ch) {
                    const std::string channel = hourFolder + "/CH" + std::to_string(ch);
                    ASSERT_EQ(::mkdir(channel.c_str(), 0755), 0);
                    const int file = ::open((channel + "/" + name).c_str(),
                                            O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                    ASSERT_GE(file, 0);
                    EXPECT_EQ(::ftruncate(file, off_t(fillers % 997) * 1024 + ch), 0);
                    ::close(file);
                    ++fillers;
                }
            }
        }
    }
    // The two years and the day of the real recordings, every hour.
    void SearchAll(CPlayerDlg& dialog) {
        pickedDate = "2024-12-09";
        Button(dialog, IDC_PLAYER_FROM_CALENDAR)->click();
        pickedDate = "2026-12-09";
        Button(dialog, IDC_PLAYER_TO_CALENDAR)->click();
        static_cast<QComboBox*>(dialog.Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(0);
        static_cast<QComboBox*>(dialog.Control(IDC_PLAYER_TO_HOUR))->setCurrentIndex(23);
        Search(dialog);
    }
    static int RowOf(CPlayerDlg& dialog, const std::string& fileName, const std::string& channel) {
        for (int row = 0; row < ListRows(*dialog.List()); ++row) {
            const RecordingRow recording = dialog.RowAt(row);
            if (recording.fileName == fileName && recording.channel == channel) {
                return row;
            }
        }
        return -1;
    }
    static std::set<std::string> Chosen(CPlayerDlg& dialog) {
        std::set<std::string> chosen;
        for (int row : dialog.SelectedRows()) {
            chosen.insert(RecordingPath("", dialog.RowAt(row)));
        }
        return chosen;
    }
    // The column's text of a row as the sort compares it: sizes by their number.
    static QString SortText(CPlayerDlg& dialog, int row, int column) {
        QString text = CellText(*dialog.List(), row, column);
        if (column == 3) {
            text = QString(text).remove(',').remove("KB");
            text = text.rightJustified(12, '0');
        }
        return text;
    }
    std::string Shown(CPlayerDlg& dialog) const {
        return fs::relative(dialog.CurrentPath(), tree.path() / "rec").string();
    }

    int fillers = 0;
};

TEST_F(PlayerYears, ListsSortsWalksAndPlaysYearsOfHours) {
    auto dialog = Open();
    SearchAll(*dialog);
    const int rows = fillers + 4;
    ASSERT_EQ(ListRows(*dialog->List()), rows);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), QString("Total : %1 .").arg(rows));
    EXPECT_EQ(CellText(*dialog->List(), 0, 0).toStdString(),
              RecordingName("2026120905", 20, 'S').substr(0, 37));
    for (int row = 1; row < rows; ++row) {
        ASSERT_GE(CellText(*dialog->List(), row - 1, 0), CellText(*dialog->List(), row, 0)) << row;
    }

    // Rows chosen across the years, and one open.
    const std::string open = RecordingName("2026120904", 5, 'M');
    ClickRow(*dialog, RowOf(*dialog, open, "CH1"));
    ASSERT_EQ(dialog->State(), PlaybackState::Paused);
    for (int row : {3, 5000, 20000, rows - 1}) {
        ChooseRow(*dialog->List(), row);
    }
    const std::set<std::string> chosen = Chosen(*dialog);
    ASSERT_EQ(chosen.size(), 5u);

    // Every heading, both ways: the rows in that order, equal ones in time order, the chosen
    // rows and the open one where they were.
    QHeaderView* headings = dialog->List()->horizontalHeader();
    for (int column : {1, 2, 3, 4, 0}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message() << "column " << column << " order " << order);
            headings->setSortIndicator(column, order);
            for (int row = 1; row < rows; ++row) {
                const QString above = SortText(*dialog, row - 1, column);
                const QString below = SortText(*dialog, row, column);
                ASSERT_TRUE(order == Qt::AscendingOrder ? above <= below : above >= below)
                    << row << ": " << above.toStdString() << " " << below.toStdString();
                if (above == below && column != 0) {
                    const QString before = CellText(*dialog->List(), row - 1, 0);
                    const QString after = CellText(*dialog->List(), row, 0);
                    ASSERT_TRUE(order == Qt::AscendingOrder ? before <= after : before >= after)
                        << row;
                }
            }
            EXPECT_EQ(Chosen(*dialog), chosen);
            EXPECT_EQ(dialog->RowAt(dialog->CurrentRow()).fileName, open);
        }
    }

    // Sorted by size, the arrows still walk in time, across the day and into the years.
    headings->setSortIndicator(3, Qt::DescendingOrder);
    Button(*dialog, IDC_PLAYER_NEWER)->click();
    EXPECT_EQ(Shown(*dialog), "2026120905/CH2/" + RecordingName("2026120905", 1, 'S'));
    Button(*dialog, IDC_PLAYER_NEWER)->click();
    EXPECT_EQ(Shown(*dialog), "2026120905/CH1/" + RecordingName("2026120905", 20, 'S'));
    Button(*dialog, IDC_PLAYER_NEWER)->click();  // the newest: it stays
    EXPECT_EQ(Shown(*dialog), "2026120905/CH1/" + RecordingName("2026120905", 20, 'S'));
    for (const char* step : {"2026120905/CH2/", "2026120904/CH1/", "2026120903/CH1/"}) {
        Button(*dialog, IDC_PLAYER_OLDER)->click();
        EXPECT_EQ(Shown(*dialog).substr(0, 15), step);
    }
    // Into the years: the two channels' recordings of the same name, the second channel's
    // first going back, then the first's.
    const std::string lastFiller = RecordingName("2026120823", 0, 'S');
    Button(*dialog, IDC_PLAYER_OLDER)->click();
    EXPECT_EQ(Shown(*dialog), "2026120823/CH2/" + lastFiller);
    Button(*dialog, IDC_PLAYER_OLDER)->click();
    EXPECT_EQ(Shown(*dialog), "2026120823/CH1/" + lastFiller);
    EXPECT_EQ(dialog->RowAt(dialog->CurrentRow()).channel, "CH1");

    // The newest recording played from its first frame.
    ClickRow(*dialog, RowOf(*dialog, RecordingName("2026120905", 20, 'S'), "CH1"));
    Button(*dialog, IDC_PLAYER_PLAY)->click();
    PlayFor(*dialog, 1.0);
    EXPECT_EQ(ShownNumber(*dialog), 5);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/5");

    // The chosen rows deleted, sorted by channel: exactly their files go.
    headings->setSortIndicator(1, Qt::AscendingOrder);
    dialog->List()->clearSelection();
    const std::vector<int> doomed = {7, rows / 2, rows - 3};
    std::set<std::string> gone;
    for (int row : doomed) {
        ChooseRow(*dialog->List(), row);
        gone.insert(RecordingPath(host.recordRoot, dialog->RowAt(row)));
    }
    Key(dialog->List(), Qt::Key_Delete);
    for (const std::string& path : gone) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    EXPECT_EQ(ListRows(*dialog->List()), rows - 3);
    for (int row = 0; row < ListRows(*dialog->List()); ++row) {
        ASSERT_EQ(gone.count(RecordingPath(host.recordRoot, dialog->RowAt(row))), 0u) << row;
    }
    EXPECT_EQ(testing_support::FilesBelow(host.recordRoot).size(), size_t(rows - 3));
}

}  // namespace
}  // namespace dvr
