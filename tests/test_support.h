// Shared helpers of the tests: a private temporary folder per test, and file helpers.
#pragma once

#include <filesystem>
#include <string>

#include "platform/strings.h"

namespace testing_support {

// A fresh folder under the suite's private temporary root, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Installs NORVI's tables in English for a test and gives back the language it found.
class ScopedEnglishTexts {
public:
    ScopedEnglishTexts();
    ~ScopedEnglishTexts();
    ScopedEnglishTexts(const ScopedEnglishTexts&) = delete;
    ScopedEnglishTexts& operator=(const ScopedEnglishTexts&) = delete;

private:
    platform::Language previous_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
