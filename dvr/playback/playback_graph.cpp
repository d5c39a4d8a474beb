/*
 * Plays one recording through the file reader: BuildPlaybackGraph opens it paused, Run, Pause and
 * Stop change the state, and Tick, called over and over while playing, asks the reader for the
 * frame the clock says is due. The clock is an anchor pair of time and frame, reset by Run,
 * SeekToFrame and SetRate, so the due frame is the anchor frame plus elapsed seconds times the
 * file's rate times the playback rate. serial_ rises whenever the reader's picture frame changes
 * and on each successful open.
 */
#include "dvr/playback/playback_graph.h"

#include <algorithm>
#include <cmath>

#include "dvr/core/string_ids.h"

namespace dvr {

CPlaybackGraph::CPlaybackGraph(const platform::Clock& clock) : clock_(clock) {}

bool CPlaybackGraph::BuildPlaybackGraph(const std::string& path) {
    // Released first, so a failed open leaves no earlier file, path or state behind.
    Release();
    if (!reader_.Open(path)) {
        return false;
    }
    path_ = path;
    state_ = PlaybackState::Paused;
    // A new file is a new picture, so the serial moves even when the frame number equals the old
    // file's.
    ++serial_;
    return true;
}

void CPlaybackGraph::Release() {
    reader_.Close();
    path_.clear();
    state_ = PlaybackState::None;
}

int CPlaybackGraph::FramesPerSecond() const {
    if (!Loaded()) {
        return 0;
    }
    // Rounds to the nearest whole rate: 29.97 gives 30, and 0.3 gives 0, which the max lifts to 1.
    return std::max(1, int(reader_.FrameRate() + 0.5));
}

void CPlaybackGraph::Anchor() {
    anchorTime_ = clock_.MonotonicSeconds();
    // The anchor frame never goes below 0, whatever CurrentFrame reports.
    anchorFrame_ = std::max(0, CurrentFrame());
}

int64_t CPlaybackGraph::ClockFrame() const {
    const double elapsed = std::max(0.0, clock_.MonotonicSeconds() - anchorTime_);
    // A rate of zero or less counts as 1 a second; at 25 frames a second, rate 2 and 0.5 s
    // elapsed, the clock is 25 frames past the anchor.
    const double rate = reader_.FrameRate() > 0 ? reader_.FrameRate() : 1.0;
    // A hair over the exact product, so 0.2 s at 5 frames a second is frame 1 and not 0.99.
    return anchorFrame_ + int64_t(std::floor(elapsed * rate * rate_ + 1e-6));
}

void CPlaybackGraph::Run() {
    if (!Loaded()) {
        return;
    }
    // At the last frame the first tick would end play at once, so it rewinds to 0 first.
    if (CurrentFrame() >= LastFrame()) {
        SeekToFrame(0);
    }
    state_ = PlaybackState::Playing;
    // SeekToFrame anchored nothing, the state not yet being Playing; this starts the clock at the
    // frame on screen.
    Anchor();
}

void CPlaybackGraph::Pause() {
    if (Loaded()) {
        state_ = PlaybackState::Paused;
    }
}

bool CPlaybackGraph::Stop() {
    if (!Loaded()) {
        return false;
    }
    state_ = PlaybackState::Paused;
    return SeekToFrame(0);
}

void CPlaybackGraph::SetRate(double rate) {
    if (state_ == PlaybackState::Playing) {
        // Frames already due at the old rate are shown and anchored first, so the new rate counts
        // only time from here on.
        Tick();
        Anchor();
    }
    rate_ = rate;
}

bool CPlaybackGraph::SeekToFrame(int frame) {
    if (!Loaded()) {
        return false;
    }
    // 500 in a 300-frame file seeks to 299.
    const int target = std::clamp(frame, 0, LastFrame());
    const int before = reader_.PictureFrame();
    const bool landed = reader_.SeekToFrame(target);
    // The serial follows the picture, not the return value: a seek to the frame already shown
    // leaves it unchanged.
    if (reader_.PictureFrame() != before) {
        ++serial_;
    }
    if (state_ == PlaybackState::Playing) {
        // The clock goes on from the sought frame instead of pulling back to where elapsed time
        // would put it.
        Anchor();
    }
    return landed;
}

CPlaybackGraph::TickResult CPlaybackGraph::Tick() {
    if (state_ != PlaybackState::Playing) {
        return TickResult::Same;
    }
    const int last = LastFrame();
    const int64_t clockFrame = ClockFrame();
    // clockFrame itself stays for the end test: with 300 frames a clock at 299 shows the last
    // frame and only 300 ends play.
    const int64_t target = std::min<int64_t>(clockFrame, last);
    const int before = CurrentFrame();
    const int beforePicture = reader_.PictureFrame();
    // Reads on to the target, or goes through the key frame next to it when the picture has
    // fallen too far behind; a repeat keeps the picture before it.
    const bool streamEnded = target > before && !reader_.SeekToFrame(int(target));
    if (reader_.PictureFrame() != beforePicture) {
        ++serial_;
    }
    // The end comes once the last frame has had its time on screen, as every other frame has.
    if (streamEnded || clockFrame > last) {
        state_ = PlaybackState::Paused;
        return TickResult::End;
    }
    // NewPicture only when the reader's picture frame moved, so a tick within a frame's time gives
    // Same.
    return reader_.PictureFrame() != beforePicture ? TickResult::NewPicture : TickResult::Same;
}

int RateTextId(double rate) {
    struct RateText {
        double rate;
        int textId;
    };
    static constexpr RateText kTexts[] = {
        {1, IDS_RATE_NORMAL}, {2, IDS_RATE_2X},     {4, IDS_RATE_4X},         {8, IDS_RATE_8X},
        {16, IDS_RATE_16X},   {0.5, IDS_RATE_HALF}, {0.25, IDS_RATE_QUARTER},
    };
    // Exact comparison; every rate in the table is exact in binary, and a rate such as 3 gives 0.
    for (const RateText& text : kTexts) {
        if (text.rate == rate) {
            return text.textId;
        }
    }
    return 0;
}

}  // namespace dvr
