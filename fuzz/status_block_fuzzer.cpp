// The status clients' block reader fed the fuzzer's bytes in pieces of fuzzer-chosen sizes: it
// hands out exactly the whole 64-byte blocks, each decodes and encodes back to its listed
// fields, and any alert code leaves the options switches of 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dvr/remote/record_reader.h"
#include "dvr/remote/status_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    unsigned seed = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    dvr::RecordReader reader(dvr::kStatusBlockSize);
    std::size_t at = 0;
    std::size_t blocks = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 100, stream.size() - at);
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()));
        at += piece;
        while (auto bytes = reader.Next()) {
            if (*bytes != stream.substr(blocks * dvr::kStatusBlockSize, dvr::kStatusBlockSize)) {
                std::abort();
            }
            const auto* raw = reinterpret_cast<const uint8_t*>(bytes->data());
            const dvr::StatusBlock block = dvr::StatusBlock::Decode(raw);
            const auto encoded = block.Encode();
            const dvr::StatusBlock again = dvr::StatusBlock::Decode(encoded.data());
            if (again.type != block.type || again.length != block.length ||
                again.alertCodes != block.alertCodes || again.states != block.states) {
                std::abort();
            }
            for (uint32_t code : block.alertCodes) {
                dvr::AlertOptions options{raw[0] & 1, raw[1] & 1, raw[2] & 1, raw[3] & 1,
                                          raw[4] % 3};
                dvr::ApplyStatusAlertCode(options, code);
                if (options.sound > 1 || options.sms > 1 || options.vms > 1 ||
                    (options.sms == 1 && options.vms == 1 && (raw[1] & 1) == 0)) {
                    std::abort();
                }
            }
            ++blocks;
        }
    }
    if (blocks != stream.size() / dvr::kStatusBlockSize) {
        std::abort();
    }
    return 0;
}
