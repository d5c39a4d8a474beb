// The frames of an AVI file found by walking its movi lists, for a file that lacks its index (a
// file closed on a full disk, or cut by a crash): every chunk of one stream in file order, in the
// first RIFF and in the OpenDML extensions (RIFF AVIX) after it. The sizes of the lists are not
// trusted (a writer that died never wrote them); the walk ends at the end of the file, at a chunk
// that runs past it, or at bytes that are no chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct AviChunk {
    int64_t position = 0;   // of the chunk's header ("00dc"), as an AVI index gives it
    uint32_t size = 0;      // of its data; 0 for a repeat of the frame before
    uint8_t firstByte = 0;  // of its data (0 when empty): enough to tell a key picture
};

// MPEG-4 V2 and V3 pictures start with their type in two bits: 0 for an intra (key) picture.
inline bool IsMsMpeg4KeyPicture(uint8_t firstByte) {
    return (firstByte >> 6) == 0;
}

// The chunks of stream `stream` (0-99), data chunks only ("##dc", "##db"); empty when the file
// cannot be read or is no AVI file.
std::vector<AviChunk> WalkMoviChunks(const std::string& path, int stream);

// Whether an index names the file's frames: each entry (position and size, in index order,
// the last entry of the index last) is a data chunk of `stream` of that size, and no chunk of
// the stream with data follows the last one (repeats may). False when the file cannot be read.
bool IndexNamesFrames(const std::string& path, int stream, const std::vector<AviChunk>& entries);

// Where the idx1 chunks of the file's first RIFF start (a reader that must not use a damaged
// index hides them); empty when there is none or the file is no AVI file.
std::vector<int64_t> FindIdx1Chunks(const std::string& path);

}  // namespace platform
