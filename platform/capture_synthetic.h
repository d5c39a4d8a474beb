// A camera without hardware, for machines with no capture device and for tests: a fixed
// textured picture, brighter toward the top so the orientation shows, with a black-and-white
// chequered square circling over it while the motion script says it moves, and optional
// Gaussian sensor noise. Frames come at the asked rate with sample times k / fps.
//
// To measure the recorder rather than the camera, a camera can also draw a short loop of frames
// ahead and hand them out in turn (costing a copy per frame), or keep that loop as YUYV, as a
// V4L2 webcam delivers it, and convert each frame as the V4L2 source does.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/capture_source.h"
#include "platform/synthetic_motion_script.h"
#include "platform/worker.h"

namespace platform {

// The synthetic cameras call themselves the maker's camera, so the channel ordering keeps them
// in their own order and synthetic camera n lands on channel n, which the motion script names.
inline constexpr char kSyntheticCameraName[] = "KELDO RZX-4 Camera";

// How the camera makes its frames.
enum class SyntheticFrames {
    kDrawn,     // each frame drawn when it is due
    kPrepared,  // a loop of kPreparedFrames drawn at the start, copied out in turn
    kYuyv,      // the same loop kept as YUYV and converted to BGR for every frame
};

// Frame k of a prepared loop shows the object where the motion script puts it at sample time
// k / fps; after the loop the frames come round again.
inline constexpr int kPreparedFrames = 16;

struct SyntheticCameraConfig {
    int channel = 1;  // the channel the motion script speaks of
    SyntheticMotionScript script;
    double noiseSigma = 0;  // in pixel levels; 0 gives identical frames while the object stands
    uint32_t seed = 1;
    SyntheticFrames frames = SyntheticFrames::kDrawn;
};

// The configuration of synthetic camera `channel` from NORVI_SYNTHETIC_MOTION,
// NORVI_SYNTHETIC_NOISE and NORVI_SYNTHETIC_FRAMES ("drawn", "prepared" or "yuyv"); bad values
// are said on stderr and leave the defaults.
SyntheticCameraConfig SyntheticConfigFromEnvironment(int channel);

// The first `count` frames the camera would draw at fps, noise included, bottom-up BGR.
std::vector<std::vector<uint8_t>> DrawSyntheticFrames(const SyntheticCameraConfig& config,
                                                      int width, int height, double fps, int count);

// A bottom-up BGR picture as the top-down YUYV (4:2:2, limited range) a webcam sends; width even.
std::vector<uint8_t> BgrToYuyv(const uint8_t* bgr, int width, int height);

// The synthetic camera's two settings, as a camera's driver would offer them: brightness
// added to every level, contrast in percent around the middle level.
inline constexpr int kSyntheticBrightnessMin = -100;
inline constexpr int kSyntheticBrightnessMax = 100;
inline constexpr int kSyntheticContrastMin = 0;
inline constexpr int kSyntheticContrastMax = 200;
inline constexpr int kSyntheticContrastDefault = 100;

// The level a pixel level becomes under the brightness and contrast.
uint8_t AdjustLevel(int level, int brightness, int contrast);

// Paints the texture of a width x height picture, bottom-up BGR.
void PaintSyntheticBackground(int width, int height, uint8_t* bgr);
// Paints the object where it is after movingSeconds of movement.
void PaintSyntheticObject(int width, int height, double movingSeconds, uint8_t* bgr);

class FrameConverter;
class SensorNoise;

class SyntheticCaptureSource : public CaptureSource {
public:
    explicit SyntheticCaptureSource(SyntheticCameraConfig config);
    ~SyntheticCaptureSource() override;
    SyntheticCaptureSource(const SyntheticCaptureSource&) = delete;
    SyntheticCaptureSource& operator=(const SyntheticCaptureSource&) = delete;

    CaptureStart Start(int width, int height, double fps, FrameCallback callback) override;
    void Stop() override;
    std::string Name() const override { return kSyntheticCameraName; }
    bool Running() const override { return worker_.Running(); }
    std::vector<CaptureControl> Controls() override;
    bool SetControl(uint32_t id, int value) override;

private:
    void Stream(Worker& worker);
    // Fills frame_ with frame number `index`; false when a conversion failed.
    bool MakeFrame(long long index, double sampleTime);
    void AdjustPicture();

    SyntheticCameraConfig config_;
    int width_ = 0;
    int height_ = 0;
    double fps_ = 0;
    FrameCallback callback_;
    std::vector<uint8_t> background_;
    std::vector<uint8_t> frame_;
    size_t frameBytes_ = 0;
    std::unique_ptr<SensorNoise> noise_;
    std::vector<std::vector<uint8_t>> prepared_;  // the loop: BGR, or YUYV for kYuyv
    std::unique_ptr<FrameConverter> converter_;
    // Set from the UI thread, read by the streaming thread, which keeps its own table of them.
    std::atomic<int> brightness_{0};
    std::atomic<int> contrast_{kSyntheticContrastDefault};
    int tableBrightness_ = 0;
    int tableContrast_ = kSyntheticContrastDefault;
    std::array<uint8_t, 256> levels_{};
    Worker worker_;
};

}  // namespace platform
