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
#include "fuzz/feed_in_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dvr::RecordReader reader(dvr::kStatusBlockSize);
    std::string_view stream;
    const std::size_t blocks = FeedInPieces(
        data, size, 100, reader, stream, [&](std::string_view record, std::size_t index) {
            if (record != stream.substr(index * dvr::kStatusBlockSize, dvr::kStatusBlockSize)) {
                std::abort();
            }
            const auto* raw = reinterpret_cast<const uint8_t*>(record.data());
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
        });
    if (blocks != stream.size() / dvr::kStatusBlockSize) {
        std::abort();
    }
    return 0;
}
