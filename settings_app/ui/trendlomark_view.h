// The one window the user works in: a tab for the common alarm page and one per channel. On a
// channel's page the user draws the channel's motion area over its latest picture and sets its
// sensitivity and alert switches; on the common page the alarm sound, its repetition, the
// alert delay and the message alerts. Every change goes to the settings file at once (through
// SettingsEditor); OK asks the recorder to reload and ends, Cancel undoes and ends.
#pragma once

#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "settings_app/settings_editor.h"
#include "settings_app/ui/trendlomark_environment.h"

class QAbstractButton;
class QComboBox;
class QTabBar;

namespace platform {
class TimerHost;
}

namespace trendlomark {

class CTrendlomarkDoc;

class CTrendlomarkView : public QWidget {
    Q_OBJECT
public:
    CTrendlomarkView(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                     CTrendlomarkDoc& document, QWidget* parent = nullptr);
    ~CTrendlomarkView() override;

    // Fills the form: tab items, the common page, the alarm sounds, the switches of all
    // channels.
    void OnInitialUpdate();

    QWidget* Control(int id) const;
    QAbstractButton* Button(int id) const;
    QComboBox* Combo(int id) const;

    int CurrentTab() const { return m_currentTab; }
    int CurrentChannel() const { return m_currentChannel; }
    // The area as the form holds it, in picture pixels.
    const PictureRect& Area() const { return m_area; }
    const std::string& AlarmPath() const { return m_alarmPath; }
    bool PreListening() const { return m_preListening; }
    // The picture on show (320 x 240) with the stored area marked; null when none is loaded.
    const QImage& Snapshot() const { return m_snapshot; }

    // --- tab and pages ---
    void OnTabChange(int tab);
    void ShowCommonPage();
    void ShowChannelPage();
    bool LoadAndDrawSnapshot(int channel);

    // --- channel page ---
    void OnSaveArea();
    void OnResetArea();
    void OnSpecifyArea();
    void OnAlarmOn();
    void OnShowArea();
    void OnSmsOn();
    void OnVmsOn();
    void OnAutoSetting();
    void OnSensitivity(Sensitivity level);

    // --- common page ---
    void OnAlarmFileSelected(int index);
    void OnLoadAlarm();
    void OnListen();
    void OnTimer(int id);
    void OnRepeat(int index);
    void OnInterval(int index);
    void OnAlertDelay(int index);
    void OnAlertIncluded();
    void OnAllAlarmOn();
    void OnAllSmsOn();
    void OnAllVmsOn();
    void OnSmsSetting();

    // --- both ---
    void OnOK();
    void OnCancel();

    // Whether the message alerts have numbers; the program ends when the registry key cannot
    // be opened.
    bool IsSmsConfigured();
    // Runs the message-alert dialog (also from the "not configured" question).
    void RunSmsSettingDialog();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ConnectControls();
    void ShowPage(bool channelPage);
    void SetChecked(int id, bool on);
    bool Checked(int id) const;
    void Enable(int id, bool on);
    void SetRadios(int checkedId);  // 0 clears all
    void EnableRadios(bool on);
    void UpdateSmsLabel();
    void StopPreListen(int captionId);
    void PlaceTrackerIfLoaded();
    void TakeTrackerArea();
    bool OnChannelPage() const { return m_currentTab >= 1 && m_currentTab <= 4; }
    // Asks whether to set up the message alerts now; true when the numbers were missing.
    bool AskForSmsSetup();
    // SMS and VMS switches: one on turns the other off (and says so).
    void OnMessageSwitch(int id, int otherId, bool (SettingsEditor::*set)(int, bool));
    void OnAllMessageSwitch(int id, int otherId, bool (SettingsEditor::*set)(bool, bool));

    TrendlomarkEnvironment& m_env;
    SettingsEditor& m_editor;
    CTrendlomarkDoc& m_doc;
    std::map<int, QWidget*> m_controls;
    QTabBar* m_tab = nullptr;
    platform::TimerHost* m_timers = nullptr;

    int m_currentTab = 0;
    int m_currentChannel = 0;  // 0 until the first channel page is shown
    bool m_loadedFlag = false;
    PictureRect m_area;
    std::string m_snapshotName;
    QImage m_snapshot;
    std::string m_alarmPath;
    bool m_preListening = false;
    bool m_tracking = false;
};

}  // namespace trendlomark
