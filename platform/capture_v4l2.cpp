/*
 * Captures camera frames through Video4Linux2 and hands them on as 24-bit bottom-up BGR.
 * ListV4l2Devices finds capture nodes. Start checks the request, and Open sets the exact mode
 * found by AdvertisedModes and ChooseCaptureMode, asks for a frame rate, maps and queues driver
 * buffers, then turns streaming on. Stream then runs on the worker thread: it polls, dequeues a
 * buffer, times it from stream start, lets FrameRateLimiter drop surplus frames, converts the rest
 * with FrameConverter into the shared frame_ vector, calls the callback and requeues the buffer.
 * Stop stops the worker before Close unmaps the buffers and closes the descriptor that Stream
 * uses.
 */
#include "platform/capture_v4l2.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/yuyv_to_bgr.h"

namespace platform {

namespace {

// The number of buffers asked of the driver; it may grant another count, and Open fails on fewer
// than two.
constexpr int kBufferCount = 4;
constexpr int kPollTimeoutMs = 200;  // how soon the streaming thread notices Stop

// Repeats the ioctl while a signal interrupts it (EINTR), so callers see only real failures; errno
// is left from the last try.
int Ioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// CLOCK_MONOTONIC is the clock V4L2 uses for buffers flagged TIMESTAMP_MONOTONIC, so both kinds of
// time can be measured from streamStart_.
double MonotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device and device_caps
// only this node; the node's own set decides whether it captures.
uint32_t DeviceCaps(const v4l2_capability& caps) {
    return (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
}

// card is a fixed array that need not end in a NUL when full, so strnlen bounds the copy to the
// array size.
std::string CardName(const v4l2_capability& caps) {
    const auto* card = reinterpret_cast<const char*>(caps.card);
    return std::string(card, strnlen(card, sizeof(caps.card)));
}

bool IsWantedFormat(uint32_t format) {
    return format == V4L2_PIX_FMT_YUYV || format == V4L2_PIX_FMT_MJPEG;
}

// Collects the YUYV and MJPEG modes only. Discrete sizes are taken as listed; a stepwise or
// continuous range is tested only for 320x240 and 640x480, the sizes the header says
// ChooseCaptureMode accepts. Each enumeration ends at the first index the driver rejects.
std::vector<CaptureMode> AdvertisedModes(int fd) {
    std::vector<CaptureMode> modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        if (!IsWantedFormat(format.pixelformat)) {
            continue;
        }
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                modes.push_back({format.pixelformat, static_cast<int>(size.discrete.width),
                                 static_cast<int>(size.discrete.height)});
                continue;
            }
            // A range: the two sizes we take, where the range and its steps reach them.
            const auto& range = size.stepwise;
            for (const auto& [w, h] : {std::pair{320u, 240u}, std::pair{640u, 480u}}) {
                // A step of 0 or 1 means any size between the bounds. Otherwise the offset from
                // the minimum must be a whole number of steps: min_width 160 and step 16 give (320
                // - 160) % 16 == 0, so 320 fits.
                const bool widthFits =
                    w >= range.min_width && w <= range.max_width &&
                    (range.step_width <= 1 || (w - range.min_width) % range.step_width == 0);
                const bool heightFits =
                    h >= range.min_height && h <= range.max_height &&
                    (range.step_height <= 1 || (h - range.min_height) % range.step_height == 0);
                if (widthFits && heightFits) {
                    modes.push_back({format.pixelformat, static_cast<int>(w), static_cast<int>(h)});
                }
            }
            break;  // a range is reported once
        }
    }
    return modes;
}

// The decoder's full-range formats are deprecated in libswscale; the plain format with the
// range said explicitly gives the same picture without the warning.
AVPixelFormat PlainFormat(AVPixelFormat format, bool* fullRange) {
    // Only sets *fullRange to true, never to false, so callers must start it at false.
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            *fullRange = true;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            *fullRange = true;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            *fullRange = true;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            *fullRange = true;
            return AV_PIX_FMT_YUV440P;
        default:
            return format;
    }
}

}  // namespace

