// The remote servers open only once the start-up has loaded the settings and the user has
// signed in: while the password is asked, every port refuses; afterwards they answer as the
// settings say.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dvr/remote/service_sign_in.h"
#include "dvr/remote/status_server.h"
#include "dvr/remote/web_server.h"
#include "remote_dialog_fixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackClient;

// A loopback port nobody listens on at the moment.
int FreePort() {
    // Binds to port 0 on loopback so the system picks an unused port, then reads that port back.
    // Closing the socket leaves the port free for the servers. Returns 0 when bind or getsockname
    // fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Hands the window a connectivity check that reports online whatever the machine's network is.
struct AlwaysOnline : platform::Connectivity {
    bool IsOnline() const override { return true; }
};

class RemoteStartUpTest : public remote_testing::RemoteDialogTest {};

TEST_F(RemoteStartUpTest, ServersOpenAfterTheSignInWithTheLoadedSettings) {
    Setting("CONNECT", "CONNECTNUMBER", "0");  // web access off
    Setting("CH1MOTION", "SOUND", "1");
    testing_support::WriteFileBytes(
        program.file(dvr::kServiceSignInFile),
        "[SIGN]\r\nCHK=1\r\nID=o'neil\r\nPWD=0123456789ABCDEF0123456789ABCDEF\r\n");
    dvr::DvrEnvironment env(program.str() + "/",
                            platform::RegistryStore(program.file("registry.ini")));
    env.clock = &clock;
    env.claimCaption = false;
    env.connectivity = std::make_shared<AlwaysOnline>();
    // Fixed ports instead of 0, so the password hook below knows which ports to probe before any
    // server exists.
    env.remotePorts = {FreePort(), FreePort(), FreePort(), "127.0.0.1"};
    env.remoteTimings = timings;
    const auto ports = env.remotePorts;
    std::vector<bool> refusedWhileAsked;
    // Runs while OnInitDialog asks for the password. It tries the mobile, web and status ports in
    // that order and records true for each connection that is refused.
    env.askPassword = [&] {
        for (int port : {ports.mobile, ports.web, ports.status}) {
            LoopbackClient early;
            refusedWhileAsked.push_back(!early.Connect(uint16_t(port)));
        }
        return std::optional<std::string>("plumo");
    };
    dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
    ASSERT_TRUE(dialog->OnInitDialog());
    // All three refused: no server listened while the password was being asked.
    EXPECT_EQ(refusedWhileAsked, std::vector<bool>(3, true));
    EXPECT_EQ(dialog->m_remote.serviceActive, 1);

    remote_testing::Viewer viewer;
    ASSERT_TRUE(viewer.Connect(uint16_t(ports.web)));
    // The web server greets a new viewer with an accepted record before any login.
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    viewer.Login("plumo");
    auto reply = viewer.Next();
    ASSERT_TRUE(reply);
    // CONNECTNUMBER set to 0 above turns web access off, so a correct login is answered with
    // service-off.
    EXPECT_EQ(reply->Type(), dvr::kWebServiceOff);

    LoopbackClient phone;
    ASSERT_TRUE(phone.Connect(uint16_t(ports.mobile)));
    phone.Send("701");
    EXPECT_EQ(phone.Receive(7).value_or(""), "701100\n");  // channel 1's sound, as set

    LoopbackClient status;
    ASSERT_TRUE(status.Connect(uint16_t(ports.status)));
    dvr::StatusBlock query;
    query.type = dvr::kStatusQuery;
    const auto bytes = query.Encode();
    status.Send(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The status server answers a query with one whole status block.
    EXPECT_TRUE(status.Receive(dvr::kStatusBlockSize));
}

}  // namespace
