// The lines a log search lists, kept in little memory for the viewer: per line eight bytes of
// time, kind and channel (PackLogLine), and four of its text's number unless the line brought
// its text first (lines whose texts all differ take eight bytes); each distinct text once, its
// bytes after a one- to three-byte length, in blocks that never move. The search's thread
// appends and publishes; the window and the thread that orders the rows read what was published
// while more is appended: nothing they read ever moves or changes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace dvr {

// An array that grows by chunks that never move, up to 2^32 elements; its memory is that of the
// chunks in use (no copy of the whole on growth, no spare half).
template <typename T>
class ChunkedArray {
public:
    static constexpr size_t kChunkBits = 16;
    static constexpr size_t kChunk = size_t(1) << kChunkBits;
    static constexpr size_t kMaxChunks = size_t(1) << (32 - kChunkBits);

    ChunkedArray() : chunks_(static_cast<T**>(std::calloc(kMaxChunks, sizeof(T*)))) {}
    ~ChunkedArray() {
        for (size_t i = 0; i < kMaxChunks && chunks_[i] != nullptr; ++i) {
            std::free(chunks_[i]);
        }
        std::free(chunks_);
    }
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray& operator=(const ChunkedArray&) = delete;

    // False when the array is full.
    bool Append(T value) {
        const size_t chunk = size_ >> kChunkBits;
        if (chunk >= kMaxChunks) {
            return false;
        }
        if ((size_ & (kChunk - 1)) == 0) {
            chunks_[chunk] = static_cast<T*>(std::malloc(kChunk * sizeof(T)));
            if (chunks_[chunk] == nullptr) {
                return false;
            }
        }
        chunks_[chunk][size_ & (kChunk - 1)] = value;
        ++size_;
        return true;
    }
    T operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    // Elements appended, as the appending thread counts them.
    size_t Size() const { return size_; }

private:
    T** chunks_;
    size_t size_ = 0;
};

class LogStore {
public:
    LogStore();
    ~LogStore();
    LogStore(const LogStore&) = delete;
    LogStore& operator=(const LogStore&) = delete;

    // The appending thread. A text longer than kMaxText is kept as its first kMaxText bytes (the
    // search never reads one so long). False when the store is full (2^32 lines or texts).
    static constexpr size_t kMaxText = (size_t(1) << 21) - 1;
    bool AddText(std::string_view text, uint32_t& number);
    // A line of a text added before; the texts added are to be used in the order added.
    bool AddLine(uint64_t packed, uint32_t text);
    size_t Lines() const { return lines_.Size(); }
    size_t Texts() const { return textStarts_.Size(); }
    // Makes what was added so far readable by other threads.
    void Publish();

    // Any thread: the lines published, and the lines and texts below that count (a text of a
    // published line is published with it).
    size_t PublishedLines() const { return publishedLines_.load(std::memory_order_acquire); }
    size_t PublishedTexts() const { return publishedTexts_.load(std::memory_order_acquire); }
    uint64_t Line(size_t line) const { return lines_[line] & ~kBringsText; }
    uint32_t TextOf(size_t line) const;
    std::string_view Text(uint32_t number) const;

private:
    // Marks a line that brought its text; the n-th such line brought text n. Per 64 lines a
    // word of these marks and the count of marked lines before them find a line's text.
    static constexpr uint64_t kBringsText = uint64_t(1) << 63;

    static constexpr size_t kBlockBytes = size_t(1) << 22;
    static constexpr size_t kMaxBlocks = size_t(1) << 16;  // 256 GiB of texts
    // Where a text starts: its block (the high bits) and the place in it.
    static constexpr size_t kBlockBits = 22;

    ChunkedArray<uint64_t> lines_;
    ChunkedArray<uint64_t> marks_;          // per 64 lines once all are added
    ChunkedArray<uint32_t> marksBefore_;    // per 64 lines once all are added
    ChunkedArray<uint32_t> repeatedTexts_;  // the text of each line not marked, in line order
    uint64_t mark_ = 0;                     // the marks of the 64 lines being added
    uint32_t marked_ = 0;                   // lines marked so far
    // Per text the low 32 bits of its start (block << kBlockBits | place); the texts at which
    // the high bits step up are listed in highSteps_, so four bytes a text suffice.
    ChunkedArray<uint32_t> textStarts_;
    std::unique_ptr<uint32_t[]> highSteps_;
    std::atomic<uint32_t> highStepCount_{0};
    uint64_t lastStart_ = 0;
    char** blocks_;
    size_t blockCount_ = 0;
    size_t blockUsed_ = kBlockBytes;  // in the last block
    std::atomic<size_t> publishedLines_{0};
    std::atomic<size_t> publishedTexts_{0};
};

}  // namespace dvr
