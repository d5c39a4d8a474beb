// The file-reader targets hand the fuzzer's bytes to code that opens a path: one scratch folder
// per process, made on first use, reused by every input and removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

inline const std::string& ScratchFolder() {
    // Never destroyed: the removal at exit runs after the statics are gone.
    static const std::string& folder = *new std::string([] {
        // In memory where there is a memory file system: the settings files are synced to
        // the disk on every write, which would take most of each run.
        std::string pattern = "/dev/shm/norvi-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            pattern = "/tmp/norvi-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                std::abort();
            }
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return pattern;
    }());
    return folder;
}

// Writes the bytes as the file name in the scratch folder and returns its path.
inline std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}
