/*
 * Runs live capture for the channels. The lister fills enumerated_ from slot 1, OrderDevices
 * copies those entries into ordered_, and BuildCaptureGraph opens the device of an ordered slot as
 * sources_[ch] and starts it. The frame callback passes frames on only while playing_[ch] is set,
 * so StillGraphPlay and StillGraphStop just flip that flag and leave the device running;
 * StopChannelGraph stops the source and releases it. Index 0 of each per-slot array is never used.
 */
#include "dvr/video/capture_graph.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "dvr/core/string_ids.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

CCaptureGraph::CCaptureGraph(DeviceLister lister, SourceOpener opener)
    : lister_(std::move(lister)), opener_(std::move(opener)) {
    // Every channel starts with its frames held back.
    for (auto& playing : playing_) {
        playing = false;
    }
}

CCaptureGraph::~CCaptureGraph() {
    // Each channel's capture is stopped and released before the callback and the arrays it reads
    // are destroyed.
    for (int ch = 1; ch <= kChannels; ++ch) {
        StopChannelGraph(ch, false);
    }
}

void CCaptureGraph::ShowGraphError(const std::string& text) {
    platform::ShowMessageBox(nullptr, text, platform::Strings::Get(IDS_STATUS), platform::MB_OK,
                             platform::MB_ICONNONE);
}

int CCaptureGraph::EnumVideoDevices() {
    // Every run starts from empty, so devices that have gone away leave no entries behind.
    deviceCount_ = 0;
    enumerated_ = {};
    const std::vector<platform::CaptureDeviceInfo> devices = lister_();
    for (const auto& device : devices) {
        if (deviceCount_ == kChannels) {
            break;  // four channels: further devices are left out
        }
        // The pre-increment fills slots 1 to kChannels.
        enumerated_[++deviceCount_] = device;
    }
    return deviceCount_;
}

void CCaptureGraph::OrderDevices(int count) {
    // The clamp keeps the count within the devices actually found.
    count = std::clamp(count, 0, deviceCount_);
    ordered_ = {};
    // The maker's cameras fill from slot 1 upward, the others from slot count downward. With [A,
    // maker's B, C] and a count of 3: A goes to slot 3, B to slot 1, C to slot 2.
    int front = 1;
    int back = count;
    for (int slot = 1; slot <= count; ++slot) {
        const bool makers = QString::fromStdString(enumerated_[slot].name)
                                .compare(kMakersCameraName, Qt::CaseInsensitive) == 0;
        ordered_[makers ? front++ : back--] = enumerated_[slot];
    }
}

std::string CCaptureGraph::EnumeratedName(int slot) const {
    return slot >= 1 && slot <= kChannels ? enumerated_[slot].name : std::string();
}

std::string CCaptureGraph::OrderedName(int slot) const {
    return slot >= 1 && slot <= kChannels ? ordered_[slot].name : std::string();
}

bool CCaptureGraph::HasGraph(int ch) const {
    return ch >= 1 && ch <= kChannels && sources_[ch] != nullptr;
}

std::vector<platform::CaptureControl> CCaptureGraph::Controls(int ch) {
    return HasGraph(ch) ? sources_[ch]->Controls() : std::vector<platform::CaptureControl>();
}

bool CCaptureGraph::SetControl(int ch, uint32_t id, int value) {
    return HasGraph(ch) && sources_[ch]->SetControl(id, value);
}

platform::CaptureStart CCaptureGraph::StartSource(int ch) {
    // The lambda captures ch, so one callback serves every channel. Frames that arrive while
    // playing_[ch] is false, or while no callback is set, are dropped.
    return sources_[ch]->Start(width_[ch], height_[ch], fps_[ch],
                               [this, ch](double time, std::vector<uint8_t>& frame) {
                                   if (playing_[ch] && callback_) {
                                       callback_(ch, time, frame);
                                   }
                               });
}

int CCaptureGraph::BuildCaptureGraph(bool showErrors, int ch, int slot, int width, int fps) {
    if (ch < 1 || ch > kChannels || slot < 1 || slot > kChannels) {
        return E_FAIL;
    }
    // Any earlier capture on the channel is released first, so a failed build leaves the channel
    // with none.
    StopChannelGraph(ch, false);
    std::unique_ptr<platform::CaptureSource> source;
    // An empty path means no device was ordered into that slot, and the opener is not called.
    if (!ordered_[slot].path.empty()) {
        source = opener_(ordered_[slot]);
    }
    if (!source) {
        if (showErrors) {
            ShowGraphError(platform::Strings::Get(IDS_CAMERA_NOT_CONNECTED));
        }
        return E_FAIL;
    }
    sources_[ch] = std::move(source);
    // Any width other than 640 gives 320x240.
    width_[ch] = width == 640 ? 640 : 320;
    height_[ch] = width == 640 ? 480 : 240;
    // A rate below 1 is raised to 1.
    fps_[ch] = fps < 1 ? 1 : fps;
    playing_[ch] = false;
    switch (StartSource(ch)) {
        case platform::CaptureStart::kStarted:
            return S_OK;
        case platform::CaptureStart::kNotConnected:
            if (showErrors) {
                ShowGraphError(platform::Strings::Get(IDS_CAMERA_NOT_CONNECTED));
            }
            break;
        case platform::CaptureStart::kModeNotOffered:
            break;  // no mode of that size: the channel stays off without a word
        case platform::CaptureStart::kFailed: {
            char text[512];
            std::snprintf(text, sizeof(text), "[ CH%d ] %s", ch,
                          platform::Strings::Get(IDS_CAMERA_ON_FAILED).c_str());
            ShowGraphError(text);
            break;
        }
    }
    // Every outcome except a start releases the source, so HasGraph then reports false.
    sources_[ch].reset();
    return E_FAIL;
}

bool CCaptureGraph::StillGraphPlay(int ch) {
    if (!HasGraph(ch)) {
        return false;
    }
    playing_[ch] = true;
    return true;
}

bool CCaptureGraph::StillGraphStop(int ch) {
    if (!HasGraph(ch)) {
        return false;
    }
    playing_[ch] = false;
    return true;
}

void CCaptureGraph::StopChannelGraph(int ch, bool /*keepGrabber*/) {
    if (!HasGraph(ch)) {
        return;
    }
    playing_[ch] = false;
    sources_[ch]->Stop();
    sources_[ch].reset();
}

bool CCaptureGraph::SetFrameRate(int ch, double fps) {
    if (!HasGraph(ch) || fps <= 0) {
        return false;
    }
    captureRate_ = fps;
    const bool wasPlaying = playing_[ch];
    const double previous = fps_[ch];
    // Frames are held back across the restart, and the earlier playing state is restored at the
    // end whatever the outcome.
    playing_[ch] = false;
    sources_[ch]->Stop();
    fps_[ch] = fps;
    bool changed = StartSource(ch) == platform::CaptureStart::kStarted;
    if (!changed) {
        platform::ShowMessageBox(nullptr, "Cannot set frame rate for capture", "");
        fps_[ch] = previous;  // the previous rate stays in force
        StartSource(ch);
    }
    playing_[ch] = wasPlaying;
    return changed;
}

}  // namespace dvr
