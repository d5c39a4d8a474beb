/*
 * Holds the helpers the administration pages share: lookup of string-table texts, lookup of
 * controls by their dialog id stored as the object name, information boxes, label updates and
 * checks for busy channels. A channel counts as busy while it records, detects motion, or does
 * both. SwallowSpaceKey puts one event filter, owned by the page, on every control that exists
 * when it is called.
 */
#include "dvr/admin/ui/page_support.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "dvr/core/string_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {
class SpaceFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                // Returning true consumes the event, so the control sees neither the press nor the
                // release of the space bar.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void SwallowSpaceKey(QWidget* page) {
    // The filter is a child of the page and is deleted with it; controls created after this call
    // do not get it.
    auto* filter = new SpaceFilter(page);
    for (QWidget* control : page->findChildren<QWidget*>()) {
        control->installEventFilter(filter);
    }
}

QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

QWidget* FindControl(const QWidget* page, int id) {
    // findChild searches all descendants, not only direct children, and gives nullptr when no
    // control has that id.
    return page->findChild<QWidget*>(QString::number(id));
}

void Inform(QWidget* owner, int textId, int captionId) {
    platform::ShowMessageBox(owner, platform::Strings::Get(textId),
                             platform::Strings::Get(captionId), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
}

void ShowChannelsBusy(QWidget* owner) {
    Inform(owner, IDS_STOP_CHANNEL_FUNCTIONS, IDS_STATUS);
}

void SetLabel(QWidget* label, const QString& text) {
    if (auto* shown = qobject_cast<QLabel*>(label)) {
        // Anything that is not a QLabel is left unchanged.
        shown->hide();
        shown->setText(text);
        shown->show();
    }
}

void SetColourLabel(CColorLabel* label, const QString& text, unsigned colorRef) {
    label->hide();
    label->SetTextColor(colorRef);
    label->setText(text);
    label->show();
}

CColorLabel* NoteLabel(int textId, unsigned colorRef, int id) {
    auto* label = new CColorLabel(Text(textId));
    label->SetTextColor(colorRef);
    label->setWordWrap(true);
    // An id of 0 leaves the label without a name, so FindControl cannot find it.
    if (id != 0) {
        Named(label, id);
    }
    return label;
}

bool ChannelBusy(const CDvrMainDlg& main, int ch) {
    const ChannelState& c = main.m_channels;
    // Any one of the three flags makes the channel busy.
    return c.recording[ch] || c.motionOn[ch] || c.motionDuringRecording[ch];
}

bool AnyChannelBusy(const CDvrMainDlg& main) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        // Returns at the first busy channel; with none busy the result is false.
        if (ChannelBusy(main, ch)) {
            return true;
        }
    }
    return false;
}

}  // namespace dvr
