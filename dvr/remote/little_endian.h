// 32-bit words of the servers' records, stored least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dvr {

inline uint32_t GetU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

inline void PutU32(uint8_t* bytes, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = uint8_t(value >> (8 * i));
    }
}

}  // namespace dvr
