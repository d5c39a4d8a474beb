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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    unsigned seed = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    dvr::RecordReader reader(dvr::kWebPacketSize);
    std::size_t at = 0;
    std::size_t records = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 200, stream.size() - at);
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()));
        at += piece;
        while (auto record = reader.Next()) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(record->data());
            if (record->size() != dvr::kWebPacketSize ||
                *record != stream.substr(records * dvr::kWebPacketSize, dvr::kWebPacketSize)) {
                std::abort();
            }
            const dvr::WebPacket packet(bytes);
            if (packet.View() != *record || packet.Text().size() > dvr::WebPacket::kTextSize) {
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
            ++records;
        }
    }
    if (records != stream.size() / dvr::kWebPacketSize ||
        reader.Waiting() != stream.size() % dvr::kWebPacketSize) {
        std::abort();
    }
    return 0;
}
