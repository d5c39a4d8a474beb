// The state the main window holds for everything else: per-channel arrays are indexed by the
// channel number 1-4 with slot 0 left empty. Flags are single bytes that threads read and
// write without a lock; buffers two threads touch are guarded by the locks of ChannelSync.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace dvr {

constexpr int kChannels = 4;
constexpr int kSlots = kChannels + 1;  // slot 0 stays empty

template <typename T>
using PerChannel = std::array<T, kSlots>;

using platform::Flag;

struct ChannelState {
    PerChannel<Flag> devicePresent{};
    // The camera delivers: set by ON and by its frames, cleared only when the camera watch
    // finds it silent. What the commands, menus and tips call "connected".
    PerChannel<Flag> frameSeen{};
    // A frame came since the camera watch last looked; the watch clears it at each look.
    PerChannel<Flag> frameSinceWatch{};
    // The channel's capture could not start or its camera went silent for good: set by the
    // failure handling, cleared when the camera is turned on again.
    PerChannel<Flag> captureFailed{};
    PerChannel<Flag> cameraOn{};
    PerChannel<Flag> recording{};
    PerChannel<Flag> motionOn{};
    PerChannel<Flag> motionDuringRecording{};
    PerChannel<std::string> name{};
    PerChannel<std::string> recordFile{};
    // The latest frame left by the grabber for the recording thread (guarded by the record lock).
    PerChannel<std::vector<uint8_t>> frameCopy{};
    PerChannel<Flag> recordThreadRun{};      // the recording thread is asked to go on
    PerChannel<Flag> recordThreadRunning{};  // the recording thread is alive
    PerChannel<Flag> rotateRequested{};      // the file time is up: change file on the thread
    PerChannel<std::string> backupFile{};    // channel folder + stem of the open backup file
    PerChannel<std::atomic<int>> snapshotCount{};
    int deviceCount = 0;
    Flag pollThreadRunning{0};

    // The frame road of each channel (grabber thread, recording thread, poll thread).
    PerChannel<Flag> copyPending{};  // a frame copy waits for the recording thread
    PerChannel<long> frameCopyLength{};
    PerChannel<std::atomic<int>> fileMinutes{};  // minutes into the current record file
    // Frames are kept for recording by time: one per 1/record-rate slot, repeated when the
    // capture falls behind, so a file's declared rate always matches what it holds.
    PerChannel<std::atomic<int>> activeRecordRate{};  // frames a second of the open file
    PerChannel<Flag> restartRecordSlots{};  // a new file: count slots from its first frame
    PerChannel<double> nextRecordSlot{};    // capture thread only
    PerChannel<int> frameCopyRepeats{};     // slots the pending copy stands for
    PerChannel<double> lastRecordSample{};  // capture thread only: a clock going back
    PerChannel<Flag> motionClipOpen{};      // the open file is a motion clip
    PerChannel<Flag> diskFullStopped{};     // writing stopped for lack of space
    Flag recordDiskFull{0};                 // set by the disk shortage check
    Flag backupDiskFull{0};
    PerChannel<float> previousSampleTime{};
    PerChannel<std::atomic<float>> frameInterval{};   // measured seconds between frames
    PerChannel<std::vector<uint8_t>> motionBuffer{};  // 320x240 copy for motion detection
    PerChannel<Flag> motionFramePending{};
    PerChannel<Flag> motionHoldOff{};                // the quiet time after an alarm
    PerChannel<std::atomic<double>> holdOffStart{};  // monotonic seconds, 0 = not yet taken
    PerChannel<std::atomic<double>> holdOffElapsed{};
    PerChannel<int> wholeChangeCount{};  // poll thread only
    PerChannel<Flag> motionLogged{};     // combined mode: a stop line is due
    PerChannel<std::atomic<int>> motionReferenceCount{};
    PerChannel<std::vector<uint8_t>> halfBuffer{};  // 640x480 halved to 320x240
    PerChannel<std::vector<uint8_t>> zoomBuffer{};  // resampled frames for the phone
    // Size the running capture delivers: written once its graph runs, while frames may already
    // come on the streaming thread.
    PerChannel<std::atomic<int>> captureWidth{};
    PerChannel<std::atomic<int>> captureHeight{};
};

struct ScreenMode {
    int selectedChannel = 0;
    Flag dockedStrip{0};
    Flag panelHidden{0};
    PerChannel<Flag> enlarged{};
    Flag rotationOn{0};
    int rotationChannel = 0;
};

