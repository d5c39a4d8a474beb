// Start-up and lifetime of the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <cstdio>
#include <vector>

#include "dvr/core/channel_activity.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/registry_privacy.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/core/update_leftovers.h"
#include "dvr/remote/mobile_server.h"
#include "dvr/remote/remote_host.h"
#include "dvr/remote/status_server.h"
#include "dvr/remote/web_server.h"
#include "dvr/shell/about_dlg.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/pane_repaint_tick.h"
#include "dvr/shell/popup_notify_wnd.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_skeleton.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui/tray_icon.h"
#include "platform/window_directory.h"

namespace dvr {

namespace {
// The descriptions under which an MPEG-4 V3 compressor is accepted, compared exactly.
const char* const kAcceptedCodecs[] = {"Microcrap MPEG-4 Video Codec V3", "KS-MPEG-4 VKI Codec V3",
                                       "Microsoft MPEG-4 Video Codec V3"};
}  // namespace

CDvrMainDlg::CDvrMainDlg(DvrEnvironment environment, QWidget* parent)
    : CSkinDialog(parent),
      m_videoCompressor(*environment.compressors),
      m_diskSpace(*environment.storage),
      m_smsSender(environment.programFolder + platform::kDatabaseSettingsFile),
      m_env(std::move(environment)),
      m_eventLog(m_env.programFolder, *m_env.clock) {
    setObjectName("CDvrMainDlg");
    // Boxes ask again: only this window's close ends the process at them.
    platform::ResumeBoxes();
    m_timers = new platform::TimerHost([this](int id) { OnTimer(id); }, this);
    m_motionDetector.Init();
    m_frameRoad =
        std::make_unique<FrameRoad>(FrameRoadState{m_channels, m_published, m_remote, m_sync},
                                    m_motionDetector, *m_env.clock, m_env.programFolder, *this);
    m_recording = std::make_unique<RecordingControl>(
        RecordingState{m_channels, m_sync, m_published}, m_avi, *m_env.clock, m_diskSpace, *this);
    m_leftovers = std::make_unique<LeftoverRepair>(*this);
    m_motion = std::make_unique<MotionProcessing>(m_channels, m_sync, m_motionDetector,
                                                  *m_recording, *m_env.clock, *this, *this);
    m_captureGraph.SetChannelCallback([this](int ch, double time, std::vector<uint8_t>& frame) {
        OnChannelFrame(ch, time, frame);
    });
    BuildWindow();
    BuildAlarms();
    if (m_env.claimCaption) {
        // One recorder per user: a second start brings the first one to the front and leaves.
        m_directory = new platform::WindowDirectory(this);
        const auto claim = m_directory->Register(kMainCaption);
        if (claim == platform::WindowDirectory::RegisterResult::Failed) {
            // Never taken for a second start: a stranger's folder must not silence us.
            std::fprintf(stderr, "NORVI: %s\n", m_directory->error().c_str());
            platform::ShowMessageBox(
                nullptr,
                platform::Strings::Get(IDS_RUNTIME_FOLDER_UNSAFE) + "\n" + m_directory->error(),
                platform::Strings::Get(IDS_APP_NAME), platform::MB_OK, platform::MB_ICONERROR);
            m_endRequested = true;
            m_exitCode = 1;
            return;
        }
        if (claim == platform::WindowDirectory::RegisterResult::HeldElsewhere) {
            platform::WindowDirectory::ActivateExisting(kMainCaption);
            m_anotherInstance = true;
            m_endRequested = true;
            m_exitCode = 0;
            return;  // the window is complete but never shown
        }
        m_directory->onActivate = [this] { OnSecondStart(); };
        m_directory->onCopyData = [this](uint32_t dwData, const QByteArray& data) {
            return OnCopyData(dwData, data);
        };
    }
}

CDvrMainDlg::~CDvrMainDlg() {
    // Whatever waited in a box has returned by now.
    platform::ResumeBoxes();
    if (m_timers != nullptr) {
        m_timers->KillAll();
    }
    m_alertWorker.Stop();
    LeaveFullScreen();
    // No frame may reach the dialog once its members start to go, and every open file is
    // closed and named.
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_captureGraph.StopChannelGraph(ch, false);
    }
    m_motion->StopPollThread();
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_recording->ShutDownChannel(ch);
    }
    m_recording->StopRecordThreads();
    m_leftovers->Wait();  // every file a crash left gets its name before the program ends
    for (const QPointer<CPopupNotifyWnd>& notice : m_notices) {
        delete notice.data();
    }
}

