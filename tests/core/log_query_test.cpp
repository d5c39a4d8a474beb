// Reading the day logs back for the viewer: the line layout, the filter of tabs and kinds over
// a LOG folder with lines of every kind and channel and a few broken ones, day ranges and the
// deletion of day files.
#include "dvr/playback/log_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dvr/core/event_log.h"
#include "tests/support/test_support.h"

namespace {

using dvr::LogLine;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

std::string Line(int kind, int channel, const std::string& time, const std::string& text) {
    std::tm local{};
    std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                &local.tm_hour, &local.tm_min, &local.tm_sec);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // The writer's own layout.
    return dvr::EventLogWriter::FormatLine(kind, channel, text, local) + "\r\n";
}

TEST(LogLines, OnlyLinesWithTheFixedPrefixAreRead) {
    const auto parsed = dvr::ParseLogLine("122026-12-08 08:00:00:SYS- program start\r");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->kind, 12);
    EXPECT_EQ(parsed->channel, 0);
    EXPECT_EQ(parsed->time, "2026-12-08 08:00:00");
    EXPECT_EQ(parsed->source, "SYS");
    EXPECT_EQ(parsed->text, " program start");
    const auto channel = dvr::ParseLogLine("032026-12-08 08:00:00:CH3-");
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->channel, 3);
    EXPECT_EQ(channel->text, "");
    for (const char* broken : {
             "",
             "\r",
             "12",
             "122026-12-08 08:00:00:SYS",
             "1x2026-12-08 08:00:00:SYS- a",
             "122026/12/08 08:00:00:SYS- a",
             "122026-12-08 08:00:00 SYS- a",
             "122026-12-08 08:00:00:CH5- a",
             "122026-12-08 08:00:00:CHX- a",
             "122026-12-08 08:00:00:SYS+ a",
             " 122026-12-08 08:00:00:SYS- a",
         }) {
        EXPECT_FALSE(dvr::ParseLogLine(broken).has_value()) << broken;
    }
    // Text that is not UTF-8 comes out with replacement characters, never as broken bytes.
    const auto foreign = dvr::ParseLogLine(std::string("122026-12-08 08:00:00:SYS- caf\xE9\r"));
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(foreign->text, " caf\xEF\xBF\xBD");
    const auto korean = dvr::ParseLogLine("122026-12-08 08:00:00:SYS- 프로그램 시작");
    ASSERT_TRUE(korean.has_value());
    EXPECT_EQ(korean->text, " 프로그램 시작");
}

TEST(LogLines, DayRanges) {
    const auto one = dvr::MakeDayRange("2026-12-08", "2026-12-08");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->from, 20261208);
    EXPECT_EQ(one->to, 20261208);
    EXPECT_TRUE(dvr::MakeDayRange("2026-12-31", "2027-01-01"));
    EXPECT_FALSE(dvr::MakeDayRange("2026-12-09", "2026-12-08"));
    EXPECT_FALSE(dvr::MakeDayRange("", "2026-12-08"));
    EXPECT_FALSE(dvr::MakeDayRange("2026-12-08", "08-12-2026"));
}

// Every instruction set the search scans with (those the processor lacks fall back to lesser).
constexpr dvr::LogScanSet kScanSets[] = {dvr::LogScanSet::Best, dvr::LogScanSet::Avx2,
                                         dvr::LogScanSet::Basic};

class LogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Every kind on the system and every channel, spread over the year's end.
        std::string lastDay;
        for (int kind : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            for (int channel = 0; channel <= 4; ++channel) {
                lastDay += Line(kind, channel, "2026-12-31 23:00:00",
                                "k" + std::to_string(kind) + "c" + std::to_string(channel));
            }
        }
        lastDay += "garbage without a prefix\r\n\r\n122026-12-31 23:5";  // torn last line
        WriteFileBytes(log.file("20261231.dat"), lastDay);
        WriteFileBytes(log.file("20270101.dat"), Line(12, 0, "2027-01-01 00:00:01", " start") +
                                                     Line(2, 2, "2027-01-01 00:00:02", " rec"));
        WriteFileBytes(log.file("20261230.dat"), Line(5, 1, "2026-12-30 10:00:00", " cam"));
        // Not day files.
        WriteFileBytes(log.file("20261231.dat.bak"), Line(12, 0, "2026-12-31 01:00:00", " x"));
        WriteFileBytes(log.file("2026123.dat"), Line(12, 0, "2026-12-31 01:00:00", " x"));
        WriteFileBytes(log.file("notes.dat"), Line(12, 0, "2026-12-31 01:00:00", " x"));
        fs::create_directories(log.path() / "20261229.dat");
    }
    std::multiset<std::string> Search(const char* from, const char* to, int tab, int kind,
                                      dvr::LogScanSet scanSet = dvr::LogScanSet::Best) {
        dvr::LogQuery query{log.str(), *dvr::MakeDayRange(from, to), tab, kind, scanSet};
        std::multiset<std::string> texts;
        const int count = dvr::SearchLogs(
            query, [] { return true; },
            [&](std::span<const dvr::LogLineView> lines) {
                for (const dvr::LogLineView& line : lines) {
                    texts.insert(std::string(line.text));
                }
            });
        EXPECT_EQ(count, int(texts.size()));
        return texts;
    }
    TempDir log;
};

