// What the launcher's tests share: a program folder with its database settings, the user's
// registry with the added-service switch, the sign-in record, the message boxes shown and the
// programs started, and Lumvik's own texts. Header only: the suites that use it link Lumvik's
// core themselves.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dvr/remote/service_sign_in.h"
#include "launcher/launch_sequence.h"
#include "launcher/member_password.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"
#include "platform/strings.h"
#include "resources/strings/lumvik_strings.h"
#include "resources/strings/norvi_strings.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_database.h"
#include "tests/support/test_support.h"

namespace launcher_testing {

// Installs Lumvik's tables in one language; NORVI's come back afterwards.
class ScopedLumvikTexts {
public:
    explicit ScopedLumvikTexts(platform::Language language = platform::Language::English)
        : previous_(platform::Strings::CurrentLanguage()) {
        platform::Strings::Install(resources::LumvikStringTables());
        platform::Strings::SetLanguage(language);
    }
    ~ScopedLumvikTexts() {
        platform::Strings::Install(resources::NorviStringTables());
        platform::Strings::SetLanguage(previous_);
    }
    ScopedLumvikTexts(const ScopedLumvikTexts&) = delete;
    ScopedLumvikTexts& operator=(const ScopedLumvikTexts&) = delete;

private:
    platform::Language previous_;
};

// Adds a member to the test server's member table, in place of any row an earlier run left for
// the account (each test uses ids of its own, as the tests share the server).
inline void AddMember(const testing_support::TestDatabase& database, const std::string& account,
                      const std::string& password) {
    const platform::AlertDatabase db(platform::DatabaseLogin{database.member, 10, 15});
    std::string error;
    ASSERT_TRUE(db.Query("WITH gone AS (DELETE FROM vuda_admin_member WHERE user_id = ? "
                         "RETURNING user_id) SELECT count(*) FROM gone",
                         {account}, &error)
                    .has_value())
        << error;
    const auto rows = db.Query(
        "INSERT INTO vuda_admin_member (user_id, user_pwd, user_ip_address) VALUES (?, ?, "
        "'127.0.0.1') RETURNING user_id",
        {account, lumvik::MemberPasswordDigest(password)}, &error);
    ASSERT_TRUE(rows && rows->size() == 1u) << error;
}

class LauncherTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    ScopedLumvikTexts texts;

    lumvik::LauncherEnvironment Environment() const {
        return {folder, platform::RegistryStore(registryFile)};
    }
    void SwitchService(const std::string& data) const {
        platform::RegistryStore(registryFile)
            .OpenOrCreateKey(dvr::kAddedServiceKey)
            ->SetValue(dvr::kAddedServiceValue, data);
    }
    // The member server the launcher reaches, named in the program folder's settings file.
    void UseMemberServer(const std::string& connection) const {
        testing_support::WriteDatabaseSettings(folder, "Driver=unused", 5, 5, connection);
    }
    std::string RecordPath() const { return program.file(dvr::kServiceSignInFile); }
    std::optional<std::string> Signed(const char* key) const {
        return platform::ProfileFile(RecordPath()).Find(dvr::kServiceSignInSection, key);
    }
    void StoreSignIn(const std::string& check, const std::string& account,
                     const std::string& password) const {
        testing_support::WriteFileBytes(
            RecordPath(), "[SIGN]\r\nCHK=" + check + "\r\nID=" + account +
                              "\r\nPWD=" + lumvik::MemberPasswordDigest(password) + "\r\n");
    }
    // Runs the launcher with a stand-in form that only counts how often it is shown.
    int RunCountingForms() {
        return lumvik::RunLauncher(Environment(), [this](const lumvik::MemberDirectory&,
                                                         lumvik::SignInRecord&) { ++formsShown; });
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> shown;
        for (const platform::MessageBoxCall& box : boxes) {
            shown.push_back(box.text);
        }
        return shown;
    }

    testing_support::TempDir program;
    testing_support::TempDir config;
    std::string folder = program.str() + "/";
    // Where the programs find it with XDG_CONFIG_HOME pointed at config.
    std::string registryFile = config.file("KeldoReriZov/registry.ini");
    int formsShown = 0;
    std::vector<std::string> started;
    long startedPid = 4242;  // 0: the start fails
    platform::ScopedProgramLauncher launcher{[this](const std::string& program) {
        started.push_back(program);
        return startedPid;
    }};
};

// The same against the test database server: the service switched on and the member database
// named in the program folder's settings file.
class LauncherWithDatabaseTest : public LauncherTest {
protected:
    void SetUp() override {
        database = testing_support::FindTestDatabase();
        if (!database) {
            GTEST_SKIP() << "no test database: run through ctest, which starts it";
        }
        SwitchService("1");
        UseMemberServer(database->member);
    }

    std::optional<testing_support::TestDatabase> database;
};

}  // namespace launcher_testing
