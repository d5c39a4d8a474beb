// The status server on loopback fed the fuzzer's bytes as one client's 64-byte blocks, in
// pieces: queries and sets run against the recorder's state through a fake main window, which
// checks that every mode the server passes on is one a client may ask for. Every reply is a
// whole block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "dvr/remote/status_block.h"
#include "dvr/remote/status_server.h"
#include "fuzz/server_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzzing::RecorderState state(data[0]);
    fuzzing::FakeHost& host = state.host;
    auto server = std::make_unique<dvr::StatusServer>(
        dvr::StatusServerState{state.channels, state.options, state.alarm, state.lock}, host,
        nullptr);
    if (!server->Start(0, "127.0.0.1")) {
        return 0;
    }
    fuzzing::Peer client;
    if (client.Connect(server->Port(), host, [&] { return server->Clients() == 1; })) {
        const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
        client.Send(stream, data[0], 150, host);
        if (client.Replies().size() % dvr::kStatusBlockSize != 0) {
            std::abort();  // a torn reply
        }
        client.Close(host);
    }
    server.reset();
    host.RunQueued();
    return 0;
}
