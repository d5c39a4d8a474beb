// The viewer's store of listed lines and the orders of its columns: what a reader gets while the
// search's thread still adds lines, texts of every length kept once, and each column's order
// (worked out at once, or merged as lines come) as a plain stable sort orders the lines.
#include "dvr/playback/log_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "dvr/playback/log_order.h"
#include "dvr/playback/log_query.h"

namespace {

using dvr::LogColumn;
using dvr::LogStore;

// A small random source that gives the same numbers on every run.
class Numbers {
public:
    uint32_t Below(uint32_t limit) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state_ >> 33) % limit;
    }

private:
    uint64_t state_ = 42;
};

uint64_t Packed(int64_t stamp, int kind, int channel) {
    return uint64_t(stamp) << 10 | uint64_t(kind) << 3 | uint64_t(channel);
}

// Lines as a search adds them: a text new to the store or one it holds already.
struct Planned {
    std::vector<std::string> texts;  // by number
    std::vector<uint32_t> textOf;    // by line
    std::vector<uint64_t> packed;    // by line
};

Planned Plan(size_t lines, Numbers& random) {
    // Lengths on each side of where the stored length takes a second and a third byte.
    const size_t lengths[] = {0, 1, 26, 127, 128, 129, 16383, 16384, 70000};
    Planned plan;
    for (size_t line = 0; line < lines; ++line) {
        if (plan.texts.empty() || random.Below(3) == 0) {
            const size_t length = random.Below(50) == 0 ? lengths[random.Below(9)] : 20;
            std::string text(length, 'a');
            for (char& c : text) {
                c = char(random.Below(256));
            }
            plan.texts.push_back(std::move(text));
            plan.textOf.push_back(uint32_t(plan.texts.size() - 1));
        } else {
            plan.textOf.push_back(random.Below(uint32_t(plan.texts.size())));
        }
        plan.packed.push_back(Packed(20261209000000 + random.Below(1000), int(random.Below(13)),
                                     int(random.Below(5))));
    }
    return plan;
}

// Adds the plan's lines to the store, publishing every so often.
void Add(LogStore& store, const Planned& plan, size_t from, size_t to) {
    for (size_t line = from; line < to; ++line) {
        uint32_t text = plan.textOf[line];
        if (text == store.Texts()) {
            ASSERT_TRUE(store.AddText(plan.texts[text], text));
            ASSERT_EQ(text, plan.textOf[line]);
        }
        ASSERT_TRUE(store.AddLine(plan.packed[line], text));
        if (line % 997 == 0) {
            store.Publish();
        }
    }
    store.Publish();
}

TEST(LogStore, AReaderReadsEveryLinePublishedWhileMoreIsAdded) {
    Numbers random;
    const Planned plan = Plan(200000, random);
    LogStore store;
    std::thread writer([&] { Add(store, plan, 0, plan.packed.size()); });
    size_t checked = 0;
    while (checked < plan.packed.size()) {
        const size_t published = store.PublishedLines();
        for (; checked < published; ++checked) {
            ASSERT_EQ(store.Line(checked), plan.packed[checked]) << checked;
            const uint32_t text = store.TextOf(checked);
            ASSERT_EQ(text, plan.textOf[checked]) << checked;
            ASSERT_LT(text, store.PublishedTexts());
            ASSERT_TRUE(store.Text(text) == plan.texts[text]) << checked;
        }
        // The last lines again: their texts are found apart while the 64 they belong to are
        // not all added.
        for (size_t line = published > 64 ? published - 64 : 0; line < published; ++line) {
            ASSERT_EQ(store.TextOf(line), plan.textOf[line]) << line;
        }
    }
    writer.join();
    EXPECT_EQ(store.PublishedTexts(), plan.texts.size());
}

// Each column's order as std::stable_sort gives it on the column's key.
std::vector<uint32_t> Expected(const Planned& plan, LogColumn column) {
    std::vector<uint32_t> order(plan.packed.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        switch (column) {
            case LogColumn::Time:
                return dvr::PackedLogStamp(plan.packed[a]) < dvr::PackedLogStamp(plan.packed[b]);
            case LogColumn::Source:
                return dvr::LogSourceRank(plan.packed[a]) < dvr::LogSourceRank(plan.packed[b]);
            case LogColumn::Event:
                return plan.texts[plan.textOf[a]] < plan.texts[plan.textOf[b]];
        }
        return false;
    });
    return order;
}

