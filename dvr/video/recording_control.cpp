#include "dvr/video/recording_control.h"

#include <algorithm>

#include "dvr/core/event_log.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/frame_road.h"
#include "dvr/video/leftover_files.h"
#include "dvr/video/recording_names.h"
#include "platform/avi_file_writer.h"
#include "platform/strings.h"
#include "platform/worker.h"

namespace dvr {

namespace {

// The most slots one frame may stand for: as many as a stall the frame road still fills.
constexpr int kMaxFrameSlots = static_cast<int>(FrameRoad::kMaxRepeatSeconds * kMaxRecordRate) + 1;

std::string Text(int id) {
    return platform::Strings::Get(id);
}

bool WriteBackup(CAviRecorder& avi, const uint8_t* bits, int ch, long size) {
    switch (ch) {
        case 1:
            return avi.WriteBackupFrameCh1(bits, ch, size);
        case 2:
            return avi.WriteBackupFrameCh2(bits, ch, size);
        case 3:
            return avi.WriteBackupFrameCh3(bits, ch, size);
        case 4:
            return avi.WriteBackupFrameCh4(bits, ch, size);
        default:
            return false;
    }
}
}  // namespace

RecordingControl::RecordingControl(RecordingState state, CAviRecorder& avi,
                                   const platform::Clock& clock, const CDiskSpace& disk,
                                   RecordingEvents& events)
    : state_(state), avi_(avi), clock_(clock), disk_(disk), events_(events) {}

RecordingControl::~RecordingControl() {
    StopRecordThreads();
}

std::string ChannelHeader(int ch) {
    std::string header = " Ch";
    header += std::to_string(ch);
    return header;
}

void RecordingControl::Log(int kind, int ch, const std::string& logText,
                           const std::string& listText) {
    events_.RecordingEvent(kind, ch, logText, ChannelHeader(ch), listText);
}

void RecordingControl::BeginRecording(int motionDuringRecording, int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    const std::shared_ptr<const RecorderSettings> settings = state_.settings.Current();
    const std::tm now = platform::Clock::LocalTime(clock_.Now());
    const std::string& root = settings->recordRoot;
    std::string folder;
    if (!root.empty()) {
        CreateFolderLevels(root);
        folder = ChannelFolder(HourFolder(root, now), settings->channel[ch].name);
        CreateFolderLevels(folder);
    }
    ToggleRecording(ch, folder, RecordingStem(now), motionDuringRecording != 0);
}

void RecordingControl::ArmRecordRate(int ch, const RecorderSettings& settings) {
    int rate = settings.channel[ch].recordRate;
    if (rate < 1) {
        rate = 3;
    }
    // Never more slots than the settings offer: each slot of a stalled capture is a repeat.
    state_.channels.activeRecordRate[ch] = std::min(rate, kMaxRecordRate);
    state_.channels.restartRecordSlots[ch] = 1;
}

bool RecordingControl::ShortageStops(int ch) const {
    return state_.channels.recordDiskFull && !state_.channels.motionClipOpen[ch];
}

bool RecordingControl::OpenFilesNow(int ch) {
    const std::shared_ptr<const RecorderSettings> settings = state_.settings.Current();
    const std::string& root = settings->recordRoot;
    if (root.empty()) {
        return false;
    }
    const std::tm now = platform::Clock::LocalTime(clock_.Now());
    CreateFolderLevels(root);
    const std::string folder = ChannelFolder(HourFolder(root, now), settings->channel[ch].name);
    CreateFolderLevels(folder);
    return OpenFiles(ch, now, folder, RecordingStem(now), *settings);
}

bool RecordingControl::OpenFiles(int ch, const std::tm& now, const std::string& folder,
                                 const std::string& stem, const RecorderSettings& settings) {
    ChannelState& channels = state_.channels;
    const int resolution = settings.channel[ch].resolution;
    ArmRecordRate(ch, settings);
    const int rate = channels.activeRecordRate[ch];
    // The measured capture rate goes with the file for reference only.
    const float interval =
        channels.frameInterval[ch] > 0 ? channels.frameInterval[ch].load() : 0.1f;
    const float captureRate = std::max(3.0f, float(int(1.0f / interval)));
    // The marker goes first: whenever the clip's file exists, a crash leaves it named a clip.
    const bool clip = channels.motionClipOpen[ch] != 0;
    if (clip) {
        MarkMotionClip(folder + stem);
    }
    avi_.OpenFile(captureRate, folder, stem + kOpenExtension, ch, resolution, rate);
    const bool opened = !avi_.LastOpenFailed(ch);
    if (!opened) {
        if (clip) {
            RemoveMotionMarker(folder + stem);
        }
        Log(kEventRecord, ch, Blank(Text(IDS_ERROR) + ": " + folder + stem + kOpenExtension), "");
        channels.recordFile[ch].clear();
        return false;
    }
    channels.recordFile[ch] = folder + stem;
    channels.backupFile[ch].clear();
    const std::string& backupRoot = settings.backupRoot;
    if (settings.backupOn && !channels.backupDiskFull && !backupRoot.empty()) {
        CreateFolderLevels(backupRoot);
        const std::string backupFolder =
            ChannelFolder(HourFolder(backupRoot, now), settings.channel[ch].name);
        CreateFolderLevels(backupFolder);
        if (clip) {
            MarkMotionClip(backupFolder + stem);
        }
        avi_.OpenBackupFile(backupFolder, stem + kOpenExtension, ch, resolution, rate);
        if (!avi_.LastBackupOpenFailed(ch)) {
            channels.backupFile[ch] = backupFolder + stem;
        } else if (clip) {
            RemoveMotionMarker(backupFolder + stem);
        }
    }
    return true;
}

void RecordingControl::CloseAndName(int ch, char kind) {
    CloseAndName(ch, kind, platform::Clock::LocalTime(clock_.Now()));
}

namespace {
// A file that keeps its open name (its folder cannot be reached) keeps its marker until it is
// named; a named one never has one left beside it, whatever it was.
void NameClosedFile(UnnamedRecordings& unnamed, std::string& fileStem, const std::tm& end,
                    char kind) {
    unnamed.Name(fileStem, end, kind);
    fileStem.clear();
}
}  // namespace

char RecordingControl::OpenKind(int ch) const {
    return state_.channels.motionClipOpen[ch] ? kMotionKind : kContinuousKind;
}

void RecordingControl::CloseAndName(int ch, char kind, const std::tm& end) {
    ChannelState& channels = state_.channels;
    avi_.CloseFile(ch);
    if (!channels.recordFile[ch].empty()) {
        NameClosedFile(unnamed_, channels.recordFile[ch], end, kind);
    }
    if (!channels.backupFile[ch].empty()) {
        avi_.CloseBackupFile(ch);
        NameClosedFile(unnamed_, channels.backupFile[ch], end, kind);
    }
}

bool RecordingControl::OpenMotionClip(int ch) {
    if (ch < 1 || ch > kChannels) {
        return false;
    }
    ChannelState& channels = state_.channels;
    {
        std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
        // Never under an empty root: that would write at the top of the filesystem.
        if (state_.settings.Current()->recordRoot.empty()) {
            Log(kEventMotion, ch, Blank(Text(IDS_RECORD_DIRECTORY) + ": " + Text(IDS_ERROR)), "");
            return false;
        }
        // The shortage flag is not asked: there is room until the disk is really full.
        channels.motionClipOpen[ch] = 1;
        if (!OpenFilesNow(ch)) {
            channels.motionClipOpen[ch] = 0;
            return false;
        }
        channels.fileMinutes[ch] = 0;
        channels.diskFullStopped[ch] = 0;
        channels.recording[ch] = 1;
    }
    StartRecordThread(ch);
    return true;
}

void RecordingControl::CloseMotionClip(int ch, const std::tm& end) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    state_.channels.recording[ch] = 0;
    std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
    CloseAndName(ch, kMotionKind, end);
    state_.channels.fileMinutes[ch] = 0;
    state_.channels.motionClipOpen[ch] = 0;
}

