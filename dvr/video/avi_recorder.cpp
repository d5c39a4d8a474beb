/*
 * Writes each channel's frames into AVI files through two sets of per-channel slots, main_ and
 * backup_. Each set has its own lock, and the compression options are guarded by g_csAvi. OpenFile
 * and OpenBackupFile choose the picture size, then Open finishes the slot's old file, creates the
 * folder, builds the stream settings from the channel's options and opens a writer. WriteFrame and
 * RepeatFrame append through Write and Repeat, which update the frame count through Account.
 * CloseFile and CloseBackupFile finish a file, and the queries read frames, openFailed and
 * diskFull under the set's lock. A write or repeat before a successful open returns false.
 */
#include "dvr/video/avi_recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace dvr {

platform::CriticalSection g_csAvi;
platform::CriticalSection g_csAviBackup;

namespace {

constexpr uint32_t kStreamTypeVideo = platform::MakeFourCC('v', 'i', 'd', 's');
constexpr uint32_t kHandlerMP43 = platform::MakeFourCC('M', 'P', '4', '3');

CAviRecorder::CompressOptions DefaultOptions() {
    CAviRecorder::CompressOptions options;
    options.streamType = kStreamTypeVideo;
    options.handler = kHandlerMP43;
    // A key frame every 20 frames. Open uses this only while kCompressKeyFrames is set.
    options.keyFrameEvery = 20;
    options.quality = 10000;
    options.bytesPerSecond = 0;
    options.flags = CAviRecorder::kCompressKeyFrames | CAviRecorder::kCompressValid;
    return options;
}

platform::BITMAPINFOHEADER InputHeader(int width, int height) {
    platform::BITMAPINFOHEADER header = platform::Bgr24Header(width, height);
    header.biClrUsed = 256;  // as the recorder's input headers always said
    return header;
}

}  // namespace

CAviRecorder::CAviRecorder() {
    // Ready before InitCompressOptions, so an early open still gets a usable stream.
    for (CompressOptions& options : options_) {
        options = DefaultOptions();
    }
}

CAviRecorder::~CAviRecorder() {
    // Finishes every open file of both sets, so recordings cut short by destruction stay playable.
    for (int channel = 0; channel < kSlots; ++channel) {
        CloseFile(channel);
        CloseBackupFile(channel);
    }
}

void CAviRecorder::InitBitmapHeaders() {
    small_ = InputHeader(320, 240);
    large_ = InputHeader(640, 480);
}

void CAviRecorder::InitCompressOptions(int /*width*/, int /*height*/, int channel) {
    if (!ValidChannel(channel)) {
        return;
    }
    std::lock_guard lock(g_csAvi);
    // The width and height are ignored, so this only resets the channel to the defaults.
    options_[channel] = DefaultOptions();
}

// The rate comes from the recordRate given to each open, so this call changes nothing.
void CAviRecorder::SetFrameRate(int /*channel*/, int /*fps*/) {}

CAviRecorder::CompressOptions CAviRecorder::Options(int channel) const {
    std::lock_guard lock(g_csAvi);
    // An invalid channel gives value-initialised options.
    return ValidChannel(channel) ? options_[channel] : CompressOptions{};
}

void CAviRecorder::OpenFile(float /*captureRate*/, const std::string& folder,
                            const std::string& fileName, int channel, int resolution,
                            int recordRate) {
    // Resolution 1 means 320x240 and 2 means 640x480. Any other value closes the main file and
    // marks the open as failed.
    if (resolution == 1) {
        Open(main_, folder, fileName, channel, 320, 240, recordRate);
    } else if (resolution == 2) {
        Open(main_, folder, fileName, channel, 640, 480, recordRate);
    } else if (ValidChannel(channel)) {
        // No picture size to make a stream of.
        std::lock_guard lock(main_.lock);
        Close(main_, channel);
        main_.channels[channel].openFailed = true;
    }
}

void CAviRecorder::OpenBackupFile(const std::string& folder, const std::string& fileName,
                                  int channel, int resolution, int recordRate) {
    // Unlike the main file, any resolution other than 2 gives a 320x240 backup. For example,
    // resolution 0 still opens one.
    const bool large = resolution == 2;
    Open(backup_, folder, fileName, channel, large ? 640 : 320, large ? 480 : 240, recordRate);
}

void CAviRecorder::Open(FileSet& set, const std::string& folder, const std::string& fileName,
                        int channel, int width, int height, int recordRate) {
    if (!ValidChannel(channel)) {
        return;
    }
    // Read apart from the set's lock: the backup set never holds both locks.
    const CompressOptions options = Options(channel);

    std::lock_guard lock(set.lock);
    Slot& slot = set.channels[channel];
    // The file still open is finished, not dropped: it stays playable.
    Close(set, channel);
    // The slot is marked failed up front, so every early return below leaves it failed. A new open
    // also clears an earlier disk-full mark.
    slot.openFailed = true;
    slot.diskFull = false;

    // One level only: a missing parent makes the open fail below.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return;
    }
    if ((options.flags & kCompressValid) == 0) {
        return;
    }
    platform::AviStreamSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frameRate = recordRate;
    settings.fourCC = options.handler;
    settings.quality = options.quality;
    // With the defaults the interval is 20. If the flag is cleared or the count is 0 or less,
    // every frame is a key frame (an interval of 1).
    settings.keyFrameInterval =
        (options.flags & kCompressKeyFrames) != 0 && options.keyFrameEvery > 0
            ? options.keyFrameEvery
            : 1;
    auto file = std::make_unique<platform::AviFileWriter>();
    file->SetFlusher(&flusher_);
    // fileName is appended straight to folder, so folder must end with a path separator.
    if (!file->Open(folder + fileName, settings)) {
        return;
    }
    slot.file = std::move(file);
    // The count restarts with each new file and is cleared only once the writer has opened.
    slot.frames = 0;
    slot.openFailed = false;
}

