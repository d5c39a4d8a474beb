// The speakers through Qt Multimedia: a looping sound effect, silent where there is no audio
// device or no readable wave file.
#pragma once

#include <memory>

#include "settings_app/sound_output.h"

class QSoundEffect;

namespace trendlomark {

class EffectSoundOutput : public SoundOutput {
public:
    EffectSoundOutput();
    ~EffectSoundOutput() override;
    void PlayLooping(const std::string& path) override;
    void Stop() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

}  // namespace trendlomark
