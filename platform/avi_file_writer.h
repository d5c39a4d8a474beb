// Stands in for the Windows AVIFile interface (AVIFileOpen, AVIFileCreateStream,
// AVIMakeCompressedStream, AVIStreamWrite, AVIStreamRelease): one AVI file with one compressed
// video stream, written with libavformat's AVI muxer from bottom-up 24-bit BGR frames encoded by a
// VideoEncoder session. Past 1 GiB the muxer goes on in OpenDML extension chunks (RIFF AVIX with
// their own indexes), so long recordings stay valid.
//
// Every frame is pushed to the operating system as soon as it is written, so a process that dies
// leaves a file that holds every frame written and lacks only the index and the final sizes;
// RepairAviFile gives such a file both. With a FileFlusher the data also reaches the disk at
// least once a period, so a power cut leaves such a file as well; Close syncs the finished file
// before it returns, so the caller may rename it at once. While open, the file is held under a
// flock (FileHeldOpen tells).
//
// Not thread-safe: the caller serialises the calls on one writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap_types.h"
#include "platform/file_flusher.h"
#include "platform/video_encoder.h"

namespace platform {

enum class AviWriteResult {
    kWritten,
    kFailed,   // bad input, no open file, or the file cannot be written
    kNoSpace,  // the file system has no room left for it (ENOSPC, quota, file size limit)
};

struct AviStreamSettings {
    int width = 0;
    int height = 0;
    int frameRate = 0;  // frames per second: the stream plays at scale 1 / this rate
    uint32_t fourCC = MakeFourCC('M', 'P', '4', '3');
    int quality = 10000;  // Video for Windows scale; see QualityToQuantiser
    int keyFrameInterval = 20;
};

class AviFileWriter {
public:
    AviFileWriter();
    // Closes an open file.
    ~AviFileWriter();
    AviFileWriter(const AviFileWriter&) = delete;
    AviFileWriter& operator=(const AviFileWriter&) = delete;

    // Creates (or truncates) the file and writes its headers; false with Error() saying why. The
    // folder must exist. An open file is closed first.
    bool Open(const std::string& path, const AviStreamSettings& settings);
    // Files opened from now on are flushed by this flusher (which must outlive them), with the
    // file's folder and the two above it (which a new recording may just have made).
    void SetFlusher(FileFlusher* flusher) { flusher_ = flusher; }

    // Appends one bottom-up BGR24 frame of exactly FrameSize() bytes. The writer keeps room on
    // the disk for the file's index ahead of its frames: when the disk cannot give room for a
    // frame and the index after it, the frame is refused with kNoSpace before anything of it is
    // written, and Close still finishes the file with its index. A frame of another size is
    // refused and the file stays usable; once a write to the file has failed, the file takes no
    // more frames (a later frame would refer to the lost one) and Close keeps what was written
    // before.
    AviWriteResult WriteFrame(const uint8_t* bits, size_t size);

    // Shows the last frame written for `count` more frame times without encoding it again: each
    // repeat is an empty chunk, which AVI players show as the frame before it. Fails when no
    // frame has been written yet or the file cannot be written.
    AviWriteResult RepeatFrame(int count);

    // Finishes the file: the last packets, the index and the sizes, synced to the disk. When the
    // file could not be
    // written to the end, it is cut back to the last whole frame written, which leaves a file
    // without index that players read to its end (and RepairAviFile completes), and false is
    // returned. Closing a closed writer returns false.
    bool Close();

    bool IsOpen() const;
    const std::string& Path() const { return path_; }
    const AviStreamSettings& Settings() const { return settings_; }
    // Frame times in the file: frames written plus their repeats.
    int64_t FramesWritten() const { return frames_; }
    size_t FrameSize() const { return DibStride(settings_.width) * size_t(settings_.height); }
    const std::string& Error() const { return error_; }

private:
    struct Muxer;
    AviWriteResult Fail(int error, const char* what);
    bool WritePackets(std::vector<EncodedPacket>& packets);
    void HoldFile();
    void ReleaseFile();
    // Keeps room on the disk for comingBytes and the index of frameTimesAfter frame times; false
    // when the disk has none left.
    bool Reserve(int64_t comingBytes, int64_t frameTimesAfter);

    std::unique_ptr<Muxer> muxer_;
    VideoEncoder encoder_;
    AviStreamSettings settings_;
    std::string path_;
    int64_t frames_ = 0;         // frame times in the file, repeats included
    int64_t repeatedSoFar_ = 0;  // repeats written: the encoder's frame count lags by these
    int64_t wholeSize_ = 0;      // file bytes up to the end of the last frame that reached the disk
    AviWriteResult broken_ = AviWriteResult::kWritten;  // how the file failed, if it did
    std::string error_;
    FileFlusher* flusher_ = nullptr;
    int fd_ = -1;              // our own descriptor of the file: lock, flushes, final sync
    int flushHandle_ = 0;      // the file's place with the flusher
    int64_t reservedEnd_ = 0;  // the disk holds room for the file up to here
    bool reserving_ = true;    // false where the file system cannot keep room ahead
    bool refused_ = false;     // a frame was refused for want of room, before any byte of it
};

enum class AviRepair {
    kRepaired,  // the file now has its index and sizes
    kNoFrame,   // nothing in it can be played: no frame could be read
    kFailed,    // frames were found but the repaired file could not be written or put in place
};

// Rewrites an AVI file whose writer died before closing it (no index, wrong sizes) by copying its
// packets, unchanged, into a new file in the same folder that then replaces it. Key frames are
// found from the pictures' own headers where the index that named them is missing; repeated
// frames (empty chunks) keep their places. Unless it says kRepaired the file is left as it was
// (a read-only folder, a full disk). The repaired file is on the disk before it takes the
// original's place, and the folder is synced after. Never throws.
AviRepair RepairAviFile(const std::string& path);

}  // namespace platform
