// The phone server on loopback fed the fuzzer's bytes as one phone's commands, in pieces; the
// recorder's frame thread answers picture requests between pieces. Every command runs against
// the recorder's state through a fake main window, which checks that each change the server
// asks for names a real channel and operation; replies never outgrow what was asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "dvr/remote/mobile_server.h"
#include "fuzz/server_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzzing::RecorderState state(data[0]);
    fuzzing::FakeHost& host = state.host;
    auto server = std::make_unique<dvr::MobileServer>(
        dvr::MobileServerState{state.channels, state.options, state.alarm, state.lock,
                               state.remote},
        host);
    if (!server->Start(0, "127.0.0.1")) {
        return 0;
    }
    // A small picture of the channel's frame, as the frame thread hands it over.
    platform::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 16;
    header.biHeight = 12;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<uint8_t> bits(16 * 3 * 12, 0x80);
    auto frameThread = [&] {
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            if (state.remote.mobileRequest[ch] == 1) {
                server->SendSnapshot(ch, bits.data(), header);
            }
            state.remote.mobileRequest[ch] = 0;
        }
    };

    fuzzing::Peer phone;
    if (phone.Connect(server->Port(), host, [&] { return server->PhoneConnected(); })) {
        const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
        phone.Send(stream, data[0], 8, host, frameThread);
        phone.Close(host);
    }
    server.reset();
    host.RunQueued();
    return 0;
}
