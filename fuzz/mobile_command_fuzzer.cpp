// The phone's command reader fed the fuzzer's bytes in pieces of fuzzer-chosen sizes: it must
// hand out exactly the commands of the whole stream, three characters each, never reading past
// what it was given; the digits of any option values stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dvr/remote/alert_options.h"
#include "dvr/remote/mobile_protocol.h"
#include "dvr/remote/record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte seeds the piece sizes; the rest is the stream.
    unsigned seed = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    dvr::RecordReader reader(dvr::kMobileCommandLength);
    std::vector<int> served;
    std::size_t at = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 7, stream.size() - at);
        // A copy of exactly the piece: reading past it is an overflow the sanitiser sees.
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()));
        at += piece;
        while (auto command = reader.Next()) {
            served.push_back(dvr::ParseMobileCode(*command));
        }
    }
    const std::size_t whole = stream.size() / 3;
    if (served.size() != whole || reader.Waiting() != stream.size() % 3) {
        std::abort();
    }
    for (std::size_t i = 0; i < whole; ++i) {
        const int code = dvr::ParseMobileCode(stream.substr(i * 3, 3));
        if (served[i] != code || code < 0 || code > 999) {
            std::abort();
        }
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
