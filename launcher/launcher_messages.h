// The launcher's messages: Korean on a Korean system and English on every other, as the
// member service's users have always read them; the form itself follows the system's
// language among all three.
#pragma once

#include <string>

#include "platform/strings.h"

class QWidget;

namespace lumvik {

// The language the messages are shown in: Korean or English.
platform::Language MessageLanguage();

// Shows message id (followed by detail) in a box with the launcher's caption.
void ShowLauncherMessage(QWidget* parent, int id, const std::string& detail = "");

}  // namespace lumvik