// Example: advertised {MJPEG 640x480, YUYV 320x240} and a request for 640x480 give MJPEG 640x480,
// because YUYV has no mode of that size.
std::optional<CaptureMode> ChooseCaptureMode(const std::vector<CaptureMode>& advertised, int width,
                                             int height) {
    if (!IsCaptureSize(width, height)) {
        return std::nullopt;
    }
    for (const uint32_t format : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        const CaptureMode wanted{format, width, height};
        if (std::find(advertised.begin(), advertised.end(), wanted) != advertised.end()) {
            return wanted;
        }
    }
    return std::nullopt;
}

std::optional<int> VideoNodeIndex(const std::string& name) {
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) {
        return std::nullopt;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    // from_chars accepts a leading minus for int, so this digit check is what turns away names
    // such as "video-1".
    if (*first < '0' || *first > '9') {
        return std::nullopt;
    }
    int index = 0;
    // ptr must reach the end, so "video1a" is rejected; a number too large for int sets ec and
    // gives nothing.
    const auto [ptr, ec] = std::from_chars(first, last, index);
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return index;
}

// The error_code overload makes a folder that cannot be opened give no entries instead of
// throwing. Sorting the (index, path) pairs orders by number, so video2 comes before video10. Each
// node is opened only long enough to query its capabilities.
std::vector<CaptureDeviceInfo> ListV4l2Devices(const std::string& folder) {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (const auto index = VideoNodeIndex(entry.path().filename().string())) {
            nodes.emplace_back(*index, entry.path().string());
        }
    }
    std::sort(nodes.begin(), nodes.end());

    std::vector<CaptureDeviceInfo> devices;
    for (const auto& [index, path] : nodes) {
        // The cap counts accepted capture devices, not nodes tried, so skipped metadata nodes use
        // up no places.
        if (devices.size() >= static_cast<size_t>(kMaxCaptureDevices)) {
            break;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::cerr << "Cannot open " << path << ": " << std::strerror(errno) << '\n';
            continue;
        }
        v4l2_capability caps{};
        // A node must support both capture and streaming I/O, because Open relies on mmap buffers.
        const bool capture = Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 &&
                             (DeviceCaps(caps) & V4L2_CAP_VIDEO_CAPTURE) &&
                             (DeviceCaps(caps) & V4L2_CAP_STREAMING);
        ::close(fd);
        if (capture) {
            devices.push_back({CardName(caps), path});
        }
    }
    return devices;
}

// Repairs odd ranges so callers can clamp and step without further checks. Example: minimum 0,
// maximum -1, step 0 and default 5 become maximum 0, step 1 and default 0. Read-only, inactive or
// grabbed controls are kept but marked inactive.
std::optional<CaptureControl> CaptureControlFromQuery(const v4l2_queryctrl& query) {
    if (query.flags & V4L2_CTRL_FLAG_DISABLED) {
        return std::nullopt;
    }
    CaptureControl control;
    switch (query.type) {
        case V4L2_CTRL_TYPE_INTEGER:
            control.kind = CaptureControlKind::kInteger;
            break;
        case V4L2_CTRL_TYPE_BOOLEAN:
            control.kind = CaptureControlKind::kBoolean;
            break;
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU:
            control.kind = CaptureControlKind::kMenu;
            break;
        case V4L2_CTRL_TYPE_BUTTON:
            control.kind = CaptureControlKind::kButton;
            break;
        default:
            return std::nullopt;  // class headings, 64-bit, string and compound controls
    }
    const auto* name = reinterpret_cast<const char*>(query.name);
    control.id = query.id;
    control.name.assign(name, strnlen(name, sizeof(query.name)));
    control.minimum = query.minimum;
    control.maximum = std::max(query.maximum, query.minimum);
    control.step = std::max(query.step, 1);
    control.defaultValue = std::clamp(query.default_value, control.minimum, control.maximum);
    control.value = control.defaultValue;
    control.inactive = (query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE |
                                       V4L2_CTRL_FLAG_GRABBED)) != 0;
    return control;
}

// A fps that is not positive falls back to a one-second period.
FrameRateLimiter::FrameRateLimiter(double fps) : period_(fps > 0 ? 1.0 / fps : 1.0) {}

