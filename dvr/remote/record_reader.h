// Reassembles fixed-size records (a phone's 3-character command, a web record of 116 bytes, a
// status block of 64) from a connection's bytes as they arrive, in pieces of any size. A record
// is handed out only once it is whole, and nothing past what was fed is ever read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dvr {

class RecordReader {
public:
    explicit RecordReader(std::size_t recordSize) : size_(recordSize) {}

    void Feed(std::string_view bytes);
    // The next whole record (valid until the next Feed or Clear), or nothing while fewer bytes
    // than a record wait.
    std::optional<std::string_view> Next();
    std::size_t Waiting() const { return pending_.size() - taken_; }
    void Clear();

private:
    std::size_t size_;
    std::string pending_;
    std::size_t taken_ = 0;
};

}  // namespace dvr
