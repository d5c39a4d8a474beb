// Notices live on for seconds after the command that showed them: a test that may show one
// closes what is open at its end, so that nothing of it reaches into the next test.
#pragma once

#include <QApplication>

#include "dvr/shell/popup_notify_wnd.h"

namespace ui_testing {

inline void CloseOpenNotices() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<dvr::CPopupNotifyWnd*>(widget) != nullptr) {
            delete widget;
        }
    }
}

}  // namespace ui_testing
