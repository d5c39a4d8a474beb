#include "platform/ui/qt_sound_player.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform::ui {

QtSoundPlayer::QtSoundPlayer() : effect_(std::make_unique<QSoundEffect>()) {}

QtSoundPlayer::~QtSoundPlayer() {
    effect_->stop();
}

void QtSoundPlayer::Play(const std::string& path, bool loop) {
    effect_->stop();
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) {
        return;  // no file, no sound, no message
    }
    effect_->setSource(QUrl::fromLocalFile(file));
    effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect_->play();  // starts once loaded; without an audio output nothing is heard
}

void QtSoundPlayer::Stop() {
    effect_->stop();
}

}  // namespace platform::ui