void RecordingControl::ToggleRecording(int ch, const std::string& channelFolder,
                                       const std::string& stem, bool motionDuringRecording) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    ChannelState& channels = state_.channels;
    if (!channels.recording[ch]) {
        const std::shared_ptr<const RecorderSettings> settings = state_.settings.Current();
        channels.fileMinutes[ch] = 0;
        channels.diskFullStopped[ch] = 0;
        channels.motionClipOpen[ch] = 0;
        StartRecordThread(ch);
        {
            std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
            if (settings->recordRoot.empty()) {
                // No place to record: the channel does not show "Record".
                Log(kEventRecord, ch, Blank(Text(IDS_RECORD_DIRECTORY) + ": " + Text(IDS_ERROR)),
                    "");
                return;
            }
            if (channels.recordDiskFull) {
                // Recording goes on in a file of its own once there is room again.
                channels.diskFullStopped[ch] = 1;
            } else if (!OpenFiles(ch, platform::Clock::LocalTime(clock_.Now()), channelFolder, stem,
                                  *settings)) {
                return;  // logged; the channel does not show "Record"
            }
            channels.recording[ch] = 1;
        }
        const std::string text =
            motionDuringRecording ? Text(IDS_MR_START) : Blank(Text(IDS_RECORD_START));
        Log(kEventRecord, ch, motionDuringRecording ? Text(IDS_MR_START) : Text(IDS_RECORD_START),
            text);
        return;
    }
    channels.recording[ch] = 0;
    {
        // The lock waits for a write in progress; no write starts after it.
        std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
        CloseAndName(ch, kContinuousKind);
    }
    channels.holdOffStart[ch] = 0.0;
    channels.holdOffElapsed[ch] = 0.0;
    channels.diskFullStopped[ch] = 0;
    const std::string text =
        motionDuringRecording ? Text(IDS_MR_STOP) : Blank(Text(IDS_RECORD_STOP));
    Log(kEventRecord, ch, motionDuringRecording ? Text(IDS_MR_STOP) : Text(IDS_RECORD_STOP), text);
    events_.RecordingStopped(ch);
}

