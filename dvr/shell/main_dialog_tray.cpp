// The notification-area icon of the main window and its menu.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/skin_bitmaps.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

void CDvrMainDlg::OnTrayButton() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the window could never be brought back.
        platform::ShowMessageBox(this, "No notification area is available on this desktop.",
                                 platform::Strings::Get(IDS_SCREEN_HIDING), platform::MB_OK,
                                 platform::MB_ICONINFORMATION);
        return;
    }
    if (m_tray == nullptr) {
        m_tray = new QSystemTrayIcon(QIcon(LoadSkinBitmap(kAppIconBitmap)), this);
        m_tray->setToolTip(kMainCaption);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        OnTrayCommand(ID_TRAY_OPEN);
                    } else if (reason == QSystemTrayIcon::Context) {
                        ShowTrayMenu();
                    }
                });
    }
    m_tray->show();
    hide();
    m_inTray = true;
}

void CDvrMainDlg::ShowTrayMenu() {
    QMenu menu(this);
    QAction* alertStop =
        menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_ALERT_STOP)));
    alertStop->setData(ID_TRAY_ALERT_STOP);
    alertStop->setEnabled(m_alarm.soundingChannel != 0);
    menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_OPEN)))
        ->setData(ID_TRAY_OPEN);
    menu.addSeparator();
    menu.addAction(QString::fromStdString(platform::Strings::Get(IDS_MENU_EXIT)))
        ->setData(ID_TRAY_EXIT);
    if (QAction* chosen = menu.exec(QCursor::pos())) {
        OnTrayCommand(chosen->data().toInt());
    }
}

void CDvrMainDlg::OnTrayCommand(int command) {
    switch (command) {
        case ID_TRAY_OPEN:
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
                AddEventLine(EventHeader(m_env.clock->LocalNow(), " SYS"), Blank(text));
            }
            HideTrayIcon();
            show();
            m_inTray = false;
            break;
        case ID_TRAY_EXIT:
            if (m_lock.locked && !ConfirmUser(3, true)) {
                return;
            }
            if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_EXIT_QUESTION),
                                         platform::Strings::Get(IDS_EXIT_CAPTION),
                                         platform::MB_YESNO,
                                         platform::MB_ICONEXCLAMATION) == platform::IDYES) {
                close();
            }
            break;
        case ID_TRAY_ALERT_STOP:
            OnTrayAlertStop();
            break;
        default:
            break;
    }
}

void CDvrMainDlg::HideTrayIcon() {
    if (m_tray != nullptr) {
        m_tray->hide();
    }
}

}  // namespace dvr
