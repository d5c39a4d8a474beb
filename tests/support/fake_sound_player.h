// A sound player that plays nothing and keeps every call: "play <path> loop|once" or "stop".
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_player.h"

namespace testing_support {

class FakeSoundPlayer : public platform::SoundPlayer {
public:
    void Play(const std::string& path, bool loop) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back("play " + path + (loop ? " loop" : " once"));
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back("stop");
    }
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace testing_support