void RecordingControl::RequestRotation(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    state_.channels.rotateRequested[ch] = 1;
    if (state_.sync.recordEvent[ch]) {
        state_.sync.recordEvent[ch]->Set();
    }
}

void RecordingControl::SetMotionResumed(std::function<void()> resumed) {
    std::lock_guard<std::mutex> lock(resumedLock_);
    motionResumed_ = std::move(resumed);
}

void RecordingControl::Rotate(int ch) {
    ChannelState& channels = state_.channels;
    bool created = false;
    bool mr = false;
    {
        std::lock_guard<platform::CriticalSection> rotate(state_.sync.rotate);
        std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
        // Taken under the record lock, so whoever sees the request gone and then takes the lock
        // finds the change done; a request that comes meanwhile stays for the next turn.
        channels.rotateRequested[ch] = 0;
        if (!channels.recording[ch]) {
            return;  // stopped meanwhile: nothing to change
        }
        mr = channels.motionDuringRecording[ch] != 0;
        if (mr) {
            channels.motionOn[ch] = 0;
        }
        channels.holdOffStart[ch] = 0.0;
        channels.holdOffElapsed[ch] = 0.0;
        if (ShortageStops(ch)) {
            StopForDiskFull(ch);
        } else {
            CloseAndName(ch, kContinuousKind);
            created = OpenFilesNow(ch);
            // A file that cannot be opened now is tried again at the next minute.
            channels.diskFullStopped[ch] = created ? 0 : 1;
        }
        if (mr) {
            channels.motionOn[ch] = 1;
        }
    }
    if (mr) {
        // The poll thread may have ended while no channel had motion detection on.
        std::lock_guard<std::mutex> lock(resumedLock_);
        if (motionResumed_) {
            motionResumed_();
        }
    }
    if (created) {
        const std::string text = Text(IDS_FILE_CREATED);
        Log(kEventFileCreation, ch, text, Blank(text));
        Log(kEventFileCreation, ch, text, "");
    }
}

