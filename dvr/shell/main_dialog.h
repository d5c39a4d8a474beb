// The main window of the recorder and the hub of its state: it holds every channel's state,
// the loaded options, the storage paths, the locks and events the worker threads share and
// the remote-client state. Its methods live in files by subsystem (main_dialog_*.cpp).
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dvr/admin/admin_values.h"
#include "dvr/admin/resolution_changer.h"
#include "dvr/admin/schedule_decision.h"
#include "dvr/admin/web_viewer_directory.h"
#include "dvr/core/char_mapper.h"
#include "dvr/core/clock_work.h"
#include "dvr/core/command_checks.h"
#include "dvr/core/context_menu.h"
#include "dvr/core/dvr_environment.h"
#include "dvr/core/event_list.h"
#include "dvr/core/event_log.h"
#include "dvr/core/main_dialog_state.h"
#include "dvr/core/program_names.h"
#include "dvr/core/recorder_settings.h"
#include "dvr/core/shutdown_order.h"
#include "dvr/playback/playback_host.h"
#include "dvr/remote/alarm_control.h"
#include "dvr/remote/alert_dispatcher.h"
#include "dvr/remote/alert_worker.h"
#include "dvr/remote/service_sign_in.h"
#include "dvr/remote/sms_alert_sender.h"
#include "dvr/shell/skin_dialog.h"
#include "dvr/video/avi_recorder.h"
#include "dvr/video/capture_graph.h"
#include "dvr/video/disk_housekeeping.h"
#include "dvr/video/disk_space.h"
#include "dvr/video/frame_consumers.h"
#include "dvr/video/frame_road.h"
#include "dvr/video/leftover_files.h"
#include "dvr/video/motion_detector.h"
#include "dvr/video/motion_processing.h"
#include "dvr/video/recording_control.h"
#include "dvr/video/video_compressor.h"

class QListWidget;
class QLabel;
class QAbstractButton;

namespace platform {
class ChildProcess;
class TimerHost;
class TrayIcon;
class WindowDirectory;
}  // namespace platform

