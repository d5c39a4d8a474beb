#include "tests/support/recorder_parts.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

void RecordedEvents::RecordingEvent(int kind, int channel, const std::string& logText,
                                    const std::string&, const std::string&) {
    // The recorder's threads may log while the test reads lines, hence the lock in both methods.
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(std::to_string(kind) + ":" + std::to_string(channel) + ":" + logText);
    // The line is recorded before the throw, and throwOn is cleared first so only the first
    // matching line throws.
    if (!throwOn.empty() && logText.rfind(throwOn, 0) == 0) {
        throwOn.clear();
        throw std::runtime_error("the log is gone");
    }
}

bool RecordedEvents::Has(const std::string& start) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

void PrepareFourChannels(dvr::ChannelState& channels, dvr::ChannelSync& sync,
                         dvr::OperatingOptions& options, dvr::StoragePaths& paths,
                         dvr::CAviRecorder& avi, const std::string& root) {
    avi.InitBitmapHeaders();
    paths.recordRoot = root + "/Media_Data";
    // Channels are numbered from 1, so index 0 of each array is left as it was.
    for (int ch = 1; ch <= 4; ++ch) {
        avi.InitCompressOptions(320, 240, ch);
        sync.recordEvent[ch] = std::make_unique<platform::AutoResetEvent>();
        channels.name[ch] = "CH" + std::to_string(ch);
        channels.cameraOn[ch] = 1;
        channels.captureWidth[ch] = 320;
        channels.captureHeight[ch] = 240;
        channels.snapshotCount[ch] = 2;
        options.channel[ch].timeStamp = 0;
        options.channel[ch].recordRate = 5;
    }
}

}  // namespace testing_support
