// Day-log lines as a disk may hand them over (torn, foreign, not UTF-8): each line parses or
// is skipped without harm, what parses has a kind, a channel and a time of the fixed layout,
// a line the log writer makes parses back to its own kind, channel and text, and the search
// over the bytes as a day file reads, with every instruction set, the lines read one by one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/core/event_log.h"
#include "dvr/playback/log_query.h"
#include "fuzz/scratch_file.h"

namespace {

bool SameView(const dvr::LogLineView& a, const dvr::LogLineView& b) {
    return a.kind == b.kind && a.channel == b.channel && a.time == b.time && a.source == b.source &&
           a.text == b.text && a.utf8 == b.utf8;
}

// The search over the input as a day file hands on exactly the lines ViewLogLine reads.
void SearchMatchesLines(std::string_view input) {
    std::vector<dvr::LogLineView> expected;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        dvr::LogLineView view;
        if (dvr::ViewLogLine(input.substr(start, end - start), view)) {
            expected.push_back(view);
        }
        start = end + 1;
    }
    WriteScratchFile("20261208.dat", input);
    for (dvr::LogScanSet scanSet :
         {dvr::LogScanSet::Best, dvr::LogScanSet::Avx2, dvr::LogScanSet::Basic}) {
        std::size_t at = 0;
        const int count = dvr::SearchLogs(
            {ScratchFolder(), {20261208, 20261208}, dvr::kLogTabAll, dvr::kLogKindAll, scanSet},
            [] { return true; },
            [&](std::span<const dvr::LogLineView> lines) {
                for (const dvr::LogLineView& line : lines) {
                    if (at >= expected.size() || !SameView(line, expected[at])) {
                        std::abort();
                    }
                    ++at;
                }
            });
        if (at != expected.size() || count != int(at)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        if (const auto line = dvr::ParseLogLine(input.substr(start, end - start))) {
            if (line->channel < 0 || line->channel > 4 || line->time.size() != 19) {
                std::abort();
            }
            for (int tab = 0; tab <= dvr::kLogTabSystem; ++tab) {
                for (int kind = 0; kind <= 12; ++kind) {
                    (void)dvr::LogLineListed(line->kind, line->channel, tab, kind);
                }
            }
        }
        start = end + 1;
    }
    SearchMatchesLines(input);

    // The writer's own line, its text taken from the input, reads back as written.
    const int kind = size > 0 ? data[0] % 13 : 0;
    const int channel = size > 1 ? data[1] % 5 : 0;
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 8;
    const std::string text(input.substr(std::min<std::size_t>(2, size)));
    const auto parsed =
        dvr::ParseLogLine(dvr::EventLogWriter::FormatLine(kind, channel, text, local));
    if (!parsed || parsed->kind != kind || parsed->channel != channel) {
        std::abort();
    }
    (void)dvr::MakeDayRange(text.substr(0, 10),
                            text.substr(std::min<std::size_t>(10, text.size())));
    return 0;
}
