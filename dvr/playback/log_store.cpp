/*
 * LogStore's appending and reading. AddText writes each distinct text with its length into the
 * newest block, opening a block when the text would not fit. It keeps four bytes of the text's
 * start and notes the text numbers where the start's upper bits step up. AddLine stores the packed
 * line, and either marks it as bringing the next new text or records which earlier text it
 * repeats. TextOf turns those marks back into a text number, and Text decodes the start and
 * length. The appending thread adds a new text before the line using it, then calls Publish.
 */
#include "dvr/playback/log_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dvr {

namespace {

// kMaxBlocks << kBlockBits is 2^38, so a start's bits above the low 32 take at most 64 values.
constexpr size_t kMaxHighSteps = 64;

// The length before a text: seven bits a byte, the top bit set where another byte follows.
size_t LengthBytes(size_t length) {
    // For example, 200 takes two bytes; kMaxText, 2^21-1, still fits in three.
    return length < (1u << 7) ? 1 : length < (1u << 14) ? 2 : 3;
}

}  // namespace

LogStore::LogStore()
    : highSteps_(new uint32_t[kMaxHighSteps]),
      blocks_(static_cast<char**>(std::calloc(kMaxBlocks, sizeof(char*)))) {}

LogStore::~LogStore() {
    for (size_t i = 0; i < blockCount_; ++i) {
        std::free(blocks_[i]);
    }
    std::free(blocks_);
}

bool LogStore::AddText(std::string_view text, uint32_t& number) {
    text = text.substr(0, kMaxText);
    const size_t bytes = LengthBytes(text.size()) + text.size();
    if (Texts() >= (size_t(1) << 32) - 1) {
        return false;
    }
    // blockUsed_ starts at kBlockBytes, so the first text opens block 0; Text reads each text as
    // one contiguous run.
    if (blockUsed_ + bytes > kBlockBytes) {  // a text never runs over the end of a block
        if (blockCount_ >= kMaxBlocks || blocks_ == nullptr) {
            return false;
        }
        blocks_[blockCount_] = static_cast<char*>(std::malloc(kBlockBytes));
        if (blocks_[blockCount_] == nullptr) {
            return false;
        }
        ++blockCount_;
        blockUsed_ = 0;
    }
    const uint64_t start = uint64_t(blockCount_ - 1) << kBlockBits | blockUsed_;
    const auto count = uint32_t(Texts());
    // Recording the text number where the upper bits change lets Text rebuild them. The release
    // store publishes the step before the count that reveals it.
    if ((start >> 32) != (lastStart_ >> 32)) {
        const uint32_t steps = highStepCount_.load(std::memory_order_relaxed);
        if (steps >= kMaxHighSteps) {
            return false;
        }
        highSteps_[steps] = count;
        highStepCount_.store(steps + 1, std::memory_order_release);
    }
    if (!textStarts_.Append(uint32_t(start))) {
        return false;
    }
    lastStart_ = start;
    char* at = blocks_[blockCount_ - 1] + blockUsed_;
    size_t length = text.size();
    // Low seven bits come first: 200 is written as 0xC8, then 0x01.
    for (size_t i = LengthBytes(text.size()); i > 1; --i) {
        *at++ = char(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *at++ = char(length);
    std::memcpy(at, text.data(), text.size());
    blockUsed_ += bytes;
    number = count;
    return true;
}

bool LogStore::AddLine(uint64_t packed, uint32_t text) {
    const size_t line = Lines();
    if (line >= (size_t(1) << 32) - 1) {
        return false;
    }
    // A line brings its text when it is the next text no line has used yet, which holds only if
    // texts are used in the order added.
    const bool brings = text == marked_;
    if (!brings && !repeatedTexts_.Append(text)) {
        return false;
    }
    if (!lines_.Append(brings ? packed | kBringsText : packed)) {
        return false;
    }
    // These are the marked lines before this group of 64, taken before this line's own mark is
    // set.
    const uint32_t before = marked_ - uint32_t(std::popcount(mark_));
    if (brings) {
        mark_ |= uint64_t(1) << (line & 63);
        ++marked_;
    }
    if ((line & 63) == 63) {
        if (!marks_.Append(mark_) || !marksBefore_.Append(before)) {
            return false;
        }
        mark_ = 0;
    }
    return true;
}

uint32_t LogStore::TextOf(size_t line) const {
    // The marked lines before this one: of its 64 when they are all added, else by their own
    // marks (the last lines published).
    const size_t group = line >> 6;
    const uint64_t below = (uint64_t(1) << (line & 63)) - 1;
    uint32_t before = 0;
    bool brings = false;
    if ((group + 1) << 6 <= PublishedLines()) {
        const uint64_t marks = marks_[group];
        before = marksBefore_[group] + uint32_t(std::popcount(marks & below));
        brings = (marks >> (line & 63) & 1) != 0;
    } else {
        if (group > 0) {
            before = marksBefore_[group - 1] + uint32_t(std::popcount(marks_[group - 1]));
        }
        for (size_t other = group << 6; other < line; ++other) {
            before += (lines_[other] & kBringsText) != 0 ? 1 : 0;
        }
        brings = (lines_[line] & kBringsText) != 0;
    }
    return brings ? before : repeatedTexts_[line - before];
}

// Texts are stored before lines, so a reader that sees a line also sees its text.
void LogStore::Publish() {
    publishedTexts_.store(Texts(), std::memory_order_release);
    publishedLines_.store(Lines(), std::memory_order_release);
}

std::string_view LogStore::Text(uint32_t number) const {
    uint64_t start = textStarts_[number];
    const uint32_t steps = highStepCount_.load(std::memory_order_acquire);
    if (steps > 0) {
        const uint32_t* first = highSteps_.get();
        // The count of steps at or below this number equals the start's upper bits.
        start |= uint64_t(std::upper_bound(first, first + steps, number) - first) << 32;
    }
    const char* at = blocks_[start >> kBlockBits] + (start & ((size_t(1) << kBlockBits) - 1));
    size_t length = 0;
    int shift = 0;
    while ((static_cast<unsigned char>(*at) & 0x80) != 0) {
        length |= size_t(static_cast<unsigned char>(*at++) & 0x7F) << shift;
        shift += 7;
    }
    length |= size_t(static_cast<unsigned char>(*at++)) << shift;
    return {at, length};
}

}  // namespace dvr
