// The orders the viewer shows the lines of a LogStore in, by its columns: the time, the source
// ("CH1" ... "CH4", then "SYS") and the event text (by the bytes of its UTF-8, which is the
// order of the characters' code points). An order lists line numbers ascending by the column,
// lines of one value in the order they were found; read backwards it is the descending order.
// Each works on the lines published when it starts, so it may run on a thread of its own while
// the search adds more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dvr/playback/log_query.h"
#include "dvr/playback/log_store.h"

namespace dvr {

enum class LogColumn { Time = 0, Source = 1, Event = 2 };

// The place of a line's source among the sources: "CH1" ... "CH4", then "SYS".
inline uint32_t LogSourceRank(uint64_t packed) {
    const int channel = PackedLogChannel(packed);
    return channel == 0 ? 5 : uint32_t(channel);
}

// Per text below `texts`, its place among them in the order of their bytes, equal texts in one
// place. Empty when keepGoing said no meanwhile.
std::vector<uint32_t> RankLogTexts(const LogStore& store, uint32_t texts,
                                   const std::function<bool()>& keepGoing);

// Lines [0, lines) by the column; ranks (RankLogTexts, every text of those lines ranked) for the
// event. Empty when keepGoing said no meanwhile.
std::vector<uint32_t> OrderLogLines(const LogStore& store, size_t lines, LogColumn column,
                                    const std::vector<uint32_t>& ranks,
                                    const std::function<bool()>& keepGoing);

// The key a line is ordered by in the column.
uint64_t LogLineKey(const LogStore& store, uint32_t line, LogColumn column,
                    const std::vector<uint32_t>& ranks);

// Where line stands in order (which holds it, ordered by column).
size_t PlaceInLogOrder(const LogStore& store, const std::vector<uint32_t>& order, uint32_t line,
                       LogColumn column, const std::vector<uint32_t>& ranks);

// Lines [order.size(), to) merged into order (the lines before them, by time): each put in from
// the back while few lines are passed (lines a clock set back wrote), else the rest sorted and
// merged into the tail of the order they reach back to.
void MergeLogLinesByTime(const LogStore& store, std::vector<uint32_t>& order, size_t to);
// How many lines of order (by time) are newer than a line of time `oldest` (PackedLogStamp):
// those a merge of lines no older than that moves.
size_t LogTimeMergeReach(const LogStore& store, const std::vector<uint32_t>& order, int64_t oldest);

// Lines [order.size(), to) merged into order (the lines before them, by source); counts holds
// the lines of each source rank (1-5) in order and is brought up to date.
void MergeLogLinesBySource(const LogStore& store, std::vector<uint32_t>& order, size_t to,
                           std::vector<size_t>& counts);

}  // namespace dvr