void RecordingControl::StopForDiskFull(int ch) {
    // Under the record lock. What was written stays a valid, named file, and the channel says
    // it stopped and why; it goes on in a file of its own once there is room again.
    CloseAndName(ch, OpenKind(ch));
    state_.channels.diskFullStopped[ch] = 1;
    const std::string text = Text(IDS_RECORD_STOP) + ": " + Text(IDS_RECORD_SHORTAGE);
    Log(kEventRecord, ch, text, Blank(text));
}

void RecordingControl::WritePending(int ch) {
    ChannelState& channels = state_.channels;
    std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
    if (!channels.recording[ch] || channels.diskFullStopped[ch]) {
        return;
    }
    if (ShortageStops(ch)) {
        StopForDiskFull(ch);
        return;
    }
    const uint8_t* bits = channels.frameCopy[ch].data();
    const long size = channels.frameCopyLength[ch];
    // The frame is encoded once; the slots after the first show it again without encoding.
    const int repeats = std::clamp(channels.frameCopyRepeats[ch], 1, kMaxFrameSlots) - 1;
    const bool written = avi_.WriteFrame(bits, ch, size) && avi_.RepeatFrame(ch, repeats);
    if (!written && avi_.MainDiskFull(ch)) {
        StopForDiskFull(ch);
        return;
    }
    if (channels.backupFile[ch].empty()) {
        return;
    }
    bool backupFull = channels.backupDiskFull != 0;
    if (!backupFull && state_.settings.Current()->backupOn) {
        backupFull = !(WriteBackup(avi_, bits, ch, size) && avi_.RepeatBackupFrame(ch, repeats)) &&
                     avi_.BackupDiskFull(ch);
    }
    if (backupFull) {
        const std::tm end = platform::Clock::LocalTime(clock_.Now());
        avi_.CloseBackupFile(ch);
        NameClosedFile(unnamed_, channels.backupFile[ch], end, OpenKind(ch));
        Log(kEventRecord, ch, Text(IDS_BACKUP_SHORTAGE), Blank(Text(IDS_BACKUP_SHORTAGE)));
    }
}

void RecordingControl::RecordLoop(int ch) {
    ChannelState& channels = state_.channels;
    platform::AutoResetEvent& wake = *state_.sync.recordEvent[ch];
    while (channels.recordThreadRun[ch]) {
        wake.Wait();
        if (!channels.recordThreadRun[ch]) {
            break;
        }
        if (channels.rotateRequested[ch]) {
            Rotate(ch);
        }
        if (ShortageStops(ch) && channels.recording[ch] && !channels.diskFullStopped[ch]) {
            std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
            if (channels.recording[ch] && !channels.diskFullStopped[ch]) {
                StopForDiskFull(ch);
            }
        }
        // Only this thread clears the flag, once it is done with the copy; the capture thread
        // writes the copy only while the flag is clear.
        if (channels.copyPending[ch]) {
            WritePending(ch);
            channels.copyPending[ch] = 0;
        }
    }
}

void RecordingControl::RecordThread(int ch) {
    platform::NameThisThread("record " + std::to_string(ch));
    try {
        RecordLoop(ch);
    } catch (const std::exception& error) {
        StopAfterFailure(ch, error.what());
    } catch (...) {
        StopAfterFailure(ch, "unknown exception");
    }
    state_.channels.copyPending[ch] = 0;
    state_.channels.recordThreadRunning[ch] = 0;
}

