// The sound player on the desktop's audio (Qt Multimedia, QSoundEffect with a WAV file). Use it
// from the UI thread. Where the file is missing or no audio output exists it stays silent.
#pragma once

#include <memory>

#include "platform/sound_player.h"

class QSoundEffect;

namespace platform::ui {

class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void Play(const std::string& path, bool loop) override;
    void Stop() override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace platform::ui
