// The web viewer server on loopback fed the fuzzer's bytes as one viewer's 116-byte records,
// in pieces; when the first byte says so the viewer signs in first with the right password, so
// that the signed-in requests are reached too. Requests run against the recorder's state
// through a fake main window; the stream thread's frame requests are served between pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "dvr/remote/web_packet.h"
#include "dvr/remote/web_server.h"
#include "dvr/video/compressor_catalog.h"
#include "fuzz/server_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzzing::RecorderState state(data[0]);
    fuzzing::FakeHost& host = state.host;
    auto server = std::make_unique<dvr::WebServer>(
        dvr::WebServerState{state.channels, state.options, state.alarm, state.remote, state.sync},
        host, dvr::DefaultCompressorCatalog());
    if (!server->Start(0, "127.0.0.1")) {
        return 0;
    }
    fuzzing::Peer viewer;
    if (viewer.Connect(server->Port(), host, [&] { return server->ClientExists(); })) {
        std::string stream;
        if (data[0] & 1) {
            dvr::WebPacket login;
            login.SetType(dvr::kWebLogin);
            login.SetText(fuzzing::FakeHost::kPassword);
            stream.append(login.View());
        }
        stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
        viewer.Send(stream, data[0], 240, host, [&] { server->OnRemoteStatusTimer(); });
        if (server->SignedIn() && (data[0] & 2)) {
            server->NotifyCamera(1 + data[0] % dvr::kChannels, data[0] & 4);
            server->TimeOver(" [12/08 08:00:00] WEB", " time over");
        }
        viewer.Replies();
        viewer.Close(host);
    }
    server->StopStream();
    server.reset();
    host.RunQueued();
    return 0;
}
