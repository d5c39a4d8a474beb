// Continuous recording of the channels: starting and stopping, the four recording threads
// that write the frames the grabbers leave, the change to a new file when the file time is
// up, the final names given on close, what happens when the disk is full, and the clean-up of
// files a crash left open. Closing, renaming and changing files all happen under the channel's
// record lock, and a file change runs on the channel's own recording thread, never on the
// capture thread.
#pragma once

#include <ctime>
#include <mutex>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/avi_recorder.h"
#include "dvr/video/disk_space.h"
#include "platform/clock.h"

namespace dvr {

// How recording and motion detection report what they did: one line for the day log and,
// when listText is not empty, one entry (header above text) for the on-screen list. Called from
// any thread.
class RecordingEvents {
public:
    virtual ~RecordingEvents() = default;
    virtual void RecordingEvent(int kind, int channel, const std::string& logText,
                                const std::string& header, const std::string& listText) = 0;
};

// " Ch<n>": the header of recording lines, which carry no time.
std::string ChannelHeader(int ch);

struct RecordingState {
    ChannelState& channels;
    ChannelSync& sync;
    StoragePaths& paths;
    OperatingOptions& options;
};

class RecordingControl {
public:
    // Free space (in the units of factor 100) below which writing does not resume.
    static constexpr int kResumeFreeMegabytes = 200;

    RecordingControl(RecordingState state, CAviRecorder& avi, const platform::Clock& clock,
                     const CDiskSpace& disk, RecordingEvents& events);
    ~RecordingControl();
    RecordingControl(const RecordingControl&) = delete;
    RecordingControl& operator=(const RecordingControl&) = delete;

    // Names the recording after now and starts it, or stops the running one.
    void BeginRecording(int motionDuringRecording, int ch);
    void ToggleRecording(int ch, const std::string& channelFolder, const std::string& stem,
                         bool motionDuringRecording);
    // The file time is up (capture thread): the recording thread changes the file.
    void RequestRotation(int ch);
    void StartRecordThread(int ch);
    // A motion clip: opened now under the record root (false, and logged, when there is no
    // root or no room), closed with the motion kind and the given end time.
    bool OpenMotionClip(int ch);
    void CloseMotionClip(int ch, const std::tm& end);
    // Closes and names the channel's files and stops its recording.
    void ShutDownChannel(int ch);
    // Ends every recording thread (files stay as they are).
    void StopRecordThreads();

    // The clock's step at second 0 of every minute: counts the minutes of the open files and
    // lets channels stopped by a full disk go on in a new file once there is room again.
    void CountFileMinutes();

    // The disk shortage check sets these.
    void SetRecordDiskFull(bool full);
    void SetBackupDiskFull(bool full);

    // Files a crash left with their ".avi" name under root: repaired and given their final
    // names (kind S, end time from the file's last change). Returns how many.
    int FinishLeftoverFiles(const std::string& root);

private:
    void RecordThread(int ch);
    void WritePending(int ch);
    void Rotate(int ch);
    bool OpenFiles(int ch, const std::tm& now, const std::string& folder, const std::string& stem);
    bool OpenFilesNow(int ch);
    void CloseAndName(int ch, char kind);
    void CloseAndName(int ch, char kind, const std::tm& end);
    void StopForDiskFull(int ch);
    void ArmRecordRate(int ch);
    void Log(int kind, int ch, const std::string& logText, const std::string& listText);

    RecordingState state_;
    CAviRecorder& avi_;
    const platform::Clock& clock_;
    const CDiskSpace& disk_;
    RecordingEvents& events_;
    PerChannel<std::mutex> threadStart_;
};

}  // namespace dvr
