/*
 * Tests the recorder's main dialog as it starts (OnInitDialog), ends (CloseInOrder) and runs its
 * camera buttons, with nothing outside the temporary folders touched. StartUpTest builds each
 * dialog from its own fields through Environment(): a program folder, a registry file under a
 * separate config folder, fake storage, a manual clock, a compressor catalog and a password prompt
 * that counts its calls. Message boxes land in the inherited `boxes`, and programs the dialog
 * would launch are only collected in `started`. A test must change these fields before it calls
 * Environment(), because the environment copies or points at them at that moment. CamerasTest
 * reuses the whole fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dvr/core/control_ids.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using dvr::CDvrMainDlg;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Mixes the gtest fixture with RecordedMessageBoxes, whose `boxes` the tests read for each box's
// text and caption; loops clear it between cases because one fixture serves every pass.
class StartUpTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Declared first, so it is constructed before and destroyed after every other member,
    // including any dialog's files and registry.
    testing_support::ScopedEnglishTexts texts;

    // Builds a fresh environment on each call from the current fields, so a loop that swaps
    // `catalog`, `password` or `registryFile` sees the new value in the next dialog.
    dvr::DvrEnvironment Environment() {
        dvr::DvrEnvironment env(folder, platform::RegistryStore(registryFile));
        env.storage = &storage;
        env.clock = &clock;
        env.compressors = catalog;
        // Reads `password` when the dialog asks, not when the environment is built, and counts
        // each ask so tests can tell whether a step ran before or after the prompt.
        env.askPassword = [this]() -> std::optional<std::string> {
            ++passwordAsked;
            return password;
        };
        env.claimCaption = false;
        return env;
    }
    // Opens a new store on the file each time, so it reads what the dialog wrote to disk; a
    // missing key gives nullopt rather than an empty string.
    std::optional<std::string> RegistryValue(const char* key) {
        platform::RegistryStore store(registryFile);
        auto opened = store.OpenKey(key);
        return opened ? opened->QueryValue("DATA") : std::nullopt;
    }

    TempDir program;
    TempDir config;
    // Ends with a slash so file names append directly; it and `registryFile` rely on `program` and
    // `config` being declared, and therefore built, before them.
    std::string folder = program.str() + "/";
    std::string registryFile = config.file("registry.ini");
    testing_support::FakeStorage storage;
    // Only Advance moves this clock, so the log file's name and every time stamp the tests compare
    // follow from this one value.
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 8, 8, 0, 0)};
    // Points at the default catalog; the codec test swaps in catalogs of its own, which must
    // outlive the dialog.
    const dvr::CompressorCatalog* catalog = &dvr::DefaultCompressorCatalog();
    // The prompt's answer; nullopt stands for a prompt that was cancelled.
    std::optional<std::string> password = "plumo";
    int passwordAsked = 0;
    std::vector<std::string> started;
    // Records each program path instead of starting it and reports 0, so installers and the player
    // never run.
    platform::ScopedProgramLauncher launcher{[this](const std::string& program) {
        started.push_back(program);
        return 0L;
    }};
};

TEST_F(StartUpTest, FirstRunStartsWithDefaultsAndLogsTheStart) {
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_FALSE(dialog.EndRequested());
    EXPECT_TRUE(boxes.empty());

    const std::string recordRoot = program.str() + "/Media_Data";
    // The default backup root lies under HOME, so the test depends on HOME being set.
    const std::string backupRoot = std::string(std::getenv("HOME")) + "/VEXOBACKUP";
    EXPECT_EQ(RegistryValue("Software\\KeldoReriZov\\Path"), recordRoot);
    EXPECT_EQ(RegistryValue("Software\\KeldoReriZov\\BackupPath"), backupRoot);
    EXPECT_EQ(dialog.m_paths.recordRoot, recordRoot);
    EXPECT_EQ(dialog.m_paths.backupRoot, backupRoot);
    EXPECT_TRUE(std::filesystem::is_directory(recordRoot + "/LOG"));
    EXPECT_EQ(dialog.m_paths.settingsPath, folder + "DERUDUZI.dll");
    // A first run writes a settings file whose alarm sound path points into the program folder.
    EXPECT_NE(ReadFileBytes(folder + "DERUDUZI.dll").find("DIR=" + folder + "sound/Siren1.wav"),
              std::string::npos);

    EXPECT_EQ(dialog.m_channels.name[1], "CH1");
    EXPECT_EQ(dialog.m_channels.name[4], "CH4");
    EXPECT_EQ(dialog.m_screen.selectedChannel, 0);
    EXPECT_EQ(dialog.m_lock.locked, 0);
    EXPECT_EQ(dialog.m_remote.serviceActive, 0);
    EXPECT_EQ(dialog.m_exitLabelText, "None");
    EXPECT_EQ(dialog.m_videoCompressor.FourCC(), platform::MakeFourCC('M', 'P', '4', '3'));
    EXPECT_TRUE(dialog.Timers().IsSet(dvr::IDT_CLOCK));
    EXPECT_EQ(dialog.size(), QSize(dvr::kMainWidth, dvr::kMainHeight));
    EXPECT_EQ(dialog.windowTitle(), QString(dvr::kMainCaption));

    // The log line and the two event-list lines come from the one start message; the log uses CRLF
    // endings.
    EXPECT_EQ(ReadFileBytes(folder + "LOG/20261208.dat"),
              "122026-12-08 08:00:00:SYS- program start\r\n");
    ASSERT_EQ(dialog.EventLines().Lines().size(), 2u);
    EXPECT_EQ(dialog.EventLines().Lines()[0], " [12/08 08:00:00] SYS");
    EXPECT_EQ(dialog.EventLines().Lines()[1], " program start");

    // Five seconds on, so the exit line carries its own stamp and is appended to the same day's
    // file.
    clock.Advance(5);
    dialog.CloseInOrder();
    EXPECT_EQ(ReadFileBytes(folder + "LOG/20261208.dat"),
              "122026-12-08 08:00:00:SYS- program start\r\n"
              "122026-12-08 08:00:05:SYS- program exit\r\n");
}

TEST_F(StartUpTest, MissingCodecStartsTheInstallerAndEnds) {
    // A catalog holding the codec under a lower-case name counts as missing, just like an empty
    // one.
    const dvr::FixedCompressorCatalog lowerCase(
        {{"microsoft mpeg-4 video codec v3", platform::MakeFourCC('M', 'P', '4', '3'), 1,
          "msmpeg4"}});
    const dvr::FixedCompressorCatalog none({});
    for (const dvr::CompressorCatalog* machine :
         {static_cast<const dvr::CompressorCatalog*>(&lowerCase),
          static_cast<const dvr::CompressorCatalog*>(&none)}) {
        boxes.clear();
        started.clear();
        catalog = machine;
        // A fresh dialog per catalog; each failed start launches the codec installer once and
        // shows one box.
        CDvrMainDlg dialog(Environment());
        EXPECT_FALSE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.ExitCode(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Codec setup start pressing the confirmation button.");
        EXPECT_EQ(started, std::vector<std::string>{folder + "mpeg4.dll"});
    }
    // The codec check comes before the password: neither pass ever asked for it.
    EXPECT_EQ(passwordAsked, 0);
}

TEST_F(StartUpTest, CancelledPasswordEndsWithoutAMessage) {
    password = std::nullopt;
    CDvrMainDlg dialog(Environment());
    EXPECT_FALSE(dialog.OnInitDialog());
    EXPECT_TRUE(dialog.EndRequested());
    EXPECT_EQ(dialog.ExitCode(), 0);
    EXPECT_TRUE(boxes.empty());
    // Nothing is logged, not even the LOG folder made, when the prompt is cancelled.
    EXPECT_FALSE(std::filesystem::exists(folder + "LOG"));
}

TEST_F(StartUpTest, ThreeWrongPasswordsEnd) {
    password = "wrong";
    CDvrMainDlg dialog(Environment());
    EXPECT_FALSE(dialog.OnInitDialog());
    // The prompt allows three tries; each wrong one shows a box, the last one the exit text.
    EXPECT_EQ(passwordAsked, 3);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes.back().text, "Password does not match. \nThe program exit.");
}

TEST_F(StartUpTest, FreeSpaceOnTheRecordDrive) {
    struct Case {
        std::optional<uint64_t> freeBytes;
        bool starts;
    };
    // Free space is measured in units of 1,024,000 bytes: 999 such units stop the start, 1000 let
    // it go on.
    const Case cases[] = {
        {uint64_t(999) * 1'024'000, false},  // 999 MB
        {uint64_t(1000) * 1'024'000, true},  // 1000 MB
        {std::nullopt, true},                // cannot be measured: no reason to stop
    };
    for (const Case& c : cases) {
        boxes.clear();
        storage.freeBytes = c.freeBytes;
        CDvrMainDlg dialog(Environment());
        EXPECT_EQ(dialog.OnInitDialog(), c.starts);
        if (!c.starts) {
            // The space check runs after the password prompt.
            EXPECT_EQ(passwordAsked > 0, true);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(
                boxes[0].text,
                "The video storage space is shortage. \nAt least I GB is needed for VEXO DVR "
                "to run.\n\nCurrent available HDD space : 900 MB\nDefault recording folder : " +
                    program.str() + "/Media_Data");
            EXPECT_EQ(dialog.ExitCode(), 0);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(StartUpTest, RejectedRootsAreEmptiedAndStartUpGoesOn) {
    {
        platform::RegistryStore store(registryFile);
        // A relative record root and a drive-letter backup root; with HOME rejected by the
        // storage, the mapped backup root fails too.
        store.OpenOrCreateKey("Software\\KeldoReriZov\\Path")->SetValue("DATA", "relative/path");
        store.OpenOrCreateKey("Software\\KeldoReriZov\\BackupPath")
            ->SetValue("DATA", "D:\\Archive");
    }
    testing_support::WriteFileBytes(folder + "DERUDUZI.dll", "[OPTION]\nBACKUPUSE=1\n");
    storage.rejectedPrefix = std::getenv("HOME");
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    // Both roots are emptied and backup is switched off although the settings ask for it, and
    // start-up still succeeds with one box asking for a recording directory.
    EXPECT_EQ(dialog.m_paths.recordRoot, "");
    EXPECT_EQ(dialog.m_paths.backupRoot, "");
    EXPECT_EQ(dialog.m_paths.backupOn, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "recording directory ");
    EXPECT_EQ(boxes[0].text.rfind("Set the default recording directory.", 0), 0u);
}

TEST_F(StartUpTest, StoredWindowsPathsAreMapped) {
    platform::RegistryStore(registryFile)
        .OpenOrCreateKey("Software\\KeldoReriZov\\BackupPath")
        ->SetValue("DATA", "D:\\Archive\\Video");
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    // A drive-letter path maps under HOME: the letter is dropped and backslashes become slashes.
    EXPECT_EQ(dialog.m_paths.backupRoot, std::string(std::getenv("HOME")) + "/Archive/Video");
}

TEST_F(StartUpTest, UpdateLeftoversAreRemovedOnce) {
    struct Case {
        const char* marker;
        bool removed;
    };
    // Only UPDATE=1 removes both the marker and the old program; 0 and 2 leave both. Each pass
    // writes both files again, so an earlier removal does not carry over.
    for (const Case& c :
         {Case{"[VEXOUPDATE]\r\nUPDATE=1\r\n", true}, Case{"[VEXOUPDATE]\r\nUPDATE=0\r\n", false},
          Case{"[VEXOUPDATE]\r\nUPDATE=2\r\n", false}}) {
        testing_support::WriteFileBytes(folder + "VEXOUP.ini", c.marker);
        testing_support::WriteFileBytes(folder + "VEXO.exe", "old");
        CDvrMainDlg dialog(Environment());
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(!std::filesystem::exists(folder + "VEXOUP.ini"), c.removed) << c.marker;
        EXPECT_EQ(!std::filesystem::exists(folder + "VEXO.exe"), c.removed) << c.marker;
    }
}

// Without a registry it can write the recorder ends, and says why: at the password (a folder
// that cannot be made), at the receivers' numbers, at the record root's key and at the backup
// root's (a file that is read but cannot be changed, so only a key still to be made fails).
TEST_F(StartUpTest, RegistryThatCannotBeWrittenEndsAndSaysWhy) {
    // A plain file in config: a registry path beneath it can never be made, which is the "no
    // folder" case.
    testing_support::WriteFileBytes(config.file("plain"), "x");
    struct Case {
        const char* name;
        std::vector<const char*> presentKeys;
        const char* recordRoot;
    };
    // Each case has one more key already present than the one before, so the first key still to be
    // written moves one step along; only the last case has a record root to keep.
    const Case cases[] = {
        {"no folder", {}, ""},
        {"receivers key", {"Pass"}, ""},
        {"record key", {"Pass", "SMS"}, ""},
        {"backup key", {"Pass", "SMS", "Path"}, "/Rec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so keys from an earlier case are never present.
        testing_support::TempDir keys;
        registryFile = c.presentKeys.empty() ? config.file("plain") + "/registry.ini"
                                             : keys.file("registry.ini");
        for (const char* key : c.presentKeys) {
            auto stored = platform::RegistryStore(registryFile)
                              .OpenOrCreateKey(std::string("Software\\KeldoReriZov\\") + key);
            if (std::string(key) == "SMS") {
                // The receivers' key gets its four numbers, empty, so that step needs no write.
                for (const char* number : {"TEL1", "TEL2", "TEL2_2", "TEL2_3"}) {
                    stored->SetValue(number, "");
                }
            } else {
                // The record root is a folder inside the program folder; the other keys just need
                // a value.
                stored->SetValue("DATA", std::string(key) == "Path" ? folder + "Rec" : "x");
            }
        }
        // The lock beside the file is a folder: the file is read but never changed.
        std::filesystem::remove(keys.file(".registry.ini.lock"));
        std::filesystem::create_directories(keys.file(".registry.ini.lock"));
        // The prompt must answer what the stored "x" decodes to, so the password step passes and a
        // later write is the one that fails; the "no folder" case keeps the default answer.
        if (!c.presentKeys.empty()) {
            password = dvr::CCharMapper().Decode("x");
        }
        boxes.clear();
        CDvrMainDlg dialog(Environment());
        EXPECT_FALSE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.ExitCode(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        // The box names the registry file that could not be written.
        EXPECT_EQ(boxes[0].text,
                  "The settings cannot be written, so the program exits.\n" + registryFile);
        EXPECT_EQ(dialog.m_paths.recordRoot,
                  *c.recordRoot ? program.str() + c.recordRoot : std::string());
    }
}

// Settings the pages never offer are replaced and logged; a byte-order mark hides no section.
TEST_F(StartUpTest, SettingsOutsideTheirRangeAreReplacedAndLogged) {
    // The file starts with a UTF-8 byte-order mark right before [CH1]; CH1's name still being read
    // shows the section is found.
    testing_support::WriteFileBytes(folder + "DERUDUZI.dll",
                                    "\xEF\xBB\xBF[CH1]\r\nNAME=Gate\r\nRESOLUTION=3\r\n"
                                    "[OPTION]\r\nFileTime=0\r\n"
                                    "[CH2MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=999999999\r\n"
                                    "THRESHOLD2=0\r\n"
                                    "[CH3MOTION]\r\nMOTIONAUTO=1\r\nTHRESHOLD1=999999999\r\n"
                                    "[CH4MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=1000000000000\r\n"
                                    "[CH4]\r\nRESOLUTION=" +
                                        std::string(100, 'x') + "\r\n");
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.m_channels.name[1], "Gate");
    EXPECT_EQ(dialog.m_options.channel[1].resolution, 1);
    EXPECT_EQ(dialog.m_options.fileHours, 1);
    // The published copy of the settings carries the replaced values too.
    EXPECT_EQ(dialog.m_published.Current()->channel[1].name, "Gate");
    EXPECT_EQ(dialog.m_published.Current()->fileHours, 1);
    const std::string log = ReadFileBytes(folder + "LOG/20261208.dat");
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [CH1] RESOLUTION=3 -> 1\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [OPTION] FileTime=0 -> 1\r\n"),
              std::string::npos)
        << log;
    // Manual motion thresholds; automatic ones are not used, so nothing is replaced.
    EXPECT_EQ(dialog.m_options.channel[2].detectorThreshold1, 255);
    EXPECT_EQ(dialog.m_options.channel[2].detectorThreshold2, 1);
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [CH2MOTION] THRESHOLD1=999999999 -> "
                       "255\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [CH2MOTION] THRESHOLD2=0 -> 1\r\n"),
              std::string::npos)
        << log;
    // CH3 detects automatically: its section is never mentioned in the log.
    EXPECT_EQ(log.find("[CH3MOTION]"), std::string::npos) << log;
    // Each value is quoted as the file holds it, not as far as the load's buffer reaches; a
    // very long one only so far.
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [CH4MOTION] THRESHOLD1=1000000000000 "
                       "-> 255\r\n"),
              std::string::npos)
        << log;
    // A 100-character value is quoted as its first 64 characters followed by "...".
    EXPECT_NE(log.find("SYS- Setting out of range replaced: [CH4] RESOLUTION=" +
                       std::string(64, 'x') + "... -> 1\r\n"),
              std::string::npos)
        << log;
}

// Free-space limits a drive cannot keep free (more than the whole drive, or none) would have
// the clean-up delete every older recording: they are replaced and logged at start-up.
TEST_F(StartUpTest, FreeSpaceLimitsAreBoundedByTheirDrive) {
    // Free space stays fixed at half the drive in every case, so only the limit decides whether
    // the clean-up deletes.
    storage.freeBytes = 30'000'000'000;  // of 60,000,000,000 bytes
    struct Case {
        const char* hdd;
        int used;
        bool deletes;  // the limit is above what is free: the clean-up makes room
    };
    // Each limit is read from text: 20 and 58 are kept; too large, zero, negative, non-numeric and
    // overflowing text all become 1. Only 58 lies above what is free.
    const Case cases[] = {
        {"5000", 1, false},        {"20", 20, false}, {"58", 58, true},
        {"59", 1, false},          {"0", 1, false},   {"-3", 1, false},
        {"99999999999", 1, false}, {"abc", 1, false}, {"99999999999999999999999999", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hdd);
        // The log is removed each pass, so the searches below see only this pass's lines.
        fs::remove_all(folder + "LOG");
        // A recording in an old hour folder, written again each pass, is what the clean-up would
        // delete.
        const std::string old = folder + "Media_Data/2020010100/CH1";
        fs::create_directories(old);
        testing_support::WriteFileBytes(old + "/2020-01-01 00h00m00s-01-01 01h00m00sS.VEXO", "v");
        testing_support::WriteFileBytes(
            folder + "DERUDUZI.dll",
            std::string("[HDDSET]\r\nHDD=") + c.hdd + "\r\nBACKUPHDD=" + c.hdd + "\r\n");
        CDvrMainDlg dialog(Environment());
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.m_options.recordLimitGb, c.used);
        EXPECT_EQ(dialog.m_options.backupLimitGb, c.used);
        const std::string log = ReadFileBytes(folder + "LOG/20261208.dat");
        // The line quotes the value as the file holds it, not the number it was read as.
        for (const char* key : {"HDD", "BACKUPHDD"}) {
            const std::string line = std::string("SYS- Setting out of range replaced: [HDDSET] ") +
                                     key + "=" + c.hdd + " -> 1\r\n";
            // A line appears for both keys exactly when the value was replaced.
            EXPECT_EQ(log.find(line) != std::string::npos, c.used == 1) << log;
        }
        // The clean-up with the limit in force.
        dialog.StartDiskCleanup();
        // The clean-up runs in the background; this pumps events until it reports it has stopped.
        ASSERT_TRUE(testing_support::PumpUntil([&] { return !dialog.DiskCleanupRunning(); }));
        EXPECT_EQ(fs::exists(old), !c.deletes);
        EXPECT_EQ(
            ReadFileBytes(folder + "LOG/20261208.dat").find("auto-deletion") != std::string::npos,
            c.deletes);
    }
}

// A recorder that ran on a disk the automatic deletion keeps near its limit starts again: the
// files its end left open are repaired first, then one clean-up pass makes room.
TEST_F(StartUpTest, AShortDiskWithAutomaticDeletionIsCleanedAndTheRecorderStarts) {
    const std::string root = folder + "Media_Data";
    // The oldest hour folder, whose presence alone decides the free space below.
    const std::string oldest = root + "/2026120101";
    // The last run's file, in an hour folder that is old too: repaired and kept.
    avi_testing::LeaveOpenAviFile(root + "/2026120807/CH2", "2026-12-08 07h10m00s.avi", 10);
    // 950 MB free while the oldest folder is there, plenty once it is gone.
    struct CleanedStorage : testing_support::FakeStorage {
        std::string oldest;
        std::optional<platform::DiskFree> QueryFree(const std::string& path) const override {
            const uint64_t free =
                fs::exists(oldest) ? uint64_t(950) * 1'024'000 : uint64_t(5) << 30;
            return path.empty() ? std::nullopt
                                : std::optional<platform::DiskFree>({free, uint64_t(60) << 30});
        }
    } cleaned;
    cleaned.oldest = oldest;
    // Automatic first: its pass deletes the oldest folder, so each pass makes it again.
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        boxes.clear();
        fs::create_directories(oldest + "/CH1");
        testing_support::WriteFileBytes(oldest + "/CH1/2026-12-01 01h00m00s-12-01 02h00m00sS.VEXO",
                                        "old");
        testing_support::WriteFileBytes(folder + "DERUDUZI.dll", automatic
                                                                     ? "[OPTION]\r\nAUTO=1\r\n"
                                                                     : "[OPTION]\r\nAUTO=0\r\n");
        dvr::DvrEnvironment env = Environment();
        env.storage = &cleaned;
        CDvrMainDlg dialog(std::move(env));
        // Only automatic deletion can free room, so only then does the start succeed.
        EXPECT_EQ(dialog.OnInitDialog(), automatic);
        if (!automatic) {
            // Nothing may be freed: the shortage box, and the program ends.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("Current available HDD space : 900 MB"),
                      std::string::npos);
            EXPECT_TRUE(fs::exists(oldest));
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(fs::exists(oldest));
        const auto kept = testing_support::FilesBelow(root + "/2026120807");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].substr(kept[0].size() - 6), "S.VEXO");
        const std::string log = ReadFileBytes(folder + "LOG/20261208.dat");
        EXPECT_NE(log.find("SYS- Recording repaired"), std::string::npos) << log;
        EXPECT_NE(log.find("SYS- default video auto-deletion"), std::string::npos) << log;
        // Repair comes before deletion, so the clean-up never works on a recording left open.
        EXPECT_LT(log.find("SYS- Recording repaired"),
                  log.find("SYS- default video auto-deletion"));
        // And it records.
        dialog.Recording().BeginRecording(0, 1);
        EXPECT_EQ(dialog.m_channels.recording[1], 1);
        EXPECT_FALSE(dialog.m_channels.recordFile[1].empty());
        dialog.Recording().ShutDownChannel(1);
    }
}

// Returns only the permission bits, or 0 when the path cannot be stat'ed, so a missing file never
// matches an expected mode.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Searches again one character past each match, so overlapping matches are counted too.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The registry holds the password: a first start makes it private, and a file an older
// version left open to others is closed at the next start, logged once.
TEST_F(StartUpTest, TheRegistryIsPrivateToItsOwner) {
    // The registry's folder does not exist yet, so the first start must make it, and the test can
    // check the folder's mode as well as the file's.
    registryFile = config.file("KeldoReriZov/registry.ini");
    {
        CDvrMainDlg dialog(Environment());
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.CloseInOrder();
    }
    EXPECT_EQ(ModeOf(registryFile), 0600u);
    EXPECT_EQ(ModeOf(config.file("KeldoReriZov")), 0700u);
    const std::string madePrivate =
        "SYS- The registry file was open to other users and is now "
        "private to you: " +
        registryFile + "\r\n";
    // A file that was private from the start is not reported.
    EXPECT_EQ(CountOf(ReadFileBytes(folder + "LOG/20261208.dat"), madePrivate), 0u);

    // Opened to others, then started twice: the first start closes it and logs it, the second
    // finds it private and logs nothing, so the count is one.
    ASSERT_EQ(::chmod(registryFile.c_str(), 0644), 0);
    for (int start = 0; start < 2; ++start) {
        CDvrMainDlg dialog(Environment());
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.CloseInOrder();
    }
    EXPECT_EQ(ModeOf(registryFile), 0600u);
    EXPECT_EQ(CountOf(ReadFileBytes(folder + "LOG/20261208.dat"), madePrivate), 1u);
    // Tightening the mode keeps the stored record root readable.
    EXPECT_EQ(RegistryValue("Software\\KeldoReriZov\\Path"), program.str() + "/Media_Data");
}

}  // namespace

namespace {

class CamerasTest : public StartUpTest {};

TEST_F(CamerasTest, SyntheticCamerasAreConnectedInOrder) {
    // 0 leaves the variable unset; devices 1 to count are marked present, the rest absent.
    for (int count : {4, 2, 0}) {
        testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS",
                                           count ? std::to_string(count).c_str() : nullptr);
        CDvrMainDlg dialog(Environment());
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.m_channels.deviceCount, count);
        for (int ch = 1; ch <= 4; ++ch) {
            EXPECT_EQ(dialog.m_channels.devicePresent[ch], ch <= count ? 1 : 0) << count;
        }
        EXPECT_EQ(dialog.m_screen.selectedChannel, 0);
        // The camera buttons are hidden only when no camera is connected.
        EXPECT_EQ(dialog.Button(dvr::IDC_CAMERA_ON)->isHidden(), count == 0);
        EXPECT_EQ(dialog.Button(dvr::IDC_CAMERA_OFF)->isHidden(), count == 0);
    }
}

TEST_F(CamerasTest, CameraOnShowsTheLivePictureAndOffStopsIt) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    // No channel is selected after start, so turning a camera on only shows a box.
    dialog.OnCameraOn();  // no channel selected
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select channel number.");

    dialog.OnChannel(2);
    dialog.OnCameraOn();
    EXPECT_EQ(dialog.m_channels.cameraOn[2], 1);
    // Waits up to 600 rounds of 20 ms for three frames, pumping events so the pane can draw.
    for (int i = 0; i < 600 && dialog.Pane(2)->FramesShown() < 3; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(dialog.Pane(2)->FramesShown(), 3);
    // Turning the camera on writes this channel's picture file in the program folder, sets CAM2 in
    // the settings and logs the channel's change.
    EXPECT_EQ(std::filesystem::file_size(folder + "Imsi2"), 230454u);
    EXPECT_NE(ReadFileBytes(folder + "DERUDUZI.dll").find("CAM2=1"), std::string::npos);
    EXPECT_NE(ReadFileBytes(folder + "LOG/20261208.dat").find(":CH2-CH On\r\n"), std::string::npos);

    dialog.OnCameraOff();
    EXPECT_EQ(dialog.m_channels.cameraOn[2], 0);
    EXPECT_EQ(dialog.m_channels.snapshotCount[2], 0);
    EXPECT_NE(ReadFileBytes(folder + "DERUDUZI.dll").find("CAM2=0"), std::string::npos);
    // After Off no frame arrives within 100 ms, so the live picture has stopped.
    const int shown = dialog.Pane(2)->FramesShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dialog.Pane(2)->FramesShown(), shown);
}

}  // namespace