namespace dvr {

constexpr int kMainWidth = 800;
constexpr int kMainHeight = 603;
constexpr int kMinFreeMegabytes = 1000;
constexpr const char* kCodecInstaller = "mpeg4.dll";
constexpr const char* kHelpFileName = "NORVI.html";  // the user guide in the program folder
constexpr int kAllChannelPauseMs = 200;  // between the channels of an all-channel command

class CChannelPane;
class CPopupNotifyWnd;
class PaneRepaintTick;
class MobileServer;
class RemoteHost;
class StatusServer;
class WebServer;

class CDvrMainDlg : public CSkinDialog,
                    public FrameConsumers,
                    public RecordingEvents,
                    public MotionAlarms,
                    public ShutdownSteps,
                    public AlarmHost,
                    public AlertHost,
                    public PlaybackHost {
    Q_OBJECT
public:
    explicit CDvrMainDlg(DvrEnvironment environment, QWidget* parent = nullptr);
    ~CDvrMainDlg() override;

    // --- lifetime (main_dialog_startup.cpp) ---
    // The start-up sequence; false when it ended the program (EndRequested tells the code).
    bool OnInitDialog();
    void InitDialogBody();
    bool CheckVideoCodec();
    void FinishUpdate();
    void OnSysCommand(int id);
    // Ends the program with the given exit code; once started, through the ordered shut-down.
    void EndProgram(int exitCode);
    // The recorder's own close (the Exit button's and the tray's Yes, the scheduled exit, a
    // termination signal): the ordered shut-down, then Ended. A close from the window system
    // (title-bar X, Alt+F4) asks as the Exit button does instead.
    void CloseInOrder();
    bool ShutDownDone() const { return m_shutDown; }
    bool EndRequested() const { return m_endRequested; }
    int ExitCode() const { return m_exitCode; }
    // The caption was held by another running program (it was brought to the front).
    bool AnotherInstanceRuns() const { return m_anotherInstance; }

    // --- settings and paths (main_dialog_settings.cpp) ---
    std::string GetModulePath(const std::string& fileName) const;
    void LoadSettings();
    void LoadRecordPath();
    void LoadBackupPath();
    void FindStorageDrive(const std::string& root, bool isRecordRoot);
    void ShowRecordDirMessage();
    void ShowConfigNotWritable();
    // Puts the names, roots and options the threads read in force; every writer of
    // m_channels.name, m_paths or m_options calls it after its change (see recorder_settings.h).
    void PublishSettings();

    // --- events (main_dialog_log.cpp) ---
    void WriteLog(int kind, int channel, const std::string& text) const;
    void AddEventLine(const std::string& header, const std::string& text);
    // WriteLog and AddEventLine together, with the channel's (or, for 0, the system's) header.
    void LogEvent(int kind, int channel, const std::string& text);
    const EventList& EventLines() const { return m_eventList; }

    // --- password (main_dialog_password.cpp) ---
    bool ConfirmUser(int attempts, bool quiet);

    // --- timers (main_dialog_timers.cpp) ---
    // --- shut-down (main_dialog_shutdown.cpp) ---
    void ClearAlarmSuspensions() override;
    void ReplyMobileExit(const std::string& reply) override;
    void LogChannelEnd(int ch, int kind, const std::string& text) override;
    void KillTimer(int id) override;
    void StopWorkers() override;
    void LogProgramExit(const std::string& text) override;
    void FreeBuffers() override;
    void EndSettingsProgram() override;
    void EndHelpViewer() override;
    void RemoveTrayIcon() override;
    void DeleteRuntimeMenu() override;
    void CloseEvents() override;
    void EndDialog() override;
    void PowerOff() override;

    void OnTimer(int id);
    // Once a minute: keeps the screen saver and power saving away.
    void PulseCtrlKey();

    // --- notification area (main_dialog_tray.cpp) ---
    void OnTrayButton();
    void ShowTrayMenu();
    void OnTrayCommand(int command);
    // A second start of the program: the window comes to the front, from the notification area
    // as the icon's Open brings it.
    void OnSecondStart();
    void HideTrayIcon();
    // While the window is in the notification area: the icon again, with the tip of now.
    void RenewTrayIcon();
    bool InTray() const { return m_inTray; }
    platform::TrayIcon* Tray() const { return m_tray.get(); }
    void OnClockTick();
    void UpdateDiskGauge();
    void ShowPopupNotice(const std::string& text, int seconds);
    platform::TimerHost& Timers() { return *m_timers; }

    // --- later subsystems' entry points on the start-up path ---
    int ReadServiceSignIn();
    bool IsInternetConnected() override;
    void LoadSmsReceivers();
    void LoadSkin();

    // --- remote access (dvr/remote/ui/main_dialog_*.cpp) ---
    // Starts the phone, web and status servers (start-up, when on line and signed in).
    void StartRemoteServers();
    bool StartMobileListener();
    void RemoteChannelControl(int ch, int op);
    bool MobilePhoneConnected() const;
    MobileServer* Mobile() const { return m_mobileServer.get(); }
    bool StartCommandListener();
    bool StartStatusServer();
    WebServer* Web() const { return m_webServer.get(); }
    StatusServer* Status() const { return m_statusServer.get(); }
    void OnRemoteStatusTimer();
    void NotifyWebCamera(int ch, bool on);
    void OnWebViewerEnded(bool noneLeft);
    bool WebViewerSignedIn() const;
    bool WebClientExists() const;
    void OnWebTimeOver(const std::string& header, const std::string& text);
    void StopWebStream();
    void ApplyRemoteChannelMode(int ch, int mode);

    // --- cameras and frames (dvr/video/main_dialog_frames.cpp) ---
    void ConnectCameras();
    bool StartCapture(bool showErrors, int ch);
    void OnChannelFrame(int ch, double sampleTime, std::vector<uint8_t>& frame);
    void StartRecordThread(int channel) override;
    void RotateRecordFile(int channel) override;
    void TintMotionArea(uint8_t* frame, int channel) override;
    void SendMobileSnapshot(int channel, const uint8_t* zoomed,
                            const platform::BITMAPINFOHEADER& header) override;
    void ResendMobileSnapshot(int channel) override;
    void ShowLiveFrame(int channel, const uint8_t* frame, int width, int height) override;
    void FrameFailed(int channel, const std::string& what) override;
    // The live picture of a channel, wherever the layout puts it.
    CChannelPane* Pane(int ch) const { return m_panes[ch]; }
    const PaneRepaintTick* RepaintTick() const { return m_repaintTick; }

    // --- panes, captions and layouts (main_dialog_view.cpp) ---
    void UpdateChannelCaptions(int channel, int kind, bool on);
    void SetChannelStateIcon(int channel, int state);
    void ShowChannelButtons(int channel);
    void LayoutVideoWindow(int paneId, int channel);
    void LayoutChannelWindows(int channel);
    void ShowPanelControls();
    void UpdateControlStates();
    void InitControlColors();
    // Brings a channel's state picture and caption in line with its flags.
    void RefreshChannelView(int channel);
    void OnSmall();
    void OnLarge();
    void OnRotation();
    void RotateChannel();
    int SetTaskbarMode(int mode);
    void CenterOnScreen(int width, int height);
    QWidget* Control(int id) const;
    bool StripSwitching() const { return m_stripSwitching; }
    // The channel's pop-up menu (main_dialog_menu.cpp).
    void ShowChannelMenu(int channel, const QPoint& globalPosition);
    void OnMenuCommand(int id);
    void OnPopupCameraToggle();
    void OnPopupCameraOn();
    void OnPopupRecord();
    void OnPopupMotion();
    void OnPopupEnlarge();
    // The channels' name labels: all of them, or the enlarged channel's alone.
    void ShowNameLabels();
    void OnPopupCameraSetup();
    void OnPopupFullScreen();
    void OnPopupNormalScreen();
    void OnPopupRecordStart();
    void OnPopupRecordStart2();
    // The six commands for all channels: a question, then each qualifying channel in turn.
    void OnAllChannelCommand(int id);
    // Waits between the channels of a command while the window keeps painting.
    void Pause(int milliseconds);
    // The main window's key and mouse rules (keys, right and double clicks on any of its
    // controls and on a channel in full screen).
    bool PreTranslateMessage(QObject* watched, QEvent* event);
    void RunInputAction(const InputResult& result, const QPoint& globalPosition);
    void EnterFullScreen(int channel);
    void LeaveFullScreen();
    // The control whose place a channel's live picture takes now (a pane of the layout).
    int PaneSlot(int ch) const { return ch >= 1 && ch <= kChannels ? m_paneSlot[ch] : 0; }
    int FullScreenChannel() const { return m_fullScreenChannel; }

    // --- recording (dvr/video/main_dialog_recording.cpp) ---
    void BeginRecording(int motionDuringRecording, int ch);
    void ToggleRecording(int ch, const std::string& channelFolder, const std::string& stem,
                         bool motionDuringRecording);
    void ShutDownChannel(int ch) override;
    void CountFileMinutes();
    void RecordingEvent(int kind, int channel, const std::string& logText,
                        const std::string& header, const std::string& listText) override;
    void RecordingStopped(int channel) override;
    RecordingControl& Recording() { return *m_recording; }

    // --- weekly schedule (dvr/video/ui/main_dialog_schedule.cpp) ---
    // The evaluations of one clock tick, in order: the channels whose camera is on, and the end
    // of a reservation still running on a channel whose camera went off.
    void OnDayChange(const std::vector<ScheduleCall>& calls);
    void RunSchedule(std::span<const ScheduleHour> hours, int channel);
    const ScheduleState& Schedule() const { return m_schedule; }

    // --- disk housekeeping (dvr/video/ui/main_dialog_housekeeping.cpp) ---
    // Starts a clean-up run on its worker unless one runs.
    void StartDiskCleanup();
    // One pass of the automatic deletion over the record root, on this thread (start-up).
    void CleanRecordDiskNow();
    void StopDiskCleanup();
    bool DiskCleanupRunning() const;

    // --- motion detection (dvr/video/main_dialog_motion.cpp) ---
    void StartMotionDetection(int ch);
    void StopMotionDetection(int ch);
    void MotionDetected(int ch, const std::string& header, const std::string& text) override;
    void MotionStopped(int ch) override;
    void ApplyMotionSettings(int ch);
    MotionProcessing& Motion() { return *m_motion; }

    // --- alarm and alerts (dvr/remote/ui/main_dialog_alarm.cpp, main_dialog_alerts.cpp,
    // main_dialog_camera_watch.cpp) ---
    void StartAlarmSound(int ch) override;
    void OnAlarmIcon1Clicked();
    void OnAlarmIcon2Clicked();
    void OnAlarmStop();
    void OnAlarmDelay();
    // IDT_ALARM_SOUND, IDT_ALARM_DELAY and IDT_ALARM_CONTROLS.
    void OnAlarmTimer(int id);
    // The tray menu's "Alert stop".
    void OnTrayAlertStop();
    void SendMotionAlert(int ch) override;
    void SendCameraTroubleAlert(int ch);
    void SendSmsAlert(const std::string& text, int ch);
    void SendVmsAlert(const std::string& text, int ch);
    void OnDiskShortage();
    void MarkCameraFailed(int ch);
    void OnCameraTrouble(int ch);
    // IDT_CAMERA_WATCH: every channel whose camera is on must have delivered a frame since.
    void OnCameraWatch();
    void ShowControl(int id, bool shown) override;
    void SetTimer(int id, int periodMs) override;
    void LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                  const std::string& listText) override;
    int ShowMessage(const std::string& text, const std::string& caption, int buttons,
                    int icon) override;
    bool ConfirmUser() override;
    void StartSettingsProgram() override;
    bool InDockedStrip() const override;
    AlarmControl& Alarm() { return *m_alarmControl; }
    AlertDispatcher& Alerts() { return *m_alerts; }
    AlertWorker& AlertRequests() { return m_alertWorker; }
    const ServiceSignIn& SignIn() const { return m_signIn; }

