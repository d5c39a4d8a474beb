// The notification-area icon of the main window and its menu.
#include <QAction>
#include <QMenu>
#include <QMetaObject>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/tray_tip.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/skin_bitmaps.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/window_forward.h"

namespace dvr {

namespace {
// How long, in seconds, the notice shown on hiding to the tray stays up.
constexpr int kImplementationNoticeSeconds = 5;

// Open and Exit take the icon down: run inside the icon's own event, that would delete the
// window the event is being delivered to. The command waits until the event has returned.
void QueueTrayCommand(CDvrMainDlg* dialog, int command) {
    QMetaObject::invokeMethod(
        dialog, [dialog, command] { dialog->OnTrayCommand(command); }, Qt::QueuedConnection);
}
}  // namespace

// Creates the tray icon on first use and then hides the window behind it. A double-click on the
// icon opens the window, and any other activation shows the menu.
void CDvrMainDlg::OnTrayButton() {
    if (Refused(Command::TrayButton)) {
        return;
    }
    if (m_tray == nullptr) {
        // Created once and kept; later calls reuse the same icon and the same activation handler.
        m_tray = platform::CreateTrayIcon(this);
        m_tray->onActivated = [this](platform::TrayActivation activation) {
            if (activation == platform::TrayActivation::DoubleClick) {
                QueueTrayCommand(this, ID_TRAY_OPEN);
            } else {
                // The menu queues its choice as well, so no tray command runs inside the icon's
                // event.
                ShowTrayMenu();
            }
        };
    }
    if (!m_tray->Available()) {
        // Without a notification area the window could never be brought back.
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_NO_NOTIFICATION_AREA),
                                 platform::Strings::Get(IDS_SCREEN_HIDING), platform::MB_OK,
                                 platform::MB_ICONINFORMATION);
        return;
    }
    // Hiding ends nothing: the cameras, the recordings and the timers go on behind the icon.
    m_inTray = true;
    // m_inTray must be true before this call, because RenewTrayIcon shows the icon only while it
    // is set.
    RenewTrayIcon();
    hide();
    ShowPopupNotice(platform::Strings::Get(IDS_ON_IMPLEMENTATION), kImplementationNoticeSeconds);
}

// Each action carries its command id as data. The chosen id is queued through QueueTrayCommand
// rather than run while exec is still on the stack.
void CDvrMainDlg::ShowTrayMenu() {
    QMenu menu(this);
    QAction* alertStop =
        menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_ALERT_STOP)));
    alertStop->setData(ID_TRAY_ALERT_STOP);
    // Greyed out unless some channel's alarm is sounding.
    alertStop->setEnabled(m_alarm.soundingChannel != 0);
    menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_OPEN)))
        ->setData(ID_TRAY_OPEN);
    menu.addSeparator();
    menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_EXIT)))
        ->setData(ID_TRAY_EXIT);
    // exec blocks until the user picks an item or dismisses the menu; a dismissed menu returns
    // null and queues nothing.
    if (QAction* chosen = menu.exec(QCursor::pos())) {
        QueueTrayCommand(this, chosen->data().toInt());
    }
}

// Runs commands from the menu, from a double-click and from a second start, always after the
// triggering event has returned.
void CDvrMainDlg::OnTrayCommand(int command) {
    switch (command) {
        case ID_TRAY_OPEN:
            // Opening a locked system needs ConfirmUser to succeed; on refusal the window stays
            // hidden in the tray. On success the lock is lifted, the lock and unlock buttons swap,
            // and the unlock is written to both the log and the event list.
            if (m_lock.locked) {
                if (!ConfirmUser(3, true)) {
                    return;
                }
                m_lock.locked = 0;
                if (QWidget* lock = Control(IDC_LOCK)) {
                    lock->show();
                }
                if (QWidget* unlock = Control(IDC_UNLOCK)) {
                    unlock->hide();
                }
                const std::string text = platform::Strings::Get(IDS_UNLOCKING_SYSTEM);
                WriteLog(kEventSystem, 0, Blank(text));
                AddEventLine(SystemEventHeader(m_env.clock->LocalNow()), Blank(text));
            }
            // The icon goes before the window returns, and m_inTray is cleared last.
            HideTrayIcon();
            show();
            platform::ui::BringForward(this);
            m_inTray = false;
            break;
        case ID_TRAY_EXIT:
            // Exiting while locked needs the same confirmation, and then still asks yes or no.
            if (m_lock.locked && !ConfirmUser(3, true)) {
                return;
            }
            if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_EXIT_QUESTION),
                                         platform::Strings::Get(IDS_EXIT_CAPTION),
                                         platform::MB_YESNO,
                                         platform::MB_ICONEXCLAMATION) == platform::IDYES) {
                CloseInOrder();
            }
            break;
        case ID_TRAY_ALERT_STOP:
            OnTrayAlertStop();
            break;
        default:
            break;
    }
}

// A window in the tray is opened as a double-click would open it, lock check included; a visible
// window is only brought forward.
void CDvrMainDlg::OnSecondStart() {
    if (m_inTray) {
        QueueTrayCommand(this, ID_TRAY_OPEN);
    } else {
        platform::ui::BringForward(this);
    }
}

void CDvrMainDlg::HideTrayIcon() {
    if (m_tray != nullptr) {
        m_tray->Hide();
    }
}

// Hiding and showing again puts up the icon with a tooltip rebuilt from the current channel state.
// Does nothing outside the tray or before the icon exists.
void CDvrMainDlg::RenewTrayIcon() {
    if (m_inTray && m_tray != nullptr) {
        m_tray->Hide();
        m_tray->Show(windowIcon(), QString::fromStdString(TrayToolTip(m_channels)));
    }
}

}  // namespace dvr