TEST_F(LogFolder, TabsAndKindsPickTheirLines) {
    struct Case {
        const char* what;
        int tab;
        int kind;
        std::multiset<std::string> expected;
    };
    std::multiset<std::string> allOfDay;
    for (int kind : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        for (int channel = 0; channel <= 4; ++channel) {
            allOfDay.insert("k" + std::to_string(kind) + "c" + std::to_string(channel));
        }
    }
    const std::vector<Case> cases = {
        {"all channels, all kinds", 0, 1, allOfDay},
        {"all channels, motion", 0, 3, {"k3c0", "k3c1", "k3c2", "k3c3", "k3c4"}},
        {"channel 2, all kinds, kind 0 included, no system line",
         2,
         1,
         {"k0c2", "k2c2", "k3c2", "k4c2", "k5c2", "k6c2", "k7c2", "k8c2", "k9c2", "k10c2", "k11c2",
          "k12c2"}},
        {"channel 4, camera", 4, 5, {"k5c4"}},
        {"system tab: system lines of kind 5 and above, the filter unused",
         5,
         3,
         {"k5c0", "k6c0", "k7c0", "k8c0", "k9c0", "k10c0", "k11c0", "k12c0"}},
        {"system tab with 'Event select'",
         5,
         0,
         {"k5c0", "k6c0", "k7c0", "k8c0", "k9c0", "k10c0", "k11c0", "k12c0"}},
        {"a kind nobody wrote", 1, 9, {"k9c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Search("2026-12-31", "2026-12-31", c.tab, c.kind), c.expected);
    }
}

TEST_F(LogFolder, RangesReadTheirDayFilesOnly) {
    EXPECT_EQ(Search("2027-01-01", "2027-01-01", 0, 1),
              (std::multiset<std::string>{" start", " rec"}));
    EXPECT_EQ(Search("2026-12-31", "2027-01-01", 0, 1).size(), 60u + 2u);
    EXPECT_EQ(Search("2026-12-30", "2026-12-30", 1, 1), (std::multiset<std::string>{" cam"}));
    EXPECT_TRUE(Search("2026-11-01", "2026-11-30", 0, 1).empty());
    EXPECT_EQ(dvr::DayFilesInRange(log.str(), {20260101, 20271231}),
              (std::vector<std::string>{"20261230.dat", "20261231.dat", "20270101.dat"}));
}

TEST_F(LogFolder, StoppingKeepsWhatWasRead) {
    dvr::LogQuery query{log.str(), {20261230, 20270101}, 0, 1};
    int asked = 0;
    int lines = 0;
    const int count = dvr::SearchLogs(
        query, [&] { return ++asked < 5; },
        [&](std::span<const dvr::LogLineView> batch) { lines += int(batch.size()); });
    EXPECT_EQ(count, lines);
    EXPECT_GE(lines, 1);
    EXPECT_LT(lines, 5);
}

TEST_F(LogFolder, DeletingARangeRemovesExactlyItsDayFiles) {
    EXPECT_EQ(dvr::DeleteDayFiles(log.str(), {20261231, 20270101}), 2);
    EXPECT_TRUE(fs::exists(log.path() / "20261230.dat"));
    EXPECT_FALSE(fs::exists(log.path() / "20261231.dat"));
    EXPECT_FALSE(fs::exists(log.path() / "20270101.dat"));
    for (const char* kept : {"20261231.dat.bak", "2026123.dat", "notes.dat", "20261229.dat"}) {
        EXPECT_TRUE(fs::exists(log.path() / kept)) << kept;
    }
}

// A day far larger than the reader's chunk: lines of every length end across chunk borders, a
// text in Korean is cut inside a character by a border, and one line of garbage is longer than a
// chunk; every line comes out whole, exactly once.
TEST_F(LogFolder, LinesAcrossTheReadersChunksComeOutWhole) {
    std::string day;
    std::vector<std::string> expected;
    for (int i = 0; i < 6000; ++i) {
        std::string text = " line " + std::to_string(i) + std::string(size_t(i % 97), 'x');
        if (i % 13 == 0) {
            text += " 프로그램 시작";
        }
        day += Line(2 + i % 11, i % 5, "2026-11-05 10:00:00", text);
        expected.push_back(text);
        if (i == 3000) {
            day += std::string(200000, 'g') + "\r\n";  // no prefix: skipped
        }
    }
    WriteFileBytes(log.file("20261105.dat"), day);
    ASSERT_GT(day.size(), size_t(3) << 16);
    for (dvr::LogScanSet scanSet : kScanSets) {
        SCOPED_TRACE(int(scanSet));
        const std::multiset<std::string> found = Search("2026-11-05", "2026-11-05", 0, 1, scanSet);
        EXPECT_EQ(found, std::multiset<std::string>(expected.begin(), expected.end()));
    }
}

// A line longer than any event (a crash's zero bytes, a line never ended) is read as its first
// kLogLineBytes bytes, cut before a character the bound would split, and the rest of it up to its
// line end is skipped: the lines before and after it are read as they are.
TEST_F(LogFolder, ALineIsReadAsItsFirstBytesAtMost) {
    const std::string prefix = "022026-09-01 10:00:00:CH1-";
    const size_t room = dvr::kLogLineBytes - prefix.size();
    std::string longText;
    while (longText.size() < 2 * dvr::kLogLineBytes) {
        longText += "\xC3\xA9";  // two bytes a character; the bound falls inside one
    }
    std::string day = Line(2, 1, "2026-09-01 09:00:00", " before");
    day += prefix + " " + longText + "\r\n";
    day += std::string(3 * dvr::kLogLineBytes + 1000, '\0') + "\r\n";
    day += Line(2, 1, "2026-09-01 11:00:00", " after");
    day += std::string(2 * dvr::kLogLineBytes, '\0');  // never ended
    WriteFileBytes(log.file("20260901.dat"), day);
    // The next day ends in a long line without a line end.
    WriteFileBytes(log.file("20260902.dat"), Line(2, 1, "2026-09-02 09:00:00", " next day") +
                                                 prefix +
                                                 std::string(dvr::kLogLineBytes + 5000, 'x'));
    // " " and then as many whole characters as the bound leaves room for.
    const std::string expectedLong = " " + longText.substr(0, (room - 1) / 2 * 2);
    const std::string expectedUnended = std::string(room, 'x');
    for (dvr::LogScanSet scanSet : kScanSets) {
        SCOPED_TRACE(int(scanSet));
        std::vector<std::string> texts;
        dvr::SearchLogs(
            {log.str(), {20260901, 20260902}, 0, 1, scanSet}, [] { return true; },
            [&](std::span<const dvr::LogLineView> lines) {
                for (const dvr::LogLineView& line : lines) {
                    texts.emplace_back(line.text);
                    EXPECT_TRUE(line.utf8);
                }
            });
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], " before");
        EXPECT_EQ(texts[1].size(), expectedLong.size());
        EXPECT_TRUE(texts[1] == expectedLong);
        EXPECT_EQ(texts[2], " after");
        EXPECT_EQ(texts[3], " next day");
        EXPECT_TRUE(texts[4] == expectedUnended);
    }
}

