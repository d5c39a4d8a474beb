/*
 * Reads, checks and stores the alert phone numbers in one registry key, passing each through
 * dvr::CCharMapper: Decode after reading, Encode before storing. Each entry point opens or creates
 * the key itself and gives nullopt or false when that fails. Reading a value that the key cannot
 * return writes it back empty, so later reads find it.
 */
#include "settings_app/sms_numbers.h"

#include "dvr/core/char_mapper.h"

namespace trendlomark {

namespace {
constexpr std::size_t kValueBuffer = 256;

// A value the key cannot return is created as an empty value and read as empty.
std::string ReadOrCreate(const platform::RegistryKey& key, const char* name) {
    if (auto value = key.QueryValue(name, kValueBuffer)) {
        return *value;
    }
    key.SetValue(name, "");
    return {};
}
}  // namespace

std::optional<bool> IsSmsConfigured(const platform::RegistryStore& registry) {
    const auto key = registry.OpenOrCreateKey(kSmsKey);
    if (!key) {
        return std::nullopt;
    }
    // Read only so that ID and PASS exist afterwards; their contents are not used.
    ReadOrCreate(*key, "ID");
    ReadOrCreate(*key, "PASS");
    const dvr::CCharMapper mapper;
    const std::string sender = mapper.Decode(ReadOrCreate(*key, "TEL1"));
    const std::string receiver = mapper.Decode(ReadOrCreate(*key, "TEL2"));
    return !sender.empty() || !receiver.empty();
}

std::optional<SmsNumbers> LoadSmsNumbers(const platform::RegistryStore& registry) {
    const auto key = registry.OpenOrCreateKey(kSmsKey);
    if (!key) {
        return std::nullopt;
    }
    const dvr::CCharMapper mapper;
    SmsNumbers numbers;
    numbers.sender = mapper.Decode(ReadOrCreate(*key, "TEL1"));
    numbers.receiver1 = mapper.Decode(ReadOrCreate(*key, "TEL2"));
    numbers.receiver2 = mapper.Decode(ReadOrCreate(*key, "TEL2_2"));
    numbers.receiver3 = mapper.Decode(ReadOrCreate(*key, "TEL2_3"));
    return numbers;
}

SmsNumbersProblem CheckSmsNumbers(const SmsNumbers& n) {
    if (n.sender.empty() || n.receiver1.empty()) {
        return SmsNumbersProblem::MissingBasics;
    }
    // Empty receivers never count as alike: receiver2 and receiver3 both empty pass, while
    // receiver1 "5" and receiver3 "5" give SameReceivers.
    auto alike = [](const std::string& a, const std::string& b) { return !a.empty() && a == b; };
    if (alike(n.receiver1, n.receiver2) || alike(n.receiver1, n.receiver3) ||
        alike(n.receiver3, n.receiver2)) {
        return SmsNumbersProblem::SameReceivers;
    }
    return SmsNumbersProblem::None;
}

bool StoreSmsNumbers(const platform::RegistryStore& registry, const SmsNumbers& n) {
    const auto key = registry.OpenOrCreateKey(kSmsKey);
    if (!key) {
        return false;
    }
    const dvr::CCharMapper mapper;
    // The && stops at the first SetValue that fails; values stored before it stay stored.
    return key->SetValue("TEL1", mapper.Encode(n.sender)) &&
           key->SetValue("TEL2", mapper.Encode(n.receiver1)) &&
           key->SetValue("TEL2_2", mapper.Encode(n.receiver2)) &&
           key->SetValue("TEL2_3", mapper.Encode(n.receiver3));
}

}  // namespace trendlomark
