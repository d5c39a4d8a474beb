#include "platform/ui/folder_browser.h"

#include <QDir>
#include <QFileDialog>

namespace platform::ui {

HookSlot<FolderChooser>& FolderChooserSlot() {
    static HookSlot<FolderChooser> slot;
    return slot;
}

std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& title) {
    if (const FolderChooser chooser = FolderChooserSlot().Get()) {
        return chooser(parent, title);
    }
    // The browser starts at the top of the file system, as the Windows one starts at the
    // computer.
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QString::fromStdString(title), QDir::rootPath(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder.toStdString();
}

}  // namespace platform::ui