    // --- administration (dvr/admin/ui/main_dialog_admin.cpp) ---
    // The Admin button: the administration sheet, modally.
    void OnAdmin();
    // Restarts a channel's capture at 320x240 (1) or 640x480 (2); automatic for the camera
    // watch's restart of a silent camera.
    ResolutionOutcome ChangeResolution(int ch, int resolution, bool automatic);
    // The signed-in web viewer's minutes count from 0 again.
    void ResetWebViewerMinutes();
    AdminEdits m_adminEdits;  // the sheet's copies of the values it edits
    // The web viewers the service page lists and disconnects: the web viewer server while it
    // runs, else none.
    WebViewerDirectory* WebViewers() const { return m_webViewerDirectory; }
    WebViewerDirectory* m_webViewerDirectory = nullptr;

    // --- commands (main_dialog_commands.cpp) ---
    void OnChannel(int ch);
    void OnCameraOn();
    void OnCameraOff();
    void OnRecord();
    void OnMotion();
    void OnRecordMotion();
    void StartRecordMotion(int ch);
    void StopRecordMotion(int ch);
    // Motion detection during a recording that starts now; false (and the mode off again) when
    // the recording could not begin.
    bool BeginCombinedMode(int ch);
    void OnCameraSetup();
    // The device's settings dialog of the channel; returns when the user closes it.
    void ShowFilterProperties(int ch);
    void OnHelp();
    bool ConfirmStopSchedule(int ch);
    void WarnScheduleActive(int ch);
    void WarnCameraOff();
    void ShowLockedMessage();
    void WarnCameraNotConnected();
    QAbstractButton* Button(int id) const;
    void OnExit();
    void OnPanel();
    void OnLock();
    void OnUnlock();
    // Runs the command's checks; true (after its message) when the command may not go on.
    bool Refused(Command command);

