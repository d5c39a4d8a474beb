#include "dvr/video/recording_control.h"

#include <sys/stat.h>

#include <filesystem>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/recording_names.h"
#include "platform/avi_file_writer.h"
#include "platform/strings.h"

namespace dvr {

namespace {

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
    const std::tm now = platform::Clock::LocalTime(clock_.Now());
    const std::string& root = state_.paths.recordRoot;
    CreateFolderLevels(root);
    const std::string folder = ChannelFolder(HourFolder(root, now), state_.channels.name[ch]);
    CreateFolderLevels(folder);
    ToggleRecording(ch, folder, RecordingStem(now), motionDuringRecording != 0);
}

void RecordingControl::ArmRecordRate(int ch) {
    int rate = state_.options.channel[ch].recordRate;
    if (rate < 1) {
        rate = 3;
    }
    state_.channels.activeRecordRate[ch] = rate;
    state_.channels.restartRecordSlots[ch] = 1;
}

bool RecordingControl::OpenFilesNow(int ch) {
    const std::string& root = state_.paths.recordRoot;
    if (root.empty()) {
        return false;
    }
    const std::tm now = platform::Clock::LocalTime(clock_.Now());
    CreateFolderLevels(root);
    const std::string folder = ChannelFolder(HourFolder(root, now), state_.channels.name[ch]);
    CreateFolderLevels(folder);
    return OpenFiles(ch, now, folder, RecordingStem(now));
}

bool RecordingControl::OpenFiles(int ch, const std::tm& now, const std::string& folder,
                                 const std::string& stem) {
    ChannelState& channels = state_.channels;
    const int resolution = state_.options.channel[ch].resolution;
    ArmRecordRate(ch);
    const int rate = channels.activeRecordRate[ch];
    // The measured capture rate goes with the file for reference only.
    const float interval =
        channels.frameInterval[ch] > 0 ? channels.frameInterval[ch].load() : 0.1f;
    const float captureRate = std::max(3.0f, float(int(1.0f / interval)));
    avi_.OpenFile(captureRate, folder, stem + kOpenExtension, ch, resolution, rate);
    channels.recordFile[ch] = folder + stem;
    const bool opened = !avi_.LastOpenFailed(ch);
    if (!opened) {
        Log(kEventRecord, ch, Blank(Text(IDS_ERROR) + ": " + folder + stem + kOpenExtension), "");
    }
    channels.backupFile[ch].clear();
    const std::string& backupRoot = state_.paths.backupRoot;
    if (state_.paths.backupOn && !channels.backupDiskFull && !backupRoot.empty()) {
        CreateFolderLevels(backupRoot);
        const std::string backupFolder =
            ChannelFolder(HourFolder(backupRoot, now), channels.name[ch]);
        CreateFolderLevels(backupFolder);
        avi_.OpenBackupFile(backupFolder, stem + kOpenExtension, ch, resolution, rate);
        channels.backupFile[ch] = backupFolder + stem;
    }
    return opened;
}

void RecordingControl::CloseAndName(int ch, char kind) {
    CloseAndName(ch, kind, platform::Clock::LocalTime(clock_.Now()));
}

void RecordingControl::CloseAndName(int ch, char kind, const std::tm& end) {
    ChannelState& channels = state_.channels;
    avi_.CloseFile(ch);
    if (!channels.recordFile[ch].empty()) {
        GiveFinalName(channels.recordFile[ch], end, kind);
        channels.recordFile[ch].clear();
    }
    if (!channels.backupFile[ch].empty()) {
        avi_.CloseBackupFile(ch);
        GiveFinalName(channels.backupFile[ch], end, kind);
        channels.backupFile[ch].clear();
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
        if (state_.paths.recordRoot.empty()) {
            Log(kEventMotion, ch, Blank(Text(IDS_RECORD_DIRECTORY) + ": " + Text(IDS_ERROR)), "");
            return false;
        }
        if (channels.recordDiskFull) {
            Log(kEventMotion, ch, Blank(Text(IDS_RECORD_SHORTAGE)), "");
            return false;
        }
        OpenFilesNow(ch);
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
}

void RecordingControl::ToggleRecording(int ch, const std::string& channelFolder,
                                       const std::string& stem, bool motionDuringRecording) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    ChannelState& channels = state_.channels;
    if (!channels.recording[ch]) {
        channels.fileMinutes[ch] = 0;
        channels.diskFullStopped[ch] = 0;
        StartRecordThread(ch);
        {
            std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
            if (channels.recordDiskFull || state_.paths.recordRoot.empty()) {
                channels.diskFullStopped[ch] = channels.recordDiskFull ? 1 : 0;
            } else {
                OpenFiles(ch, platform::Clock::LocalTime(clock_.Now()), channelFolder, stem);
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

void RecordingControl::Rotate(int ch) {
    ChannelState& channels = state_.channels;
    const std::string created = Text(IDS_FILE_CREATED);
    Log(kEventFileCreation, ch, created, Blank(created));
    std::lock_guard<platform::CriticalSection> rotate(state_.sync.rotate);
    std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
    if (!channels.recording[ch]) {
        return;  // stopped meanwhile: nothing to change
    }
    const bool mr = channels.motionDuringRecording[ch] != 0;
    if (mr) {
        channels.motionOn[ch] = 0;
    }
    CloseAndName(ch, kContinuousKind);
    channels.holdOffStart[ch] = 0.0;
    channels.holdOffElapsed[ch] = 0.0;
    if (channels.recordDiskFull) {
        channels.diskFullStopped[ch] = 1;
    } else {
        OpenFilesNow(ch);
    }
    if (mr) {
        channels.motionOn[ch] = 1;
    }
    Log(kEventFileCreation, ch, created, "");
}

void RecordingControl::StopForDiskFull(int ch) {
    // Under the record lock. What was written stays a valid, named file.
    CloseAndName(ch, kContinuousKind);
    state_.channels.diskFullStopped[ch] = 1;
    state_.channels.copyPending[ch] = 0;
    Log(kEventRecord, ch, Text(IDS_RECORD_SHORTAGE), Blank(Text(IDS_RECORD_SHORTAGE)));
}

void RecordingControl::WritePending(int ch) {
    ChannelState& channels = state_.channels;
    std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
    if (!channels.recording[ch] || channels.diskFullStopped[ch]) {
        return;
    }
    if (channels.recordDiskFull) {
        StopForDiskFull(ch);
        return;
    }
    const uint8_t* bits = channels.frameCopy[ch].data();
    const long size = channels.frameCopyLength[ch];
    const int repeats = std::max(1, channels.frameCopyRepeats[ch]);
    for (int i = 0; i < repeats; ++i) {
        if (!avi_.WriteFrame(bits, ch, size) && avi_.MainDiskFull(ch)) {
            StopForDiskFull(ch);
            return;
        }
    }
    if (channels.backupFile[ch].empty()) {
        return;
    }
    bool backupFull = channels.backupDiskFull != 0;
    for (int i = 0; i < repeats && !backupFull && state_.paths.backupOn; ++i) {
        backupFull = !WriteBackup(avi_, bits, ch, size) && avi_.BackupDiskFull(ch);
    }
    if (backupFull) {
        const std::tm end = platform::Clock::LocalTime(clock_.Now());
        avi_.CloseBackupFile(ch);
        GiveFinalName(channels.backupFile[ch], end, kContinuousKind);
        channels.backupFile[ch].clear();
        Log(kEventRecord, ch, Text(IDS_BACKUP_SHORTAGE), Blank(Text(IDS_BACKUP_SHORTAGE)));
    }
}

void RecordingControl::RecordThread(int ch) {
    ChannelState& channels = state_.channels;
    platform::AutoResetEvent& wake = *state_.sync.recordEvent[ch];
    while (channels.recordThreadRun[ch]) {
        wake.Wait();
        if (!channels.recordThreadRun[ch]) {
            break;
        }
        if (channels.rotateRequested[ch].exchange(0)) {
            Rotate(ch);
        }
        if (channels.recordDiskFull && channels.recording[ch] && !channels.diskFullStopped[ch]) {
            std::lock_guard<platform::CriticalSection> lock(state_.sync.record[ch]);
            if (channels.recording[ch] && !channels.diskFullStopped[ch]) {
                StopForDiskFull(ch);
            }
        }
        if (channels.copyPending[ch]) {
            WritePending(ch);
            channels.copyPending[ch] = 0;
        }
    }
    channels.copyPending[ch] = 0;
    channels.recordThreadRunning[ch] = 0;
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
        CloseAndName(ch, kContinuousKind);
    }
}

void RecordingControl::CountFileMinutes() {
    ChannelState& channels = state_.channels;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channels.cameraOn[ch] && (channels.motionDuringRecording[ch] ||
                                      (channels.recording[ch] && !channels.motionOn[ch]))) {
            ++channels.fileMinutes[ch];
        }
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!channels.recording[ch] || !channels.diskFullStopped[ch] || channels.recordDiskFull) {
            continue;
        }
        const std::optional<int> free = disk_.QueryFreeSpace(state_.paths.recordRoot, 100);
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
    namespace fs = std::filesystem;
    int finished = 0;
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) {
        return 0;
    }
    for (const auto& hour : fs::directory_iterator(root, ec)) {
        if (!hour.is_directory(ec)) {
            continue;
        }
        for (const auto& channel : fs::directory_iterator(hour.path(), ec)) {
            if (!channel.is_directory(ec)) {
                continue;
            }
            for (const auto& file : fs::directory_iterator(channel.path(), ec)) {
                const fs::path path = file.path();
                if (!file.is_regular_file(ec) || path.extension() != kOpenExtension) {
                    continue;
                }
                struct stat info {};
                if (::stat(path.c_str(), &info) != 0) {
                    continue;
                }
                platform::RepairAviFile(path.string());
                const std::string stem = (path.parent_path() / path.stem()).string();
                if (GiveFinalName(stem, platform::Clock::LocalTime(info.st_mtime),
                                  kContinuousKind)) {
                    ++finished;
                }
            }
        }
    }
    return finished;
}

}  // namespace dvr
