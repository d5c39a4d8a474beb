// Finds the texts a window cuts: a button, label, check box, group title, tab or list heading
// wider than the room it has (its text measured with the font it is drawn in), a list cell
// wider than its column, and a list that needs a horizontal scroll bar.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// One line per cut text: what it is, its text, the width it needs and the width it has.
std::vector<std::string> ClippedTexts(const QWidget& window);

}  // namespace testing_support