void CDvrMainDlg::BuildWindow() {
    setWindowTitle(kMainCaption);
    m_controls = BuildMainSkeleton(*this);
    m_eventListBox = qobject_cast<QListWidget*>(Control(IDC_EVENT_LIST));
    m_exitLabel = qobject_cast<QLabel*>(Control(IDC_EXIT_TIME_LABEL));
    // One live view per channel; the layouts move them between the panes.
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_panes[ch] = new CChannelPane(ch, this);
        LayoutVideoWindow(IDC_SPLIT_PANE1 + ch - 1, ch);
    }
    // Made after the panes, so it is deleted after them: the four repaint on one tick.
    m_repaintTick = new PaneRepaintTick(this);
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_panes[ch]->UseRepaintTick(m_repaintTick);
        m_repaintTick->Add(m_panes[ch]);
    }
    ConnectButtons();
    // Keys and clicks on any control pass the window's own rules first.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool CDvrMainDlg::OnInitDialog() {
    if (m_endRequested) {
        return false;
    }
    setWindowIcon(QIcon(LoadSkinBitmap(kAppIconBitmap)));
    // Before anything is read from the registry.
    MakeRegistryPrivate(m_env.registry, m_eventLog,
                        platform::Strings::Get(IDS_REGISTRY_MADE_PRIVATE),
                        platform::Strings::Get(IDS_REGISTRY_NOT_PRIVATE));
    if (!CheckVideoCodec()) {
        EndProgram(0);
        return false;
    }
    // The servers are decided on here but opened only once the user has signed in and the
    // settings they answer from are loaded: nothing is served on defaults or without the user.
    const bool serveRemote = ReadServiceSignIn() == 2 && IsInternetConnected();
    m_remote.serviceActive = serveRemote ? 1 : 0;
    FinishUpdate();
    if (!ConfirmUser(1, false)) {
        EndProgram(0);
        return false;
    }
    if (m_endRequested) {
        return false;
    }
    LoadSmsReceivers();
    if (m_endRequested) {
        return false;
    }
    LoadSkin();
    InitDialogBody();
    if (m_endRequested) {
        return false;
    }
    if (serveRemote) {
        StartRemoteServers();
    }
    ConnectCameras();
    m_timers->Set(IDT_CLOCK, kClockPeriodMs);

    const std::tm now = m_env.clock->LocalNow();
    const std::string text = Blank(platform::Strings::Get(IDS_PROGRAM_START));
    WriteLog(kEventSystem, 0, text);
    AddEventLine(SystemEventHeader(now), text);

    for (int ch = 1; ch <= kChannels; ++ch) {
        StartRecordThread(ch);
    }
    m_sync.webFrameEvent = std::make_unique<platform::AutoResetEvent>();
    m_started = true;
    return true;
}

void CDvrMainDlg::InitDialogBody() {
    m_avi.InitBitmapHeaders();
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels.snapshotCount[ch] = 0;
        m_remote.mobileRequest[ch] = 0;
        m_remote.mobileSnapshotIdle[ch] = 1;
        m_remote.mobileResendIdle[ch] = 1;
        m_sync.recordEvent[ch] = std::make_unique<platform::AutoResetEvent>();
    }
    m_options.wordHour = platform::Strings::Get(IDS_HR);
    m_options.wordMinute = platform::Strings::Get(IDS_MIN);
    m_options.wordAfter = platform::Strings::Get(IDS_AFTER);

    m_screen.selectedChannel = 0;
    m_screen.rotationChannel = 0;
    m_screen.dockedStrip = 0;
    m_screen.panelHidden = 0;
    m_screen.rotationOn = 0;
    m_lock.locked = 0;
    m_channels.pollThreadRunning = 0;
    SetDragMove(true);  // the window moves by its background, as it has no title bar of its own

    m_paths.settingsPath = GetModulePath(kSettingsFileName);
    LoadSettings();
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int resolution = m_options.channel[ch].resolution;
        if (resolution == 1 || resolution == 2) {
            m_avi.InitCompressOptions(resolution == 2 ? 640 : 320, resolution == 2 ? 480 : 240, ch);
        }
        m_avi.SetFrameRate(ch, m_options.channel[ch].recordRate);
    }
    LoadRecordPath();
    if (m_endRequested) {
        return;
    }
    LoadBackupPath();
    if (m_endRequested) {
        return;
    }
    BoundSpaceLimits();
    PublishSettings();
    // Files the last run closed where their folder could not be reached get their names first
    // if it is back. Files a crash left open are listed before anything new is written or
    // deleted, and repaired and named on a worker so the window does not wait for large files.
    UnnamedRecordings& unnamed = m_recording->Unnamed();
    unnamed.KeepIn(GetModulePath(kUnnamedRecordingsFile));
    unnamed.NameWhatIsBack();
    m_leftovers->Start({m_paths.recordRoot, m_paths.backupRoot},
                       [&unnamed](const std::string& path) { return unnamed.Holds(path); });
    if (!FreeSpaceCheck()) {
        EndProgram(0);
        return;
    }
    UpdateDiskGauge();
    resize(kMainWidth, kMainHeight);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    setWindowTitle(kMainCaption);
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_remote.webFrames[ch].ready = 0;
    }
    m_remote.webClients = 0;
    m_remote.webChannel = 0;
}

