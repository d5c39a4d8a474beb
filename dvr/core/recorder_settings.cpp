/*
 * Builds settings snapshots from the main window's copies and publishes them to other threads.
 * CollectRecorderSettings copies channels 1 to kChannels field by field into a fresh
 * RecorderSettings. Publish and Update hand the new snapshot to Swap, which replaces the shared
 * pointer under pointer_. writers_ serialises the writers, while pointer_ is held only to copy or
 * exchange the pointer, so a reader calling Current never waits on a writer that is building a
 * snapshot.
 */
#include "dvr/core/recorder_settings.h"

namespace dvr {

RecorderSettings CollectRecorderSettings(const PerChannel<std::string>& names,
                                         const OperatingOptions& options,
                                         const StoragePaths& paths) {
    RecorderSettings settings;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const ChannelOptions& from = options.channel[ch];
        ChannelSettings& to = settings.channel[ch];
        to.name = names[ch];
        to.recordRate = from.recordRate;
        to.resolution = from.resolution;
        to.timeStamp = from.timeStamp;
        to.hasArea = from.hasArea;
        to.areaTint = from.areaTint;
        to.area = from.area;
    }
    settings.fileHours = options.fileHours;
    settings.recordRoot = paths.recordRoot;
    settings.backupRoot = paths.backupRoot;
    settings.backupOn = paths.backupOn != 0;
    return settings;
}

PublishedSettings::PublishedSettings() {
    RecorderSettings defaults;
    for (int ch = 1; ch <= kChannels; ++ch) {
        // Each default name is "CH" followed by the channel number, so channel 3 gets "CH3".
        defaults.channel[ch].name = "CH" + std::to_string(ch);
    }
    current_ = std::make_shared<const RecorderSettings>(std::move(defaults));
}

std::shared_ptr<const RecorderSettings> PublishedSettings::Current() const {
    std::lock_guard<std::mutex> lock(pointer_);
    return current_;
}

void PublishedSettings::Publish(RecorderSettings next) {
    // Taking writers_ here keeps a Publish from landing between an Update's read of Current and
    // its Swap, so neither overwrites a snapshot the other has just put in force.
    std::lock_guard<std::mutex> writer(writers_);
    Swap(std::make_shared<const RecorderSettings>(std::move(next)));
}

void PublishedSettings::Swap(std::shared_ptr<const RecorderSettings> next) {
    std::shared_ptr<const RecorderSettings> previous;
    {
        std::lock_guard<std::mutex> lock(pointer_);
        previous = std::exchange(current_, std::move(next));
    }
    // The old snapshot goes with its last reader, outside the lock.
}

}  // namespace dvr
