// What the settings program needs of sound: play one file in a loop (a new file replaces the
// one playing) and stop. Silent, without error, where there is no file or no audio device.
#pragma once

#include <string>

namespace trendlomark {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void PlayLooping(const std::string& path) = 0;
    virtual void Stop() = 0;
};

}  // namespace trendlomark
