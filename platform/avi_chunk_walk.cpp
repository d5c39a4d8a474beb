#include "platform/avi_chunk_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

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
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, off_t(offset) + off_t(got));
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    return ssize_t(got);
}

}  // namespace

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
        const ssize_t got = ReadAt(fd, chunk, 9, at);
        if (got < 8) {
            break;
        }
        const uint32_t size = Le32(chunk + 4);
        if (Is(chunk, "RIFF")) {
            at += 12;  // an OpenDML extension: its lists follow
            inMovi = false;
            continue;
        }
        if (Is(chunk, "LIST")) {
            if (ReadAt(fd, chunk + 8, 4, at + 8) != 4) {
                break;
            }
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
        if (at + 8 + int64_t(size) > end) {
            break;  // cut inside this chunk
        }
        if (inMovi && chunk[0] == tens && chunk[1] == ones && chunk[2] == 'd' &&
            (chunk[3] == 'c' || chunk[3] == 'b')) {
            chunks.push_back({at, size, size > 0 ? chunk[8] : uint8_t(0)});
        }
        if (Is(chunk, "idx1")) {
            inMovi = false;
        }
        at = next;
    }
    ::close(fd);
    return chunks;
}

}  // namespace platform
