// What the AVI tests share: synthetic frames, a look at a file through ffprobe, and a decode of a
// file with libavformat/libavcodec to compare with the frames that went in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avi_testing {

// A smooth bottom-up BGR24 picture that moves with phase: bright at the top of the picture, dark
// at the bottom, so a picture the wrong way up shows.
std::vector<uint8_t> SmoothFrame(int width, int height, int phase);

// What ffprobe says of a file's first video stream; nullopt when ffprobe is not installed.
struct ProbedStream {
    bool ok = false;  // ffprobe ran and read a stream
    std::string codec;
    std::string tag;
    int width = 0;
    int height = 0;
    std::string rate;            // r_frame_rate, e.g. "15/1"
    double duration = 0;         // seconds, as players show it
    int frames = 0;              // frames decoded
    std::vector<int> keyFrames;  // indices of the decoded key frames
    std::string errors;          // what ffprobe printed on its error output
};
std::optional<ProbedStream> Probe(const std::string& path);

struct DecodedFile {
    bool ok = false;
    uint32_t codecTag = 0;
    int width = 0;
    int height = 0;
    int rateNum = 0;  // the stream's declared frame rate
    int rateDen = 0;
    std::vector<bool> packetKeys;      // the container's key flag of each packet
    std::vector<int64_t> packetTimes;  // each packet's time in frames of the stream
    int64_t frameTimes = 0;  // the stream's length in frames, repeats included (AVI header)
    std::vector<std::vector<uint8_t>> frames;  // decoded, as bottom-up BGR24
};
DecodedFile DecodeFile(const std::string& path);

// One MPEG-4 V3 key frame (as the web viewer receives it) decoded alone; false when it does not
// decode to a picture of that size.
bool DecodesAsMpeg4V3(const std::string& bytes, int width, int height);

// Peak signal-to-noise ratio of two pictures of the same size, in dB (99 when equal).
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Writes frames into folder/name as a recorder that is killed before it closes the file (in a
// child process that ends without closing anything).
void LeaveOpenAviFile(const std::string& folder, const std::string& name, int frames);

// Checks a file as a player sees it (ffprobe when installed, and a decode): MPEG-4 V3 with the
// "MP43" handler, the size, the rate, every frame written, a key frame every 20 (from the index,
// unless the file has none) and each picture, the right way up, against the one that went in.
void ExpectPlays(const std::string& path, int width, int height, int rate,
                 const std::vector<std::vector<uint8_t>>& written, bool indexed = true);

}  // namespace avi_testing
