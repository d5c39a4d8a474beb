/*
 * Runs motion detection for the channels on one background poll thread. Each round, a channel with
 * motion on and a pending frame is evaluated under its motion lock. The first frames after a start
 * only build the detector's reference. Later verdicts open or close a motion clip through
 * RecordingControl, log, and raise alarms, or they absorb a whole-picture change. The shared
 * ChannelState flags link the capture side, this thread and the recording side. The thread starts
 * on demand, ends by itself once no channel has motion on, and is joined on destruction.
 */
#include "dvr/video/motion_processing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dvr/core/event_log.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/frame_format.h"
#include "platform/strings.h"
#include "platform/worker.h"

namespace dvr {

namespace {

std::string Text(int id) {
    return platform::Strings::Get(id);
}

// Every channel outside 1 to 3 goes to DetectCh4. Each call uses the small frame size.
DetectionResult RunDetection(CMotionDetector& detector, int ch, const uint8_t* frame) {
    switch (ch) {
        case 1:
            return detector.DetectCh1(frame, ch, kSmallWidth, kSmallHeight, 1);
        case 2:
            return detector.DetectCh2(frame, ch, kSmallWidth, kSmallHeight, 1);
        case 3:
            return detector.DetectCh3(frame, ch, kSmallWidth, kSmallHeight, 1);
        default:
            return detector.DetectCh4(frame, ch, kSmallWidth, kSmallHeight, 1);
    }
}
}  // namespace

std::string ChannelEventHeader(const std::tm& local, int ch) {
    std::string suffix = " Ch";
    suffix += std::to_string(ch);
    return EventHeader(local, suffix);
}

MotionProcessing::MotionProcessing(ChannelState& channels, ChannelSync& sync,
                                   CMotionDetector& detector, RecordingControl& recording,
                                   const platform::Clock& clock, RecordingEvents& events,
                                   MotionAlarms& alarms)
    : channels_(channels),
      sync_(sync),
      detector_(detector),
      recording_(recording),
      clock_(clock),
      events_(events),
      alarms_(alarms) {
    // The recording side calls this after a rotation turns motionOn back on, because the poll
    // thread may have ended meanwhile. The destructor clears the callback before stopping the
    // thread, so it is never called into a destroyed object.
    recording_.SetMotionResumed([this] { EnsurePollThread(); });
}

MotionProcessing::~MotionProcessing() {
    recording_.SetMotionResumed(nullptr);
    StopPollThread();
}

void MotionProcessing::Log(int kind, int ch, const std::string& logText, const std::string& header,
                           const std::string& listText) {
    events_.RecordingEvent(kind, ch, logText, header, listText);
}

bool MotionProcessing::AnyMotionOn() const {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channels_.motionOn[ch]) {
            return true;
        }
    }
    return false;
}

void MotionProcessing::StartMotionDetection(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    channels_.motionOn[ch] = 1;
    // A zero count makes ProcessFrame rebuild the reference from the next kReferenceFrames frames
    // before any verdict.
    channels_.motionReferenceCount[ch] = 0;
    const std::string text = Text(IDS_MOTION_START);
    Log(kEventMotion, ch, text, ChannelHeader(ch), Blank(text));
    EnsurePollThread();
    recording_.StartRecordThread(ch);
}

void MotionProcessing::StopMotionDetection(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    alarms_.MotionStopped(ch);
    channels_.motionOn[ch] = 0;
    channels_.motionHoldOff[ch] = 0;
    channels_.holdOffStart[ch] = 0.0;
    channels_.holdOffElapsed[ch] = 0.0;
    {
        // PollChannel holds this same lock through an evaluation, so stopping waits for one in
        // progress. Clearing the pending flag here drops a frame that has not been evaluated.
        std::lock_guard<platform::CriticalSection> lock(sync_.motion[ch]);
        // Only a motion clip is closed here; the continuous file of the combined mode is the
        // recording's to close.
        if (channels_.recording[ch] && !channels_.motionDuringRecording[ch]) {
            recording_.CloseMotionClip(ch, platform::Clock::LocalTime(clock_.Now()));
        }
        channels_.motionFramePending[ch] = 0;
    }
    const std::string text = Text(IDS_MOTION_OFF);
    Log(kEventMotion, ch, text, ChannelHeader(ch), Blank(text));
}

void MotionProcessing::EnsurePollThread() {
    // The thread decides to end under this lock too, so a channel switched on meanwhile either
    // keeps it running or finds it ended and starts a new one.
    std::lock_guard<std::mutex> guard(threadMutex_);
    // Only KeepPolling clears this flag, and it does so under the same mutex, so the check and the
    // start cannot interleave with the thread's decision to end.
    if (channels_.pollThreadRunning) {
        return;
    }
    if (pollThread_.joinable()) {
        pollThread_.join();  // it has ended on its own and takes the lock no more
    }
    // A thread started after StopPollThread must not see the old stop request.
    stopPolling_ = 0;
    channels_.pollThreadRunning = 1;
    pollThread_ = std::thread([this] { PollThread(); });
}