// The search reads each line of a day as the line read alone does: lines of every length with
// CR LF, LF, CR CR LF or no line end at all, text in Korean, bytes that are no UTF-8, short and
// broken lines, over many chunk borders; the views come out in the file's order.
TEST_F(LogFolder, TheSearchReadsEveryLineAsTheLineAlone) {
    const char* ends[] = {"\r\n", "\n", "\r\r\n"};
    const char* texts[] = {"", " plain", " 프로그램 시작", " caf\xE9", " \xF0\x9F\x98", " ok\x80"};
    // The first lines put a byte that is no UTF-8 just before the reader's first 4 KiB and the
    // rest of its line after them, where no other such byte follows.
    std::string day;
    while (day.size() < 4000) {
        day += Line(2, 1, "2026-10-04 00:00:00", " ascii");
    }
    const std::string border = Line(12, 0, "2026-10-04 00:00:01", " caf\xE9");
    day += std::string(4090 - (border.size() - 3) - day.size() - 2, '-') + "\r\n";  // no prefix
    day += border.substr(0, border.size() - 2) + std::string(100, 'x') + "\r\n";
    ASSERT_EQ(day.find('\xE9'), 4090u);
    while (day.size() < 9000) {
        day += Line(2, 1, "2026-10-04 00:00:02", " ascii");
    }
    uint32_t random = 12345;
    auto next = [&](uint32_t below) {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % below;
    };
    for (int i = 0; i < 9000; ++i) {
        std::string line = Line(int(next(13)), int(next(5)), "2026-10-04 12:34:56",
                                texts[next(6)] + std::string(next(120), 'x'));
        line.erase(line.size() - 2);  // the writer's CR LF, replaced below
        switch (next(40)) {
            case 0:
                line = line.substr(0, next(30));  // short, torn or empty
                break;
            case 1:
                line[next(26)] = '/';  // a broken prefix
                break;
            case 2:
                line[22] = 'C', line[23] = 'H', line[24] = char('0' + next(10));
                break;
        }
        day += line + ends[next(3)];
    }
    day += Line(4, 2, "2026-10-04 23:59:59", " last \xE9");
    day.erase(day.size() - 2);  // the last line has no line end
    WriteFileBytes(log.file("20261004.dat"), day);
    ASSERT_GT(day.size(), dvr::kLogChunkBytes * 4);

    using Seen = std::tuple<int, int, std::string, std::string, std::string, bool>;
    auto seen = [](const dvr::LogLineView& v) {
        return Seen{
            v.kind, v.channel, std::string(v.time), std::string(v.source), std::string(v.text),
            v.utf8};
    };
    std::vector<Seen> expected;
    size_t start = 0;
    while (start < day.size()) {
        const size_t end = std::min(day.find('\n', start), day.size());
        dvr::LogLineView view;
        if (dvr::ViewLogLine(std::string_view(day).substr(start, end - start), view)) {
            expected.push_back(seen(view));
        }
        start = end + 1;
    }
    ASSERT_GT(expected.size(), 8000u);
    for (dvr::LogScanSet scanSet : kScanSets) {
        SCOPED_TRACE(int(scanSet));
        std::vector<Seen> found;
        const int count = dvr::SearchLogs(
            {log.str(), {20261004, 20261004}, 0, 1, scanSet}, [] { return true; },
            [&](std::span<const dvr::LogLineView> lines) {
                for (const dvr::LogLineView& line : lines) {
                    found.push_back(seen(line));
                }
            });
        EXPECT_EQ(count, int(found.size()));
        ASSERT_EQ(found, expected);
        EXPECT_FALSE(std::get<5>(found.back()));  // " last \xE9"
    }
}

