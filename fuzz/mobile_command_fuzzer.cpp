// The phone's command reader fed the fuzzer's bytes in pieces of fuzzer-chosen sizes: it must
// hand out exactly the commands that the pieces make (three digits each; any other byte ends and
// drops a partial command; a part carried over from an earlier piece stands only where it makes
// sense with the new one), never reading past what it was given; the digits of any option
// values stay in their ranges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/remote/alert_options.h"
#include "dvr/remote/mobile_command_reader.h"
#include "dvr/remote/mobile_protocol.h"

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

int Number(std::string_view digits) {
    return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

// Some known command begins with these one or two digits.
bool BeginsAKnownCommand(std::string_view digits) {
    for (int code = 0; code <= 999; ++code) {
        const std::string text =
            std::string(code < 100 ? "0" : "") + (code < 10 ? "0" : "") + std::to_string(code);
        if (dvr::IsMobileCommand(code) && text.compare(0, digits.size(), digits) == 0) {
            return true;
        }
    }
    return false;
}

// The bytes read as known commands alone: each run of digits is whole known commands, but the
// run that ends the bytes may end in the beginning of one.
bool ReadsWhole(std::string_view bytes) {
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        if (!Digit(bytes[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin;
        while (end < bytes.size() && Digit(bytes[end])) {
            ++end;
        }
        const std::string_view run = bytes.substr(begin, end - begin);
        const std::size_t whole = run.size() - run.size() % 3;
        for (std::size_t at = 0; at < whole; at += 3) {
            if (!dvr::IsMobileCommand(Number(run.substr(at, 3)))) {
                return false;
            }
        }
        if (whole < run.size() && (end < bytes.size() || !BeginsAKnownCommand(run.substr(whole)))) {
            return false;
        }
        begin = end;
    }
    return true;
}

// The commands of the pieces, taken one piece at a time. Digits left over at the end of a piece
// wait for the next piece, but are dropped when that piece reads whole alone and not after
// them, and when they join its first digits into no known command; the piece is then read from
// its own start.
std::vector<int> CommandsOf(const std::vector<std::string_view>& pieces) {
    std::vector<int> commands;
    std::string left;  // digits of an unfinished command from earlier pieces
    for (std::string_view piece : pieces) {
        if (!left.empty() && ReadsWhole(piece) && !ReadsWhole(left + std::string(piece))) {
            left.clear();
        }
        bool carried = !left.empty();
        for (std::size_t at = 0; at < piece.size();) {
            const char c = piece[at++];
            if (!Digit(c)) {
                left.clear();
                carried = false;
                continue;
            }
            left += c;
            if (left.size() < 3) {
                continue;
            }
            const int number = Number(left);
            left.clear();
            if (carried && !dvr::IsMobileCommand(number)) {
                carried = false;
                at = 0;
                continue;
            }
            carried = false;
            commands.push_back(number);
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
    std::vector<std::string_view> pieces;
    unsigned seed = size < 1 ? 0 : data[0];
    for (std::size_t at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (seed >> 16) % 7, stream.size() - at);
        // Each piece is a copy of exactly its bytes: reading past it is an overflow the sanitiser
        // sees.
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()), 0.0);
        pieces.push_back(stream.substr(at, piece));
        at += piece;
        while (auto command = reader.Next()) {
            if (*command < 0 || *command > 999) {
                std::abort();
            }
            served.push_back(*command);
        }
    }
    if (served != CommandsOf(pieces)) {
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
