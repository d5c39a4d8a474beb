#include "dvr/playback/log_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace dvr {

namespace {

// Seven bytes of a text from `depth` as the high bytes of a number, and in its low byte how
// many bytes of the text are left from there when they are seven or fewer, 8 when more follow:
// texts compare as their keys do, those with a low byte of 8 and equal keys only deeper.
constexpr size_t kKeyBytes = 7;
constexpr uint64_t kMoreFollows = 8;

uint64_t TextKey(std::string_view text, size_t depth) {
    if (depth >= text.size()) {
        return 0;
    }
    const size_t left = text.size() - depth;
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data() + depth, std::min(left, sizeof bytes));
    uint64_t key = 0;
    for (size_t i = 0; i < kKeyBytes; ++i) {
        key = key << 8 | bytes[i];
    }
    return key << 8 | std::min<uint64_t>(left, kMoreFollows);
}

// A text's key at the depth its range is sorted at, and the text.
struct [[gnu::packed]] KeyedText {
    uint64_t key;
    uint32_t text;
};

bool KeyedBefore(const KeyedText& a, const KeyedText& b) {
    const uint64_t keyA = a.key;
    const uint64_t keyB = b.key;
    return keyA < keyB || (keyA == keyB && a.text < b.text);
}

// A range of the keyed texts still to be ordered from `depth` on, or (final) a run of equal
// texts whose place is known.
struct TextRange {
    size_t begin;
    size_t end;
    size_t depth;
    bool final;
};

uint64_t Stamp(const LogStore& store, uint32_t line) {
    return uint64_t(PackedLogStamp(store.Line(line)));
}

