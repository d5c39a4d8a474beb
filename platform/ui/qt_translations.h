// Qt's own texts in the user's language: the buttons of the message boxes (Yes, No, OK,
// Cancel) and the print dialog come from Qt, translated by the distribution's Qt translations
// (Debian: qt6-translations-l10n). Each program holds one for its whole run.
#pragma once

#include <memory>

#include "platform/strings.h"

class QTranslator;

namespace platform::ui {

class QtTranslations {
public:
    // Installs Qt's translation for Korean or Japanese; English needs none. A missing
    // translation file leaves Qt's English texts.
    explicit QtTranslations(Language language);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool Installed() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace platform::ui
