/*
 * Buffers the fed bytes and hands out fixed-size records as views into that buffer; used bytes are
 * erased only on the next Feed, so each view stays valid until then.
 */
#include "dvr/remote/record_reader.h"

namespace dvr {

void RecordReader::Feed(std::string_view bytes) {
    if (taken_ > 0) {
        pending_.erase(0, taken_);  // what was handed out leaves before more comes in
        taken_ = 0;
    }
    pending_.append(bytes);
}

std::optional<std::string_view> RecordReader::Next() {
    // A record size of zero never yields a record.
    if (size_ == 0 || pending_.size() - taken_ < size_) {
        return std::nullopt;
    }
    const std::string_view record = std::string_view(pending_).substr(taken_, size_);
    taken_ += size_;
    return record;
}

void RecordReader::Clear() {
    pending_.clear();
    taken_ = 0;
}

}  // namespace dvr
