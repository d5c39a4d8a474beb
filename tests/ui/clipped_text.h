// Finds the texts a window cuts: a button, label, check box, group title, tab or list heading
// wider than the room it has (its text measured with the font it is drawn in), a list cell
// wider than its column, and a list that needs a horizontal scroll bar.
#pragma once

#include <string>
#include <vector>

#include "platform/strings.h"

class QWidget;

namespace testing_support {

// The texts of all three programs in one language for the life of the object.
class ScopedLanguage {
public:
    explicit ScopedLanguage(platform::Language language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    platform::Language previous_;
};

// "English", "Korean" or "Japanese", for test names.
std::string LanguageName(platform::Language language);

// Shows the window, lets it lay out and fails the test once for each text it cuts; a picture of
// it goes to <build>/screenshots/text_fit/.
void ExpectNothingCut(QWidget& window, const std::string& name);

// One line per cut text: what it is, its text, the width it needs and the width it has.
std::vector<std::string> ClippedTexts(const QWidget& window);

}  // namespace testing_support