void MotionProcessing::StopPollThread() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(threadMutex_);
        stopPolling_ = 1;
        // The thread is moved out under the lock but joined after the lock is released. Its
        // KeepPolling takes threadMutex_, so joining while holding it could deadlock.
        ending = std::move(pollThread_);
    }
    if (ending.joinable()) {
        ending.join();
    }
}

bool MotionProcessing::KeepPolling() {
    std::lock_guard<std::mutex> guard(threadMutex_);
    if (stopPolling_ || !AnyMotionOn()) {
        channels_.pollThreadRunning = 0;
        return false;
    }
    return true;
}

void MotionProcessing::SetPollThreadEndingHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(hookMutex_);
    pollThreadEnding_ = std::move(hook);
}

void MotionProcessing::PollThread() {
    platform::NameThisThread("motion poll");
    const auto pause = std::chrono::milliseconds(kPollPauseMs);
    // Its destructor runs the hook on every way out of the loop. The hook is copied under
    // hookMutex_ and called without the lock, so the hook may set a new hook itself.
    struct Ending {
        MotionProcessing& self;
        ~Ending() {
            std::function<void()> hook;
            {
                std::lock_guard<std::mutex> guard(self.hookMutex_);
                hook = self.pollThreadEnding_;
            }
            if (hook) {
                hook();
            }
        }
    } ending{*this};
    while (KeepPolling()) {
        // Checking the stop request for each channel lets shut-down skip the rest of the round.
        for (int ch = 1; ch <= kChannels && !stopPolling_; ++ch) {
            if (channels_.motionOn[ch] && channels_.motionFramePending[ch]) {
                try {
                    PollChannel(ch);
                } catch (const std::exception& error) {
                    // A failure stops only this channel's detection. The loop goes on for the
                    // other channels.
                    StopAfterFailure(ch, error.what());
                } catch (...) {
                    StopAfterFailure(ch, "unknown exception");
                }
                // Each evaluated channel adds a pause. With n channels pending, one round sleeps
                // (n+1) × 70 ms.
                std::this_thread::sleep_for(pause);
            }
        }
        std::this_thread::sleep_for(pause);
    }
}

void MotionProcessing::StopAfterFailure(int ch, const std::string& what) noexcept {
    try {
        // Each step has its own try, so nothing escapes the noexcept.
        const std::string text = Text(IDS_STOPPED_ON_ERROR) + ": " + what;
        Log(kEventMotion, ch, text, ChannelHeader(ch), Blank(text));
    } catch (...) {
    }
    try {
        // The channel goes on recording, if it did, without motion detection.
        channels_.motionDuringRecording[ch] = 0;
        StopMotionDetection(ch);
    } catch (...) {
        // If stopping throws, clearing motionOn still makes the poll thread skip the channel and
        // lets it end.
        channels_.motionOn[ch] = 0;
    }
}

void MotionProcessing::PollChannel(int ch) {
    if (ch < 1 || ch > kChannels || !channels_.motionOn[ch]) {
        return;
    }
    std::lock_guard<platform::CriticalSection> lock(sync_.motion[ch]);
    // If the buffer is not exactly one small frame, the pending flag stays set, and the frame is
    // tried again next round.
    if (!channels_.motionFramePending[ch] ||
        channels_.motionBuffer[ch].size() != kSmallFrameBytes) {
        return;
    }
    ProcessFrame(ch, channels_.motionBuffer[ch].data());
}

