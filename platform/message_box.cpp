#include "platform/message_box.h"

#include <cstdio>

namespace platform {

namespace {
// Nobody can be asked: the box is reported and taken as closed without a choice.
int Unanswered(const MessageBoxCall& call) {
    std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
    switch (call.buttons) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}
}  // namespace

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   int buttons, int icon) {
    const MessageBoxCall call{text, caption, buttons, icon};
    if (const MessageBoxAnswerer answerer = MessageBoxAnswererSlot().Get()) {
        return answerer(call);
    }
    if (const MessageBoxPresenter presenter = MessageBoxPresenterSlot().Get()) {
        return presenter(parent, call);
    }
    return Unanswered(call);
}

HookSlot<MessageBoxAnswerer>& MessageBoxAnswererSlot() {
    static HookSlot<MessageBoxAnswerer> slot;
    return slot;
}

HookSlot<MessageBoxPresenter>& MessageBoxPresenterSlot() {
    static HookSlot<MessageBoxPresenter> slot;
    return slot;
}

}  // namespace platform
