// Stands in for sndPlaySound (SND_ASYNC, SND_LOOP; a null sound stops): Play starts a sound
// file without waiting, looping or once, and replaces a sound already playing; Stop ends it.
// A missing file or a machine without an audio device plays nothing and reports nothing, as
// the recorder must go on either way. The player that uses the desktop's audio lives in
// platform/ui (Qt Multimedia); tests hand in one that records the calls.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const std::string& path, bool loop) = 0;
    virtual void Stop() = 0;
};

// Plays nothing: the player where no audio is wanted or available.
class SilentSoundPlayer : public SoundPlayer {
public:
    void Play(const std::string&, bool) override {}
    void Stop() override {}
};

// Passes every call on and first appends it to a text file, one line a call:
// "play <path> loop", "play <path> once" or "stop". NORVI_SOUND_LOG names such a file, so a
// run without speakers still shows when the alarm sounded and when it was silenced.
class SoundCallLog : public SoundPlayer {
public:
    SoundCallLog(std::string logPath, std::unique_ptr<SoundPlayer> player);
    void Play(const std::string& path, bool loop) override;
    void Stop() override;

private:
    void Append(const std::string& line);

    std::string logPath_;
    std::unique_ptr<SoundPlayer> player_;
    std::mutex mutex_;
};

// Wraps player in a SoundCallLog when NORVI_SOUND_LOG is set, else gives it back unchanged.
std::unique_ptr<SoundPlayer> WithSoundCallLog(std::unique_ptr<SoundPlayer> player);

}  // namespace platform