struct SystemLock {
    Flag locked{0};
};

struct StoragePaths {
    std::string settingsPath;
    std::string recordRoot;  // empty when its place was rejected
    std::string backupRoot;  // empty when its place was rejected
    Flag backupOn{0};        // [OPTION] BACKUPUSE
};

struct ChannelSync {
    PerChannel<platform::CriticalSection> record;
    PerChannel<platform::CriticalSection> motion;
    platform::CriticalSection rotate;
    platform::CriticalSection disk;
    PerChannel<std::unique_ptr<platform::AutoResetEvent>> recordEvent{};
    std::unique_ptr<platform::AutoResetEvent> webFrameEvent;
    PerChannel<std::thread> recordThread{};
};

// A channel's latest 320x240 frame for the web viewer: a copy under its own lock, so the web
// stream thread never reads a buffer a grabber thread is changing.
struct WebFrameSlot {
    std::mutex lock;
    std::vector<uint8_t> frame;
    Flag ready{0};
};

struct RemoteState {
    Flag serviceActive{0};
    int maxWebClients = 1;
    int webTimeLimit = 0;
    int webClients = 0;
    int webChannel = 0;
    std::string webPassword;
    PerChannel<WebFrameSlot> webFrames{};
    PerChannel<Flag> webWanted{};    // a web viewer asked for this channel's next frame
    std::atomic<int> webViewers{0};  // connected web viewers
    Flag webStreamReady{0};          // the web stream thread waits for a frame
    std::atomic<int> webFrameChannel{0};
    PerChannel<std::atomic<int>> mobileRequest{};  // 0 none, 1 snapshot, 2 resend
    std::atomic<int> mobileSnapshotWidth{0};       // 0 until a phone picks 120, 160 or 240
    PerChannel<Flag> mobileSnapshotIdle{};
    PerChannel<Flag> mobileResendIdle{};
};

// A reservation of one weekday: function 0 motion, 1 recording, 2 both, 100 none; hours 0-24
// or 100 for none.
struct ReservationEntry {
    int function = 100;
    int start = 100;
    int endOverMidnight = 100;
    int endSameDay = 100;
};

// The motion area in 320x240 picture coordinates, normalised (left <= right, top <= bottom).
struct MotionArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The motion area in the rows of a bottom-up frame of the channel's capture size.
struct AreaRect {
    int stride = 0;
    int left = 0;
    int right = 0;
    int bottomRow = 0;
    int topRow = 0;
};

struct ChannelOptions {
    int timeStamp = 1;
    int recordRate = 5;
    int displayRate = 10;
    int displayIntervalMs = 100;
    int resolution = 1;
    std::array<ReservationEntry, 8> reservations{};  // weekday 1-7, 1 = Sunday
    int motionAuto = 1;
    int threshold1 = 15;
    int threshold2 = 15;
    int detectorThreshold1 = 30;
    int detectorThreshold2 = 16;
    bool hasArea = false;
    MotionArea area;
    int areaPixelLimit = 0;
    int blockLimit = 0;
    AreaRect areaRect;
    int alarmSound = 0;
    int areaTint = 0;
    int sms = 0;
    int vms = 0;
};

struct OperatingOptions {
    PerChannel<ChannelOptions> channel{};
    int exitHour = 100;
    int exitMinute = 100;
    int fileHours = 1;
    int rotationSeconds = 10;
    int recordLimitGb = 1;
    int backupLimitGb = 1;
    int autoDelete = 1;
    int autoDeleteBackup = 0;
    int alarmSoundSeconds = 0;  // 0 = no limit
    std::string alarmSoundFile;
    int alertHoldOffSeconds = 1;
    std::string alertMessage;
    std::string wordHour;
    std::string wordMinute;
    std::string wordAfter;
};

// Whether a text or voice alert may be sent now: cleared by a sent alert, set again when
// the hold-off ends.
struct AlertReadiness {
    Flag smsReady{1};
    Flag vmsReady{1};
};

struct AlarmState {
    int soundingChannel = 0;
    Flag armed{0};
    Flag delayIdle{1};
    Flag stopped{0};
    Flag restartAllowed{1};
    Flag blinking{0};
    PerChannel<Flag> suspendedSound{};
    PerChannel<Flag> suspendedMessage{};
};

}  // namespace dvr
