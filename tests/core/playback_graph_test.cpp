// The player's reading of recordings: frame count from the index, exact seeks, and the rate
// clock that moves the picture, on files whose pictures show their own frame numbers.
#include "dvr/playback/playback_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/avi_file_writer.h"
#include "platform/avi_reader.h"
#include "platform/clock.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using dvr::CPlaybackGraph;
using dvr::PlaybackState;
using playback_testing::ReadFrameNumber;
using playback_testing::WriteNumberedRecording;
using TickResult = CPlaybackGraph::TickResult;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 10;
constexpr int kFrames = 45;  // key frames at 0, 20 and 40

// One numbered recording shared by the tests of this file.
class PlaybackFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempDir;
        path_ = folder_->file("numbered.VEXO");
        ASSERT_TRUE(WriteNumberedRecording(path_, kWidth, kHeight, kRate, kFrames));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static int Shown(const platform::AviReader& reader) {
        std::vector<uint8_t> picture;
        return reader.Picture(picture) ? ReadFrameNumber(picture, kWidth, kHeight) : -2;
    }
    static int Shown(const CPlaybackGraph& graph) {
        std::vector<uint8_t> picture;
        return graph.CopyPicture(picture) ? ReadFrameNumber(picture, kWidth, kHeight) : -2;
    }

    // Plays at 16 times normal until the graph says it has reached the end (or 100 ticks).
    static TickResult PlayFastToTheEnd(CPlaybackGraph& graph, platform::ManualClock& clock) {
        graph.SetRate(16);
        graph.Run();
        TickResult result = TickResult::Same;
        for (int i = 0; i < 100 && result != TickResult::End; ++i) {
            clock.AdvanceMonotonic(0.033);
            result = graph.Tick();
        }
        return result;
    }

    static inline testing_support::TempDir* folder_ = nullptr;
    static inline std::string path_;
};

TEST_F(PlaybackFile, ReaderCountsFramesFromTheIndexAndShowsTheFirst) {
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(path_)) << reader.Error();
    EXPECT_EQ(reader.FrameCount(), kFrames);
    EXPECT_EQ(reader.Width(), kWidth);
    EXPECT_EQ(reader.Height(), kHeight);
    EXPECT_DOUBLE_EQ(reader.FrameRate(), kRate);
    EXPECT_EQ(reader.CurrentFrame(), 0);
    EXPECT_EQ(Shown(reader), 0);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(19), 0);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(20), 20);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(44), 40);
}

TEST_F(PlaybackFile, SeekLandsExactlyAndDecodesOnlyFromTheKeyFrameBefore) {
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(path_));
    // Both ends, both sides of a key frame, forwards and backwards.
    struct Seek {
        int frame;
        int maxDecoded;  // decodes this seek may cost
    };
    const Seek seeks[] = {{44, 5}, {0, 1},   {19, 20}, {20, 1}, {21, 1},
                          {1, 2},  {39, 20}, {40, 1},  {44, 4}, {0, 1}};
    for (const Seek& seek : seeks) {
        const int64_t before = reader.FramesDecoded();
        ASSERT_TRUE(reader.SeekToFrame(seek.frame)) << seek.frame;
        EXPECT_EQ(reader.CurrentFrame(), seek.frame);
        EXPECT_EQ(Shown(reader), seek.frame);
        EXPECT_LE(reader.FramesDecoded() - before, seek.maxDecoded) << seek.frame;
    }
    EXPECT_FALSE(reader.SeekToFrame(kFrames));
    EXPECT_FALSE(reader.SeekToFrame(-1));
}

TEST_F(PlaybackFile, ReadNextEndsAtTheLastFrame) {
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(path_));
    ASSERT_TRUE(reader.SeekToFrame(42));
    EXPECT_TRUE(reader.ReadNext());
    EXPECT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.CurrentFrame(), 44);
    EXPECT_FALSE(reader.ReadNext());
    EXPECT_EQ(Shown(reader), 44);
    // A seek after the end of the stream still lands.
    ASSERT_TRUE(reader.SeekToFrame(3));
    EXPECT_EQ(Shown(reader), 3);
}

TEST_F(PlaybackFile, FilesThatAreNoVideoAreRefused) {
    testing_support::TempDir dir;
    testing_support::WriteFileBytes(dir.file("text.VEXO"), "not a video at all");
    for (const std::string& path : {dir.file("text.VEXO"), dir.file("missing.VEXO")}) {
        CPlaybackGraph graph;
        EXPECT_FALSE(graph.BuildPlaybackGraph(path)) << path;
        EXPECT_FALSE(graph.Loaded());
        EXPECT_EQ(graph.State(), PlaybackState::None);
        EXPECT_EQ(graph.TotalFrames(), 0);
        EXPECT_FALSE(graph.Error().empty());
    }
}