// Example at fps 10: the period is 0.1 s and the allowance 0.025 s. A frame at 0.00 passes, and
// next becomes 0.10. A frame at 0.08 is at least 0.075, so it passes, and next becomes 0.20. A
// frame at 0.12 is below 0.175 and is dropped. A frame at 0.50 is past 0.30, so it passes and
// starts a new schedule with next at 0.60.
bool FrameRateLimiter::Accept(double sampleTime) {
    const double allowance = period_ / 4;
    if (next_ && sampleTime < *next_ - allowance) {
        return false;
    }
    // Keep to the schedule so the average rate is right; after a gap start a new schedule.
    if (!next_ || sampleTime > *next_ + period_) {
        next_ = sampleTime + period_;
    } else {
        *next_ += period_;
    }
    return true;
}

// Holds the libav state for MJPEG. The decoder, packet and frame are created on the first MJPEG
// frame and reused after that; the destructor frees all of them together.
struct FrameConverter::Codec {
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;
    SwsContext* scaler = nullptr;
    // The plain format the current scaler was built for, so the scaler is rebuilt only when the
    // decoder's output format changes.
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    std::vector<uint8_t> padded;  // the decoder reads past the end of its input

    ~Codec() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }

    // A scaler from format to bottom-up-ready BGR24 at the same size; kept while the format stays.
    bool PrepareScaler(AVPixelFormat decoded, int width, int height) {
        bool fullRange = false;
        const AVPixelFormat format = PlainFormat(decoded, &fullRange);
        // Only the format is compared, because width and height are fixed for the life of the
        // converter.
        if (scaler && format == scalerFormat) {
            return true;
        }
        sws_freeContext(scaler);
        scaler = sws_getContext(width, height, format, width, height, AV_PIX_FMT_BGR24,
                                SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        // The format is recorded even when creation fails; with scaler null, the next frame tries
        // again.
        scalerFormat = format;
        if (!scaler) {
            return false;
        }
        // BT.601 coefficients are used for both sides. Input range follows fullRange, output range
        // is full, brightness is 0, and contrast and saturation are 1 << 16, which is 1.0 in 16.16
        // fixed point.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        return true;
    }

    // Writes rows in reverse through a negative stride, which flips the picture for free.
    void ScaleBottomUp(const uint8_t* const planes[], const int strides[], int width, int height,
                       uint8_t* out) {
        // Output rows are packed with no padding, matching OutputLength. Example: at 640x480 the
        // stride is 1920, and the first source row lands at out + 479 * 1920.
        const int stride = width * 3;
        uint8_t* const lastRow[] = {out + static_cast<size_t>(height - 1) * stride};
        const int flipped[] = {-stride};
        sws_scale(scaler, planes, strides, 0, height, lastRow, flipped);
    }
};

// A stride of 0 or less becomes width * 2, the packed YUYV row of two bytes per pixel.
FrameConverter::FrameConverter(uint32_t pixelFormat, int width, int height, int bytesPerLine)
    : pixelFormat_(pixelFormat),
      width_(width),
      height_(height),
      bytesPerLine_(bytesPerLine > 0 ? bytesPerLine : width * 2),
      codec_(std::make_unique<Codec>()) {}

FrameConverter::~FrameConverter() = default;

bool FrameConverter::Convert(const uint8_t* data, size_t length, uint8_t* out) {
    if (!data || width_ <= 0 || height_ <= 0) {
        return false;
    }
    if (pixelFormat_ == V4L2_PIX_FMT_YUYV) {
        return ConvertYuyv(data, length, out);
    }
    if (pixelFormat_ == V4L2_PIX_FMT_MJPEG) {
        return ConvertMjpeg(data, length, out);
    }
    return false;
}

bool FrameConverter::ConvertYuyv(const uint8_t* data, size_t length, uint8_t* out) {
    // The last row needs only its pixels, not the padding after them. Example: 640x480 with
    // bytesPerLine 1280 needs 1280 * 479 + 1280 = 614400 bytes.
    const size_t needed = static_cast<size_t>(bytesPerLine_) * (height_ - 1) + width_ * 2;
    if (length < needed) {
        return false;
    }
    YuyvToBgr(data, width_, height_, bytesPerLine_, out);
    return true;
}

