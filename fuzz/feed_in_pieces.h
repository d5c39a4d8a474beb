// The fuzz targets' common feed: the first byte seeds the piece sizes, the rest is a stream
// given to a RecordReader in pieces of 1 to maxPiece bytes, each a copy of exactly that piece
// (reading past it is an overflow the sanitiser sees). Every whole record goes to onRecord with
// its index; the count of records is returned, and the stream itself through `stream`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dvr/remote/record_reader.h"

template <typename OnRecord>
std::size_t FeedInPieces(const uint8_t* data, std::size_t size, std::size_t maxPiece,
                         dvr::RecordReader& reader, std::string_view& stream, OnRecord onRecord) {
    stream = size < 1 ? std::string_view()
                      : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    unsigned seed = size < 1 ? 0 : data[0];
    std::size_t at = 0;
    std::size_t records = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece =
            std::min<std::size_t>(1 + (seed >> 16) % maxPiece, stream.size() - at);
        const std::vector<char> copy(stream.begin() + long(at), stream.begin() + long(at + piece));
        reader.Feed(std::string_view(copy.data(), copy.size()));
        at += piece;
        while (auto record = reader.Next()) {
            onRecord(*record, records++);
        }
    }
    return records;
}