    // --- the settings program (main_dialog_settings_program.cpp, main_dialog_reload.cpp) ---
    // Alarm: starts the settings program, or brings the running one forward.
    void OnAlarmSetup();
    // The settings program asks (dwData 1000) to read the motion and alert settings again.
    bool OnCopyData(uint32_t dwData, const QByteArray& data);
    void ReloadSettings();
    platform::ChildProcess* SettingsProgram() const { return m_settingsProgram.get(); }

    const DvrEnvironment& Environment() const { return m_env; }

    // --- player and event-log viewer (dvr/playback/ui/main_dialog_playback.cpp) ---
    void OnPlayer();
    void OnEventLog();
    QWidget* PlayerWindow() const { return m_playerDlg; }
    QWidget* EventLogWindow() const { return m_eventLogDlg; }
    std::string ChannelName(int ch) const override;
    std::string RecordRoot() const override;
    std::string BackupRoot() const override;
    std::string ProgramFolderPath() const override;
    const platform::Clock& HostClock() const override;
    const platform::Storage& HostStorage() const override;
    std::string SettingsPath() const override;
    bool ConfirmPlaybackUser() override;
    void LogSystemEvent(int kind, const std::string& text) override;
    void WriteSystemLog(int kind, const std::string& text) override;
    bool AnyChannelBusy() const override;

