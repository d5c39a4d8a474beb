// The added service's switch in the registry and the sign-in file it clears.
#include "dvr/admin/added_service.h"

#include <gtest/gtest.h>

#include "platform/profile_file.h"
#include "tests/support/test_support.h"

namespace {

// With no switch stored, loading returns "2" and also writes "2" under the key, so the next load
// finds it there.
TEST(AddedServiceTest, AMissingSwitchIsWrittenAsNotInUse) {
    testing_support::TempDir dir;
    const platform::RegistryStore registry(dir.file("registry.ini"));
    EXPECT_EQ(dvr::LoadAddedService(registry), "2");
    EXPECT_EQ(registry.OpenKey("Software\\KeldoReriZov\\WebService")->QueryValue("DATA"), "2");
}

// Storing "1" leaves the sign-in file unchanged byte for byte. Storing "2" empties ID and PWD but
// keeps CHK.
TEST(AddedServiceTest, SwitchingOffForgetsTheAccountAndOnLeavesItAlone) {
    testing_support::TempDir dir;
    const platform::RegistryStore registry(dir.file("registry.ini"));
    const std::string signIn = dir.file("MSET.ini");
    // The sign-in file is a profile file with CRLF line ends.
    const std::string account = "[SIGN]\r\nID=member7\r\nPWD=ABCDEF\r\nCHK=1\r\n";
    testing_support::WriteFileBytes(signIn, account);

    ASSERT_TRUE(dvr::StoreAddedService(registry, "1", signIn));
    EXPECT_EQ(dvr::LoadAddedService(registry), "1");
    EXPECT_EQ(testing_support::ReadFileBytes(signIn), account);

    ASSERT_TRUE(dvr::StoreAddedService(registry, "2", signIn));
    EXPECT_EQ(dvr::LoadAddedService(registry), "2");
    const platform::ProfileFile file(signIn);
    EXPECT_EQ(file.Find("SIGN", "ID"), "");
    EXPECT_EQ(file.Find("SIGN", "PWD"), "");
    EXPECT_EQ(file.Find("SIGN", "CHK"), "1");
}

// A directory in place of the registry file makes both the load and the store fail.
TEST(AddedServiceTest, ARegistryThatCannotBeWrittenChangesNothing) {
    testing_support::TempDir dir;
    // A folder where the registry file should be: it can be neither read nor written.
    std::filesystem::create_directory(dir.file("registry.ini"));
    const platform::RegistryStore registry(dir.file("registry.ini"));
    const std::string signIn = dir.file("MSET.ini");
    testing_support::WriteFileBytes(signIn, "[SIGN]\r\nID=member7\r\n");
    EXPECT_FALSE(dvr::LoadAddedService(registry));
    EXPECT_FALSE(dvr::StoreAddedService(registry, "2", signIn));
    // The failed store leaves the sign-in file untouched, so it must fail before the file is
    // cleared.
    EXPECT_EQ(platform::ProfileFile(signIn).Find("SIGN", "ID"), "member7");
}

}  // namespace
