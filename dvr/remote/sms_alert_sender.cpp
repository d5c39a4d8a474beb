/*
 * Loads the stored sender and receiver numbers from the registry, decoding each through
 * CCharMapper, and runs the alert procedures. Every send goes through Call, which reads the
 * database login again and opens an AlertDatabase for that one procedure call; sends use no member
 * but the settings path.
 */
#include "dvr/remote/sms_alert_sender.h"

#include "dvr/core/char_mapper.h"

namespace dvr {

namespace {
constexpr std::size_t kNumberBufferSize = 256;
}

CSmsAlertSender::CSmsAlertSender(std::string databaseSettings)
    : databaseSettings_(std::move(databaseSettings)) {}

bool CSmsAlertSender::LoadSmsSettings(const platform::RegistryStore& registry) {
    const std::optional<platform::RegistryKey> key = registry.OpenOrCreateKey(kSmsRegistryKey);
    if (!key) {
        return false;
    }
    const CCharMapper mapper;
    // targets and names are parallel arrays: the value names[i] is decoded into targets[i].
    std::string* const targets[] = {&sender_, &receiver1_, &receiver2_, &receiver3_};
    const char* const names[] = {"TEL1", "TEL2", "TEL2_2", "TEL2_3"};
    for (int i = 0; i < 4; ++i) {
        std::optional<std::string> stored = key->QueryValue(names[i], kNumberBufferSize);
        // A missing value is created empty and decoded as empty text; a failed write stops
        // loading, so earlier numbers are already set and later ones keep their old values.
        if (!stored) {
            if (!key->SetValue(names[i], "")) {
                return false;
            }
            stored = std::string();
        }
        *targets[i] = mapper.Decode(*stored);
    }
    return true;
}

bool CSmsAlertSender::Call(const char* procedure, const std::vector<platform::SqlValue>& values,
                           std::string* error) const {
    const std::optional<platform::DatabaseLogin> login =
        platform::ReadDatabaseLogin(databaseSettings_, platform::kAlertDatabaseSection, error);
    // A login that cannot be read fails the send before any procedure is called.
    if (!login) {
        return false;
    }
    return platform::AlertDatabase(*login).CallProcedure(procedure, values, error);
}

bool CSmsAlertSender::SendSmsAlert(const std::string& sender, const std::string& receiver,
                                   const std::string& kind, const std::string& text,
                                   const std::string& /*date*/, const std::string& account,
                                   std::string* error) const {
    // The receiver is passed first, the reverse of this method's parameter order.
    return Call(kSmsProcedure, {receiver, sender, kind, text, account}, error);
}

bool CSmsAlertSender::SendVoiceAlert(const std::string& sender, const std::string& text,
                                     const std::string& account, const std::string& receiver1,
                                     const std::string& receiver2, const std::string& receiver3,
                                     std::string* error) const {
    // Counts only the non-empty receivers: "A", "" and "C" give 2, and the empty one is still sent
    // in its slot.
    int count = 0;
    for (const std::string* receiver : {&receiver1, &receiver2, &receiver3}) {
        count += receiver->empty() ? 0 : 1;
    }
    return Call(kVoiceProcedure,
                {count, sender, text, account, receiver1, receiver2, receiver3, account}, error);
}

}  // namespace dvr
