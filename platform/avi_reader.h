// Stands in for the DirectShow playback graph (file source, AVI splitter, decoder, sample
// grabber): one AVI file read with libavformat and decoded with libavcodec. Frames are numbered
// from 0 in file order; the count comes from the file's index, and a seek lands exactly on the
// asked frame by going back to the key frame at or before it and decoding forward. A file without
// index (closed on a full disk, or cut), or whose index points elsewhere than its frames (a
// damaged one), gets one in memory by walking its movi lists.
//
// The decoded picture is kept in the decoder's own format; Picture converts it to a bottom-up
// BGR24 frame only when someone wants to see it, so reading ahead costs decoding alone.
//
// Not thread-safe: one thread at a time uses a reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AviReader {
public:
    AviReader();
    ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    // Opens the file and decodes its first frame; false (with Error() saying why) when it holds
    // no video stream that can be decoded. An open file is closed first.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Frames per second as the stream declares it (0 when it declares none).
    double FrameRate() const { return frameRate_; }
    // Frame times in the file, repeats (empty chunks, which show the picture before them)
    // included: from its index, or from a walk through its frames when it has none.
    int FrameCount() const { return frameCount_; }
    // Bytes of one BGR24 picture: DibStride(width) * height.
    size_t PictureSize() const;

    // The frame time on screen, -1 before the first picture.
    int CurrentFrame() const { return current_; }
    // The frame time of the picture decoded now (before CurrentFrame on a repeat).
    int PictureFrame() const { return picture_; }
    // Decodes the next picture in file order (past any repeats); false at the end of the stream
    // or on a read error (the current picture then stays).
    bool ReadNext();
    // Shows exactly frame n (0 <= n < FrameCount()): its picture, or on a repeat the picture
    // before it; false when it cannot be reached, the current picture then being whatever was
    // decoded last.
    bool SeekToFrame(int n);
    // The key frame at or before frame n by the index (0 without index).
    int KeyFrameAtOrBefore(int n) const;
    // The frame time of the picture shown at frame n (n itself unless n is a repeat).
    int PictureAtOrBefore(int n) const;
    // Packets decoded since the file was opened (for tests and measurements).
    int64_t FramesDecoded() const { return decoded_; }

    // The current picture as a bottom-up BGR24 frame of PictureSize() bytes; false before any
    // frame was decoded.
    bool Picture(std::vector<uint8_t>& out) const;

    const std::string& Error() const { return error_; }

private:
    struct State;
    bool Fail(const std::string& what);
    // Opens the demuxer and the decoder of the file's video stream; indexed tells whether the
    // file brought an index for it. With hideIndex the demuxer does not see the file's indexes.
    bool OpenStream(const std::string& path, bool hideIndex, bool& indexed);
    // Whether the index the file brought points at its frames (a damaged one may not).
    bool IndexMatchesFrames(const std::string& path) const;
    // Fills the stream's index from the file's chunks; the number of entries.
    int IndexByWalking(const std::string& path);
    // Reads packets of the video stream until the decoder gives a picture; its frame time is
    // stored in picture_ and current_.
    bool DecodeOne();

    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0;
    int frameCount_ = 0;
    int current_ = -1;
    int picture_ = -1;
    int64_t decoded_ = 0;
    std::string error_;
};

}  // namespace platform