void MotionProcessing::ProcessFrame(int ch, const uint8_t* frame) {
    // The count goes 0, 1, 2, 3 over the first three frames, and each of them replaces the
    // reference. The fourth frame is the first one evaluated.
    if (channels_.motionReferenceCount[ch] < kReferenceFrames) {
        detector_.ResetReference(frame, ch);
        ++channels_.motionReferenceCount[ch];
        channels_.motionFramePending[ch] = 0;
        return;
    }
    if (!channels_.motionOn[ch]) {
        return;
    }
    const DetectionResult result = RunDetection(detector_, ch, frame);
    // motionOn can be cleared by another thread while detection runs, for example by Rotate in the
    // combined mode. The frame then stays pending and is evaluated again.
    if (!channels_.motionOn[ch]) {
        return;
    }
    if (result.verdict == MotionVerdict::WholeChange) {
        // A camera or lighting change rather than motion: keep the reference for a while,
        // then take the new picture as it is.
        if (channels_.wholeChangeCount[ch] < kWholeChangeLimit) {
            ++channels_.wholeChangeCount[ch];
        } else {
            channels_.wholeChangeCount[ch] = 0;
            TakeAsReference(ch, frame);
        }
        channels_.motionFramePending[ch] = 0;
        return;
    }
    // Any other verdict ends a run of whole changes.
    channels_.wholeChangeCount[ch] = 0;
    const std::tm now = platform::Clock::LocalTime(clock_.Now());
    if (result.verdict == MotionVerdict::Motion) {
        OnMotion(ch, now);
    } else {
        if (channels_.recording[ch] && !channels_.motionOn[ch]) {
            return;
        }
        OnNoMotion(ch, now);
    }
    // The frame becomes the reference, so the next verdict compares against the latest picture.
    TakeAsReference(ch, frame);
    channels_.wholeChangeCount[ch] = 0;
    channels_.motionFramePending[ch] = 0;
}

void MotionProcessing::TakeAsReference(int ch, const uint8_t* frame) {
    // The detection has just smoothed this frame: its picture becomes the reference as it is.
    if (!detector_.TakeDetectedAsReference(ch)) {
        detector_.ResetReference(frame, ch);
    }
}

void MotionProcessing::OnMotion(int ch, const std::tm& now) {
    const bool combined = channels_.motionDuringRecording[ch] != 0;
    // An open clip just continues: the hold-off timers restart, and no new log line or alarm is
    // raised.
    if (channels_.recording[ch] && !combined) {
        // The clip is open: it goes on, and a new quiet time begins.
        if (channels_.cameraOn[ch]) {
            channels_.holdOffStart[ch] = 0.0;
            channels_.holdOffElapsed[ch] = 0.0;
            channels_.motionHoldOff[ch] = 1;
        }
        return;
    }
    channels_.motionHoldOff[ch] = 1;
    if (combined) {
        // This flag lets OnNoMotion write a stop line later for the combined mode.
        channels_.motionLogged[ch] = 1;
    }
    if (channels_.cameraOn[ch]) {
        channels_.frameSeen[ch] = 1;
        channels_.frameSinceWatch[ch] = 1;
        channels_.holdOffStart[ch] = 0.0;
        channels_.holdOffElapsed[ch] = 0.0;
    }
    if (!combined) {
        recording_.OpenMotionClip(ch);
    }
    const std::string header = ChannelEventHeader(now, ch);
    const std::string text = Text(IDS_MOTION_DETECTED);
    Log(kEventMotion, ch, text, header, Blank(text));
    alarms_.MotionDetected(ch, header, text);
}

void MotionProcessing::OnNoMotion(int ch, const std::tm& now) {
    const bool combined = channels_.motionDuringRecording[ch] != 0;
    // Outside the combined mode, recording means the motion clip is open.
    if (!channels_.recording[ch]) {
        return;
    }
    if (combined && !channels_.motionLogged[ch]) {
        return;  // nothing was logged, so no stop line is due
    }
    const std::string text = Text(IDS_MOTION_STOP_LINE);
    Log(kEventMotion, ch, text, ChannelEventHeader(now, ch), Blank(text));
    if (combined) {
        channels_.motionLogged[ch] = 0;
        return;
    }
    // The clip is named with the time of the verdict, and the hold-off state is cleared for the
    // next motion.
    recording_.CloseMotionClip(ch, now);
    channels_.motionHoldOff[ch] = 0;
    channels_.holdOffStart[ch] = 0.0;
    channels_.holdOffElapsed[ch] = 0.0;
}

void MotionProcessing::TintMotionArea(uint8_t* frame, int width, int height,
                                      const MotionArea& area) {
    if (frame == nullptr) {
        return;
    }
    // The area is given in small-frame coordinates and doubled for the large width.
    const int scale = width == kLargeWidth ? 2 : 1;
    const AreaRect rect = ComputeAreaRect(area, scale);
    // Clamping keeps the loops inside the frame. For example, a right edge of 400 on a width of
    // 352 becomes 352. A bottom at or above the top leaves no rows.
    const int bottom = std::clamp(rect.bottomRow, 0, height);
    const int top = std::clamp(rect.topRow, 0, height);
    const int left = std::clamp(rect.left, 0, width);
    const int right = std::clamp(rect.right, 0, width);
    for (int row = bottom; row < top; ++row) {
        // Pixels are 3 bytes with no row padding, so row r starts at r × width × 3.
        uint8_t* line = frame + std::size_t(row) * std::size_t(width) * 3;
        for (int column = left; column < right; ++column) {
            line[column * 3 + 2] = 0;
        }
    }
}

}  // namespace dvr
