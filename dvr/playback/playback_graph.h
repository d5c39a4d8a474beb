// The player's playback of one recording: the file reader, the transport (run, pause, stop,
// step, position) and the rate clock that decides which frame belongs on screen. Playing moves
// by the clock, not by the number of ticks: each Tick puts the picture on the frame that the
// elapsed time at the set rate has reached, decoding only what it needs, and jumps through
// the file's key frames when the picture has fallen more than a key-frame distance behind.
// The caller ticks at the screen's pace, so at 16x no more pictures are converted than shown.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/avi_reader.h"
#include "platform/clock.h"

namespace dvr {

// The rates the player offers.
constexpr double kPlaybackRates[] = {1, 2, 4, 8, 16, 0.5, 0.25};

enum class PlaybackState { None = 0, Playing = 1, Paused = 2 };

class CPlaybackGraph {
public:
    explicit CPlaybackGraph(const platform::Clock& clock = platform::SystemClock());

    // Opens the file and shows its first frame, paused; false when it cannot be played (Error
    // says why), the graph then holding no file.
    bool BuildPlaybackGraph(const std::string& path);
    void Release();
    bool Loaded() const { return reader_.IsOpen(); }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return reader_.Error(); }

    int Width() const { return reader_.Width(); }
    int Height() const { return reader_.Height(); }
    // Whole frames per second of the file, at least 1 for a loaded file.
    int FramesPerSecond() const;
    // Frames in the file, from its index.
    int TotalFrames() const { return Loaded() ? reader_.FrameCount() : 0; }
    int LastFrame() const { return TotalFrames() - 1; }

    PlaybackState State() const { return state_; }
    // Starts the clock from the frame on screen (from the start when the end was reached).
    void Run();
    void Pause();
    // Back to frame 0, paused.
    bool Stop();

    // The rate; a playing graph goes on from where it is at the new pace.
    void SetRate(double rate);
    double Rate() const { return rate_; }

    // Shows exactly this frame (clamped into the file); a playing graph goes on from there.
    bool SeekToFrame(int frame);
    // The frame on screen.
    int CurrentFrame() const { return reader_.CurrentFrame(); }

    // What one tick of a playing graph did.
    enum class TickResult { Same, NewPicture, End };
    // Moves a playing graph to the frame its clock has reached. End once the clock has passed
    // the last frame's time or the stream ended early (the graph is then paused on the last
    // picture it has).
    TickResult Tick();
    // Counts changes of the picture, so a viewer converts a picture only once.
    uint64_t PictureSerial() const { return serial_; }

    // The picture on screen as a bottom-up BGR24 frame; false without one.
    bool CopyPicture(std::vector<uint8_t>& out) const { return reader_.Picture(out); }
    // Frames decoded since the file was opened.
    int64_t FramesDecoded() const { return reader_.FramesDecoded(); }

private:
    // The frame the clock has reached.
    int64_t ClockFrame() const;
    void Anchor();

    const platform::Clock& clock_;
    platform::AviReader reader_;
    std::string path_;
    PlaybackState state_ = PlaybackState::None;
    double rate_ = 1.0;
    double anchorTime_ = 0;
    int anchorFrame_ = 0;
    uint64_t serial_ = 0;
};

// The string number of a rate's text ("normal", "2X", ... "1/4X"), 0 for another rate.
int RateTextId(double rate);

}  // namespace dvr
