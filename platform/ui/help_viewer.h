// Stands in for the HTML Help viewer that ShellExecute opened the help file with: the user
// guide (an HTML page in the program folder) opens in the desktop's browser. The browser is
// the desktop's, not a child of ours, so nothing of it is ended when the program ends. Tests
// install a viewer that records what it was asked to open.
#pragma once

#include <functional>
#include <string>

#include "platform/hook_slot.h"

namespace platform {

// Opens the file (an absolute path) with the desktop's viewer; false when none took it.
using HelpOpener = std::function<bool(const std::string& path)>;

bool OpenHelpFile(const std::string& path);

HookSlot<HelpOpener>& HelpOpenerSlot();

class ScopedHelpOpener : public ScopedHook<HelpOpener> {
public:
    explicit ScopedHelpOpener(HelpOpener fn) : ScopedHook(HelpOpenerSlot(), std::move(fn)) {}
};

}  // namespace platform
