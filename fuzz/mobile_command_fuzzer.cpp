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
#include "fuzz/feed_in_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dvr::RecordReader reader(dvr::kMobileCommandLength);
    std::string_view stream;
    std::vector<int> served;
    FeedInPieces(data, size, 7, reader, stream, [&](std::string_view command, std::size_t) {
        served.push_back(dvr::ParseMobileCode(command));
    });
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