// Texts that begin alike and part late, at every length around the seven bytes compared at a
// time, with zero bytes and bytes above 0x7F, the same text stored twice.
Planned TextsThatPartLate(Numbers& random) {
    Planned plan;
    const std::string stems[] = {" Motion is detected", " Motion is detected, event ", "",
                                 std::string("\0\0", 2), " \xED\x94\x84\xEB\xA1\x9C"};
    for (const std::string& stem : stems) {
        for (int length = 0; length <= 16; ++length) {
            for (char last : {'\0', 'a', '\x7F', '\x80', '\xFF'}) {
                plan.texts.push_back(stem + std::string(size_t(length), 'x') + last);
                plan.texts.push_back(stem + std::string(size_t(length), 'x'));
            }
        }
    }
    for (size_t line = 0; line < 20000; ++line) {
        plan.textOf.push_back(random.Below(uint32_t(plan.texts.size())));
        plan.packed.push_back(Packed(20261209000000 + random.Below(50), 2, int(random.Below(5))));
    }
    return plan;
}

TEST(LogStore, EachColumnOrdersAsAStableSortAtOnceAndMergedAsLinesCome) {
    Numbers random;
    const Planned plan = TextsThatPartLate(random);
    LogStore store;
    // The texts stored as a search stores them; equal texts under two numbers rank alike.
    std::vector<uint32_t> numberOf;
    for (const std::string& text : plan.texts) {
        uint32_t number = 0;
        ASSERT_TRUE(store.AddText(text, number));
        numberOf.push_back(number);
    }
    const std::function<bool()> always = [] { return true; };
    const std::vector<uint32_t> ranks =
        dvr::RankLogTexts(store, uint32_t(plan.texts.size()), always);
    ASSERT_EQ(ranks.size(), plan.texts.size());
    for (size_t a = 0; a < plan.texts.size(); ++a) {
        for (size_t b = 0; b < plan.texts.size(); ++b) {
            ASSERT_EQ(ranks[a] < ranks[b], plan.texts[a] < plan.texts[b]) << a << " " << b;
        }
    }

    // Lines in a store of their own, each text added by the line that first uses it.
    Planned lines = plan;
    lines.texts.clear();
    std::vector<uint32_t> renumbered(plan.texts.size(), UINT32_MAX);
    for (uint32_t& text : lines.textOf) {
        if (renumbered[text] == UINT32_MAX) {
            renumbered[text] = uint32_t(lines.texts.size());
            lines.texts.push_back(plan.texts[text]);
        }
        text = renumbered[text];
    }
    LogStore found;
    Add(found, lines, 0, lines.packed.size());
    const std::vector<uint32_t> foundRanks =
        dvr::RankLogTexts(found, uint32_t(found.PublishedTexts()), always);
    for (LogColumn column : {LogColumn::Time, LogColumn::Source, LogColumn::Event}) {
        SCOPED_TRACE(int(column));
        const std::vector<uint32_t> expected = Expected(lines, column);
        EXPECT_EQ(dvr::OrderLogLines(found, lines.packed.size(), column, foundRanks, always),
                  expected);
        for (uint32_t line : {0u, 77u, 19999u}) {
            const size_t place = dvr::PlaceInLogOrder(found, expected, line, column, foundRanks);
            ASSERT_LT(place, expected.size());
            EXPECT_EQ(expected[place], line);
        }
    }
    // Merged in steps of every size, as the search hands lines on.
    std::vector<uint32_t> byTime;
    std::vector<uint32_t> bySource;
    std::vector<size_t> counts;
    for (size_t to = 0; to < lines.packed.size();) {
        to = std::min(lines.packed.size(), to + 1 + random.Below(3000));
        dvr::MergeLogLinesByTime(found, byTime, to);
        dvr::MergeLogLinesBySource(found, bySource, to, counts);
    }
    EXPECT_EQ(byTime, Expected(lines, LogColumn::Time));
    EXPECT_EQ(bySource, Expected(lines, LogColumn::Source));
}

// Lines of days whose clock was set back an hour at noon, and now and then a line from long
// before: merged as they come, they stand in time order.
TEST(LogStore, LinesAClockSetBackWroteMergeIntoTimeOrder) {
    Numbers random;
    Planned plan;
    plan.texts.push_back(" Motion is detected");
    for (int day = 1; day <= 30; ++day) {
        for (int i = 0; i < 2000; ++i) {
            int seconds = i * 43;
            seconds -= seconds >= 12 * 3600 ? 3600 : 0;
            int64_t stamp = 20261100000000 + day * 1000000 + seconds / 3600 * 10000 +
                            seconds / 60 % 60 * 100 + seconds % 60;
            if (random.Below(5000) == 0) {
                stamp = 20250101000000;
            }
            plan.textOf.push_back(0);
            plan.packed.push_back(Packed(stamp, 2, i % 5));
        }
    }
    LogStore store;
    Add(store, plan, 0, plan.packed.size());
    std::vector<uint32_t> byTime;
    for (size_t to = 0; to < plan.packed.size();) {
        to = std::min(plan.packed.size(), to + 1 + random.Below(5000));
        dvr::MergeLogLinesByTime(store, byTime, to);
    }
    EXPECT_EQ(byTime, Expected(plan, LogColumn::Time));
}

}  // namespace
