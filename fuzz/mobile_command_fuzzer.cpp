// The phone's command reader fed the fuzzer's bytes in pieces of fuzzer-chosen sizes: it must
// hand out exactly the commands of the whole stream (three digits each; any other byte ends and
// drops a partial command), never reading past what it was given; the digits of any option
// values stay in their ranges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dvr/remote/alert_options.h"
#include "dvr/remote/mobile_command_reader.h"

namespace {

// The commands of the whole stream, read in one go.
std::vector<int> CommandsOf(std::string_view stream) {
    std::vector<int> commands;
    int value = 0;
    int digits = 0;
    for (const char c : stream) {
        if (c < '0' || c > '9') {
            digits = 0;
            value = 0;
            continue;
        }
        value = value * 10 + (c - '0');
        if (++digits == 3) {
            commands.push_back(value);
            digits = 0;
            value = 0;
        }
    }
    return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view stream =
        size < 1 ? std::string_view()
                 : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    // No time passes, so no partial command goes stale.
    dvr::MobileCommandReader reader(1.0);
    std::vector<int> served;
    unsigned seed = size < 1 ? 0 : data[0];
    for (std::size_t at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 7, stream.size() - at);
        // Each piece is a copy of exactly its bytes: reading past it is an overflow the sanitiser
        // sees.
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()), 0.0);
        at += piece;
        while (auto command = reader.Next()) {
            if (*command < 0 || *command > 999) {
                std::abort();
            }
            served.push_back(*command);
        }
    }
    if (served != CommandsOf(stream)) {
        std::abort();
    }

    // Option values straight from the stream: the digits stay 0-6, the summary 0-2.
    dvr::AllAlertOptions all{};
    dvr::PerChannel<bool> on{};
    for (int ch = 1; ch <= dvr::kChannels && std::size_t(ch * 6) <= stream.size(); ++ch) {
        const auto* bytes = reinterpret_cast<const int8_t*>(stream.data() + (ch - 1) * 6);
        all[ch] = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
        on[ch] = bytes[5] & 1;
        const int digit = dvr::AlertDigit(all[ch], on[ch]);
        if (digit < 0 || digit > 6 || (!on[ch] && digit != 0)) {
            std::abort();
        }
    }
    const int summary = dvr::MobileAlertSummary(all, on);
    if (summary < 0 || summary > 2) {
        std::abort();
    }
    dvr::AllAlertOptions suspended = all;
    dvr::SuspendAlerts(suspended, on);
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        if (on[ch] && (suspended[ch].sound == 1 || (suspended[ch].sms == 1) ||
                       (all[ch].sms != 1 && suspended[ch].vms == 1))) {
            std::abort();  // a suspension leaves no active option behind
        }
    }
    return 0;
}
