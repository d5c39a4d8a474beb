// Continuous recording of the channels: starting and stopping, the four recording threads
// that write the frames the grabbers leave, the change to a new file when the file time is
// up, the final names given on close, what happens when the disk is full, and the clean-up of
// files a crash left open. Closing, renaming and changing files all happen under the channel's
// record lock, and a file change runs on the channel's own recording thread, never on the
// capture thread.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/core/recorder_settings.h"
#include "dvr/video/avi_recorder.h"
#include "dvr/video/disk_space.h"
#include "dvr/video/unnamed_recordings.h"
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
    // A recording (or the combined mode) was stopped by its command: a sounding alarm, whatever
    // channel raised it, goes quiet with it.
    virtual void RecordingStopped(int /*channel*/) {}
};

// " Ch<n>": the header of recording lines, which carry no time.
std::string ChannelHeader(int ch);

struct RecordingState {
    ChannelState& channels;
    ChannelSync& sync;
    const PublishedSettings& settings;  // names, roots, rates: read as one snapshot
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
    // root or the file cannot be opened), closed with the motion kind and the given end time.
    // The disk-shortage flag does not keep a clip from opening nor stop it: only a disk that is
    // really full does, as motion evidence matters most.
    bool OpenMotionClip(int ch);
    void CloseMotionClip(int ch, const std::tm& end);
    // Closes and names the channel's files and stops its recording.
    void ShutDownChannel(int ch);
    // Ends every recording thread (files stay as they are).
    void StopRecordThreads();

    // The clock's step at second 0 of every minute: names the closed files whose folder is back,
    // counts the minutes of the open files and lets channels stopped by a full disk go on in a
    // new file once there is room again.
    void CountFileMinutes();

    // Files closed while their folder could not be reached, named once it is back.
    UnnamedRecordings& Unnamed() { return unnamed_; }

    // The disk shortage check sets these.
    void SetRecordDiskFull(bool full);
    void SetBackupDiskFull(bool full);

    // Files a crash left with their ".avi" name under root, finished at once on this thread
    // (see LeftoverRepair for the worker the start-up uses). Returns how many got their names.
    int FinishLeftoverFiles(const std::string& root);

    // Called after a file change of the combined mode turned motion detection on again: the
    // poll thread may have ended meanwhile and must run again.
    void SetMotionResumed(std::function<void()> resumed);

private:
    void RecordThread(int ch);
    void RecordLoop(int ch);
    // What escaped a recording thread: logged, the channel's files closed and named, the
    // channel's recording stopped. Never throws.
    void StopAfterFailure(int ch, const std::string& what) noexcept;
    void WritePending(int ch);
    void Rotate(int ch);
    bool OpenFiles(int ch, const std::tm& now, const std::string& folder, const std::string& stem,
                   const RecorderSettings& settings);
    bool OpenFilesNow(int ch);
    void CloseAndName(int ch, char kind);
    // The kind of the channel's open file: a motion clip's or a recording's.
    char OpenKind(int ch) const;
    void CloseAndName(int ch, char kind, const std::tm& end);
    void StopForDiskFull(int ch);
    void ArmRecordRate(int ch, const RecorderSettings& settings);
    // Whether the disk-shortage flag stops the channel's writing (never a motion clip's).
    bool ShortageStops(int ch) const;
    void Log(int kind, int ch, const std::string& logText, const std::string& listText);

    RecordingState state_;
    CAviRecorder& avi_;
    const platform::Clock& clock_;
    const CDiskSpace& disk_;
    RecordingEvents& events_;
    UnnamedRecordings unnamed_{events_};
    PerChannel<std::mutex> threadStart_;
    std::mutex resumedLock_;
    std::function<void()> motionResumed_;
};

}  // namespace dvr