// The worker keeps the lines packed, each distinct text once, and hands them on as it goes:
// unpacked, they are the lines the search reads, in its order.
TEST_F(LogFolder, WorkerHandsOverEveryLinePacked) {
    const dvr::LogQuery query{log.str(), {20261230, 20270101}, 0, 1};
    std::vector<std::tuple<int, int, std::string, std::string>> read;
    dvr::SearchLogs(
        query, [] { return true; },
        [&](std::span<const dvr::LogLineView> lines) {
            for (const dvr::LogLineView& line : lines) {
                read.emplace_back(line.kind, line.channel, std::string(line.time),
                                  std::string(line.text));
            }
        });

    dvr::LogSearch search;
    auto store = std::make_shared<dvr::LogStore>();
    std::mutex lock;
    std::condition_variable done;
    std::vector<dvr::LogBatch> batches;
    int reported = -1;
    dvr::LogSearch::Callbacks callbacks;
    callbacks.lines = [&](dvr::LogBatch batch) {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_LE(batch.lines, store->PublishedLines());
        batches.push_back(batch);
    };
    callbacks.finished = [&](int count, bool) {
        std::lock_guard<std::mutex> guard(lock);
        reported = count;
        done.notify_all();
    };
    search.Start(query, store, callbacks);
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10), [&] { return reported >= 0; }));
    EXPECT_EQ(reported, 63);
    ASSERT_EQ(read.size(), 63u);
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches.back().lines, 63u);
    EXPECT_TRUE(batches.back().inTimeOrder);  // every line of these days is in time order
    std::vector<std::tuple<int, int, std::string, std::string>> handed;
    ASSERT_EQ(store->PublishedLines(), 63u);
    for (size_t line = 0; line < store->PublishedLines(); ++line) {
        char time[dvr::kLogTimeSize];
        const uint64_t packed = store->Line(line);
        dvr::FormatPackedLogTime(packed, time);
        ASSERT_LT(store->TextOf(line), store->PublishedTexts());
        handed.emplace_back(dvr::PackedLogKind(packed), dvr::PackedLogChannel(packed),
                            std::string(time, dvr::kLogTimeSize),
                            std::string(store->Text(store->TextOf(line))));
    }
    EXPECT_EQ(handed, read);
    std::set<std::string> distinct;
    for (const auto& line : read) {
        distinct.insert(std::get<3>(line));
    }
    EXPECT_EQ(store->PublishedTexts(), distinct.size());
}

// What a search on its worker has told so far: the lines handed on and its end.
struct SearchTold {
    std::mutex lock;
    std::condition_variable changed;
    size_t handed = 0;
    int finished = -1;

    dvr::LogSearch::Callbacks Callbacks() {
        dvr::LogSearch::Callbacks callbacks;
        callbacks.lines = [this](dvr::LogBatch batch) {
            std::lock_guard<std::mutex> guard(lock);
            handed = batch.lines;
            changed.notify_all();
        };
        callbacks.finished = [this](int count, bool) {
            std::lock_guard<std::mutex> guard(lock);
            finished = count;
            changed.notify_all();
        };
        return callbacks;
    }
};