bool FrameConverter::ConvertMjpeg(const uint8_t* data, size_t length, uint8_t* out) {
    Codec& codec = *codec_;
    // The packet size is an int, so length plus the padding must fit in one.
    if (length == 0 || length > static_cast<size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
        return false;
    }
    if (!codec.decoder) {
        const AVCodec* mjpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        codec.decoder = mjpeg ? avcodec_alloc_context3(mjpeg) : nullptr;
        codec.packet = av_packet_alloc();
        codec.picture = av_frame_alloc();
        if (!codec.decoder || !codec.packet || !codec.picture) {
            return false;
        }
        codec.decoder->thread_count = 1;  // no frame delay: each frame comes out as it goes in
        // A frame cut short on the wire is dropped rather than shown half grey.
        codec.decoder->err_recognition |= AV_EF_EXPLODE;
        // On failure the context is freed and set to null, so the next frame repeats the setup.
        if (avcodec_open2(codec.decoder, mjpeg, nullptr) < 0) {
            avcodec_free_context(&codec.decoder);
            return false;
        }
    }
    // libavcodec needs AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes after the data, and a driver
    // mapping cannot be extended, so the frame is copied. The vector is reused between frames.
    codec.padded.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(codec.padded.data(), data, length);
    std::memset(codec.padded.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    codec.packet->data = codec.padded.data();
    codec.packet->size = static_cast<int>(length);
    const int sent = avcodec_send_packet(codec.decoder, codec.packet);
    // The packet only borrowed padded, so it is reset for the next frame right after sending.
    av_packet_unref(codec.packet);
    if (sent < 0) {
        return false;
    }
    // With one thread, each packet is expected to yield its frame at once; when no frame comes
    // out, this frame is dropped.
    if (avcodec_receive_frame(codec.decoder, codec.picture) < 0) {
        return false;
    }
    AVFrame* picture = codec.picture;
    // A decoded picture of another size is refused, and out is left untouched.
    const bool fits =
        picture->width == width_ && picture->height == height_ &&
        codec.PrepareScaler(static_cast<AVPixelFormat>(picture->format), width_, height_);
    if (fits) {
        codec.ScaleBottomUp(picture->data, picture->linesize, width_, height_, out);
    }
    // Releases the decoded planes so the same AVFrame can take the next picture.
    av_frame_unref(picture);
    return fits;
}

V4l2CaptureSource::V4l2CaptureSource(CaptureDeviceInfo device) : device_(std::move(device)) {}

V4l2CaptureSource::~V4l2CaptureSource() {
    Stop();
}

// Already running or still open gives kFailed, a size IsCaptureSize rejects gives kModeNotOffered,
// and a bad fps or empty callback gives kFailed. Whatever Open set up before it failed
// (descriptor, mapped buffers) is released by Close.
CaptureStart V4l2CaptureSource::Start(int width, int height, double fps, FrameCallback callback) {
    if (worker_.Joinable() || fd_ >= 0) {
        return CaptureStart::kFailed;
    }
    if (!IsCaptureSize(width, height)) {
        return CaptureStart::kModeNotOffered;
    }
    if (!(fps > 0) || !std::isfinite(fps) || !callback) {
        return CaptureStart::kFailed;
    }
    const CaptureStart opened = Open(width, height, fps);
    if (opened != CaptureStart::kStarted) {
        Close();
        return opened;
    }
    // callback_ and ended_ are set before the worker starts, because Stream reads both.
    callback_ = std::move(callback);
    ended_ = false;
    worker_.Start([this](Worker& worker) { Stream(worker); });
    return CaptureStart::kStarted;
}

// Each failing step returns with its partial state left in place for Start to close. It returns
// kNotConnected when the node cannot be opened or is no streaming capture node, and
// kModeNotOffered when the mode is not listed or the driver changes it.
CaptureStart V4l2CaptureSource::Open(int width, int height, double fps) {
    fd_ = ::open(device_.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        std::cerr << "Cannot open " << device_.path << ": " << std::strerror(errno) << '\n';
        return CaptureStart::kNotConnected;
    }
    v4l2_capability caps{};
    if (Ioctl(fd_, VIDIOC_QUERYCAP, &caps) < 0 || !(DeviceCaps(caps) & V4L2_CAP_VIDEO_CAPTURE) ||
        !(DeviceCaps(caps) & V4L2_CAP_STREAMING)) {
        return CaptureStart::kNotConnected;
    }
    const auto mode = ChooseCaptureMode(AdvertisedModes(fd_), width, height);
    if (!mode) {
        return CaptureStart::kModeNotOffered;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<uint32_t>(width);
    format.fmt.pix.height = static_cast<uint32_t>(height);
    format.fmt.pix.pixelformat = mode->pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (Ioctl(fd_, VIDIOC_S_FMT, &format) < 0) {
        std::cerr << device_.path << ": cannot set the format: " << std::strerror(errno) << '\n';
        return CaptureStart::kFailed;
    }
    // The driver may still have picked something else; only the exact mode is taken.
    if (format.fmt.pix.width != static_cast<uint32_t>(width) ||
        format.fmt.pix.height != static_cast<uint32_t>(height) ||
        format.fmt.pix.pixelformat != mode->pixelFormat) {
        return CaptureStart::kModeNotOffered;
    }

    // The nearest rate the camera has; the limiter drops the rest.
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_G_PARM, &parm) == 0 &&
        (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
        // Example: fps 29.97 asks for 1000/29970 s per frame. A failed S_PARM is ignored, because
        // the limiter still enforces the rate.
        parm.parm.capture.timeperframe = {1000, static_cast<uint32_t>(std::lround(fps * 1000))};
        Ioctl(fd_, VIDIOC_S_PARM, &parm);
    }

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may change the count; the loop below maps as many buffers as were granted.
    if (Ioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 2) {
        std::cerr << device_.path << ": no capture buffers\n";
        return CaptureStart::kFailed;
    }
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Ioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
            return CaptureStart::kFailed;
        }
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                             buffer.m.offset);
        if (start == MAP_FAILED) {
            return CaptureStart::kFailed;
        }
        // The buffer is recorded before it is queued, so Close unmaps it even if queueing fails.
        buffers_.push_back({start, buffer.length});
        if (Ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
            return CaptureStart::kFailed;
        }
    }
    // The driver's bytesperline is passed on because rows may be padded beyond width * 2.
    converter_ = std::make_unique<FrameConverter>(mode->pixelFormat, width, height,
                                                  static_cast<int>(format.fmt.pix.bytesperline));
    limiter_.emplace(fps);
    frameBytes_ = converter_->OutputLength();
    frame_.assign(frameBytes_, 0);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
        std::cerr << device_.path << ": cannot start streaming: " << std::strerror(errno) << '\n';
        return CaptureStart::kFailed;
    }
    // Taken after STREAMON, so sample times count from the start of streaming.
    streamStart_ = MonotonicSeconds();
    return CaptureStart::kStarted;
}

