/*
 * Finds an AVI file's frames and index chunks by reading chunk headers at known offsets, for files
 * whose index may be missing or damaged. WalkMoviChunks follows the movi lists of the first RIFF
 * and of each following RIFF by stepping into them rather than trusting their sizes.
 * IndexNamesFrames checks an index's entries against the chunk headers found at their positions.
 * FindIdx1Chunks walks only the top-level chunks. Each function opens its own file and shares no
 * state with the others.
 */
#include "platform/avi_chunk_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// RIFF sizes are little-endian and are assembled byte by byte, so the host's byte order does not
// matter: bytes 10 00 00 00 give 16.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Is(const uint8_t* p, const char* fourCC) {
    return std::memcmp(p, fourCC, 4) == 0;
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Reads up to size bytes at offset; how many came.
ssize_t ReadAt(int fd, uint8_t* into, size_t size, int64_t offset) {
    size_t got = 0;
    // pread may return fewer bytes than asked, so it is repeated. A return of 0 (end of file) or
    // -1 (error) stops the loop, and callers treat any count short of what they asked for as
    // failure.
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, off_t(offset) + off_t(got));
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    return ssize_t(got);
}

// A file read by position, closed with its holder.
class OpenFile {
public:
    // A failed open leaves fd_ negative, which every caller checks before reading.
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The stream number is written as two decimal digits, so stream 3 matches "03dc" or "03db". Only
// 0-99 can match.
bool IsDataChunkOf(const uint8_t* header, int stream) {
    return header[0] == uint8_t('0' + stream / 10) && header[1] == uint8_t('0' + stream % 10) &&
           header[2] == 'd' && (header[3] == 'c' || header[3] == 'b');
}

}  // namespace

bool IndexNamesFrames(const std::string& path, int stream, const std::vector<AviChunk>& entries) {
    const OpenFile file(path);
    if (file.fd() < 0 || entries.empty()) {
        return false;
    }
    uint8_t header[8];
    for (const AviChunk& entry : entries) {
        if (ReadAt(file.fd(), header, 8, entry.position) != 8 || !IsDataChunkOf(header, stream) ||
            Le32(header + 4) != entry.size) {
            return false;
        }
    }
    // After the last entry only repeats of the stream may follow, never a frame it left out.
    int64_t at = entries.back().position + 8 + entries.back().size + (entries.back().size & 1);
    while (ReadAt(file.fd(), header, 8, at) == 8 && IsDataChunkOf(header, stream)) {
        if (Le32(header + 4) != 0) {
            return false;
        }
        at += 8;
    }
    return true;
}

std::vector<int64_t> FindIdx1Chunks(const std::string& path) {
    std::vector<int64_t> found;
    const OpenFile file(path);
    struct stat info {};
    uint8_t head[12];
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || ReadAt(file.fd(), head, 12, 0) != 12 ||
        !Is(head, "RIFF") || !Is(head + 8, "AVI ")) {
        return found;
    }
    // The top-level chunks up to the end of the file: an extension RIFF is skipped whole.
    const int64_t end = info.st_size;
    // Starts after the 12-byte RIFF/AVI header. Every chunk, including a RIFF extension, is
    // stepped over by its own size.
    for (int64_t at = 12; at + 8 <= end;) {
        uint8_t chunk[8];
        if (ReadAt(file.fd(), chunk, 8, at) != 8) {
            break;
        }
        if (Is(chunk, "idx1")) {
            found.push_back(at);
        }
        const uint32_t size = Le32(chunk + 4);
        at += 8 + int64_t(size) + int64_t(size & 1);
    }
    return found;
}

std::vector<AviChunk> WalkMoviChunks(const std::string& path, int stream) {
    std::vector<AviChunk> chunks;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return chunks;
    }
    struct stat info {};
    uint8_t head[12];
    if (::fstat(fd, &info) != 0 || ReadAt(fd, head, 12, 0) != 12 || !Is(head, "RIFF") ||
        !Is(head + 8, "AVI ")) {
        ::close(fd);
        return chunks;
    }
    const int64_t end = info.st_size;
    const uint8_t tens = uint8_t('0' + stream / 10);
    const uint8_t ones = uint8_t('0' + stream % 10);
    bool inMovi = false;
    int64_t at = 12;
    while (at + 8 <= end) {
        uint8_t chunk[12] = {};
        // Nine bytes give the header plus the first data byte for firstByte. The array starts
        // zeroed, so a missing ninth byte reads as 0.
        const ssize_t got = ReadAt(fd, chunk, 9, at);
        if (got < 8) {
            break;
        }
        const uint32_t size = Le32(chunk + 4);
        if (Is(chunk, "RIFF")) {
            // inMovi stays off until the extension's own movi list is entered.
            at += 12;  // an OpenDML extension: its lists follow
            inMovi = false;
            continue;
        }
        if (Is(chunk, "LIST")) {
            if (ReadAt(fd, chunk + 8, 4, at + 8) != 4) {
                break;
            }
            // Only movi, and rec inside movi, are entered through their 12-byte headers. Any other
            // LIST is skipped by its size below.
            if (Is(chunk + 8, "movi") || (inMovi && Is(chunk + 8, "rec "))) {
                inMovi = inMovi || Is(chunk + 8, "movi");
                at += 12;  // into the list: its size may be unwritten
                continue;
            }
        } else if (inMovi && !(IsDigit(chunk[0]) && IsDigit(chunk[1])) &&
                   !(chunk[0] == 'i' && chunk[1] == 'x') && !Is(chunk, "JUNK") &&
                   !Is(chunk, "idx1")) {
            break;  // no chunk: the bytes of a write that never finished
        }
        const int64_t next = at + 8 + int64_t(size) + int64_t(size & 1);
        // The pad byte is left out of this check, so a final odd-sized chunk that lacks only its
        // padding is still kept.
        if (at + 8 + int64_t(size) > end) {
            break;  // cut inside this chunk
        }
        if (inMovi && chunk[0] == tens && chunk[1] == ones && chunk[2] == 'd' &&
            (chunk[3] == 'c' || chunk[3] == 'b')) {
            chunks.push_back({at, size, size > 0 ? chunk[8] : uint8_t(0)});
        }
        if (Is(chunk, "idx1")) {
            // idx1 follows the first RIFF's movi list, so chunks after it are not frames until the
            // next movi.
            inMovi = false;
        }
        at = next;
    }
    ::close(fd);
    return chunks;
}

}  // namespace platform
