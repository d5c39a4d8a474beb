// The AVI fuzz targets' seeds: short recordings made by the recorder (CAviRecorder, as a
// channel records at 320x240), then cut where a crash or a full disk cuts a file and damaged
// where a bad disk or a hand-made file differs. Each seed is "R" and the file's bytes, which
// the targets take as the file itself.
//
//     norvi_fuzz_seeds FOLDER   writes FOLDER/avi_reader_fuzzer/* and FOLDER/avi_repair_fuzzer/*
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvr/video/avi_recorder.h"
#include "dvr/video/frame_format.h"

namespace {

namespace fs = std::filesystem;

// A flat picture with a small square that moves a little each frame: tiny encoded frames, and
// predicted frames that differ from their key frame.
std::vector<uint8_t> Picture(int n) {
    std::vector<uint8_t> bits(dvr::kSmallFrameBytes, 0x60);
    const std::size_t row = std::size_t(dvr::kSmallWidth) * 3;
    for (int y = 100; y < 124; ++y) {
        for (int x = 40 + 8 * n; x < 64 + 8 * n; ++x) {
            uint8_t* pixel = &bits[std::size_t(y) * row + std::size_t(x) * 3];
            pixel[0] = 0x20;
            pixel[1] = 0xC0;
            pixel[2] = uint8_t(0x40 + 16 * n);
        }
    }
    return bits;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A recording of `frames` frames with a repeat after the third, closed as the recorder closes
// its files.
std::string Recording(const fs::path& folder, int frames) {
    const std::string name = "seed" + std::to_string(frames) + ".avi";
    dvr::CAviRecorder recorder;
    recorder.InitBitmapHeaders();
    recorder.InitCompressOptions(dvr::kSmallWidth, dvr::kSmallHeight, 1);
    recorder.OpenFile(5.0f, folder.string() + "/", name, 1, 1, 5);
    if (recorder.LastOpenFailed(1)) {
        std::fprintf(stderr, "norvi_fuzz_seeds: the recorder could not open %s\n", name.c_str());
        std::exit(1);
    }
    for (int n = 0; n < frames; ++n) {
        const std::vector<uint8_t> bits = Picture(n);
        recorder.WriteFrame(bits.data(), 1, long(bits.size()));
        if (n == 2) {
            recorder.RepeatFrame(1, 2);
        }
    }
    recorder.CloseFile(1);
    return ReadAll(folder / name);
}

void PutLittle32(std::string& file, std::size_t at, uint32_t value) {
    if (at + 4 <= file.size()) {
        for (int i = 0; i < 4; ++i) {
            file[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
        }
    }
}

// The offset of the first `tag` at or after `from`; the file's size when there is none.
std::size_t Find(const std::string& file, const char* tag, std::size_t from = 0) {
    const std::size_t at = file.find(tag, from);
    return at == std::string::npos ? file.size() : at;
}

// The file cut before the index, as a crash leaves it.
std::string BeforeIndex(const std::string& closed) {
    return closed.substr(0, Find(closed, "idx1"));
}

// The same bytes with one little-endian field replaced, `offset` bytes from `tag` (a size field
// sits 4 bytes after its tag, or 4 before a list's type).
std::string WithField(std::string file, const char* tag, long offset, uint32_t value) {
    const std::size_t at = Find(file, tag);
    if (at < file.size() && long(at) + offset >= 0) {
        PutLittle32(file, std::size_t(long(at) + offset), value);
    }
    return file;
}

class SeedFolder {
public:
    SeedFolder(const fs::path& root, const char* target) : folder_(root / target) {
        fs::create_directories(folder_);
    }
    void Add(const char* name, const std::string& file) {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out << 'R' << file;
        if (!out) {
            std::fprintf(stderr, "norvi_fuzz_seeds: cannot write %s\n", name);
            std::exit(1);
        }
    }

private:
    fs::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path work = root / "recordings";
    fs::create_directories(work);
    const std::string closed = Recording(work, 6);
    const std::string single = Recording(work, 1);
    const std::string leftover = BeforeIndex(closed);
    const std::size_t movi = Find(closed, "movi");
    const std::size_t secondFrame = Find(closed, "00dc", Find(closed, "00dc", movi) + 4);

    SeedFolder reader(root, "avi_reader_fuzzer");
    reader.Add("closed", closed);
    reader.Add("one-frame", single);
    reader.Add("no-index", leftover);
    reader.Add("cut-in-headers", closed.substr(0, movi / 2));
    reader.Add("cut-in-second-frame", closed.substr(0, secondFrame + 12));
    reader.Add("cut-in-index", closed.substr(0, Find(closed, "idx1") + 20));
    // Counts and sizes that promise more than the file holds.
    reader.Add("frame-count-huge", WithField(closed, "avih", 24, 0x7FFFFFFF));
    reader.Add("stream-length-huge", WithField(closed, "strh", 40, 0xFFFFFFF0));
    reader.Add("picture-width-huge", WithField(closed, "strf", 12, 0x40000000));
    reader.Add("picture-height-negative", WithField(closed, "strf", 16, 0x80000000));
    reader.Add("frame-size-huge", WithField(closed, "00dc", 4, 0xFFFFFFF0));
    reader.Add("index-size-huge", WithField(closed, "idx1", 4, 0x7FFFFFF0));
    reader.Add("index-offset-past-end", WithField(closed, "idx1", 16, 0x7FFFFFF0));
    reader.Add("riff-size-zero", WithField(closed, "RIFF", 4, 0));

    SeedFolder repair(root, "avi_repair_fuzzer");
    repair.Add("no-index", leftover);
    repair.Add("closed", closed);
    repair.Add("one-frame-no-index", BeforeIndex(single));
    repair.Add("cut-in-last-frame", leftover.substr(0, leftover.size() - 7));
    repair.Add("cut-after-list", closed.substr(0, movi + 4));
    repair.Add("frame-size-huge", WithField(leftover, "00dc", 4, 0xFFFFFFF0));
    repair.Add("movi-size-huge", WithField(leftover, "movi", -4, 0x7FFFFFF0));
    repair.Add("riff-size-zero", WithField(leftover, "RIFF", 4, 0));
    repair.Add("frame-count-huge", WithField(leftover, "avih", 24, 0x7FFFFFFF));

    fs::remove_all(work);
    return 0;
}
