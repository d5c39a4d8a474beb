// The web viewer's record reader fed the fuzzer's bytes in pieces of fuzzer-chosen sizes: it
// hands out exactly the whole 116-byte records of the stream, each field reads back within its
// place, and a channel name is always cut to a prefix of at most nine bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dvr/remote/record_reader.h"
#include "dvr/remote/web_packet.h"
#include "fuzz/feed_in_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dvr::RecordReader reader(dvr::kWebPacketSize);
    std::string_view stream;
    const std::size_t records = FeedInPieces(
        data, size, 200, reader, stream, [&](std::string_view record, std::size_t index) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
            if (record.size() != dvr::kWebPacketSize ||
                record != stream.substr(index * dvr::kWebPacketSize, dvr::kWebPacketSize)) {
                std::abort();
            }
            const dvr::WebPacket packet(bytes);
            if (packet.View() != record || packet.Text().size() > dvr::WebPacket::kTextSize) {
                std::abort();
            }
            for (int ch = 1; ch <= 4; ++ch) {
                const std::string name = packet.Name(ch);
                const std::string cut = dvr::WebChannelName(name);
                if (name.size() > dvr::WebPacket::kTextSize || cut.size() > 9 ||
                    name.compare(0, cut.size(), cut) != 0 || (name.size() <= 9 && cut != name)) {
                    std::abort();
                }
                dvr::WebPacket copy = packet;
                copy.SetName(ch, cut);
                if (copy.Name(ch) != cut) {
                    std::abort();
                }
            }
        });
    if (records != stream.size() / dvr::kWebPacketSize ||
        reader.Waiting() != stream.size() % dvr::kWebPacketSize) {
        std::abort();
    }
    return 0;
}