TEST_F(PlaybackFile, TheClockMovesThePictureAtEveryRate) {
    struct Case {
        double rate;
        double seconds;  // after the start at frame 10
        int frame;
    };
    const Case cases[] = {
        {1, 0.5, 15},  {2, 0.5, 20},   {4, 0.5, 30},    {8, 0.25, 30},
        {16, 0.1, 26}, {0.5, 1.0, 15}, {0.25, 1.0, 12}, {0.25, 0.3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        platform::ManualClock clock;
        CPlaybackGraph graph(clock);
        ASSERT_TRUE(graph.BuildPlaybackGraph(path_));
        EXPECT_EQ(graph.FramesPerSecond(), kRate);
        ASSERT_TRUE(graph.SeekToFrame(10));
        graph.SetRate(c.rate);
        graph.Run();
        EXPECT_EQ(graph.Tick(), TickResult::Same);
        clock.AdvanceMonotonic(c.seconds);
        EXPECT_EQ(graph.Tick(), c.frame == 10 ? TickResult::Same : TickResult::NewPicture);
        EXPECT_EQ(graph.CurrentFrame(), c.frame);
        EXPECT_EQ(Shown(graph), c.frame);
    }
}

TEST_F(PlaybackFile, TheEndIsFoundAtEveryRateWhereverTheClockJumps) {
    for (double rate : dvr::kPlaybackRates) {
        SCOPED_TRACE(rate);
        platform::ManualClock clock;
        CPlaybackGraph graph(clock);
        ASSERT_TRUE(graph.BuildPlaybackGraph(path_));
        graph.SetRate(rate);
        graph.Run();
        TickResult result = TickResult::Same;
        int ticks = 0;
        // Ticks of about a screen picture; the last one overshoots the end.
        while (result != TickResult::End && ticks < 1000) {
            clock.AdvanceMonotonic(0.033);
            result = graph.Tick();
            ++ticks;
        }
        EXPECT_EQ(result, TickResult::End);
        EXPECT_EQ(graph.CurrentFrame(), kFrames - 1);
        EXPECT_EQ(Shown(graph), kFrames - 1);
        EXPECT_EQ(graph.State(), PlaybackState::Paused);
        // Running again starts over.
        graph.Run();
        EXPECT_EQ(graph.CurrentFrame(), 0);
    }
}

TEST_F(PlaybackFile, FastRatesSkipThroughKeyFramesInsteadOfDecodingEverything) {
    platform::ManualClock clock;
    CPlaybackGraph graph(clock);
    ASSERT_TRUE(graph.BuildPlaybackGraph(path_));
    graph.SetRate(16);
    graph.Run();
    const int64_t before = graph.FramesDecoded();
    clock.AdvanceMonotonic(0.27);  // 43 frames on
    EXPECT_EQ(graph.Tick(), TickResult::NewPicture);
    EXPECT_EQ(graph.CurrentFrame(), 43);
    EXPECT_EQ(Shown(graph), 43);
    EXPECT_LE(graph.FramesDecoded() - before, 4);  // key frame 40 and on
}

TEST_F(PlaybackFile, ARateChangeWhilePlayingGoesOnFromWhereThePictureIs) {
    platform::ManualClock clock;
    CPlaybackGraph graph(clock);
    ASSERT_TRUE(graph.BuildPlaybackGraph(path_));
    graph.Run();
    clock.AdvanceMonotonic(1.0);
    graph.SetRate(4);  // at frame 10
    EXPECT_EQ(graph.CurrentFrame(), 10);
    clock.AdvanceMonotonic(0.5);
    graph.Tick();
    EXPECT_EQ(graph.CurrentFrame(), 30);
    graph.Pause();
    clock.AdvanceMonotonic(5);
    EXPECT_EQ(graph.Tick(), TickResult::Same);
    EXPECT_EQ(graph.CurrentFrame(), 30);
    EXPECT_TRUE(graph.Stop());
    EXPECT_EQ(graph.CurrentFrame(), 0);
    EXPECT_EQ(Shown(graph), 0);
}

// A file whose index never got written (closed on a full disk) or was cut off: its frames are
// counted and found by walking them, so it plays and seeks as the whole file does.
TEST_F(PlaybackFile, AFileWithoutIndexIsCountedAndSeekedByItsFrames) {
    testing_support::TempDir dir;
    const std::string bytes = testing_support::ReadFileBytes(path_);
    const size_t index = bytes.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    const std::string cut = dir.file("no index.VEXO");
    testing_support::WriteFileBytes(cut, bytes.substr(0, index));
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(cut)) << reader.Error();
    EXPECT_EQ(reader.FrameCount(), kFrames);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(19), 0);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(20), 20);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(44), 40);
    for (const int frame : {44, 0, 19, 21, 1, 39, 40, 44}) {
        const int64_t before = reader.FramesDecoded();
        ASSERT_TRUE(reader.SeekToFrame(frame)) << frame;
        EXPECT_EQ(Shown(reader), frame);
        EXPECT_LE(reader.FramesDecoded() - before, 20) << frame;
    }
    // The player's graph counts the same and plays to the last frame.
    platform::ManualClock clock;
    CPlaybackGraph graph(clock);
    ASSERT_TRUE(graph.BuildPlaybackGraph(cut)) << graph.Error();
    EXPECT_EQ(graph.TotalFrames(), kFrames);
    EXPECT_EQ(PlayFastToTheEnd(graph, clock), TickResult::End);
    EXPECT_EQ(Shown(graph), kFrames - 1);
}

