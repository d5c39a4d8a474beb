// Trendlomark's string tables: the same numbers in each language, sorted, translated.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string_view>

#include "platform/strings.h"
#include "resources/strings/trendlomark_strings.h"
#include "settings_app/string_ids.h"
#include "tests/support/trendlomark_test_support.h"

namespace {

using platform::Language;
using platform::StringEntry;

// Duplicate ids collapse into one, so only which numbers appear is compared.
std::set<int> IdsOf(std::span<const StringEntry> table) {
    std::set<int> ids;
    for (const StringEntry& e : table) {
        ids.insert(e.id);
    }
    return ids;
}

TEST(TrendlomarkStringTables, SameNumbersInEveryLanguageSortedAndTranslated) {
    const platform::StringTables tables = resources::TrendlomarkStringTables();
    for (auto table : {tables.english, tables.korean, tables.japanese}) {
        // Strictly increasing ids also mean no id appears twice within a table.
        for (std::size_t i = 1; i < table.size(); ++i) {
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        for (const StringEntry& e : table) {
            // The program fills no number into these texts itself.
            EXPECT_EQ(std::string_view(e.text).find('%'), std::string_view::npos) << e.id;
            EXPECT_FALSE(std::string_view(e.text).empty()) << e.id;
        }
    }
    // Korean and Japanese must have exactly the English ids, no more and no fewer.
    EXPECT_EQ(IdsOf(tables.korean), IdsOf(tables.english));
    EXPECT_EQ(IdsOf(tables.japanese), IdsOf(tables.english));
    // Names of the services and the OK button (as NORVI's and Lumvik's) stay as they are;
    // everything else is translated.
    const std::set<int> neutral = {trendlomark::IDS_SMS_OR_VMS_CAPTION, trendlomark::IDS_FORM_OK};
    // In the Korean and Japanese tables, a text made only of ASCII bytes counts as untranslated
    // unless its id is one of the neutral ones. Empty texts are already refused above.
    for (auto table : {tables.korean, tables.japanese}) {
        for (const StringEntry& e : table) {
            const std::string_view text(e.text);
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
                // Cast first because char may be signed; any byte of 0x80 or more makes the text
                // non-ASCII.
                return static_cast<unsigned char>(c) < 0x80;
            });
            EXPECT_TRUE(!ascii || neutral.contains(e.id)) << e.id << ": " << e.text;
        }
    }
}

TEST(TrendlomarkStringTables, TextsAsTheProgramShowsThem) {
    // The English strings are what Get returns for the calls below that name no language; the last
    // call asks for Korean explicitly.
    testing_support::ScopedTrendlomarkTexts english;
    EXPECT_EQ(platform::Strings::Get(trendlomark::IDS_BMP_ERROR), "Bmp error!");
    // The two spaces are part of the expected text.
    EXPECT_EQ(platform::Strings::Get(trendlomark::IDS_LARGER_AREA), "Set  larger area.");
    EXPECT_EQ(platform::Strings::Get(trendlomark::IDS_CONTINUES), "Continues");
    EXPECT_EQ(platform::Strings::Get(trendlomark::IDS_ALARM_SETTINGS), "Alarm Settings");
    EXPECT_EQ(platform::Strings::Get(trendlomark::IDS_FORM_NO_DELAY, Language::Korean), "사용안함");
}

}  // namespace