// The loop ends when Stop is asked, when poll reports an error or hangup, or when dequeueing or
// requeueing fails. ended_ then makes Running report false even though the worker has not been
// stopped.
void V4l2CaptureSource::Stream(Worker& worker) {
    NameThisThread("capture");
    while (worker.Running()) {
        pollfd ready{fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPollTimeoutMs);
        // A signal interrupted the poll, so it is simply retried.
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled < 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            std::cerr << device_.path << ": the device stopped delivering\n";
            break;
        }
        // The timeout expired with no frame; looping rechecks worker.Running, so Stop is noticed.
        if (polled == 0) {
            continue;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
            // The descriptor is non-blocking, so a buffer that is not ready after all gives EAGAIN
            // rather than a wait.
            if (errno == EAGAIN) {
                continue;
            }
            std::cerr << device_.path << ": " << std::strerror(errno) << '\n';
            break;
        }
        // A buffer flagged as an error, or with an unknown index, is not converted but is still
        // requeued below.
        if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.index < buffers_.size()) {
            double sampleTime = MonotonicSeconds() - streamStart_;
            // The driver's timestamp is used when it is on the monotonic clock; otherwise the
            // dequeue time is used. Example: with streamStart_ 100.0 and a timestamp of 100.25,
            // the sample time is 0.25.
            if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) ==
                V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
                sampleTime = static_cast<double>(buffer.timestamp.tv_sec) +
                             static_cast<double>(buffer.timestamp.tv_usec) * 1e-6 - streamStart_;
            }
            // A frame stamped before streaming began is counted as time 0.
            sampleTime = std::max(sampleTime, 0.0);
            const auto& mapped = buffers_[buffer.index];
            // The length handed on never exceeds the mapping, whatever bytesused says.
            const size_t used = std::min<size_t>(buffer.bytesused, mapped.length);
            frame_.resize(frameBytes_);  // the last frame's buffer may have been swapped away
            // The limiter runs first, so dropped frames cost no conversion or decoding.
            if (limiter_->Accept(sampleTime) &&
                converter_->Convert(static_cast<const uint8_t*>(mapped.start), used,
                                    frame_.data())) {
                callback_(sampleTime, frame_);
            }
        }
        // Every dequeued buffer goes back to the driver, used or not, so the driver does not run
        // out of buffers.
        if (Ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
            std::cerr << device_.path << ": " << std::strerror(errno) << '\n';
            break;
        }
    }
    ended_ = true;
}

