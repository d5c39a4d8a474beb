// The numbers of the message alerts, kept encoded in the registry key
// "Software\KeldoReriZov\SMS": TEL1 the sender, TEL2, TEL2_2, TEL2_3 the receivers. The
// recorder decodes them with the same codec when it sends an alert.
#pragma once

#include <optional>
#include <string>

#include "platform/registry_store.h"

namespace trendlomark {

constexpr const char* kSmsKey = "Software\\KeldoReriZov\\SMS";

struct SmsNumbers {
    std::string sender;
    std::string receiver1;
    std::string receiver2;
    std::string receiver3;
};

// True when the sender or the first receiver is set, i.e. alerts can go out. Missing values
// (ID, PASS, TEL1, TEL2) are created empty. nullopt when the key can neither be opened nor
// created (the program then ends).
std::optional<bool> IsSmsConfigured(const platform::RegistryStore& registry);

// The four numbers, decoded; missing values are created empty. nullopt as above.
std::optional<SmsNumbers> LoadSmsNumbers(const platform::RegistryStore& registry);

enum class SmsNumbersProblem {
    None,
    MissingBasics,  // no sender or no first receiver
    SameReceivers,  // two receivers alike (empty ones do not count)
};
SmsNumbersProblem CheckSmsNumbers(const SmsNumbers& numbers);

// Stores the four numbers encoded (empty ones as empty values); false when the key cannot be
// opened or created.
bool StoreSmsNumbers(const platform::RegistryStore& registry, const SmsNumbers& numbers);

}  // namespace trendlomark