    // The state the other subsystems share.
    ChannelState m_channels;
    ScreenMode m_screen;
    SystemLock m_lock;
    StoragePaths m_paths;
    ChannelSync m_sync;
    RemoteState m_remote;
    OperatingOptions m_options;
    AlarmState m_alarm;
    AlertReadiness m_alertReady;
    PublishedSettings m_published;  // what the threads read of the settings
    std::string m_pendingNotice;
    // Notices still rising or sinking; they go with the window that raised them.
    std::vector<QPointer<CPopupNotifyWnd>> m_notices;
    std::string m_exitLabelText;
    unsigned m_exitLabelColour = 0;

    CVideoCompressor m_videoCompressor;
    CAviRecorder m_avi;
    CCaptureGraph m_captureGraph;
    CDiskSpace m_diskSpace;
    CMotionDetector m_motionDetector;
    CCharMapper m_charMapper;
    CSmsAlertSender m_smsSender;

signals:
    // The ordered shut-down has ended; the program ends with the code.
    void Ended(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildWindow();
    void ConnectButtons();
    void BuildAlarms();
    void RefreshControls();
    bool FreeSpaceCheck();
    // [HDDSET] HDD and BACKUPHDD within what their drives can hold, replaced and logged.
    void BoundSpaceLimits();
    void LogReplacedSettings(const std::vector<std::string>& replaced);
    DiskHousekeeping& Housekeeping();
    HousekeepingSettings CurrentHousekeepingSettings() const;

    DvrEnvironment m_env;
    EventLogWriter m_eventLog;
    EventList m_eventList;
    bool m_endRequested = false;
    bool m_anotherInstance = false;
    bool m_started = false;   // start-up finished: the exit is logged
    bool m_shutDown = false;  // the shut-down ran
    int m_exitCode = 0;

    std::unique_ptr<FrameRoad> m_frameRoad;
    std::unique_ptr<RecordingControl> m_recording;
    std::unique_ptr<MotionProcessing> m_motion;
    // The weekly schedule and the disk clean-up (their part-files).
    void StartScheduledFunction(int ch, int function);
    void EndScheduledFunction(int ch, int function);
    void StopChannelFunctions(int ch);
    void LogSchedule(int ch, int textId);
    bool MainViewHidden() const;
    ScheduleState m_schedule;
    std::unique_ptr<DiskHousekeeping> m_housekeeping;
    std::unique_ptr<LeftoverRepair> m_leftovers;
    ClockState m_clockState;
    bool m_gaugeShown = false;
    std::unique_ptr<platform::TrayIcon> m_tray;
    bool m_inTray = false;
    bool m_powerOffAfterClose = false;
    PerChannel<CChannelPane*> m_panes{};
    PaneRepaintTick* m_repaintTick = nullptr;  // the panes' shared repaint
    PerChannel<int> m_paneSlot{};              // the control each channel's picture lies over
    bool m_quietCameraOn = false;              // all cameras on: channels already on say nothing
    std::map<int, QWidget*> m_controls;
    bool m_stripSwitching = false;
    int m_fullScreenChannel = 0;
    QRect m_fullScreenGeometry;
    QListWidget* m_eventListBox = nullptr;
    QLabel* m_exitLabel = nullptr;
    platform::TimerHost* m_timers = nullptr;
    platform::WindowDirectory* m_directory = nullptr;

    // The alarm and the alerts; the worker goes first, before what its requests use.
    ServiceSignIn m_signIn;
    PerChannel<bool> m_cameraRestarted{};  // the camera watch restarted the capture once
    std::unique_ptr<AlarmControl> m_alarmControl;
    std::unique_ptr<AlertDispatcher> m_alerts;
    AlertWorker m_alertWorker;
    std::unique_ptr<RemoteHost> m_remoteHost;
    std::unique_ptr<MobileServer> m_mobileServer;
    std::unique_ptr<WebServer> m_webServer;
    std::unique_ptr<StatusServer> m_statusServer;
    std::unique_ptr<platform::ChildProcess> m_settingsProgram;  // the Alarm button started it
    QPointer<QWidget> m_playerDlg;
    QPointer<QWidget> m_eventLogDlg;
};

}  // namespace dvr
