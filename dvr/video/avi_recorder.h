// Writes the recorded video of channels 1 to 4 to MPEG-4 V3 ("MP43") AVI files: per channel a
// main file (under the record root) and a backup file (the same frames again under the backup
// root). Slots are indexed by channel, 0 to 4; slot 0 is never used by the recorder.
//
// Every open, write and close of the main set runs under g_csAvi, of the backup set under
// g_csAviBackup; callers that hold a channel's record lock or the rotation lock take it first.
// The recorder's own flush thread pushes every open file's data to the disk once a second, and
// a close returns only once the finished file is on the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/avi_file_writer.h"
#include "platform/bitmap_types.h"
#include "platform/file_flusher.h"
#include "platform/sync.h"

namespace dvr {

// Guards the main file set of every recorder.
extern platform::CriticalSection g_csAvi;
// Guards the backup file set: its writer (the recording thread) and its opener and closer (file
// changes, disk shortage) are different threads.
extern platform::CriticalSection g_csAviBackup;

class CAviRecorder {
public:
    static constexpr int kSlots = 5;

    // The options a file is compressed with (AVICOMPRESSOPTIONS).
    struct CompressOptions {
        uint32_t streamType = 0;  // "vids"
        uint32_t handler = 0;     // "MP43"
        int keyFrameEvery = 0;
        int quality = 0;
        int bytesPerSecond = 0;
        uint32_t flags = 0;  // AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID
    };
    static constexpr uint32_t kCompressKeyFrames = 0x4;
    static constexpr uint32_t kCompressValid = 0x8;

    CAviRecorder();
    virtual ~CAviRecorder();
    CAviRecorder(const CAviRecorder&) = delete;
    CAviRecorder& operator=(const CAviRecorder&) = delete;

    // Fills the 320x240 and 640x480 input headers.
    void InitBitmapHeaders();
    // Resets the compression options of the channel's slot. Files that are open keep the
    // options they were opened with and stay open; the new options take effect with the next
    // file. The width and height are accepted as the callers pass them and change nothing.
    void InitCompressOptions(int width, int height, int channel);
    // The record rate reaches a file only when it is opened; nothing to do here.
    void SetFrameRate(int channel, int fps);

    // Opens a new main file folder + fileName (the folder ends with '/'), creating the folder
    // (one level) if needed. Resolution 1 is 320x240, 2 is 640x480; any other value fails. A
    // file still open in the slot is finished first. The capture rate is not used. A failure
    // leaves the slot without file; LastOpenFailed says so until the next open.
    void OpenFile(float captureRate, const std::string& folder, const std::string& fileName,
                  int channel, int resolution, int recordRate);
    // The same for the backup set; any resolution but 2 is 320x240.
    void OpenBackupFile(const std::string& folder, const std::string& fileName, int channel,
                        int resolution, int recordRate);

    // Appends one bottom-up 24-bit frame of the open file's size. A null frame writes nothing and
    // succeeds; no open file, a frame of another size or a failed write give false. A write that
    // failed for lack of room also sets MainDiskFull, and the file takes no more frames.
    bool WriteFrame(const uint8_t* bits, int channel, long size);
    // The same for the backup file of channel 1 to 4; false unless channel is that channel.
    bool WriteBackupFrameCh1(const uint8_t* bits, int channel, long size);
    bool WriteBackupFrameCh2(const uint8_t* bits, int channel, long size);
    bool WriteBackupFrameCh3(const uint8_t* bits, int channel, long size);
    bool WriteBackupFrameCh4(const uint8_t* bits, int channel, long size);

    // Shows the frame written last for `count` more frame times without encoding it again (an
    // empty chunk each, which players show as the frame before it). False when the file has no
    // frame yet or cannot be written; a lack of room sets the disk-full flag as a write does.
    bool RepeatFrame(int channel, int count);
    bool RepeatBackupFrame(int channel, int count);

    // Finishes and releases the channel's file; its frame counter goes back to 0.
    void CloseFile(int channel);
    void CloseBackupFile(int channel);

    // Frame times written to the channel's open file, repeats included: the position of the
    // next frame.
    int32_t MainFrameCount(int channel) const;
    int32_t BackupFrameCount(int channel) const;
    bool LastOpenFailed(int channel) const;
    bool LastBackupOpenFailed(int channel) const;
    // Whether the open (or last) file of the channel ran out of room; cleared by the next open.
    bool MainDiskFull(int channel) const;
    bool BackupDiskFull(int channel) const;

    // The thread that flushes the open files (tests count its flushes, measurements turn it off).
    platform::FileFlusher& Flusher() { return flusher_; }

    const platform::BITMAPINFOHEADER& SmallHeader() const { return small_; }
    const platform::BITMAPINFOHEADER& LargeHeader() const { return large_; }
    CompressOptions Options(int channel) const;

private:
    struct Slot {
        std::unique_ptr<platform::AviFileWriter> file;
        int32_t frames = 0;
        bool openFailed = false;
        bool diskFull = false;
    };
    // One file set with the lock that guards it.
    struct FileSet {
        platform::CriticalSection& lock;
        Slot channels[kSlots];
    };

    static bool ValidChannel(int channel) { return channel >= 0 && channel < kSlots; }
    void Open(FileSet& set, const std::string& folder, const std::string& fileName, int channel,
              int width, int height, int recordRate);
    bool Write(FileSet& set, const uint8_t* bits, int channel, long size);
    bool Repeat(FileSet& set, int channel, int count);
    static bool Account(Slot& slot, platform::AviWriteResult result, int frameTimes);
    void Close(FileSet& set, int channel);
    template <typename Read>
    auto Query(const FileSet& set, int channel, Read read) const;

    // Before the file sets: it outlives every file they hold.
    platform::FileFlusher flusher_;
    FileSet main_{g_csAvi, {}};
    FileSet backup_{g_csAviBackup, {}};
    // Shared by both sets; read when a file is opened.
    CompressOptions options_[kSlots];
    platform::BITMAPINFOHEADER small_{};
    platform::BITMAPINFOHEADER large_{};
};

}  // namespace dvr
