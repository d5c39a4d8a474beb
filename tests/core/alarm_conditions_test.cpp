// The conditions and inputs of the alarm that need no window: the disk shortage bounds, the
// added service's sign-in as the launcher leaves it, and the network state from the routes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dvr/remote/disk_shortage.h"
#include "dvr/remote/service_sign_in.h"
#include "platform/connectivity.h"
#include "platform/profile_file.h"
#include "tests/support/fake_storage.h"
#include "tests/support/test_support.h"

namespace {

// Each pair of rows sits one byte either side of a bound. Without the backup, 921,600,000 free
// bytes are enough for recording and 921,599,999 are short. With the backup on, 307,200,000 are
// enough for the backup while recording is still short, and one byte less makes both short. An
// empty expectation means that side is not judged, as for the backup whenever it is off.
TEST(DiskShortageTest, BoundsAtTheExactBytes) {
    struct Row {
        std::optional<uint64_t> freeBytes;
        bool backupOn;
        std::optional<bool> record;
        std::optional<bool> backup;
    };
    const Row rows[] = {
        {921'600'000, false, false, {}},  // 9 units x 100 = 900: enough
        {921'599'999, false, true, {}},   // 8 units: short
        {307'200'000, true, true, false},
        {307'199'999, true, true, true},
        {uint64_t(50) << 30, true, false, false},
        {std::nullopt, true, true, true},  // not measured: nothing says there is room
    };
    for (const Row& row : rows) {
        // The trace names the free byte count, or "unknown" when the fake reports none, so a
        // failing row can be told apart.
        SCOPED_TRACE(row.freeBytes ? std::to_string(*row.freeBytes) : "unknown");
        testing_support::FakeStorage storage;
        // CDiskSpace measures through this fake, so the row's value is the only figure the check
        // sees.
        storage.freeBytes = row.freeBytes;
        const dvr::CDiskSpace disk(storage);
        dvr::StoragePaths paths;
        paths.recordRoot = "/media/record";
        paths.backupRoot = "/media/backup";
        paths.backupOn = row.backupOn ? 1 : 0;
        const dvr::DiskShortage shortage = dvr::CheckDiskShortage(disk, paths);
        EXPECT_EQ(shortage.record, row.record);
        EXPECT_EQ(shortage.backup, row.backup);
    }
}

// Each row writes a sign-in file or none, reads it once, and checks four things: the result code,
// the account handed back, the CHK value left in the file afterwards, and that the read neither
// creates nor deletes the file. Per the rows, result 2 needs CHK=1, an ID and a password. CHK=0 is
// rewritten to "1" by the read, CHK=2 is left alone, and an ID of 17 letters comes back as its
// first 15.
TEST(ServiceSignInTest, LauncherOutcomes) {
    struct Row {
        const char* name;
        std::optional<std::string> file;  // MSET.ini, none: no file
        int result;
        std::string account;
        std::optional<std::string> checkAfter;
    };
    const Row rows[] = {
        {"no file", {}, 1, "", {}},
        {"signed in", "[SIGN]\nCHK=1\nID=member01\nPWD=0123456789ABCDEF0123456789ABCDEF\n", 2,
         "member01", "1"},
        {"failed last time", "[SIGN]\nCHK=0\nID=member01\nPWD=AB\n", 1, "", "1"},
        {"cancelled", "[SIGN]\nCHK=2\nID=member01\nPWD=AB\n", 1, "", "2"},
        {"no password", "[SIGN]\nCHK=1\nID=member01\nPWD=\n", 1, "member01", "1"},
        {"no account", "[SIGN]\nCHK=1\nID=\nPWD=AB\n", 1, "", "1"},
        {"long values are cut", "[SIGN]\nCHK=1\nID=abcdefghijklmnopq\nPWD=AB\n", 2,
         "abcdefghijklmno", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::TempDir folder;
        // Each row gets a fresh temporary folder, so no row sees the file of the row before.
        const std::string path = folder.file(dvr::kServiceSignInFile);
        if (row.file) {
            testing_support::WriteFileBytes(path, *row.file);
        }
        const dvr::ServiceSignIn signIn = dvr::ReadServiceSignIn(path);
        EXPECT_EQ(signIn.result, row.result);
        EXPECT_EQ(signIn.account, row.account);
        // Reading the file on its own shows what ReadServiceSignIn wrote back under [SIGN] CHK.
        EXPECT_EQ(platform::ProfileFile(path).Find("SIGN", "CHK"), row.checkAfter);
        EXPECT_EQ(std::filesystem::exists(path), row.file.has_value());
    }
    // A failed sign-in turned into "1" lets the next start sign in with the stored account.
    testing_support::TempDir folder;
    const std::string path = folder.file(dvr::kServiceSignInFile);
    testing_support::WriteFileBytes(path, "[SIGN]\nCHK=0\nID=member01\nPWD=AB\n");
    // The first read still fails with CHK=0 but rewrites it to 1, so the second read of the same
    // file succeeds with result 2.
    EXPECT_EQ(dvr::ReadServiceSignIn(path).result, 1);
    EXPECT_EQ(dvr::ReadServiceSignIn(path).result, 2);
}

// A missing file and an empty ID both give the literal "ERROR", while an ID holding an apostrophe
// comes back unchanged.
TEST(ServiceSignInTest, AlertAccountIsErrorWithoutAnId) {
    testing_support::TempDir folder;
    const std::string path = folder.file(dvr::kServiceSignInFile);
    EXPECT_EQ(dvr::ReadAlertAccount(path), "ERROR");
    testing_support::WriteFileBytes(path, "[SIGN]\nID=\n");
    EXPECT_EQ(dvr::ReadAlertAccount(path), "ERROR");
    testing_support::WriteFileBytes(path, "[SIGN]\nID=o'neil\n");
    EXPECT_EQ(dvr::ReadAlertAccount(path), "o'neil");
}

// Builds a fake filesystem root in a temporary folder, holding sys/class/net/<name>/operstate and
// the proc/net route files, and points RouteConnectivity at that root instead of the real one.
class RouteConnectivityTest : public ::testing::Test {
protected:
    void Interface(const std::string& name, const std::string& state) {
        const std::filesystem::path dir = root.path() / "sys/class/net" / name;
        std::filesystem::create_directories(dir);
        // The state is written with a trailing newline, as the kernel's operstate file has it.
        testing_support::WriteFileBytes((dir / "operstate").string(), state + "\n");
    }
    void Routes(const std::string& ipv4, const std::string& ipv6) {
        std::filesystem::create_directories(root.path() / "proc/net");
        // The IPv4 route file starts with its column header line and the IPv6 one has none,
        // matching the kernel's two formats.
        testing_support::WriteFileBytes(
            root.file("proc/net/route"),
            "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n" +
                ipv4);
        testing_support::WriteFileBytes(root.file("proc/net/ipv6_route"), ipv6);
    }
    bool Online() const { return platform::RouteConnectivity(root.str()).IsOnline(); }

    testing_support::TempDir root;
};

// Per the rows, a route counts only if its interface is up, and "unknown" counts as up. Loopback
// and link-local IPv6 routes never count. With no route files at all the result is offline even
// with both interfaces up.
TEST_F(RouteConnectivityTest, OnLineOnlyThroughARouteOfAnInterfaceThatIsUp) {
    const std::string defaultRoute = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    const std::string linkLocal6 =
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001 eth0\n";
    const std::string loopback6 =
        "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000000 00000002 00000000 80200001 lo\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    const std::string global6 =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001 wlan0\n";
    struct Row {
        const char* name;
        std::string ipv4, ipv6;
        const char* eth0;
        const char* wlan0;
        bool online;
    };
    const Row rows[] = {
        {"default route, link up", defaultRoute, "", "up", "down", true},
        {"default route, cable out", defaultRoute, "", "down", "down", false},
        {"a driver that says unknown", defaultRoute, "", "unknown", "down", true},
        {"nothing but loopback and link-local", "", linkLocal6 + loopback6, "up", "down", false},
        {"an IPv6 network", "", global6, "down", "up", true},
        {"no route files", "", "", "up", "up", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing proc each row drops the route files of the row before, which the "no route
        // files" row depends on; the operstate files are simply overwritten.
        std::filesystem::remove_all(root.path() / "proc");
        Interface("eth0", row.eth0);
        Interface("wlan0", row.wlan0);
        // The row name alone decides whether route files are written.
        if (std::string(row.name) != "no route files") {
            Routes(row.ipv4, row.ipv6);
        }
        EXPECT_EQ(Online(), row.online);
    }
}

}  // namespace
