// Checks NORVI's string tables (every number the code cites has its texts, in the same shape in
// each language) and the lookup rules of platform::Strings.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"
#include "resources/strings/norvi_strings.h"

namespace {

using platform::Language;
using platform::StringEntry;
using platform::Strings;
using platform::StringTables;

// Every string number that NORVI's code cites.
constexpr std::array kCitedStringIds = {
    101, 103, 104, 107, 109, 110, 111, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 124, 125,
    126, 127, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 140, 141, 142, 143, 144, 145, 146,
    147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 160, 165, 166, 167, 168, 169, 170,
    171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 186, 187, 188, 189, 190, 191, 192,
    193, 194, 195, 196, 197, 198, 200, 202, 203, 204, 205, 207, 208, 209, 210, 211, 212, 213, 214,
    215, 216, 217, 218, 221, 222, 223, 224, 225, 227, 228, 229, 231, 232, 233, 234, 235, 236, 237,
    238, 239, 240, 241, 242, 243, 244, 246, 247, 248, 249, 250, 251, 253, 254, 255, 256, 257, 258,
    259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 272, 273, 274, 275, 276, 277, 278, 282,
    283, 284, 286, 287, 288, 289, 290, 291, 293, 294, 295, 296, 297, 298, 300, 301, 302, 303, 304,
    305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323,
    324, 325, 326, 327, 328, 329, 330, 331, 332, 334, 335, 336, 338, 344, 345, 346, 347, 348, 349,
    350, 351, 352, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 365, 367, 368, 369, 370, 372,
    373, 374, 375, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 391, 392, 393, 394, 395,
    396, 397, 398, 400, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417,
    418, 419, 420, 422, 423, 424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 437, 438,
    439, 440, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451, 452, 453, 454, 455, 458, 459, 460,
    461, 462, 463, 464, 467, 469, 470, 601,
};

// Numbers that only the Korean and Japanese tables hold.
constexpr std::array kNoEnglishIds = {450, 451, 453};

// Texts that may read the same in every language (names, punctuation, a file path).
constexpr std::array kLanguageNeutralIds = {170, 232, 365, 413, 470};

// name feeds SCOPED_TRACE, and language matches the table for the lookup checks.
struct NamedTable {
    const char* name;
    Language language;
    std::span<const StringEntry> entries;
};

// The order English, Korean, Japanese matters: other tests read tables[0], [1] and [2] by
// position.
std::array<NamedTable, 3> NorviTables() {
    const StringTables tables = resources::NorviStringTables();
    return {{{"English", Language::English, tables.english},
             {"Korean", Language::Korean, tables.korean},
             {"Japanese", Language::Japanese, tables.japanese}}};
}

// A linear search, which is enough for the short constant id arrays.
template <typename Ids>
bool IdIn(const Ids& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A set drops duplicate ids. Duplicates are caught by the sorting test, not by the set comparisons
// that use this.
std::set<int> IdsOf(std::span<const StringEntry> table) {
    std::set<int> ids;
    for (const StringEntry& entry : table) {
        ids.insert(entry.id);
    }
    return ids;
}

// Returns the first matching text, or nullptr when the table has no entry for the id.
const char* TextIn(std::span<const StringEntry> table, int id) {
    for (const StringEntry& entry : table) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

// The printf conversions of a text in order ("%s", "%02d", ...); "%%" is no conversion.
std::vector<std::string> Placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        // "%%" skips both characters and adds nothing.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        // Passes over flag, width, precision and length characters. The character where the scan
        // stops is taken as the conversion letter.
        std::size_t end = i + 1;
        while (end < text.size() && std::string_view("-+ #0123456789.*hlLqjzt").find(text[end]) !=
                                        std::string_view::npos) {
            ++end;
        }
        // For "%-5.2f" the scan stops at 'f', five characters after '%', so six characters are
        // kept. min covers a '%' at the very end of the text, which keeps only "%".
        found.emplace_back(text.substr(i, std::min(end + 1, text.size()) - i));
        // The loop's ++i then moves past the conversion letter.
        i = end;
    }
    return found;
}

// Any byte of 0x80 or more means non-ASCII UTF-8. This is used as the sign that a text was
// translated.
bool HasNonAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Puts back the language a test switched.
class LanguageGuard {
public:
    // Saves the current language at construction and puts it back in the destructor, so a test
    // that switches language cannot affect later tests. Copying is deleted so the restore runs
    // only once.
    LanguageGuard() : saved_(Strings::CurrentLanguage()) {}
    ~LanguageGuard() { Strings::SetLanguage(saved_); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    Language saved_;
};

// Installs tables for one test and NORVI's own tables again afterwards.
class TablesGuard {
public:
    // The destructor always installs the program's own tables, not whatever was installed before
    // the guard was created.
    explicit TablesGuard(const StringTables& tables) { Strings::Install(tables); }
    ~TablesGuard() { Strings::Install(resources::NorviStringTables()); }
    TablesGuard(const TablesGuard&) = delete;
    TablesGuard& operator=(const TablesGuard&) = delete;
};

// Strictly increasing ids prove that each table is sorted with no duplicate ids. UTF-8 is checked
// by a round trip through QString: invalid bytes are replaced on decoding, so the re-encoded bytes
// would differ.
TEST(NorviStringTables, EachTableIsSortedWithoutDuplicatesAndHoldsValidText) {
    for (const NamedTable& table : NorviTables()) {
        SCOPED_TRACE(table.name);
        ASSERT_FALSE(table.entries.empty());
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            const StringEntry& entry = table.entries[i];
            if (i > 0) {
                EXPECT_LT(table.entries[i - 1].id, entry.id) << "at index " << i;
            }
            ASSERT_NE(entry.text, nullptr) << entry.id;
            const std::string_view text(entry.text);
            EXPECT_FALSE(text.empty()) << entry.id;
            // A backslash would be an escape written twice ("\\n" instead of a line break).
            EXPECT_EQ(text.find('\\'), std::string_view::npos) << entry.id;
            EXPECT_EQ(QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8(),
                      QByteArray(text.data(), qsizetype(text.size())))
                << entry.id << " is not valid UTF-8";
        }
    }
}

// The Korean and Japanese id sets must equal the English set plus the three ids with no English
// text, and none of those three may be in English.
TEST(NorviStringTables, KoreanAndJapaneseHoldTheEnglishNumbersPlusTheirOwn) {
    const auto tables = NorviTables();
    const std::set<int> english = IdsOf(tables[0].entries);
    std::set<int> expected = english;
    for (int id : kNoEnglishIds) {
        EXPECT_FALSE(english.contains(id)) << id;
        expected.insert(id);
    }
    EXPECT_EQ(IdsOf(tables[1].entries), expected);
    EXPECT_EQ(IdsOf(tables[2].entries), expected);
}

// Has is asked per language. English must hold every cited id except those in kNoEnglishIds, and
// every one of those must itself be cited.
TEST(NorviStringTables, EveryCitedNumberHasItsTexts) {
    TablesGuard installed(resources::NorviStringTables());
    for (int id : kCitedStringIds) {
        EXPECT_EQ(Strings::Has(id, Language::English), !IdIn(kNoEnglishIds, id)) << id;
        EXPECT_TRUE(Strings::Has(id, Language::Korean)) << id;
        EXPECT_TRUE(Strings::Has(id, Language::Japanese)) << id;
    }
    for (int id : kNoEnglishIds) {
        EXPECT_TRUE(IdIn(kCitedStringIds, id)) << id;
    }
}

// The loop runs over the Korean table because it holds every id. Conversions are compared as
// ordered lists, so a text with "%d %s" against one with "%s %d" fails.
TEST(NorviStringTables, PlaceholdersAppearInTheSameOrderInEveryLanguage) {
    const auto tables = NorviTables();
    for (const StringEntry& korean : tables[1].entries) {
        const char* english = TextIn(tables[0].entries, korean.id);
        const char* japanese = TextIn(tables[2].entries, korean.id);
        ASSERT_NE(japanese, nullptr) << korean.id;
        // 450, 451 and 453 have no English text: Korean is the reference there.
        const auto reference = Placeholders(english != nullptr ? english : korean.text);
        EXPECT_EQ(Placeholders(korean.text), reference) << korean.id;
        EXPECT_EQ(Placeholders(japanese), reference) << korean.id;
    }
}

TEST(NorviStringTables, PlaceholderScanSeesFlagsWidthsAndEscapedPercent) {
    EXPECT_EQ(Placeholders(" [%02d/%02d] %s 100%% %-5.2f"),
              (std::vector<std::string>{"%02d", "%02d", "%s", "%-5.2f"}));
    EXPECT_TRUE(Placeholders("no conversions").empty());
}

// Every Korean and Japanese text must contain a non-ASCII byte unless its id is in the list that
// may read the same in every language.
TEST(NorviStringTables, KoreanAndJapaneseAreTranslated) {
    const auto tables = NorviTables();
    for (const NamedTable* table : {&tables[1], &tables[2]}) {
        SCOPED_TRACE(table->name);
        for (const StringEntry& entry : table->entries) {
            if (!IdIn(kLanguageNeutralIds, entry.id)) {
                EXPECT_TRUE(HasNonAscii(entry.text)) << entry.id << ": " << entry.text;
            }
        }
    }
}

// 450 has no English text, and the English lookup gives "". A lookup in a given language does not
// fall back to Korean or Japanese.
TEST(NorviStringTables, TextsAsTheProgramShowsThem) {
    TablesGuard installed(resources::NorviStringTables());
    struct Case {
        int id;
        Language language;
        const char* text;
    };
    const Case cases[] = {
        {103, Language::English, "Windows Socket a failure ."},
        {110, Language::English, "Password does not match. \nPlease confirm the password again."},
        {113, Language::English, "The VEXO DVR server is locked, so you cannot change functions. "},
        {134, Language::English, "the intervals of  sec."},
        {139, Language::English,
         "The video storage space is shortage. \nAt least I GB is needed for VEXO DVR to run."},
        {215, Language::English, "Codec setup start pressing the confirmation button."},
        {309, Language::English, "program start"},
        {601, Language::English, "The new password doesn't match the new password confirmation."},
        // One alarm sound file is shipped, under the same name for every language.
        {413, Language::English, "/sound/Siren1.wav"},
        {413, Language::Korean, "/sound/Siren1.wav"},
        {413, Language::Japanese, "/sound/Siren1.wav"},
        // Names of the product stay as they are.
        {232, Language::Korean, "VEXO DVR"},
        {232, Language::Japanese, "VEXO DVR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Strings::Get(c.id, c.language), c.text) << c.id;
    }
    EXPECT_NE(Strings::Get(101, Language::Korean).find("(&A)"), std::string::npos);
    EXPECT_NE(Strings::Get(101, Language::Japanese).find("(&A)"), std::string::npos);
    EXPECT_EQ(Strings::Get(450, Language::English), "");
    EXPECT_NE(Strings::Get(450, Language::Korean).find("Media_Data"), std::string::npos);
    EXPECT_NE(Strings::Get(450, Language::Japanese).find("Media_Data"), std::string::npos);
}

// Small tables that show each lookup rule: Korean lacks 2 and 5, Japanese lacks 1 and 2, and 3
// exists in Korean only.
constexpr StringEntry kFakeEnglish[] = {{1, "one"}, {2, "two"}, {5, "five"}};
// Korean holds 1 and 3, and 3 is missing from English, so Korean-only text can be told apart from
// English fallback.
constexpr StringEntry kFakeKorean[] = {{1, "하나"}, {3, "셋"}};
constexpr StringEntry kFakeJapanese[] = {{5, "ご"}};

// Members are built in order, so the fake tables are installed before the language is saved. On
// destruction the language is restored first and the program's tables are reinstalled after.
class StringsLookup : public ::testing::Test {
protected:
    TablesGuard tables_{StringTables{kFakeEnglish, kFakeKorean, kFakeJapanese}};
    LanguageGuard language_;
};

// The current language's table is tried first, then English, then "". Japanese 3 gives "" because
// Korean is never consulted. Get(id) uses the current language and must agree with Get(id,
// language). Ids 0, 6 and -1 exist nowhere.
TEST_F(StringsLookup, CurrentLanguageFirstThenEnglishThenEmpty) {
    struct Case {
        Language language;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {Language::Korean, 1, "하나"}, {Language::Korean, 2, "two"},
        {Language::Korean, 3, "셋"},   {Language::Korean, 4, ""},
        {Language::Japanese, 5, "ご"}, {Language::Japanese, 1, "one"},
        {Language::Japanese, 3, ""},   {Language::English, 5, "five"},
        {Language::English, 3, ""},    {Language::English, 0, ""},
        {Language::English, 6, ""},    {Language::Korean, -1, ""},
    };
    for (const Case& c : cases) {
        Strings::SetLanguage(c.language);
        EXPECT_EQ(Strings::CurrentLanguage(), c.language);
        EXPECT_EQ(Strings::Get(c.id), c.text) << c.id;
        EXPECT_EQ(Strings::Get(c.id, c.language), c.text) << c.id;
    }
}

// Has never falls back. Korean 2 is false even though English holds 2.
TEST_F(StringsLookup, HasLooksAtOneTableOnly) {
    EXPECT_TRUE(Strings::Has(1, Language::Korean));
    EXPECT_FALSE(Strings::Has(2, Language::Korean));
    EXPECT_TRUE(Strings::Has(2, Language::English));
    EXPECT_TRUE(Strings::Has(3, Language::Korean));
    EXPECT_FALSE(Strings::Has(3, Language::English));
    EXPECT_FALSE(Strings::Has(1, Language::Japanese));
}

// Default-constructed StringTables has empty tables, so every lookup gives "" and Has is false in
// every language.
TEST(StringsEmptyTables, EveryLookupGivesEmptyText) {
    TablesGuard installed(StringTables{});
    LanguageGuard language;
    for (Language l : {Language::English, Language::Korean, Language::Japanese}) {
        Strings::SetLanguage(l);
        EXPECT_EQ(Strings::Get(101), "");
        EXPECT_FALSE(Strings::Has(101, l));
    }
}

}  // namespace
