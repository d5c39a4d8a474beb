// Motion detection of the channels: the poll thread that hands each channel's waiting frame to
// the detector every 70 ms, the reference picture it compares against, the motion clip opened
// when motion starts and closed with its motion name when it has ended, the log lines, and the
// alarm hand-off. In the combined mode (motion detection while recording) motion is logged and
// raises the alarm, but no clip is opened: the channel already records.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/motion_detector.h"
#include "dvr/video/recording_control.h"
#include "platform/clock.h"

namespace dvr {

// Where motion goes beyond the log: the alarm sound, the alerts and the notice. Called on the
// poll thread; an implementation hands the work to the UI thread and returns at once.
class MotionAlarms {
public:
    virtual ~MotionAlarms() = default;
    virtual void MotionDetected(int ch, const std::string& header, const std::string& text) = 0;
    // Motion detection of the channel stopped: an alarm sound it raised stops too.
    virtual void MotionStopped(int ch) = 0;
};

class MotionProcessing {
public:
    static constexpr int kReferenceFrames = 3;
    static constexpr int kWholeChangeLimit = 4;
    static constexpr int kPollPauseMs = 70;

    MotionProcessing(ChannelState& channels, ChannelSync& sync, CMotionDetector& detector,
                     RecordingControl& recording, const platform::Clock& clock,
                     RecordingEvents& events, MotionAlarms& alarms);
    ~MotionProcessing();
    MotionProcessing(const MotionProcessing&) = delete;
    MotionProcessing& operator=(const MotionProcessing&) = delete;

    void StartMotionDetection(int ch);
    void StopMotionDetection(int ch);
    // One evaluation of the channel's waiting frame (the poll thread calls it).
    void PollChannel(int ch);
    // Starts the poll thread unless it runs.
    void EnsurePollThread();
    // Ends the poll thread (shut-down).
    void StopPollThread();
    // Runs on the poll thread each time it has decided to end, before it ends (tests step in).
    void SetPollThreadEndingHook(std::function<void()> hook);

    // Shows the motion area in the live picture: the red byte of every pixel in the area is 0.
    static void TintMotionArea(uint8_t* frame, int width, int height, const MotionArea& area);

private:
    void ProcessFrame(int ch, const uint8_t* frame);
    // The evaluated frame becomes the channel's reference.
    void TakeAsReference(int ch, const uint8_t* frame);
    void OnMotion(int ch, const std::tm& now);
    void OnNoMotion(int ch, const std::tm& now);
    void PollThread();
    // Whether the poll thread goes on; when not, it is marked as ended under the same lock.
    bool KeepPolling();
    // What escaped the evaluation of a channel: logged, the channel's motion detection stopped
    // (its clip closed and named). Never throws.
    void StopAfterFailure(int ch, const std::string& what) noexcept;
    bool AnyMotionOn() const;
    void Log(int kind, int ch, const std::string& logText, const std::string& header,
             const std::string& listText);

    ChannelState& channels_;
    ChannelSync& sync_;
    CMotionDetector& detector_;
    RecordingControl& recording_;
    const platform::Clock& clock_;
    RecordingEvents& events_;
    MotionAlarms& alarms_;
    std::mutex threadMutex_;
    std::thread pollThread_;
    Flag stopPolling_{0};
    // Its own lock: an ending thread may be joined by a starter that holds threadMutex_.
    std::mutex hookMutex_;
    std::function<void()> pollThreadEnding_;
};

// " [MM/DD HH:MM:SS] Ch<n>", the header of a channel event with its time.
std::string ChannelEventHeader(const std::tm& local, int ch);

}  // namespace dvr
