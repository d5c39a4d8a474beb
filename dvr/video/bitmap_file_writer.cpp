/*
 * Saves a raw 24-bit frame as a bitmap file. The headers are built as little-endian bytes, then
 * headers and pixels are written into a new temporary file beside the target, which is renamed
 * over the target. EncodeHeaders packs the header fields through HeaderBytes, WriteAll pushes both
 * parts out with gathered writes, and CreateTempBeside picks a name that no other save is using.
 * On any failure the temporary file is removed and the target is left as it was.
 */
#include "dvr/video/bitmap_file_writer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace dvr {
namespace {

// Serves both as the length of the encoded header bytes and as bfOffBits, the offset at which the
// pixels start.
constexpr uint32_t kHeadersSize =
    sizeof(platform::BITMAPFILEHEADER) + sizeof(platform::BITMAPINFOHEADER);

// Field by field, little-endian, whatever the machine's own byte order.
class HeaderBytes {
public:
    // Low byte first, so bfType 0x4D42 lands on disk as 42 4D, the letters "BM".
    void Put16(uint16_t v) {
        bytes_[at_++] = uint8_t(v);
        bytes_[at_++] = uint8_t(v >> 8);
    }
    // Lower half first, so 0x11223344 becomes 44 33 22 11.
    void Put32(uint32_t v) {
        Put16(uint16_t(v));
        Put16(uint16_t(v >> 16));
    }
    const std::array<uint8_t, kHeadersSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kHeadersSize> bytes_{};
    std::size_t at_ = 0;
};

// Fields go in the on-disk order of the file header, then the information header. Signed fields
// pass through uint32_t, so a negative value keeps its two's-complement bytes.
HeaderBytes EncodeHeaders(const platform::BITMAPFILEHEADER& file,
                          const platform::BITMAPINFOHEADER& info) {
    HeaderBytes out;
    out.Put16(file.bfType);
    out.Put32(file.bfSize);
    out.Put16(file.bfReserved1);
    out.Put16(file.bfReserved2);
    out.Put32(file.bfOffBits);
    out.Put32(info.biSize);
    out.Put32(uint32_t(info.biWidth));
    out.Put32(uint32_t(info.biHeight));
    out.Put16(info.biPlanes);
    out.Put16(info.biBitCount);
    out.Put32(info.biCompression);
    out.Put32(info.biSizeImage);
    out.Put32(uint32_t(info.biXPelsPerMeter));
    out.Put32(uint32_t(info.biYPelsPerMeter));
    out.Put32(info.biClrUsed);
    out.Put32(info.biClrImportant);
    return out;
}

// Writes all of both parts, going on after short writes and interrupted calls.
bool WriteAll(int fd, std::span<const uint8_t> head, std::span<const uint8_t> body) {
    // writev takes non-const bases, but it only reads these buffers.
    std::array<iovec, 2> parts{{{const_cast<uint8_t*>(head.data()), head.size()},
                                {const_cast<uint8_t*>(body.data()), body.size()}}};
    iovec* next = parts.data();
    int count = int(parts.size());
    while (count > 0) {
        const ssize_t n = ::writev(fd, next, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Drops the parts that were written whole and moves into the part written only partly.
        // With a 10-byte head and a 100-byte body, n = 30 drops the head and leaves the body at
        // offset 20 with 80 bytes still to write.
        std::size_t done = std::size_t(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<uint8_t*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

// A new file beside the target, so the rename that follows stays on one filesystem.
int CreateTempBeside(const std::string& path, std::string& temp) {
    // One counter for all calls in the process, so two saves of the same path at the same time get
    // different names; the pid keeps processes apart.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path();
    // O_EXCL makes open fail with EEXIST when the name is taken, and the next number is tried;
    // after 16 tries the result is -1.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = ".";  // appended: GCC 12 misreads "." + string at -O2
        name += target.filename().string();
        name += ".tmp.";
        name += std::to_string(::getpid());
        name += ".";
        name += std::to_string(counter.fetch_add(1));
        temp = (folder / name).string();
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        // Any error other than a taken name or an interrupted call ends the search at once with
        // -1.
        if (fd >= 0 || (errno != EEXIST && errno != EINTR)) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

// Channel 2 gives "Imsi2".
std::string SnapshotFileName(int channel) {
    return "Imsi" + std::to_string(channel);
}

platform::BITMAPINFOHEADER FrameBitmapInfo(int width, int height) {
    return platform::Bgr24Header(width, height);
}

bool SaveBitmapFile(const std::string& path, std::span<const uint8_t> pixels, int width,
                    int height) {
    // A width that is a multiple of 4 makes width x 3 a multiple of 4, e.g. 320 x 3 = 960, so rows
    // need no padding.
    if (path.empty() || width <= 0 || height <= 0 || width % 4 != 0) {
        return false;
    }
    // Computed in 64 bits so large dimensions cannot wrap; 640 x 480 gives 921600 bytes.
    const uint64_t imageSize = uint64_t(width) * uint64_t(height) * 3;
    // bfSize is 32 bits, so the headers and pixels together must fit in it.
    if (imageSize > std::numeric_limits<uint32_t>::max() - kHeadersSize ||
        pixels.size() != imageSize) {
        return false;
    }

    platform::BITMAPFILEHEADER file{};
    file.bfType = uint16_t('B') | uint16_t('M') << 8;
    file.bfSize = kHeadersSize + uint32_t(imageSize);
    file.bfReserved1 = 0;
    file.bfReserved2 = 0;
    file.bfOffBits = kHeadersSize;
    const HeaderBytes headers = EncodeHeaders(file, FrameBitmapInfo(width, height));

    std::string temp;
    const int fd = CreateTempBeside(path, temp);
    if (fd < 0) {
        return false;
    }
    // No fsync: a snapshot lost to a power cut is simply taken again, and the rename alone
    // already keeps readers from seeing a half-written file.
    bool ok = WriteAll(fd, headers.bytes(), pixels);
    // close runs even after a failed write, so the descriptor is always released, and a failed
    // close also fails the save.
    ok = (::close(fd) == 0) && ok;
    // Only a fully written and closed file replaces the target, in one rename.
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

}  // namespace dvr