// Counts what a write or repeat added to the file, or notes a lack of room.
bool CAviRecorder::Account(Slot& slot, platform::AviWriteResult result, int frameTimes) {
    switch (result) {
        case platform::AviWriteResult::kWritten:
            // A repeat adds its count: for example, RepeatFrame(ch, 3) adds 3 frames. A written
            // frame adds 1.
            slot.frames += frameTimes;
            return true;
        case platform::AviWriteResult::kNoSpace:
            // Only a lack of room sets diskFull. A plain failure returns false and leaves the
            // flags unchanged.
            slot.diskFull = true;
            return false;
        case platform::AviWriteResult::kFailed:
            break;
    }
    return false;
}

bool CAviRecorder::Write(FileSet& set, const uint8_t* bits, int channel, long size) {
    if (!ValidChannel(channel)) {
        return false;
    }
    if (bits == nullptr) {
        // A null frame writes nothing and reports success without taking the lock.
        return true;
    }
    std::lock_guard lock(set.lock);
    Slot& slot = set.channels[channel];
    // A write with no open file, or with a negative size, fails without touching the counters.
    if (!slot.file || size < 0) {
        return false;
    }
    return Account(slot, slot.file->WriteFrame(bits, size_t(size)), 1);
}

bool CAviRecorder::Repeat(FileSet& set, int channel, int count) {
    if (!ValidChannel(channel)) {
        return false;
    }
    std::lock_guard lock(set.lock);
    Slot& slot = set.channels[channel];
    if (!slot.file || count < 0) {
        return false;
    }
    return Account(slot, slot.file->RepeatFrame(count), count);
}

void CAviRecorder::Close(FileSet& set, int channel) {
    if (!ValidChannel(channel)) {
        return;
    }
    std::lock_guard lock(set.lock);
    Slot& slot = set.channels[channel];
    // The count is cleared even when no file is open.
    slot.frames = 0;
    if (slot.file) {
        // A file that ran out of room is cut back to its last whole frame by its close.
        slot.file->Close();
        slot.file.reset();
    }
}

bool CAviRecorder::WriteFrame(const uint8_t* bits, int channel, long size) {
    return Write(main_, bits, channel, size);
}

bool CAviRecorder::WriteBackupFrameCh1(const uint8_t* bits, int channel, long size) {
    // Each backup entry accepts only the channel number it is named for and refuses any other.
    return channel == 1 && Write(backup_, bits, channel, size);
}

bool CAviRecorder::WriteBackupFrameCh2(const uint8_t* bits, int channel, long size) {
    return channel == 2 && Write(backup_, bits, channel, size);
}

bool CAviRecorder::WriteBackupFrameCh3(const uint8_t* bits, int channel, long size) {
    return channel == 3 && Write(backup_, bits, channel, size);
}

bool CAviRecorder::WriteBackupFrameCh4(const uint8_t* bits, int channel, long size) {
    return channel == 4 && Write(backup_, bits, channel, size);
}

bool CAviRecorder::RepeatFrame(int channel, int count) {
    return Repeat(main_, channel, count);
}

bool CAviRecorder::RepeatBackupFrame(int channel, int count) {
    return Repeat(backup_, channel, count);
}

void CAviRecorder::CloseFile(int channel) {
    Close(main_, channel);
}

void CAviRecorder::CloseBackupFile(int channel) {
    Close(backup_, channel);
}

template <typename Read>
auto CAviRecorder::Query(const FileSet& set, int channel, Read read) const {
    std::lock_guard lock(set.lock);
    // The lock is taken before the channel check. An invalid channel reads as 0 frames or false.
    return ValidChannel(channel) ? read(set.channels[channel]) : decltype(read(set.channels[0])){};
}

int32_t CAviRecorder::MainFrameCount(int channel) const {
    return Query(main_, channel, [](const Slot& slot) { return slot.frames; });
}

int32_t CAviRecorder::BackupFrameCount(int channel) const {
    return Query(backup_, channel, [](const Slot& slot) { return slot.frames; });
}

bool CAviRecorder::LastOpenFailed(int channel) const {
    return Query(main_, channel, [](const Slot& slot) { return slot.openFailed; });
}

bool CAviRecorder::LastBackupOpenFailed(int channel) const {
    return Query(backup_, channel, [](const Slot& slot) { return slot.openFailed; });
}

bool CAviRecorder::MainDiskFull(int channel) const {
    return Query(main_, channel, [](const Slot& slot) { return slot.diskFull; });
}

bool CAviRecorder::BackupDiskFull(int channel) const {
    return Query(backup_, channel, [](const Slot& slot) { return slot.diskFull; });
}

}  // namespace dvr
