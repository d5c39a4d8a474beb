// Shared helpers of the tests: a private temporary folder per test, and file helpers.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// How far the resident memory rose above where it stood at the object's making (the process's
// peak counted anew from then), in MiB.
class PeakResidentGrowth {
public:
    PeakResidentGrowth();
    double MiB() const;

private:
    double start_ = 0;
};

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Sets the local time zone (an IANA name such as "Europe/Berlin") for the life of the object;
// local time in the programs follows it at once.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { ::tzset(); }
    ~ScopedTimeZone() {
        zone_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnv> zone_;
};

// prefix followed by the number, built by appending (the "literal" + std::to_string form
// trips a false -Wrestrict warning in GCC 12 at -O2).
std::string Numbered(const std::string& prefix, long long number);

std::string ReadFileBytes(const std::string& path);
// How many times part stands in text (overlaps counted).
int CountOf(const std::string& text, const std::string& part);
// Every file below root, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root);
// The same, only those whose name ends with the extension (".avi").
std::vector<std::string> FilesBelowWith(const std::string& root, const std::string& extension);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testing_support
