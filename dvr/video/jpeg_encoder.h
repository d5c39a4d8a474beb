// A baseline sequential JPEG encoder (Huffman coding, 8-bit samples, three components without
// subsampling) for one 24-bit picture: the player's still capture keeps the paused frame in it
// and writes it to a file; the phone server encodes its small pictures in memory.
//
// The quantisation and Huffman tables are fixed (no quality setting). Every instance has its
// own state, so instances on different threads do not disturb each other; one instance is used
// by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_types.h"

namespace dvr {

class CJpegEncoder {
public:
    static constexpr int kMaxSide = 65535;  // the frame header holds 16-bit sizes

    // The fixed tables as they are written: quantisation values in zig-zag order.
    static const std::array<uint8_t, 64> kLuminanceQuant;
    static const std::array<uint8_t, 64> kChrominanceQuant;

    CJpegEncoder();
    virtual ~CJpegEncoder();
    CJpegEncoder(const CJpegEncoder&) = delete;
    CJpegEncoder& operator=(const CJpegEncoder&) = delete;

    // Keeps copies of a bottom-up 24-bit BGR bitmap (rows padded to 4 bytes). Returns 1, or 0
    // when the header is no 24-bit picture of 1 to 65,535 pixels a side or byteCount does not
    // cover its rows; then the image kept before stays.
    int SetImage(const platform::BITMAPINFOHEADER& header, const uint8_t* pixels,
                 std::size_t byteCount);

    // Writes the kept image as a JPEG file. 1 on success, 0 when no image is kept or the file
    // cannot be written completely.
    int SaveFile(const std::string& path);

    // The kept image as JPEG bytes; empty when no image is kept.
    std::vector<uint8_t> EncodeKeptImage();

    // Turns the kept pixels top-down (once; a second call turns them back).
    void PrepareImage();
    // The kept header's width and height (0 and 0 when none is kept).
    void GetImageSize(int& width, int& height) const;

    // Writes a JPEG file of a top-down BGR picture with rows padded to 4 bytes. 1 on success,
    // 0 when the sizes are out of range or the file cannot be written completely.
    int Encode(const std::string& path, int width, int height, const uint8_t* pixels);
    // The same into memory; false (and out empty) when the sizes are out of range.
    bool EncodeToMemory(int width, int height, const uint8_t* pixels, std::vector<uint8_t>& out);

    // Codes already quantised coefficients: per component (Y, Cb, Cr), the blocks of the padded
    // picture in rows from the top left, 64 values each in zig-zag order with the DC value not
    // yet predicted. What the pixel path hands to the entropy coder, open for callers that
    // hold coefficients.
    bool EncodeCoefficients(int width, int height,
                            const std::array<std::vector<int16_t>, 3>& blocks,
                            std::vector<uint8_t>& out);

private:
    struct HuffmanSlot {
        bool inUse = false;
        std::array<uint16_t, 256> code{};
        std::array<uint8_t, 256> length{};
    };

    void WriteHeaders(int width, int height, std::vector<uint8_t>& out);
    void BuildHuffmanCodes(const uint8_t* table, int tableClass, int id);
    void EncodePicture(int width, int height, const uint8_t* pixels);
    void StartScan(std::size_t blockCount, std::vector<uint8_t>& out);
    void EncodeBlocks(std::size_t blockCount);
    void FinishScan();
    struct BitWriter;
    void EncodeBlock(BitWriter& writer, const int16_t* stored, int previousDc,
                     const HuffmanSlot& dc, const HuffmanSlot& ac);
    void FlushBits();

    platform::BITMAPINFOHEADER header_{};
    std::vector<uint8_t> pixels_;
    bool hasImage_ = false;
    // The samples of one strip of eight rows and their first DCT pass, per component.
    std::vector<int32_t> strip_;
    // Quantised blocks per component (one strip's, or the whole picture's coefficients), 64
    // values per block by columns (u * 8 + v).
    std::array<std::vector<int16_t>, 3> blocks_;
    // DC luminance, DC chrominance, AC luminance, AC chrominance.
    std::array<HuffmanSlot, 4> huffman_;
    // The bit writer between strips: pending bits (most significant first), their count, and
    // the bytes of the output written so far.
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<uint8_t>* output_ = nullptr;
    std::size_t written_ = 0;
    std::array<int, 3> previousDc_{};
};

}  // namespace dvr
