// The numbers of the message alerts in the registry, and the test sends' checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "dvr/core/char_mapper.h"
#include "settings_app/alert_test_sends.h"
#include "settings_app/sms_numbers.h"
#include "tests/support/test_support.h"

namespace {

using namespace trendlomark;
using testing_support::TempDir;

// On a fresh file, the first question creates the key with all four values empty and answers
// false, not an empty optional.
TEST(TrendlomarkSmsNumbers, FirstLookCreatesTheValuesEmptyAndSaysNotConfigured) {
    TempDir dir;
    const platform::RegistryStore registry(dir.file("registry.ini"));
    EXPECT_EQ(IsSmsConfigured(registry), false);
    const auto key = registry.OpenKey(kSmsKey);
    ASSERT_TRUE(key.has_value());
    // QueryValue gives an optional, so comparing it with "" checks both that the value exists and
    // that it is empty.
    for (const char* name : {"ID", "PASS", "TEL1", "TEL2"}) {
        EXPECT_EQ(key->QueryValue(name), "") << name;
    }
    // Loading also creates TEL2_2 and TEL2_3 empty.
    const auto numbers = LoadSmsNumbers(registry);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(key->QueryValue("TEL2_2"), "");
    EXPECT_EQ(key->QueryValue("TEL2_3"), "");
}

TEST(TrendlomarkSmsNumbers, StoredEncodedAndReadBackByTheRecordersCodec) {
    TempDir dir;
    const platform::RegistryStore registry(dir.file("registry.ini"));
    const SmsNumbers typed{"0212345678", "01098765432", "", "01011112222"};
    ASSERT_TRUE(StoreSmsNumbers(registry, typed));
    const auto key = registry.OpenKey(kSmsKey);
    const std::string stored = key->QueryValue("TEL2").value_or("");
    // The stored TEL2 differs from the typed number, but CCharMapper decodes it back to the
    // number. An empty receiver2 is stored as an empty TEL2_2.
    EXPECT_NE(stored, typed.receiver1);
    EXPECT_EQ(dvr::CCharMapper().Decode(stored), typed.receiver1);
    EXPECT_EQ(key->QueryValue("TEL2_2"), "");
    const auto loaded = LoadSmsNumbers(registry);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->sender, typed.sender);
    EXPECT_EQ(loaded->receiver3, typed.receiver3);
    EXPECT_EQ(IsSmsConfigured(registry), true);
}

// A missing sender or receiver1 gives MissingBasics. Any two equal non-empty receivers give
// SameReceivers. Empty receivers are never compared with each other, and the sender may equal a
// receiver.
TEST(TrendlomarkSmsNumbers, CheckRefusesMissingBasicsAndReceiversAlike) {
    const struct {
        SmsNumbers numbers;
        SmsNumbersProblem problem;
    } cases[] = {
        {{"", "0101", "", ""}, SmsNumbersProblem::MissingBasics},
        {{"02", "", "0101", ""}, SmsNumbersProblem::MissingBasics},
        {{"02", "0101", "", "0101"}, SmsNumbersProblem::SameReceivers},
        {{"02", "0101", "0101", ""}, SmsNumbersProblem::SameReceivers},
        {{"02", "0101", "0202", "0202"}, SmsNumbersProblem::SameReceivers},
        {{"02", "0101", "", ""}, SmsNumbersProblem::None},
        {{"0101", "0101", "", ""}, SmsNumbersProblem::None},  // the sender may equal one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSmsNumbers(c.numbers), c.problem)
            << c.numbers.sender << "/" << c.numbers.receiver1 << "/" << c.numbers.receiver2 << "/"
            << c.numbers.receiver3;
    }
}

TEST(TrendlomarkSmsNumbers, AKeyThatCannotBeCreatedSaysSo) {
    TempDir dir;
    // With a folder at the file's path, each call returns its failure form: no value from the
    // readers and false from the store.
    std::filesystem::create_directory(dir.file("registry.ini"));  // a folder where the file goes
    const platform::RegistryStore registry(dir.file("registry.ini"));
    EXPECT_FALSE(IsSmsConfigured(registry).has_value());
    EXPECT_FALSE(LoadSmsNumbers(registry).has_value());
    EXPECT_FALSE(StoreSmsNumbers(registry, {"1", "2", "", ""}));
}

// Each row meets the first check that fails. Not connected comes first, then an account of "ERROR"
// or "" means not signed in, then an empty number. Only the VMS check refuses equal numbers.
TEST(TrendlomarkTestSends, ChecksComeInTheirOrder) {
    const struct {
        TestSendInput input;
        TestSendCheck sms;
        TestSendCheck vms;
    } cases[] = {
        {{false, "ERROR", "", ""}, TestSendCheck::NotConnected, TestSendCheck::NotConnected},
        {{true, "ERROR", "", ""}, TestSendCheck::NotSignedIn, TestSendCheck::NotSignedIn},
        {{true, "", "02", "0101"}, TestSendCheck::NotSignedIn, TestSendCheck::NotSignedIn},
        {{true, "member", "", "0101"},
         TestSendCheck::MissingNumbers,
         TestSendCheck::MissingNumbers},
        {{true, "member", "0101", "0101"}, TestSendCheck::Ready, TestSendCheck::SameNumbers},
        {{true, "member", "02", "0101"}, TestSendCheck::Ready, TestSendCheck::Ready},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSmsTest(c.input), c.sms) << c.input.account << c.input.sender;
        EXPECT_EQ(CheckVmsTest(c.input), c.vms) << c.input.account << c.input.sender;
    }
}

TEST(TrendlomarkTestSends, AccountAndTimeText) {
    TempDir dir;
    const std::string folder = dir.str() + "/";
    // Without MSET.ini the account reads as "ERROR", the text the checks treat as not signed in.
    EXPECT_EQ(ReadServiceAccount(folder), "ERROR");
    testing_support::WriteFileBytes(dir.file("MSET.ini"), "[SIGN]\r\nID=member7\r\nCHK=1\r\n");
    EXPECT_EQ(ReadServiceAccount(folder), "member7");
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 2 is March. The month and day appear without padding, and the time
    // fields are padded to two digits.
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    EXPECT_EQ(TestSendTime(t), "2026-3-4 05:06:07");
}

}  // namespace