// Lines 0..count-1 in the order of their keys (below `keys`), lines of one key in line order.
template <typename Key>
std::vector<uint32_t> CountingOrder(size_t count, size_t keys, Key key) {
    std::vector<uint32_t> starts(keys + 1, 0);
    for (uint32_t line = 0; line < count; ++line) {
        ++starts[key(line) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> order(count);
    for (uint32_t line = 0; line < count; ++line) {
        order[starts[key(line)]++] = line;
    }
    return order;
}

}  // namespace

std::vector<uint32_t> RankLogTexts(const LogStore& store, uint32_t texts,
                                   const std::function<bool()>& keepGoing) {
    // Sorted seven bytes at a time: each range of texts equal so far is keyed by its next seven
    // bytes and sorted by them (nothing to sort where all are equal, as the common beginnings of
    // events are), and only ranges still equal go deeper. Within a range the texts stand in the
    // order they were stored, so their bytes are read front to back.
    if (texts == 0) {
        return {};
    }
    std::vector<KeyedText> keyed(texts);
    for (uint32_t text = 0; text < texts; ++text) {
        keyed[text] = {TextKey(store.Text(text), 0), text};
    }
    std::vector<uint32_t> ranks(texts);
    uint32_t next = 0;
    std::vector<TextRange> ranges{{0, texts, 0, false}};
    std::vector<TextRange> runs;
    size_t taken = 0;
    while (!ranges.empty()) {
        const TextRange range = ranges.back();
        ranges.pop_back();
        if (++taken % 4096 == 0 && !keepGoing()) {
            return {};
        }
        if (range.final || range.end - range.begin == 1) {
            for (size_t i = range.begin; i < range.end; ++i) {
                ranks[keyed[i].text] = next;
            }
            ++next;
            continue;
        }
        const auto first = keyed.begin() + long(range.begin);
        const auto last = keyed.begin() + long(range.end);
        if (range.depth > 0) {
            for (auto item = first; item != last; ++item) {
                item->key = TextKey(store.Text(item->text), range.depth);
            }
        }
        const uint64_t firstKey = first->key;
        if (std::any_of(first, last,
                        [firstKey](const KeyedText& item) { return item.key != firstKey; })) {
            std::sort(first, last, KeyedBefore);
        }
        // The runs of equal keys, taken up in order: pushed last to first.
        runs.clear();
        for (size_t begin = range.begin; begin < range.end;) {
            const uint64_t key = keyed[begin].key;
            size_t end = begin + 1;
            while (end < range.end && keyed[end].key == key) {
                ++end;
            }
            const bool deeper = (key & 0xFF) == kMoreFollows && end - begin > 1;
            runs.push_back({begin, end, range.depth + kKeyBytes, !deeper});
            begin = end;
        }
        ranges.insert(ranges.end(), runs.rbegin(), runs.rend());
    }
    return ranks;
}

std::vector<uint32_t> OrderLogLines(const LogStore& store, size_t lines, LogColumn column,
                                    const std::vector<uint32_t>& ranks,
                                    const std::function<bool()>& keepGoing) {
    switch (column) {
        case LogColumn::Time: {
            std::vector<uint32_t> order(lines);
            std::iota(order.begin(), order.end(), 0u);
            const auto before = [&store](uint32_t a, uint32_t b) {
                return Stamp(store, a) < Stamp(store, b);
            };
            if (!std::is_sorted(order.begin(), order.end(), before)) {
                std::stable_sort(order.begin(), order.end(), before);
            }
            return keepGoing() ? order : std::vector<uint32_t>();
        }
        case LogColumn::Source:
            return CountingOrder(
                lines, 6, [&store](uint32_t line) { return LogSourceRank(store.Line(line)); });
        case LogColumn::Event: {
            const size_t places =
                ranks.empty() ? 0 : size_t(*std::max_element(ranks.begin(), ranks.end())) + 1;
            return CountingOrder(lines, places,
                                 [&](uint32_t line) { return ranks[store.TextOf(line)]; });
        }
    }
    return {};
}

uint64_t LogLineKey(const LogStore& store, uint32_t line, LogColumn column,
                    const std::vector<uint32_t>& ranks) {
    switch (column) {
        case LogColumn::Time:
            return Stamp(store, line);
        case LogColumn::Source:
            return LogSourceRank(store.Line(line));
        case LogColumn::Event:
            return ranks[store.TextOf(line)];
    }
    return 0;
}

size_t PlaceInLogOrder(const LogStore& store, const std::vector<uint32_t>& order, uint32_t line,
                       LogColumn column, const std::vector<uint32_t>& ranks) {
    const uint64_t key = LogLineKey(store, line, column, ranks);
    return size_t(
        std::lower_bound(order.begin(), order.end(), line,
                         [&](uint32_t placed, uint32_t) {
                             const uint64_t placedKey = LogLineKey(store, placed, column, ranks);
                             return placedKey < key || (placedKey == key && placed < line);
                         }) -
        order.begin());
}

namespace {

// The new lines [from, to) by time, and the first place of order (by time) a line newer than the
// oldest of them stands at.
std::vector<uint32_t> NewLinesByTime(const LogStore& store, size_t from, size_t to) {
    std::vector<uint32_t> added(to - from);
    std::iota(added.begin(), added.end(), uint32_t(from));
    const auto before = [&store](uint32_t a, uint32_t b) {
        return Stamp(store, a) < Stamp(store, b);
    };
    if (!std::is_sorted(added.begin(), added.end(), before)) {
        std::stable_sort(added.begin(), added.end(), before);
    }
    return added;
}

size_t FirstNewer(const LogStore& store, const std::vector<uint32_t>& order, uint64_t stamp) {
    return size_t(std::upper_bound(order.begin(), order.end(), stamp,
                                   [&store](uint64_t value, uint32_t line) {
                                       return value < Stamp(store, line);
                                   }) -
                  order.begin());
}

}  // namespace

size_t LogTimeMergeReach(const LogStore& store, const std::vector<uint32_t>& order,
                         int64_t oldest) {
    return order.size() - FirstNewer(store, order, uint64_t(std::max<int64_t>(oldest, 0)));
}

void MergeLogLinesByTime(const LogStore& store, std::vector<uint32_t>& order, size_t to) {
    size_t from = order.size();
    if (to <= from) {
        return;
    }
    // Lines mostly come in time order, a few a little early (a clock set back): each new line
    // is put in from the back, past the newer lines it follows, while that stays cheap.
    if (order.capacity() < to) {
        order.reserve(std::max(to, order.capacity() + order.capacity() / 2));
    }
    const size_t budget = 4 * (to - from) + 4096;
    size_t moved = 0;
    uint64_t newest = order.empty() ? 0 : Stamp(store, order.back());
    for (; from < to && moved <= budget; ++from) {
        const uint64_t stamp = Stamp(store, uint32_t(from));
        if (stamp >= newest) {
            order.push_back(uint32_t(from));
            newest = stamp;
            continue;
        }
        size_t place = order.size();
        while (place > 0 && moved <= budget && Stamp(store, order[place - 1]) > stamp) {
            --place;
            ++moved;
        }
        if (moved > budget) {
            break;
        }
        order.insert(order.begin() + long(place), uint32_t(from));
    }
    if (from == to) {
        return;
    }
    // The rest sorted, then merged into the tail of the order they reach back to.
    const std::vector<uint32_t> added = NewLinesByTime(store, from, to);
    const size_t reach = FirstNewer(store, order, Stamp(store, added.front()));
    const size_t old = order.size();
    order.resize(old + added.size());
    // From the back: the newer of the two tails goes last; of one time, the new line (found
    // later) after the old one.
    size_t kept = old;
    size_t fresh = added.size();
    size_t write = order.size();
    while (fresh > 0) {
        if (kept > reach && Stamp(store, order[kept - 1]) > Stamp(store, added[fresh - 1])) {
            order[--write] = order[--kept];
        } else {
            order[--write] = added[--fresh];
        }
    }
}

void MergeLogLinesBySource(const LogStore& store, std::vector<uint32_t>& order, size_t to,
                           std::vector<size_t>& counts) {
    const size_t from = order.size();
    counts.resize(6, 0);
    std::vector<size_t> added(6, 0);
    for (size_t line = from; line < to; ++line) {
        ++added[LogSourceRank(store.Line(line))];
    }
    std::vector<size_t> oldStart(7, 0);
    std::vector<size_t> newStart(7, 0);
    for (size_t rank = 1; rank <= 5; ++rank) {
        oldStart[rank + 1] = oldStart[rank] + counts[rank];
        newStart[rank + 1] = newStart[rank] + counts[rank] + added[rank];
    }
    order.resize(std::max(to, from));
    // Each source's lines move back by the new lines of the sources before it; the last first.
    for (size_t rank = 5; rank >= 1; --rank) {
        std::memmove(order.data() + newStart[rank], order.data() + oldStart[rank],
                     counts[rank] * sizeof(uint32_t));
    }
    std::vector<size_t> fill(6, 0);
    for (size_t rank = 1; rank <= 5; ++rank) {
        fill[rank] = newStart[rank] + counts[rank];
        counts[rank] += added[rank];
    }
    for (size_t line = from; line < to; ++line) {
        order[fill[LogSourceRank(store.Line(line))]++] = uint32_t(line);
    }
}

}  // namespace dvr
