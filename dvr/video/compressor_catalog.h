// The installed video compressors. On Windows these are the "vidc" drivers of the compression
// manager; here they are the libavcodec encoders we can write AVI streams with, each presented
// under the four-character code and description a Windows player knows it by.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dvr {

struct InstalledCompressor {
    std::string description;  // ICINFO szDescription
    uint32_t fourCC = 0;      // handler code, e.g. "MP43"
    uint32_t flags = 0;       // ICINFO dwFlags; bit 0 = supports quality
    std::string encoderName;  // libavcodec encoder behind it ("" for none: cannot be opened)
};

class CompressorCatalog {
public:
    virtual ~CompressorCatalog() = default;
    // In driver order, as ICInfo("vidc", i) would walk them.
    virtual std::vector<InstalledCompressor> Installed() const = 0;
};

// The catalog of this machine's libavcodec.
const CompressorCatalog& DefaultCompressorCatalog();

// A catalog given as a list; tests use it to stand in for another machine.
class FixedCompressorCatalog : public CompressorCatalog {
public:
    explicit FixedCompressorCatalog(std::vector<InstalledCompressor> entries)
        : entries_(std::move(entries)) {}
    std::vector<InstalledCompressor> Installed() const override { return entries_; }

private:
    std::vector<InstalledCompressor> entries_;
};

}  // namespace dvr