TEST_F(PlaybackFile, AStreamThatEndsBeforeItsCountEndsPlaybackThere) {
    // A file cut short loses its index: the header still promises every frame.
    testing_support::TempDir dir;
    const std::string cut = dir.file("cut.VEXO");
    std::filesystem::copy_file(path_, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(path_) * 2 / 3);
    platform::ManualClock clock;
    CPlaybackGraph graph(clock);
    ASSERT_TRUE(graph.BuildPlaybackGraph(cut)) << graph.Error();
    EXPECT_EQ(PlayFastToTheEnd(graph, clock), TickResult::End);
    EXPECT_EQ(graph.State(), PlaybackState::Paused);
    EXPECT_LT(graph.CurrentFrame(), kFrames - 1);
    EXPECT_EQ(Shown(graph), graph.CurrentFrame());
}

// A damaged or foreign file may give any picture size. For some widths the scaler writes a few
// pixels past the end of each row; the picture handed out must not suffer from it, nor the
// memory after it.
TEST(AviReaderPicture, EveryWidthStaysInsideThePicture) {
    struct Size {
        int width;
        int height;
    };
    constexpr uint8_t kUntouched = 0xEE;
    constexpr std::size_t kSpare = 256;
    for (const Size size : {Size{30, 32}, Size{46, 16}, Size{34, 10}, Size{320, 240}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        testing_support::TempDir folder;
        const std::string path = folder.file("odd.avi");
        platform::AviStreamSettings settings;
        settings.width = size.width;
        settings.height = size.height;
        settings.frameRate = 5;
        {
            platform::AviFileWriter writer;
            ASSERT_TRUE(writer.Open(path, settings)) << writer.Error();
            std::vector<uint8_t> grey(writer.FrameSize(), 0x80);
            ASSERT_EQ(writer.WriteFrame(grey.data(), grey.size()),
                      platform::AviWriteResult::kWritten);
            ASSERT_TRUE(writer.Close());
        }
        platform::AviReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.Error();
        // The bytes after the picture are watched through spare capacity the resize keeps.
        std::vector<uint8_t> picture(reader.PictureSize() + kSpare, kUntouched);
        picture.resize(reader.PictureSize());
        ASSERT_TRUE(reader.Picture(picture));
        ASSERT_EQ(picture.size(), reader.PictureSize());
        const uint8_t* after = picture.data() + picture.size();
        EXPECT_EQ(std::count(after, after + kSpare, kUntouched), long(kSpare));
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const std::size_t column = i % platform::DibStride(size.width);
            if (column < std::size_t(size.width) * 3) {
                ASSERT_NEAR(picture[i], 0x80, 12) << "byte " << i;
            }
        }
    }
}

TEST(RateTexts, EachRateHasItsText) {
    const std::pair<double, int> texts[] = {{1, 191},  {2, 192},   {4, 193},    {8, 194},
                                            {16, 195}, {0.5, 196}, {0.25, 197}, {3, 0}};
    for (const auto& [rate, id] : texts) {
        EXPECT_EQ(dvr::RateTextId(rate), id) << rate;
    }
}

}  // namespace
