/*
 * Plays one local file through a QSoundEffect in an endless loop.
 */
#include "settings_app/ui/effect_sound_output.h"

#include <QSoundEffect>
#include <QUrl>

namespace trendlomark {

EffectSoundOutput::EffectSoundOutput() : m_effect(std::make_unique<QSoundEffect>()) {}

EffectSoundOutput::~EffectSoundOutput() = default;

void EffectSoundOutput::PlayLooping(const std::string& path) {
    // Stopped first, so a new file replaces any sound still playing.
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->play();
}

void EffectSoundOutput::Stop() {
    m_effect->stop();
}

}  // namespace trendlomark
