/*
 * Makes the frames of a camera with no hardware. Free functions paint a fixed background and a
 * moving chequered square into bottom-up BGR, add seeded noise and turn a picture into YUYV, and
 * SyntheticCaptureSource ties them together. Start checks its arguments and prepares every buffer
 * the chosen frame mode needs before it starts the worker. Stream then keeps a clock-based
 * schedule, has MakeFrame fill each due frame, applies the brightness and contrast set through the
 * atomics, and hands the buffer to the callback.
 */
#include "platform/capture_synthetic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numbers>
#include <random>
#include <string>

#include "platform/capture_v4l2.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <linux/videodev2.h>

namespace platform {

namespace {

constexpr char kNoiseVariable[] = "NORVI_SYNTHETIC_NOISE";
constexpr char kFramesVariable[] = "NORVI_SYNTHETIC_FRAMES";
constexpr double kCirclePeriodSeconds = 4.0;
constexpr size_t kNoiseTableSize = 4096;  // a power of two, indexed by masked random bits

uint8_t Clamp(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A small integer hash, so the texture is the same on every machine and every run.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

uint32_t XorShift(uint32_t& state) {
    // A state of zero would stay zero for ever, which the constructor rules out.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

// Gaussian sensor noise from a seeded table, so the same seed gives the same frames.
class SensorNoise {
public:
    SensorNoise(double sigma, uint32_t seed) {
        // A sigma of zero or below leaves the table empty, and Apply then changes nothing.
        if (sigma <= 0) {
            return;
        }
        std::mt19937 generator(seed);
        std::normal_distribution<double> normal(0.0, sigma);
        table_.resize(kNoiseTableSize);
        for (auto& value : table_) {
            // Clamped to plus or minus 255, so a byte plus its noise stays well inside int and
            // Clamp brings it back to 0..255.
            value = static_cast<int16_t>(std::clamp(std::lround(normal(generator)), -255L, 255L));
        }
        state_ = static_cast<uint32_t>(generator()) | 1u;  // xorshift must not start at 0
    }
    void Apply(std::vector<uint8_t>& frame) {
        if (table_.empty()) {
            return;
        }
        for (auto& byte : frame) {
            // Masking with 4095 picks an entry from the low bits, which needs the table size to be
            // a power of two; each byte, whether B, G or R, gets its own pick.
            const int16_t noise = table_[XorShift(state_) & (kNoiseTableSize - 1)];
            byte = Clamp(byte + noise);
        }
    }

private:
    std::vector<int16_t> table_;  // Gaussian samples, picked per byte by a cheap generator
    uint32_t state_ = 1;
};

SyntheticCameraConfig SyntheticConfigFromEnvironment(int channel) {
    SyntheticCameraConfig config;
    config.channel = channel;
    config.seed = static_cast<uint32_t>(channel);
    config.script = SyntheticMotionScriptFromEnvironment();
    if (const char* text = std::getenv(kNoiseVariable); text && *text) {
        char* end = nullptr;
        const double sigma = std::strtod(text, &end);
        // Trailing text, nan, infinity and negatives are refused and sigma stays 0: "2.5" gives
        // 2.5, but "2.5x" gives no noise.
        if (*end != '\0' || !std::isfinite(sigma) || sigma < 0) {
            std::cerr << kNoiseVariable << "=\"" << text
                      << "\" is not a non-negative number; no noise\n";
        } else {
            config.noiseSigma = sigma;
        }
    }
    if (const char* text = std::getenv(kFramesVariable); text && *text) {
        const std::string kind(text);
        if (kind == "prepared") {
            config.frames = SyntheticFrames::kPrepared;
        } else if (kind == "yuyv") {
            config.frames = SyntheticFrames::kYuyv;
        } else if (kind != "drawn") {
            std::cerr << kFramesVariable << "=\"" << text
                      << "\" is not drawn, prepared or yuyv; frames are drawn\n";
        }
    }
    return config;
}

std::vector<std::vector<uint8_t>> DrawSyntheticFrames(const SyntheticCameraConfig& config,
                                                      int width, int height, double fps,
                                                      int count) {
    std::vector<uint8_t> background(static_cast<size_t>(width) * height * 3);
    PaintSyntheticBackground(width, height, background.data());
    SensorNoise noise(config.noiseSigma, config.seed);
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < count; ++k) {
        std::vector<uint8_t> frame = background;
        // Frame k shows the object at sample time k / fps; for example, frame 5 at 25 fps is at
        // 0.2 s.
        PaintSyntheticObject(width, height, config.script.MovingSeconds(config.channel, k / fps),
                             frame.data());
        noise.Apply(frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<uint8_t> BgrToYuyv(const uint8_t* bgr, int width, int height) {
    std::vector<uint8_t> yuyv(static_cast<size_t>(width) * height * 2);
    SwsContext* scaler =
        sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUYV422,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    // Without a context the result is empty, not a frame.
    if (scaler == nullptr) {
        return {};
    }
    // The last stored row is the top of the picture: read upwards.
    const int stride = width * 3;
    // Starting at the last stored row with a negative stride makes swscale read the picture top
    // down, so the YUYV comes out top-down.
    const uint8_t* const source[] = {bgr + static_cast<size_t>(height - 1) * stride};
    const int sourceStride[] = {-stride};
    uint8_t* const target[] = {yuyv.data()};
    const int targetStride[] = {width * 2};
    sws_scale(scaler, source, sourceStride, 0, height, target, targetStride);
    sws_freeContext(scaler);
    return yuyv;
}

uint8_t AdjustLevel(int level, int brightness, int contrast) {
    // Rounded to the nearest level, halves away from the middle.
    const int spread = (level - 128) * contrast;
    // Integer division truncates toward zero, so each sign is rounded on its own magnitude. Level
    // 200 at contrast 150 gives a spread of 10800 and scaled 108; level 0 gives -19200 and -192,
    // which clamps to 0. At contrast 100 the division is exact, so levels pass unchanged.
    const int scaled = spread >= 0 ? (spread + 50) / 100 : -((-spread + 50) / 100);
    return Clamp(128 + scaled + brightness);
}

void PaintSyntheticBackground(int width, int height, uint8_t* bgr) {
    for (int y = 0; y < height; ++y) {
        // Bright sky at the top, dark ground at the bottom.
        const int base = 50 + 130 * (height - 1 - y) / std::max(height - 1, 1);
        uint8_t* row = bgr + static_cast<size_t>(height - 1 - y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // One hashed offset in -20..20 per 8x8 cell, plus a diagonal stripe of plus or minus
            // 6, three pixels wide; blue is raised and red lowered by 15.
            const int block = static_cast<int>(Hash(x / 8, y / 8) % 41) - 20;
            const int stripe = ((x + y) / 3) % 2 == 0 ? 6 : -6;
            const int level = base + block + stripe;
            row[x * 3 + 0] = Clamp(level + 15);
            row[x * 3 + 1] = Clamp(level);
            row[x * 3 + 2] = Clamp(level - 15);
        }
    }
}

void PaintSyntheticObject(int width, int height, double movingSeconds, uint8_t* bgr) {
    // At 240 lines this gives a 48-pixel square whose centre circles 72 pixels from the middle,
    // once every four seconds.
    const int side = height / 5;
    const double radius = 0.3 * height;
    const double angle = 2 * std::numbers::pi * movingSeconds / kCirclePeriodSeconds;
    // At 0 s in 320x240 the corner is at (208, 96), right of the middle; one second later the
    // centre is at (160, 192), below it, since picture rows count downward.
    const int left =
        static_cast<int>(std::lround(width / 2.0 + radius * std::cos(angle))) - side / 2;
    const int top =
        static_cast<int>(std::lround(height / 2.0 + radius * std::sin(angle))) - side / 2;
    // Four checks across the square; the max keeps the divisor non-zero when height is below 20.
    const int cell = std::max(side / 4, 1);
    for (int dy = 0; dy < side; ++dy) {
        const int y = top + dy;
        if (y < 0 || y >= height) {
            continue;
        }
        uint8_t* row = bgr + static_cast<size_t>(height - 1 - y) * width * 3;
        for (int dx = 0; dx < side; ++dx) {
            const int x = left + dx;
            if (x < 0 || x >= width) {
                continue;
            }
            const uint8_t level = ((dx / cell) + (dy / cell)) % 2 == 0 ? 255 : 0;
            std::memset(row + x * 3, level, 3);
        }
    }
}

SyntheticCaptureSource::SyntheticCaptureSource(SyntheticCameraConfig config)
    : config_(std::move(config)) {}

SyntheticCaptureSource::~SyntheticCaptureSource() {
    Stop();
}

CaptureStart SyntheticCaptureSource::Start(int width, int height, double fps,
                                           FrameCallback callback) {
    // Refused while the worker is joinable, before any member the streaming thread reads is
    // touched.
    if (worker_.Joinable()) {
        return CaptureStart::kFailed;
    }
    if (!IsCaptureSize(width, height)) {
        return CaptureStart::kModeNotOffered;
    }
    if (!(fps > 0) || !std::isfinite(fps) || !callback) {
        return CaptureStart::kFailed;
    }
    width_ = width;
    height_ = height;
    fps_ = fps;
    callback_ = std::move(callback);
    frameBytes_ = static_cast<size_t>(width) * height * 3;
    // Each start rebuilds the buffers and makes a fresh noise generator from the same seed, so a
    // restart repeats the same noise.
    frame_.assign(frameBytes_, 0);
    background_.clear();
    prepared_.clear();
    converter_.reset();
    noise_ = std::make_unique<SensorNoise>(config_.noiseSigma, config_.seed);
    if (config_.frames == SyntheticFrames::kDrawn) {
        background_.assign(frame_.size(), 0);
        PaintSyntheticBackground(width, height, background_.data());
    } else {
        prepared_ = DrawSyntheticFrames(config_, width, height, fps, kPreparedFrames);
        if (config_.frames == SyntheticFrames::kYuyv) {
            for (auto& frame : prepared_) {
                frame = BgrToYuyv(frame.data(), width, height);
            }
            converter_ = std::make_unique<FrameConverter>(V4L2_PIX_FMT_YUYV, width, height);
        }
    }
    // The table is reset to identity, but brightness_ and contrast_ are not: settings survive a
    // restart, and the first AdjustPicture rebuilds the table when they differ.
    tableBrightness_ = 0;
    tableContrast_ = kSyntheticContrastDefault;
    for (int level = 0; level < 256; ++level) {
        levels_[level] = static_cast<uint8_t>(level);
    }
    // Started last, so the thread sees every member already set.
    worker_.Start([this](Worker& worker) { Stream(worker); });
    return CaptureStart::kStarted;
}

std::vector<CaptureControl> SyntheticCaptureSource::Controls() {
    CaptureControl brightness;
    brightness.id = kControlBrightness;
    brightness.name = "Brightness";
    brightness.minimum = kSyntheticBrightnessMin;
    brightness.maximum = kSyntheticBrightnessMax;
    brightness.defaultValue = 0;
    brightness.value = brightness_.load();
    CaptureControl contrast;
    contrast.id = kControlContrast;
    contrast.name = "Contrast";
    contrast.minimum = kSyntheticContrastMin;
    contrast.maximum = kSyntheticContrastMax;
    contrast.defaultValue = kSyntheticContrastDefault;
    contrast.value = contrast_.load();
    return {brightness, contrast};
}

bool SyntheticCaptureSource::SetControl(uint32_t id, int value) {
    // An unknown id or a value out of range changes nothing and returns false; an accepted value
    // takes effect in the next frame's AdjustPicture.
    if (id == kControlBrightness && value >= kSyntheticBrightnessMin &&
        value <= kSyntheticBrightnessMax) {
        brightness_ = value;
        return true;
    }
    if (id == kControlContrast && value >= kSyntheticContrastMin &&
        value <= kSyntheticContrastMax) {
        contrast_ = value;
        return true;
    }
    return false;
}

void SyntheticCaptureSource::Stop() {
    worker_.Stop();
}

void SyntheticCaptureSource::Stream(Worker& worker) {
    NameThisThread("capture " + std::to_string(config_.channel));
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / fps_);
    const auto start = Clock::now();
    long long frame = 0;
    while (worker.Running()) {
        // Each due time is computed from start rather than added to the last one, so rounding does
        // not build up.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(frame * period);
        for (auto now = Clock::now(); now < due && worker.Running(); now = Clock::now()) {
            // Waits are rounded up to whole milliseconds so they do not end just short of due;
            // after an early wake the loop checks Running again and waits again.
            worker.WaitForWake(std::chrono::ceil<std::chrono::milliseconds>(due - now));
        }
        if (!worker.Running()) {
            break;
        }
        // A late frame is skipped, as a camera would: the sample times keep to the schedule.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // At 25 fps, frame 10 is due at 0.40 s; reached at 0.47 s, onTime is 11, so frame 10 is
        // skipped and frame 11 goes out stamped 0.44 s.
        const auto onTime = static_cast<long long>(std::floor(elapsed * fps_));
        frame = std::max(frame, onTime);
        const double sampleTime = static_cast<double>(frame) / fps_;
        // A stalled frame still advances the count, so sample times resume on schedule when the
        // stall ends.
        if (config_.script.Stalls(config_.channel, sampleTime)) {
            ++frame;  // a hung camera: nothing is delivered
            continue;
        }

        frame_.resize(frameBytes_);  // the last frame's buffer may have been swapped away
        // A failed conversion sends nothing, but the frame number still advances.
        if (MakeFrame(frame, sampleTime)) {
            AdjustPicture();
            callback_(sampleTime, frame_);
        }
        ++frame;
    }
}

bool SyntheticCaptureSource::MakeFrame(long long index, double sampleTime) {
    switch (config_.frames) {
        case SyntheticFrames::kDrawn:
            std::memcpy(frame_.data(), background_.data(), frame_.size());
            PaintSyntheticObject(width_, height_,
                                 config_.script.MovingSeconds(config_.channel, sampleTime),
                                 frame_.data());
            noise_->Apply(frame_);
            return true;
        case SyntheticFrames::kPrepared: {
            // Index 17 shows loop frame 1; skipped frames also skip their place in the loop.
            const auto& prepared = prepared_[static_cast<size_t>(index) % prepared_.size()];
            std::memcpy(frame_.data(), prepared.data(), frame_.size());
            return true;
        }
        case SyntheticFrames::kYuyv: {
            const auto& yuyv = prepared_[static_cast<size_t>(index) % prepared_.size()];
            return converter_->Convert(yuyv.data(), yuyv.size(), frame_.data());
        }
    }
    return false;
}

void SyntheticCaptureSource::AdjustPicture() {
    const int brightness = brightness_.load();
    const int contrast = contrast_.load();
    // The 256-entry table is rebuilt only when a setting changed, not worked out again for each of
    // a frame's bytes (230400 at 320x240).
    if (brightness != tableBrightness_ || contrast != tableContrast_) {
        tableBrightness_ = brightness;
        tableContrast_ = contrast;
        for (int level = 0; level < 256; ++level) {
            levels_[level] = AdjustLevel(level, brightness, contrast);
        }
    }
    // At the defaults the table is the identity, so the pass over the frame is skipped.
    if (brightness == 0 && contrast == kSyntheticContrastDefault) {
        return;  // the picture as painted
    }
    for (auto& byte : frame_) {
        byte = levels_[byte];
    }
}

}  // namespace platform
