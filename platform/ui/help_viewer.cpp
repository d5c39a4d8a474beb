/*
 * Opens a help file through the installed hook when one is set; otherwise its file URL goes to the
 * desktop's default opener.
 */
#include "platform/ui/help_viewer.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

bool OpenHelpFile(const std::string& path) {
    if (const HelpOpener opener = HelpOpenerSlot().Get()) {
        return opener(path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

HookSlot<HelpOpener>& HelpOpenerSlot() {
    static HookSlot<HelpOpener> slot;
    return slot;
}

}  // namespace platform
