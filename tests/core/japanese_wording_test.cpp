// The Japanese texts of NORVI, Trendlomark and Lumvik read as one program's: a word is spelt
// one way in all three (フォルダー beside フォルダー名, never フォルダ; すべて, never 全て), and
// Latin letters and digits are the ordinary narrow ones ("OK", not "ＯＫ").
#include <gtest/gtest.h>

#include <QString>
#include <span>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "resources/strings/lumvik_strings.h"
#include "resources/strings/norvi_strings.h"
#include "resources/strings/trendlomark_strings.h"

namespace {

using platform::StringEntry;

struct JapaneseText {
    std::string program;
    int id = 0;
    QString text;
};

std::vector<JapaneseText> AllJapaneseTexts() {
    std::vector<JapaneseText> texts;
    const auto add = [&texts](const char* program, std::span<const StringEntry> table) {
        for (const StringEntry& entry : table) {
            texts.push_back({program, entry.id, QString::fromUtf8(entry.text)});
        }
    };
    add("NORVI", resources::NorviStringTables().japanese);
    add("Trendlomark", resources::TrendlomarkStringTables().japanese);
    add("Lumvik", resources::LumvikStringTables().japanese);
    return texts;
}

bool IsKatakana(QChar c) {
    return c.unicode() >= 0x30A0 && c.unicode() <= 0x30FF;
}

// The runs of katakana in a text ("バックアップフォルダー" is one run).
std::vector<QString> KatakanaRuns(const QString& text) {
    std::vector<QString> runs;
    QString run;
    for (const QChar c : text) {
        if (IsKatakana(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) {
        runs.push_back(run);
    }
    return runs;
}

std::string Where(const JapaneseText& text) {
    return text.program + " " + std::to_string(text.id) + ": " + text.text.toStdString();
}

TEST(JapaneseWording, AWordEndsWithTheSameLongVowelInEveryProgram) {
    const std::vector<JapaneseText> texts = AllJapaneseTexts();
    ASSERT_FALSE(texts.empty());
    QString allRuns;
    for (const JapaneseText& text : texts) {
        for (const QString& run : KatakanaRuns(text.text)) {
            allRuns += run + '|';
        }
    }
    // A word cut short of its long vowel (フォルダ) where another text writes it out (フォルダー),
    // also at the end of a longer run (バックアップフォルダ).
    constexpr int kShortestWord = 3;
    for (const JapaneseText& text : texts) {
        for (const QString& run : KatakanaRuns(text.text)) {
            if (run.endsWith(QChar(0x30FC))) {
                continue;
            }
            for (int length = kShortestWord; length <= run.size(); ++length) {
                const QString word = run.right(length);
                if (allRuns.contains(word + QChar(0x30FC))) {
                    ADD_FAILURE() << word.toStdString() << " without its long vowel in "
                                  << Where(text);
                    break;
                }
            }
        }
    }
}

TEST(JapaneseWording, OneSpellingOfAllAndNarrowLatinLetters) {
    for (const JapaneseText& text : AllJapaneseTexts()) {
        EXPECT_FALSE(text.text.contains(QStringLiteral("全て"))) << Where(text);
        for (const QChar c : text.text) {
            // Full-width forms of ASCII letters and digits (U+FF10-FF19, FF21-FF3A, FF41-FF5A).
            const ushort u = c.unicode();
            const bool wideLatin = (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
                                   (u >= 0xFF41 && u <= 0xFF5A);
            EXPECT_FALSE(wideLatin) << Where(text);
        }
    }
}

}  // namespace
