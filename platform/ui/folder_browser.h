// Stands in for SHBrowseForFolder / SHGetPathFromIDList: the user picks an existing folder,
// file-system folders only; nullopt when the user cancels. Tests install a chooser
// (ScopedFolderBrowser) that answers in place of the user.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/hook_slot.h"

class QWidget;

namespace platform::ui {

using FolderChooser =
    std::function<std::optional<std::string>(QWidget* parent, const std::string& title)>;

std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& title);

HookSlot<FolderChooser>& FolderChooserSlot();

class ScopedFolderBrowser : public ScopedHook<FolderChooser> {
public:
    explicit ScopedFolderBrowser(FolderChooser fn)
        : ScopedHook(FolderChooserSlot(), std::move(fn)) {}
};

}  // namespace platform::ui
