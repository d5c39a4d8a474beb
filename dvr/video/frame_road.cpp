#include "dvr/video/frame_road.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>

#include "dvr/core/settings_store.h"
#include "dvr/video/bitmap_file_writer.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_resample.h"
#include "dvr/video/time_stamp.h"

namespace dvr {

namespace {
struct PhoneSize {
    int width;
    int height;
    float fromSmall;
    float fromLarge;
};

PhoneSize PhoneSizeFor(int snapshotWidth) {
    switch (snapshotWidth) {
        case 240:
            return {240, 180, 0.75f, 0.375f};
        case 160:
            return {160, 120, 0.5f, 0.25f};
        default:
            return {120, 90, 0.375f, 0.1875f};
    }
}
}  // namespace

FrameRoad::FrameRoad(FrameRoadState state, const CMotionDetector& tables,
                     const platform::Clock& clock, std::string programFolder,
                     FrameConsumers& consumers)
    : state_(state),
      tables_(tables),
      clock_(clock),
      programFolder_(std::move(programFolder)),
      consumers_(consumers) {}

void FrameRoad::OnFrame(int ch, double sampleTime, uint8_t* frame, long length) {
    OnFrame(ch, sampleTime, frame, length, nullptr);
}

void FrameRoad::OnFrame(int ch, double sampleTime, std::vector<uint8_t>& frame) {
    OnFrame(ch, sampleTime, frame.data(), static_cast<long>(frame.size()), &frame);
}

void FrameRoad::OnFrame(int ch, double sampleTime, uint8_t* frame, long length,
                        std::vector<uint8_t>* owner) {
    if (ch < 1 || ch > kChannels || frame == nullptr) {
        return;
    }
    // Nothing may escape onto the camera's streaming thread: the channel is stopped instead.
    try {
        WorkOnFrame(ch, sampleTime, frame, length, owner);
    } catch (const std::exception& error) {
        consumers_.FrameFailed(ch, error.what());
    } catch (...) {
        consumers_.FrameFailed(ch, "unknown exception");
    }
}

void FrameRoad::WorkOnFrame(int ch, double sampleTime, uint8_t* frame, long length,
                            std::vector<uint8_t>* owner) {
    ChannelState& channels = state_.channels;
    // One snapshot for the whole frame: a writer on the UI thread never changes it.
    const std::shared_ptr<const RecorderSettings> settings = state_.settings.Current();
    const ChannelSettings& options = settings->channel[ch];
    const int width = channels.captureWidth[ch];
    const int height = channels.captureHeight[ch];
    const bool large = width == kLargeWidth && height == kLargeHeight;
    if (!large && !(width == kSmallWidth && height == kSmallHeight)) {
        return;
    }
    if (length != static_cast<long>(large ? kLargeFrameBytes : kSmallFrameBytes)) {
        return;  // not the picture this channel captures
    }
    const int resolution = large ? 2 : 1;

    auto markAndSnapshot = [&] {
        if (channels.frameSeen[ch] == 0) {
            channels.frameSeen[ch] = 1;
        }
        if (channels.frameSinceWatch[ch] == 0) {
            channels.frameSinceWatch[ch] = 1;
        }
        if (channels.snapshotCount[ch] < 2) {
            SaveChannelThumbnail(frame, ch, options.resolution);
        }
    };
    if (ch <= 2) {
        markAndSnapshot();
        HandOffToWeb(ch, frame, resolution);
    } else {
        HandOffToWeb(ch, frame, resolution);
        markAndSnapshot();
    }

    if (options.timeStamp != 0) {
        const std::tm local = platform::Clock::LocalTime(clock_.Now());
        StampTime(std::span<uint8_t>(frame, static_cast<std::size_t>(length)), resolution, local,
                  tables_);
    }

    const float now = static_cast<float>(sampleTime);
    channels.frameInterval[ch] = now - channels.previousSampleTime[ch];
    channels.previousSampleTime[ch] = now;

    // The recording takes the frame as stamped, never tinted. Without a tint it takes the
    // buffer itself once everything else is done with it; with one it takes a copy here.
    const bool tint = options.hasArea && options.areaTint == 1;
    if (owner == nullptr || tint) {
        HandOffToRecording(ch, frame, length, sampleTime, *settings, nullptr);
    }

    if (channels.motionOn[ch] && channels.motionHoldOff[ch]) {
        // Measured on the monotonic clock: a camera restart resets its sample times.
        KeepHoldOff(ch, clock_.MonotonicSeconds());
    }
    if (channels.motionOn[ch] && !channels.motionFramePending[ch] && !channels.motionHoldOff[ch]) {
        HandOffToMotion(ch, frame, resolution);
    }
    if (tint) {
        consumers_.TintMotionArea(frame, ch);
    }
    ServePhone(ch, frame, resolution);
    consumers_.ShowLiveFrame(ch, frame, width, height);
    if (owner != nullptr && !tint) {
        HandOffToRecording(ch, frame, length, sampleTime, *settings, owner);
    }
}

void FrameRoad::SaveChannelThumbnail(const uint8_t* frame, int ch) {
    SaveChannelThumbnail(frame, ch, state_.settings.Current()->channel[ch].resolution);
}

void FrameRoad::SaveChannelThumbnail(const uint8_t* frame, int ch, int resolution) {
    ChannelState& channels = state_.channels;
    const std::string path = programFolder_ + SnapshotFileName(ch);
    const bool large = channels.captureWidth[ch] == kLargeWidth;
    if (resolution == 1 || resolution == 2) {
        if (large) {
            std::vector<uint8_t>& half = channels.halfBuffer[ch];
            if (HalveFrame(std::span<const uint8_t>(frame, kLargeFrameBytes), tables_, half)) {
                SaveBitmapFile(path, half, kSmallWidth, kSmallHeight);
            }
        } else {
            SaveBitmapFile(path, std::span<const uint8_t>(frame, kSmallFrameBytes), kSmallWidth,
                           kSmallHeight);
        }
    }
    ++channels.snapshotCount[ch];
}

void FrameRoad::HandOffToWeb(int ch, const uint8_t* frame, int resolution) {
    RemoteState& remote = state_.remote;
    if (!remote.webWanted[ch] || remote.webViewers <= 0) {
        return;
    }
    remote.webWanted[ch] = 0;
    if (!remote.webStreamReady) {
        remote.webWanted[ch] = 1;  // the stream is busy: serve the next frame instead
        return;
    }
    WebFrameSlot& slot = remote.webFrames[ch];
    {
        std::lock_guard<std::mutex> lock(slot.lock);
        if (resolution == 1) {
            slot.frame.assign(frame, frame + kSmallFrameBytes);
        } else {
            ZoomFrame(kLargeHeight, kLargeWidth, 0.5f,
                      std::span<const uint8_t>(frame, kLargeFrameBytes), slot.frame);
        }
        slot.ready = 1;
    }
    remote.webFrameChannel = ch;
    if (remote.webViewers > 0 && state_.sync.webFrameEvent) {
        state_.sync.webFrameEvent->Set();
    }
}

int FrameRoad::RecordSlotsDue(int ch, double sampleTime) {
    ChannelState& channels = state_.channels;
    // Never more slots than the settings offer: each slot a frame fills is one more repeat.
    const int rate = std::clamp(channels.activeRecordRate[ch].load(), 1, kMaxRecordRate);
    const double period = 1.0 / rate;
    double& next = channels.nextRecordSlot[ch];
    double& last = channels.lastRecordSample[ch];
    if (channels.restartRecordSlots[ch].exchange(0) || sampleTime < last ||
        sampleTime - next > kMaxRepeatSeconds) {
        // A new file, a clock that went back, or a stall too long to fill: start afresh here.
        next = sampleTime;
    }
    last = sampleTime;
    // A quarter period of jitter still counts as on time, so a frame may take its slot early;
    // the next slot then lies up to a period and a quarter ahead.
    const double due = sampleTime + period / 4 - next;
    if (due < 0) {
        return 0;
    }
    const int maxSlots = static_cast<int>(kMaxRepeatSeconds * rate) + 1;
    const int dueSlots = std::min(maxSlots, 1 + static_cast<int>(due / period));
    next += dueSlots * period;
    return dueSlots;
}

void FrameRoad::HandOffToRecording(int ch, const uint8_t* frame, long length, double sampleTime,
                                   const RecorderSettings& settings, std::vector<uint8_t>* owner) {
    ChannelState& channels = state_.channels;
    if (!channels.recording[ch] || channels.diskFullStopped[ch]) {
        return;  // nothing to record into
    }
    if (!channels.recordThreadRunning[ch]) {
        consumers_.StartRecordThread(ch);
        return;
    }
    // A motion clip goes on while the disk-shortage flag is up: only a full disk stops it. A
    // file the shortage stops is still open: its recording thread closes and names it now, so
    // it is woken rather than left waiting for a frame that never comes.
    if (channels.recordDiskFull && !channels.motionClipOpen[ch]) {
        if (state_.sync.recordEvent[ch]) {
            state_.sync.recordEvent[ch]->Set();
        }
        return;
    }
    // The copy belongs to the recording thread while it is pending: it is written only while
    // no copy is pending, and the flag goes up once the copy is whole.
    if (channels.copyPending[ch]) {
        return;  // the slots it misses are counted into the next copy
    }
    const int filledSlots = RecordSlotsDue(ch, sampleTime);
    if (filledSlots == 0) {
        return;
    }
    if (channels.fileMinutes[ch] >= settings.fileHours * 60) {
        // This frame starts the file change and is not recorded.
        channels.fileMinutes[ch] = 0;
        consumers_.RotateRecordFile(ch);
        return;
    }
    if (owner != nullptr) {
        channels.frameCopy[ch].swap(*owner);  // the recording thread is done with its buffer
    } else {
        channels.frameCopy[ch].assign(frame, frame + length);
    }
    channels.frameCopyLength[ch] = length;
    channels.frameCopyRepeats[ch] = filledSlots;
    channels.copyPending[ch] = 1;
    if (state_.sync.recordEvent[ch]) {
        state_.sync.recordEvent[ch]->Set();
    }
}

void FrameRoad::KeepHoldOff(int ch, double now) {
    ChannelState& channels = state_.channels;
    if (channels.holdOffStart[ch] == 0.0) {
        channels.holdOffStart[ch] = now;
    }
    double elapsed = now - channels.holdOffStart[ch].load();
    if (elapsed < 0.0) {
        elapsed = 0.0;
    }
    channels.holdOffElapsed[ch] = elapsed;
    if (elapsed >= kHoldOffSeconds) {
        channels.motionReferenceCount[ch] = 0;  // detection builds a new reference
        channels.motionHoldOff[ch] = 0;
    }
}

void FrameRoad::HandOffToMotion(int ch, const uint8_t* frame, int resolution) {
    ChannelState& channels = state_.channels;
    std::lock_guard<platform::CriticalSection> lock(state_.sync.motion[ch]);
    std::vector<uint8_t>& buffer = channels.motionBuffer[ch];
    if (resolution == 1) {
        buffer.assign(frame, frame + kSmallFrameBytes);
    } else {
        HalveFrame(std::span<const uint8_t>(frame, kLargeFrameBytes), tables_, buffer);
    }
    // Only a whole copy is waiting: the poll thread never evaluates the frame before it.
    channels.motionFramePending[ch] = 1;
}

void FrameRoad::ServePhone(int ch, const uint8_t* frame, int resolution) {
    RemoteState& remote = state_.remote;
    const int request = remote.mobileRequest[ch];
    if (request == 1 && remote.mobileSnapshotIdle[ch]) {
        remote.mobileSnapshotIdle[ch] = 0;
        const PhoneSize size = PhoneSizeFor(remote.mobileSnapshotWidth);
        const platform::BITMAPINFOHEADER header = FrameBitmapInfo(size.width, size.height);
        std::vector<uint8_t>& zoom = state_.channels.zoomBuffer[ch];
        const bool large = resolution == 2;
        const std::size_t bytes = large ? kLargeFrameBytes : kSmallFrameBytes;
        // Taken before the picture is sent: a request the phone makes once it has the header
        // is not cleared with this one.
        remote.mobileRequest[ch] = 0;
        if (ZoomFrame(large ? kLargeHeight : kSmallHeight, large ? kLargeWidth : kSmallWidth,
                      large ? size.fromLarge : size.fromSmall,
                      std::span<const uint8_t>(frame, bytes), zoom)) {
            consumers_.SendMobileSnapshot(ch, zoom.data(), header);
        }
        remote.mobileSnapshotIdle[ch] = 1;
    } else if (request == 2 && remote.mobileResendIdle[ch]) {
        remote.mobileResendIdle[ch] = 0;
        consumers_.ResendMobileSnapshot(ch);
        remote.mobileRequest[ch] = 0;
        remote.mobileResendIdle[ch] = 1;
    }
}

}  // namespace dvr