// A search the receiver has fallen behind waits for it, and still ends at once when the
// receiver takes the lines, when it is stopped, and when it is destroyed (a window closed).
TEST_F(LogFolder, ASearchAheadOfItsReceiverWaitsYetEndsWhenAsked) {
    const dvr::LogQuery query{log.str(), {20261230, 20270101}, 0, 1};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto search = std::make_unique<dvr::LogSearch>();
        SearchTold told;
        dvr::LogSearch::Callbacks callbacks = told.Callbacks();
        callbacks.linesInFlight = 10;
        search->Start(query, std::make_shared<dvr::LogStore>(), callbacks);
        std::unique_lock<std::mutex> guard(told.lock);
        ASSERT_TRUE(told.changed.wait_for(guard, std::chrono::seconds(10),
                                          [&] { return told.handed == 63; }));
        // None taken: the search waits with every line handed on.
        EXPECT_FALSE(told.changed.wait_for(guard, std::chrono::milliseconds(100),
                                           [&] { return told.finished >= 0; }));
        EXPECT_TRUE(search->Running());
        guard.unlock();
        if (way == 0) {
            search->Taken(63);
        } else if (way == 1) {
            search->Stop();
        } else {
            search.reset();
        }
        guard.lock();
        EXPECT_TRUE(told.changed.wait_for(guard, std::chrono::seconds(5),
                                          [&] { return told.finished >= 0; }));
        EXPECT_EQ(told.finished, 63);
        guard.unlock();
        search.reset();
    }
}

// A day file that stops answering (a network disk that hung; a pipe shows it): with a writer
// that wrote some lines and went quiet, and with none at all, the search waits for it, and ends
// at once when it is stopped or its owner goes.
TEST_F(LogFolder, ADayFileThatStopsAnsweringKeepsNoSearchWaiting) {
    const std::string pipe = log.file("20270102.dat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (int way = 0; way < 4; ++way) {
        const bool quietWriter = way % 2 == 0;
        SCOPED_TRACE(std::to_string(way) + (quietWriter ? " quiet writer" : " no writer"));
        // A writer that wrote and stays: opened beside a reader end of the test's own, so
        // opening it does not wait.
        const int holder = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = quietWriter ? ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC) : -1;
        const std::string lines = Line(12, 0, "2027-01-02 00:00:01", " piped") +
                                  Line(12, 0, "2027-01-02 00:00:02", " piped");
        if (quietWriter) {
            ASSERT_EQ(::write(writer, lines.data(), lines.size()), ssize_t(lines.size()));
        }
        auto search = std::make_unique<dvr::LogSearch>();
        auto store = std::make_shared<dvr::LogStore>();
        SearchTold told;
        search->Start({log.str(), {20270101, 20270102}, 0, 1}, store, told.Callbacks());
        std::unique_lock<std::mutex> guard(told.lock);
        // The day before is read, and the pipe's lines when it has any; then the search waits.
        const size_t expected = quietWriter ? 4u : 2u;
        ASSERT_TRUE(told.changed.wait_for(guard, std::chrono::seconds(10),
                                          [&] { return told.handed == expected; }));
        EXPECT_FALSE(told.changed.wait_for(guard, std::chrono::milliseconds(300),
                                           [&] { return told.finished >= 0; }));
        guard.unlock();
        const auto asked = std::chrono::steady_clock::now();
        if (way < 2) {
            search->Stop();  // the progress window's Stop: the end is still told
            guard.lock();
            EXPECT_TRUE(told.changed.wait_for(guard, std::chrono::seconds(5),
                                              [&] { return told.finished >= 0; }));
            EXPECT_EQ(told.finished, int(expected));
            guard.unlock();
        }
        search.reset();  // the window closed: waited for, and not beyond its bound
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        EXPECT_EQ(store->PublishedLines(), expected);
        if (writer >= 0) {
            ::close(writer);
        }
        ::close(holder);
    }
}

}  // namespace