bool CDvrMainDlg::FreeSpaceCheck() {
    // A root that cannot be measured (rejected, empty, or the query fails) is no reason to
    // stop: recording refuses later with the record-folder message.
    std::optional<int> free = m_diskSpace.QueryFreeSpace(m_paths.recordRoot, 100);
    if (m_paths.recordRoot.empty() || !free || *free >= kMinFreeMegabytes) {
        return true;
    }
    if (m_options.autoDelete == 1) {
        // A disk that the automatic deletion keeps near its limit must not keep the recorder
        // that was running from starting again: one pass now, once the leftovers have their
        // names (a folder with a file being repaired is not deleted).
        m_leftovers->Wait();
        CleanRecordDiskNow();
        free = m_diskSpace.QueryFreeSpace(m_paths.recordRoot, 100);
        if (!free || *free >= kMinFreeMegabytes) {
            return true;
        }
    }
    char amount[32];
    std::snprintf(amount, sizeof(amount), "%d MB", *free);
    const std::string text = platform::Strings::Get(IDS_DISK_SHORTAGE) + "\n\n" +
                             platform::Strings::Get(IDS_FREE_SPACE) + " " + amount + "\n" +
                             platform::Strings::Get(IDS_RECORD_FOLDER) + " " + m_paths.recordRoot;
    platform::ShowMessageBox(this, text, kMainCaption, platform::MB_OK,
                             platform::MB_ICONEXCLAMATION);
    return false;
}

bool CDvrMainDlg::CheckVideoCodec() {
    std::vector<std::string> descriptions;
    std::vector<uint32_t> fourCCs;
    std::vector<int> flags;
    CVideoCompressor::EnumCompressors(descriptions, fourCCs, flags, *m_env.compressors);
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        for (const char* accepted : kAcceptedCodecs) {
            if (descriptions[i] == accepted) {
                m_videoCompressor.Open(fourCCs[i], false);
                return true;
            }
        }
    }
    platform::ShowMessageBox(this, platform::Strings::Get(IDS_CODEC_SETUP),
                             platform::Strings::Get(IDS_APP_NAME), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
    // The installer is optional: where none is shipped, nothing is started.
    platform::StartProgram(m_env.programFolder + kCodecInstaller);
    return false;
}

void CDvrMainDlg::FinishUpdate() {
    RemoveUpdateLeftovers(m_env.programFolder);
}

void CDvrMainDlg::OnSysCommand(int id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CDvrMainDlg::EndProgram(int exitCode) {
    m_endRequested = true;
    m_exitCode = exitCode;
    if (m_started) {
        // Cameras run and files are open: they are closed and named on the way out.
        CloseInOrder();
        return;
    }
    if (m_timers != nullptr) {
        m_timers->KillAll();
    }
}

void CDvrMainDlg::reject() {
    // Escape does not close the recorder; only its own close does.
}

void CDvrMainDlg::closeEvent(QCloseEvent* event) {
    if (m_shutDown) {
        event->accept();
        return;
    }
    // The window system asks to close (title-bar X, Alt+F4, WM_DELETE_WINDOW): the recorder
    // answers as its Exit button does, locked message or question, and stays open until then.
    event->ignore();
    QMetaObject::invokeMethod(
        this, [this] { OnExit(); }, Qt::QueuedConnection);
}

void CDvrMainDlg::CloseInOrder() {
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    LeaveFullScreen();  // the pane comes home before the window goes
    ShutdownFacts facts;
    facts.channels = ReadChannelActivities(m_channels);
    facts.mobileClientConnected = MobilePhoneConnected();
    if (m_powerOffAfterClose) {
        RunShutdownAndPowerOff(*this, facts);
    } else {
        RunShutdown(*this, facts);
    }
}

}  // namespace dvr
