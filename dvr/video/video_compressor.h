// One video compressor of the machine, opened by its four-character code, that turns single
// 24-bit frames into single compressed key frames (the web viewer's pictures). Compressors are
// the entries of a CompressorCatalog, encoded with libavcodec.
//
// Not thread-safe: one thread opens it and one thread at a time compresses with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/video/compressor_catalog.h"
#include "platform/bitmap_types.h"

namespace dvr {

// The index of the first element equal to text, ignoring ASCII case, or -1.
int FindStringIndex(const std::vector<std::string>& strings, std::string_view text);

// UTF-16 text (a driver description) as UTF-8; what cannot be converted (a lone surrogate)
// becomes '?'.
std::string WideToAnsi(const std::u16string& text);

// A compressed image: a packed BITMAPINFOHEADER followed by the compressed bytes.
class CompressedImage {
public:
    CompressedImage(const platform::BITMAPINFOHEADER& header, const uint8_t* data, size_t size);

    const platform::BITMAPINFOHEADER* Header() const;
    const uint8_t* Data() const;
    size_t DataSize() const;

private:
    std::vector<uint8_t> bytes_;
};

using CompressedImageHandle = std::unique_ptr<CompressedImage>;

// Non-zero while a compressor is open.
using CompressorHandle = std::uintptr_t;

class EncoderSession;

class CVideoCompressor {
public:
    static constexpr int kModeClosed = 0;
    static constexpr int kModeCompressing = 1;
    static constexpr int kModeQuery = 4;         // ICMODE_QUERY
    static constexpr int kModeFastCompress = 5;  // ICMODE_FASTCOMPRESS

    // The catalog must outlive the compressor.
    explicit CVideoCompressor(const CompressorCatalog& catalog = DefaultCompressorCatalog());
    ~CVideoCompressor();
    CVideoCompressor(const CVideoCompressor&) = delete;
    CVideoCompressor& operator=(const CVideoCompressor&) = delete;

    void Reset();
    void Close();

    // Opens the compressor with this code for queries or for fast compression and returns its
    // handle, or 0. While one is open it is never replaced: the answer is 1 when the same code
    // and mode are asked for again, else 0 (Close first).
    CompressorHandle Open(uint32_t fourCC, bool queryOnly);

    // Reads the open compressor's description and code into the fields; false when none is open.
    bool QueryInfo();

    // Compresses one bottom-up 24-bit BI_RGB frame (rows padded to 4 bytes) into one key frame of
    // the open compressor, or of the first compressor of the catalog when anyCompressor. Null
    // when nothing is open for compression, the header or bits are missing or unsupported, or
    // encoding fails. biSizeImage is not trusted for uncompressed input (the frame size comes
    // from the dimensions), so the bits must hold the whole frame; the span form checks that.
    CompressedImageHandle CompressImage(const platform::BITMAPINFOHEADER* header,
                                        const uint8_t* bits, bool anyCompressor);
    CompressedImageHandle CompressImage(const platform::BITMAPINFOHEADER* header,
                                        std::span<const uint8_t> bits, bool anyCompressor);

    // The compressed bytes (header->biSizeImage of them) behind the header, which is handed back
    // through header when given; null for no image.
    static const uint8_t* LockResult(const CompressedImage* image,
                                     const platform::BITMAPINFOHEADER** header);
    // The image never moves in memory, so there is nothing to release; kept for the call pattern.
    static void UnlockResult(const CompressedImage* image);

    // Lists the compressors that can be opened, in catalog order; a later entry with the same
    // description (ignoring case) replaces an earlier one and goes to the end. Returns the count.
    static int EnumCompressors(std::vector<std::string>& descriptions,
                               std::vector<uint32_t>& fourCCs, std::vector<int>& flags,
                               const CompressorCatalog& catalog = DefaultCompressorCatalog());

    int Quality() const { return quality_; }
    uint32_t FourCC() const { return fourCC_; }
    const std::string& Description() const { return description_; }
    int Mode() const { return mode_; }
    bool IsOpen() const { return handle_ != nullptr; }

private:
    // bitsSize is SIZE_MAX when the caller did not say.
    CompressedImageHandle Compress(const platform::BITMAPINFOHEADER* header, const uint8_t* bits,
                                   size_t bitsSize, bool anyCompressor);

    const CompressorCatalog* catalog_;
    int quality_ = 5;
    uint32_t fourCC_ = 0;
    std::unique_ptr<EncoderSession> handle_;
    std::string description_;
    int mode_ = kModeClosed;
};

}  // namespace dvr
