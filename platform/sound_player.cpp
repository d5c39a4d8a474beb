/*
 * Each sound call is written as one line of a text file and then passed to the wrapped player, if
 * any. WithSoundCallLog adds this wrapper only when NORVI_SOUND_LOG is set and not empty.
 */
#include "platform/sound_player.h"

#include <cstdlib>
#include <fstream>

namespace platform {

SoundCallLog::SoundCallLog(std::string logPath, std::unique_ptr<SoundPlayer> player)
    : logPath_(std::move(logPath)), player_(std::move(player)) {}

void SoundCallLog::Append(const std::string& line) {
    // The file is opened anew for each line, in append mode and under the lock, so lines from
    // different threads never mix. If the file cannot be opened, the line is dropped without a
    // report.
    std::lock_guard<std::mutex> lock(mutex_);
    std::ofstream out(logPath_, std::ios::app);
    out << line << '\n';
}

void SoundCallLog::Play(const std::string& path, bool loop) {
    std::string line = "play ";
    line += path;
    line += loop ? " loop" : " once";
    Append(line);
    if (player_) {
        player_->Play(path, loop);
    }
}

void SoundCallLog::Stop() {
    Append("stop");
    if (player_) {
        player_->Stop();
    }
}

std::unique_ptr<SoundPlayer> WithSoundCallLog(std::unique_ptr<SoundPlayer> player) {
    const char* log = std::getenv("NORVI_SOUND_LOG");
    if (log == nullptr || *log == '\0') {
        return player;
    }
    return std::make_unique<SoundCallLog>(log, std::move(player));
}

}  // namespace platform