void RecordingControl::StopAfterFailure(int ch, const std::string& what) noexcept {
    ChannelState& channels = state_.channels;
    channels.recording[ch] = 0;
    try {
        std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
        CloseAndName(ch, OpenKind(ch));
    } catch (...) {
        // The files stay under their ".avi" names for the next start to finish.
    }
    channels.motionClipOpen[ch] = 0;
    if (channels.motionDuringRecording[ch]) {
        channels.motionDuringRecording[ch] = 0;
        channels.motionOn[ch] = 0;
    }
    try {
        const std::string text = Text(IDS_STOPPED_ON_ERROR) + ": " + what;
        Log(kEventRecord, ch, text, Blank(text));
    } catch (...) {
    }
}

void RecordingControl::StartRecordThread(int ch) {
    if (ch < 1 || ch > kChannels || !state_.sync.recordEvent[ch]) {
        return;
    }
    std::lock_guard<std::mutex> guard(threadStart_[ch]);
    ChannelState& channels = state_.channels;
    if (channels.recordThreadRunning[ch]) {
        return;
    }
    std::thread& thread = state_.sync.recordThread[ch];
    if (thread.joinable()) {
        thread.join();  // it has ended: its running flag is off
    }
    channels.recordThreadRun[ch] = 1;
    channels.recordThreadRunning[ch] = 1;
    thread = std::thread([this, ch] { RecordThread(ch); });
}

void RecordingControl::StopRecordThreads() {
    for (int ch = 1; ch <= kChannels; ++ch) {
        std::lock_guard<std::mutex> guard(threadStart_[ch]);
        state_.channels.recordThreadRun[ch] = 0;
        if (state_.sync.recordEvent[ch]) {
            state_.sync.recordEvent[ch]->Set();
        }
        if (state_.sync.recordThread[ch].joinable()) {
            state_.sync.recordThread[ch].join();
        }
    }
}

void RecordingControl::ShutDownChannel(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    ChannelState& channels = state_.channels;
    channels.motionDuringRecording[ch] = 0;
    channels.motionOn[ch] = 0;
    if (channels.recording[ch]) {
        channels.recording[ch] = 0;
        std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
        // A motion clip keeps its kind at exit as at any other close.
        CloseAndName(ch, OpenKind(ch));
        channels.motionClipOpen[ch] = 0;
    }
}

void RecordingControl::CountFileMinutes() {
    unnamed_.NameWhatIsBack();
    ChannelState& channels = state_.channels;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channels.cameraOn[ch] && (channels.motionDuringRecording[ch] ||
                                      (channels.recording[ch] && !channels.motionOn[ch]))) {
            ++channels.fileMinutes[ch];
        }
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!channels.recording[ch] || !channels.diskFullStopped[ch] || ShortageStops(ch)) {
            continue;
        }
        const std::optional<int> free =
            disk_.QueryFreeSpace(state_.settings.Current()->recordRoot, 100);
        if (!free || *free < kResumeFreeMegabytes) {
            continue;
        }
        {
            std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
            if (!OpenFilesNow(ch)) {
                continue;
            }
            channels.fileMinutes[ch] = 0;
            channels.diskFullStopped[ch] = 0;
        }
        Log(kEventRecord, ch, Text(IDS_RECORD_START), Blank(Text(IDS_RECORD_START)));
        StartRecordThread(ch);
    }
}

void RecordingControl::SetRecordDiskFull(bool full) {
    state_.channels.recordDiskFull = full;
    if (!full) {
        return;
    }
    // Each recording thread closes and names its file at once; nothing more is taken.
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (state_.sync.recordEvent[ch]) {
            state_.sync.recordEvent[ch]->Set();
        }
    }
}

void RecordingControl::SetBackupDiskFull(bool full) {
    state_.channels.backupDiskFull = full;
}

int RecordingControl::FinishLeftoverFiles(const std::string& root) {
    int finished = 0;
    for (const std::string& file : FindLeftoverFiles(root)) {
        if (FinishLeftoverFile(file, platform::RepairAviFile, events_)) {
            ++finished;
        }
    }
    return finished;
}

}  // namespace dvr
