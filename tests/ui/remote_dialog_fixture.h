// A running main window with synthetic cameras and its remote servers listening on free
// loopback ports, for the servers' tests: the real handlers, reached over TCP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "dvr/remote/mobile_server.h"
#include "dvr/remote/web_packet.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/loopback_client.h"
#include "tests/support/test_support.h"

namespace remote_testing {

using dvr::WebPacket;
using testing_support::LoopbackClient;

// A web viewer as the server sees one: it sends records and reads records and pictures.
class Viewer {
public:
    bool Connect(uint16_t port) { return client_.Connect(port); }
    void Send(const WebPacket& packet) { client_.Send(std::string(packet.View())); }
    void Login(const std::string& password) {
        WebPacket login;
        login.SetType(dvr::kWebLogin);
        login.SetPassword(password);
        Send(login);
    }
    void AskFrame(uint32_t lastChannel, std::initializer_list<int> wanted) {
        WebPacket request;
        request.SetType(dvr::kWebFrame);
        request.SetChannel(lastChannel);
        for (int ch : wanted) {
            request.SetWanted(ch, 1);
        }
        Send(request);
    }
    std::optional<WebPacket> Next(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto bytes = client_.Receive(dvr::kWebPacketSize, timeout);
        if (!bytes) {
            return std::nullopt;
        }
        return WebPacket(reinterpret_cast<const uint8_t*>(bytes->data()));
    }
    // The next frame record and its picture, skipping nothing else.
    std::optional<std::pair<WebPacket, std::string>> NextFrame(
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto record = Next(timeout);
        if (!record || record->Type() != dvr::kWebFrame) {
            return std::nullopt;
        }
        auto picture = client_.Receive(record->Length(), timeout);
        if (!picture) {
            return std::nullopt;
        }
        return std::make_pair(*record, *picture);
    }
    std::string Silence(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
        return client_.ReceiveFor(time);
    }
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return client_.WaitClosed(timeout);
    }
    void Close() { client_.Close(); }

private:
    LoopbackClient client_;
};

class RemoteDialogTest : public ::testing::Test {
protected:
    // Settings written before the window starts: "CH1MOTION" -> {"SOUND", "1"}, ...
    void Setting(const std::string& section, const std::string& key, const std::string& value) {
        platform::ProfileFile(program.str() + "/DERUDUZI.dll").WriteString(section, key, value);
    }
    std::string SettingOf(const std::string& section, const std::string& key) {
        return platform::ProfileFile(program.str() + "/DERUDUZI.dll")
            .GetString(section, key, "", 64);
    }
    // Starts the window, switches the cameras of `cameras` on and starts the servers.
    void Start(std::initializer_list<int> cameras) {
        dvr::DvrEnvironment env(program.str() + "/",
                                platform::RegistryStore(program.file("registry.ini")));
        env.clock = &clock;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        env.remotePorts.mobile = 0;
        env.remotePorts.web = 0;
        env.remotePorts.status = 0;
        env.remotePorts.address = listenAddress;
        env.remoteTimings = timings;
        dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
        ASSERT_TRUE(dialog->OnInitDialog());
        for (int ch : cameras) {
            dialog->OnChannel(ch);
            dialog->OnCameraOn();
            ASSERT_EQ(dialog->m_channels.cameraOn[ch], 1);
        }
        dialog->StartRemoteServers();
        ASSERT_NE(dialog->Mobile(), nullptr);
    }
    void TearDown() override {
        if (dialog) {
            dialog->CloseInOrder();
            dialog.reset();
        }
    }
    std::string LogFile() {
        return testing_support::ReadFileBytes(program.str() + "/LOG/20261208.dat");
    }
    // How many times text appears in the day's log file.
    int LogCount(const std::string& text) {
        const std::string log = LogFile();
        int found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    }
    bool ListHas(const std::string& text) {
        for (const std::string& line : dialog->EventLines().Lines()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }

    // Stops channel 1's recording and checks its one file: a frame for every record slot of
    // `seconds`, and few repeated (a repeat means a slot got no frame of its own).
    void ExpectChannelOneRecordedThrough(double seconds) {
        dialog->OnChannel(1);
        dialog->OnRecord();
        ASSERT_EQ(dialog->m_channels.recording[1], 0);
        std::vector<std::filesystem::path> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(program.str() + "/Media_Data")) {
            if (entry.is_regular_file() && entry.path().extension() == ".VEXO") {
                files.push_back(entry.path());
            }
        }
        ASSERT_EQ(files.size(), 1u);
        const avi_testing::DecodedFile decoded = avi_testing::DecodeFile(files[0].string());
        ASSERT_TRUE(decoded.ok);
        const int rate = dialog->m_options.channel[1].recordRate;
        EXPECT_GE(int(decoded.frames.size()), int(seconds * rate) - 2);
        int repeats = 0;
        for (std::size_t i = 1; i < decoded.frames.size(); ++i) {
            repeats += decoded.frames[i] == decoded.frames[i - 1] ? 1 : 0;
        }
        // A loaded machine may miss a few.
        EXPECT_LE(repeats, std::max<int>(1, int(decoded.frames.size()) / 10))
            << "of " << decoded.frames.size();
    }

    // Where the servers listen: "" is every address, IPv6 too (a test may change it before Start).
    std::string listenAddress = "127.0.0.1";
    // The servers' deadlines, short so that tests wait milliseconds (a test may change them
    // before Start).
    dvr::RemoteTimings timings = [] {
        dvr::RemoteTimings t;
        t.signInDelayMs = 50;
        t.signInDelayMostMs = 400;
        t.signInDeadlineMs = 1500;
        t.busyCloseMs = 300;
        return t;
    }();
    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "4"};
    platform::ScopedMessageBoxAnswerer quiet{[this](const platform::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return platform::IDOK;
    }};
    std::vector<std::string> boxes;
    testing_support::TempDir program;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 8, 8, 0, 0)};
    std::unique_ptr<dvr::CDvrMainDlg> dialog;
};

}  // namespace remote_testing