// While streaming, the stream's descriptor is shared; otherwise a fresh one is opened. The result
// is -1 if that open fails.
int V4l2CaptureSource::ControlHandle(bool* temporary) const {
    *temporary = fd_ < 0;
    return fd_ >= 0 ? fd_ : ::open(device_.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

std::vector<CaptureControl> V4l2CaptureSource::Controls() {
    bool temporary = false;
    const int fd = ControlHandle(&temporary);
    std::vector<CaptureControl> controls;
    if (fd < 0) {
        return controls;
    }
    v4l2_queryctrl query{};
    // With V4L2_CTRL_FLAG_NEXT_CTRL set, the driver returns the first control after id; the loop
    // ends when the ioctl fails past the last control.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (Ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0) {
        if (std::optional<CaptureControl> control = CaptureControlFromQuery(query)) {
            if (control->kind == CaptureControlKind::kMenu) {
                // Menu indices run from minimum to maximum. For integer menus the label is the
                // number's text; for other menus it is the entry name.
                for (int index = control->minimum; index <= control->maximum; ++index) {
                    v4l2_querymenu entry{};
                    entry.id = query.id;
                    entry.index = static_cast<uint32_t>(index);
                    if (Ioctl(fd, VIDIOC_QUERYMENU, &entry) != 0) {
                        continue;  // a gap in the menu
                    }
                    const auto* text = reinterpret_cast<const char*>(entry.name);
                    control->choices.push_back(
                        {index, query.type == V4L2_CTRL_TYPE_INTEGER_MENU
                                    ? std::to_string(entry.value)
                                    : std::string(text, strnlen(text, sizeof(entry.name)))});
                }
            }
            v4l2_control current{};
            current.id = query.id;
            // Buttons have no value to read. If reading fails, value keeps the clamped default.
            if (control->kind != CaptureControlKind::kButton &&
                Ioctl(fd, VIDIOC_G_CTRL, &current) == 0) {
                control->value = current.value;
            }
            controls.push_back(std::move(*control));
        }
        // The driver replaced id with the control it found; setting the flag again moves to the
        // one after it.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    if (temporary) {
        ::close(fd);
    }
    return controls;
}

// Returns whether the driver accepted the value; a refusal is also logged with errno.
bool V4l2CaptureSource::SetControl(uint32_t id, int value) {
    bool temporary = false;
    const int fd = ControlHandle(&temporary);
    if (fd < 0) {
        return false;
    }
    v4l2_control control{};
    control.id = id;
    control.value = value;
    const bool set = Ioctl(fd, VIDIOC_S_CTRL, &control) == 0;
    if (!set) {
        std::cerr << device_.path << ": control " << id << ": " << std::strerror(errno) << '\n';
    }
    if (temporary) {
        ::close(fd);
    }
    return set;
}

// The worker is stopped first so that Stream no longer uses the descriptor or buffers that Close
// releases.
void V4l2CaptureSource::Stop() {
    worker_.Stop();
    Close();
}

// Works on partly opened state as left by a failed Open, and a second call finds nothing left to
// release. frame_ and callback_ are kept.
void V4l2CaptureSource::Close() {
    if (fd_ >= 0) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (const auto& buffer : buffers_) {
        ::munmap(buffer.start, buffer.length);
    }
    buffers_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    converter_.reset();
    limiter_.reset();
}

}  // namespace platform
