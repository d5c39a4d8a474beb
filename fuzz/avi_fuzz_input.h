// The AVI targets start from a small recording of our own writer (a closed one, or a leftover
// cut before its index, as a crash leaves it) and let the fuzzer's bytes damage it: the first
// two bytes choose where the file ends, the rest are patches of (offset, length, bytes). An
// input starting with 'R' is taken as the raw file instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/avi_file_writer.h"

// A closed recording of a few frames, with key frames, a repeat and an index.
inline const std::string& ClosedRecording() {
    static const std::string bytes = [] {
        const std::string path = ScratchFolder() + "/seed.avi";
        platform::AviStreamSettings settings;
        settings.width = 32;
        settings.height = 32;
        settings.frameRate = 5;
        settings.keyFrameInterval = 3;
        platform::AviFileWriter writer;
        if (!writer.Open(path, settings)) {
            std::abort();
        }
        std::vector<uint8_t> frame(writer.FrameSize());
        for (int n = 0; n < 7; ++n) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                frame[i] = static_cast<uint8_t>(i * 7 + n * 31);
            }
            writer.WriteFrame(frame.data(), frame.size());
            if (n == 3) {
                writer.RepeatFrame(2);
            }
        }
        writer.Close();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// The same recording as a crash leaves it: everything from the index on is missing.
inline const std::string& LeftoverRecording() {
    static const std::string bytes = [] {
        const std::string& closed = ClosedRecording();
        const std::size_t index = closed.rfind("idx1");
        return closed.substr(0, index == std::string::npos ? closed.size() : index);
    }();
    return bytes;
}

inline std::string DamagedFile(const std::string& base, const uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == 'R') {
        return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    std::string file = base;
    if (size >= 2) {
        const std::size_t end = (std::size_t(data[0]) << 8 | data[1]) % (base.size() + 1);
        if (end > 0) {  // 0 keeps the whole file
            file.resize(end);
        }
    }
    std::size_t at = 2;
    while (at + 3 <= size && !file.empty()) {
        const std::size_t offset = (std::size_t(data[at]) << 8 | data[at + 1]) % file.size();
        const std::size_t length = std::min<std::size_t>(data[at + 2] % 9, size - at - 3);
        at += 3;
        for (std::size_t i = 0; i < length && offset + i < file.size(); ++i) {
            file[offset + i] = static_cast<char>(data[at + i]);
        }
        at += length;
    }
    return file;
}
