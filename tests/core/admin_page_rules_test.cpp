// The rules the administration pages check: rate lists, channel names, free-space limits and
// the choice of a root.
#include "dvr/admin/admin_page_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dvr/core/string_ids.h"
#include "tests/support/fake_storage.h"
#include "tests/support/test_support.h"

namespace {

// The record list is 3, 5, 7, 10, 15, 20, 25, cut at the display rate. For example, 12 stops at 10
// and 30 stops at 25. A display rate under 3 still leaves 3.
TEST(AdminPageRulesTest, RecordListsNeverOfferMoreThanTheDisplayRate) {
    const struct {
        int display;
        std::vector<int> offered;
    } cases[] = {
        {3, {3}},
        {10, {3, 5, 7, 10}},
        {12, {3, 5, 7, 10}},
        {25, {3, 5, 7, 10, 15, 20, 25}},
        {30, {3, 5, 7, 10, 15, 20, 25}},
        {1, {3}},  // a rate below every entry still leaves one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dvr::RecordRatesUpTo(c.display), c.offered) << c.display;
    }
    // 30 is past the last record entry, so it gives index 6. The display index of 12 falls back to
    // the entry for 10, at index 3.
    EXPECT_EQ(dvr::RecordRateIndex(30), 6);
    EXPECT_EQ(dvr::DisplayRateIndex(30), 7);
    EXPECT_EQ(dvr::DisplayRateIndex(12), 3);  // "10"
    EXPECT_EQ(dvr::DisplayRateIndex(1), 0);
}

// A name may have at most 8 characters and at most 21 bytes in UTF-8. Seven Hangul syllables take
// 21 bytes and pass; eight take 24 and fail. Any space, tab or punctuation is refused, and an
// empty name passes while typing.
TEST(AdminPageRulesTest, ChannelNamesAreLettersAndDigitsThatFitTheFile) {
    const struct {
        const char* name;
        bool acceptable;
    } cases[] = {
        {"", true},  // while typing
        {"Gate1", true},
        {"ABCDEFGH", true},
        {"ABCDEFGHI", false},         // a ninth character
        {"가나다라마바사", true},     // 21 bytes
        {"가나다라마바사아", false},  // 8 characters, but 24 bytes: the file reads back 21
        {"カメラ1", true},
        {"a b", false},
        {"a-b", false},
        {"a;b", false},
        {"a/b", false},
        {"a\tb", false},
        {"(1)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dvr::ChannelNameAcceptable(c.name), c.acceptable) << c.name;
    }
}

// Index 0 is not a channel. Channels 1 to 4 must be non-empty and distinct, ignoring case, so
// "door" clashes with "Door".
TEST(AdminPageRulesTest, FourNamesMustBeSetAndDifferWithoutRegardToCase) {
    dvr::PerChannel<std::string> names{"", "Door", "Yard", "Hall", "Shop"};
    EXPECT_TRUE(dvr::ChannelNamesValid(names));
    names[4] = "door";
    EXPECT_FALSE(dvr::ChannelNamesValid(names));
    names[4] = "";
    EXPECT_FALSE(dvr::ChannelNamesValid(names));
}

// Free space is given in tenths of a gigabyte, so 55 means 5.5. The limit must be below the whole
// part, 5, so 4 is accepted and 5 refused. "0" or an empty entry restores the old value.
TEST(AdminPageRulesTest, ALimitMustStayBelowTheWholeFreeGigabytes) {
    using dvr::LimitVerdict;
    const int free = 55;  // 5.5
    EXPECT_EQ(dvr::CheckFreeSpaceLimit("4", free), LimitVerdict::Accept);
    EXPECT_EQ(dvr::CheckFreeSpaceLimit("5", free), LimitVerdict::Refuse);
    EXPECT_EQ(dvr::CheckFreeSpaceLimit("0", free), LimitVerdict::Restore);
    EXPECT_EQ(dvr::CheckFreeSpaceLimit("", free), LimitVerdict::Restore);
    EXPECT_EQ(dvr::FreeSpaceText("/data", 55), "(/data) 5.5 GB");
}

// Choose wraps ChooseRoot with the fake storage, and Folder creates a real directory under the
// temporary one.
class ChooseRootTest : public ::testing::Test {
protected:
    dvr::RootChoice Choose(const std::string& folder, const std::string& other, bool record) {
        return dvr::ChooseRoot(folder, other, record, storage);
    }
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(dir.path() / name);
        return dir.file(name);
    }

    testing_support::TempDir dir;
    testing_support::FakeStorage storage;
};

// The root is the chosen folder plus "/Media_Data", with any trailing slash dropped. A refusalText
// of 0 means accepted.
TEST_F(ChooseRootTest, TheRootIsTheFolderWithMediaData) {
    const std::string video = Folder("Video");
    EXPECT_EQ(Choose(video, "", true).root, video + "/Media_Data");
    EXPECT_EQ(Choose(video + "/", "", true).root, video + "/Media_Data");
    EXPECT_EQ(Choose(video, "", true).refusalText, 0);
}

// Any folder under rejectedPrefix is refused. The space rule needs more than 512,000,000 bytes
// counted in whole blocks of 102,400,000. 614,399,999 bytes makes 5 blocks, exactly 512,000,000,
// and is refused; 614,400,000 makes 6 blocks and is accepted. A missing folder is refused.
TEST_F(ChooseRootTest, RefusesWhatCouldNotHoldRecordings) {
    const std::string video = Folder("Video");
    storage.rejectedPrefix = video;  // a network share, say
    EXPECT_EQ(Choose(video, "", true).refusalText, dvr::IDS_WRONG_DIRECTORY);
    storage.rejectedPrefix.clear();
    // More than 500 units of 1,024,000 bytes, counted in whole blocks of 102,400,000.
    storage.freeBytes = 614'399'999;
    EXPECT_EQ(Choose(video, "", false).refusalText, dvr::IDS_WRONG_DIRECTORY);
    storage.freeBytes = 614'400'000;
    EXPECT_EQ(Choose(video, "", false).refusalText, 0);
    EXPECT_EQ(Choose(dir.file("missing"), "", false).refusalText, dvr::IDS_WRONG_DIRECTORY);
}

// When the chosen root equals the other one, a trailing slash aside, the refusal text depends on
// whether the record or the backup root is being chosen. A symbolic link to the same folder is
// still the same root.
TEST_F(ChooseRootTest, TheTwoRootsMayNeitherMeetNorNest) {
    const std::string video = Folder("Video");
    const std::string other = video + "/Media_Data";
    const auto same = Choose(video, other + "/", true);
    EXPECT_EQ(same.refusalText, dvr::IDS_SAME_RECORD_DIRECTORY);
    EXPECT_EQ(same.refusalCaption, dvr::IDS_RECORD_DIRECTORY);
    EXPECT_EQ(Choose(video, other, false).refusalText, dvr::IDS_SAME_BACKUP_DIRECTORY);
    // Through a link it is still the same place.
    std::filesystem::create_directory_symlink(video, dir.file("link"));
    EXPECT_EQ(Choose(dir.file("link"), other, false).refusalText, dvr::IDS_SAME_BACKUP_DIRECTORY);
    // One inside the other, either way round.
    std::filesystem::create_directories(other + "/inner");
    // A root inside the other is refused, and so is one that contains the other.
    EXPECT_EQ(Choose(other + "/inner", other, true).refusalText, dvr::IDS_NESTED_ROOTS);
    // dir/Media_Data and dir/Video/Media_Data do not contain each other, so this one is accepted.
    EXPECT_EQ(Choose(dir.str(), other, true).refusalText, 0);  // dir/Media_Data is apart
    EXPECT_EQ(Choose(video, video + "/Media_Data/x/Media_Data", true).refusalText,
              dvr::IDS_NESTED_ROOTS);
}

}  // namespace
