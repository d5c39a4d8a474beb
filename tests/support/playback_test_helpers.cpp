/*
 * Builds and reads test pictures that carry a 16-bit frame number: NumberedFrame paints
 * eight-column, two-row cells light or dark by the number's bits, ReadFrameNumber samples the cell
 * centres back, and WriteNumberedRecording feeds frames 0..count-1 through the AVI writer.
 * RecordingName and WriteSparseFile make recording file names and large files that take no space.
 */
#include "tests/support/playback_test_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/avi_file_writer.h"
#include "platform/video_encoder.h"

namespace playback_testing {

namespace {
constexpr int kBits = 16;
constexpr int kColumns = 8;
constexpr uint8_t kLight = 230;
constexpr uint8_t kDark = 25;
}  // namespace

std::vector<uint8_t> NumberedFrame(int width, int height, int number) {
    const size_t stride = platform::DibStride(width);
    std::vector<uint8_t> bits(stride * size_t(height));
    // Cells are width/8 by height/2 pixels; at 320x240 that is 40x120, and a pixel at x 100, y 130
    // from the top lies in cell 8 + 2 = 10.
    const int cellWidth = width / kColumns;
    const int cellHeight = height / 2;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up, so storage row 0 holds the picture's last line; y counts from
        // the top, as in ReadFrameNumber.
        const int y = height - 1 - row;  // bottom-up
        for (int x = 0; x < width; ++x) {
            const int cell = (y / cellHeight) * kColumns + x / cellWidth;
            // Bit k of number lights cell k; number 5 lights cells 0 and 2 and leaves the other 14
            // dark.
            const bool light = cell < kBits && ((number >> cell) & 1) != 0;
            uint8_t* pixel = &bits[size_t(row) * stride + size_t(x) * 3];
            pixel[0] = pixel[1] = pixel[2] = light ? kLight : kDark;
        }
    }
    return bits;
}

int ReadFrameNumber(const std::vector<uint8_t>& bits, int width, int height) {
    const size_t stride = platform::DibStride(width);
    if (bits.size() < stride * size_t(height)) {
        return -1;
    }
    const int cellWidth = width / kColumns;
    const int cellHeight = height / 2;
    int number = 0;
    for (int cell = 0; cell < kBits; ++cell) {
        const int cx = (cell % kColumns) * cellWidth + cellWidth / 2;
        const int cy = (cell / kColumns) * cellHeight + cellHeight / 2;
        int sum = 0;
        int count = 0;
        // A 9x9 block around the cell's centre is averaged from the green byte of each pixel, so
        // one stray pixel moves the mean little.
        for (int y = cy - 4; y <= cy + 4; ++y) {
            const int row = height - 1 - y;
            for (int x = cx - 4; x <= cx + 4; ++x) {
                sum += bits[size_t(row) * stride + size_t(x) * 3 + 1];
                ++count;
            }
        }
        const int mean = sum / count;
        // A mean above 170 is a set bit, 85 or below a clear bit; anything between cannot be told
        // and the whole read gives -1.
        if (mean > 170) {
            number |= 1 << cell;
        } else if (mean > 85) {
            return -1;
        }
    }
    return number;
}

bool WriteNumberedRecording(const std::string& path, int width, int height, int fps, int count) {
    platform::AviFileWriter writer;
    platform::AviStreamSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frameRate = fps;
    if (!writer.Open(path, settings)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> frame = NumberedFrame(width, height, i);
        // Stops with false at the first frame the writer does not report as written.
        if (writer.WriteFrame(frame.data(), frame.size()) != platform::AviWriteResult::kWritten) {
            return false;
        }
    }
    return writer.Close();
}

std::string RecordingName(const std::string& hourFolder, int minute, char kind) {
    // hourFolder: YYYYMMDDHH
    const std::string y = hourFolder.substr(0, 4);
    const std::string m = hourFolder.substr(4, 2);
    const std::string d = hourFolder.substr(6, 2);
    const std::string h = hourFolder.substr(8, 2);
    char name[96];
    // The end time is second 30 of the same minute and repeats month, day and hour without the
    // year; kind is appended right before the extension.
    std::snprintf(name, sizeof name, "%s-%s-%s %sh%02dm00s-%s-%s %sh%02dm30s%c.VEXO", y.c_str(),
                  m.c_str(), d.c_str(), h.c_str(), minute, m.c_str(), d.c_str(), h.c_str(), minute,
                  kind);
    return name;
}

bool WriteSparseFile(const std::string& path, uint64_t bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    // ftruncate extends the new empty file to the size without writing data; the descriptor is
    // closed even when sizing failed, and either failure gives false.
    const bool sized = ::ftruncate(file, off_t(bytes)) == 0;
    return ::close(file) == 0 && sized;
}

}  // namespace playback_testing
