/*
 * Gives each test a fresh folder under the suite's private home, swaps in the English string
 * tables for a test's life, measures peak memory growth from /proc, and offers small text and file
 * helpers. TempDir names its folders after the process id plus a counter shared by every instance,
 * so folders made in one run differ from each other and from those of parallel runs.
 * FilesBelowWith only filters what FilesBelow walks.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "resources/strings/norvi_strings.h"

namespace testing_support {

namespace {
std::filesystem::path SuiteRoot() {
    // test_main points HOME at the suite's private folder before any test runs.
    const char* home = std::getenv("HOME");
    // Without HOME the root falls back to /tmp/tmp.
    return std::filesystem::path(home ? home : "/tmp") / "tmp";
}
}  // namespace

TempDir::TempDir() {
    // With pid 4100, successive folders are t4100_0, t4100_1 and so on; the remove_all clears any
    // leftover folder of the same name from an earlier process that had the same pid.
    static std::atomic<int> counter{0};
    path_ = SuiteRoot() / (Numbered("t", ::getpid()) + Numbered("_", counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The language is read before the tables are installed; the destructor restores only that
// language, not any earlier tables.
ScopedEnglishTexts::ScopedEnglishTexts() : previous_(platform::Strings::CurrentLanguage()) {
    platform::Strings::Install(resources::NorviStringTables());
    platform::Strings::SetLanguage(platform::Language::English);
}

ScopedEnglishTexts::~ScopedEnglishTexts() {
    platform::Strings::SetLanguage(previous_);
}

namespace {
// A field of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    // Reads word by word. When a word matches the field, the next number is the size in kB, so
    // "VmRSS: 20480 kB" gives 20.0. Other lines are skipped up to 1024 characters, and a missing
    // field gives 0.
    while (status >> key) {
        if (key == field) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}
}  // namespace

PeakResidentGrowth::PeakResidentGrowth() {
    // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    start_ = StatusMiB("VmRSS:");
}

double PeakResidentGrowth::MiB() const {
    // The peak since construction minus the resident size at that time: a start of 100 MiB and a
    // peak of 130 MiB give 30.
    return StatusMiB("VmHWM:") - start_;
}

std::string Numbered(const std::string& prefix, long long number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Searching again from at + 1 counts overlaps, so "aaa" holds "aa" twice.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string ReadFileBytes(const std::string& path) {
    // An unreadable file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FilesBelow(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    // The recorder may rename a file while the tree is walked: a file gone meanwhile is not
    // listed, never an error. The names are cut from the walked paths, which all begin with root.
    std::string top = fs::path(root).lexically_normal().string();
    // "/a/b/" stays "/a/b/" after normalising; the loop trims it to "/a/b", prefix is 5, and
    // "/a/b/x/y.avi" becomes "x/y.avi".
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    const std::size_t prefix = top.size() + 1;
    std::error_code error;
    // An error opening root or advancing the walk ends it and returns the names found so far; an
    // error on a single entry only skips that entry.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError)) {
            names.push_back(it->path().lexically_normal().string().substr(prefix));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FilesBelowWith(const std::string& root, const std::string& extension) {
    std::vector<std::string> files = FilesBelow(root);
    // extension() includes the dot and compares case-sensitively, so ".avi" keeps "a/b.avi" but
    // not "b.AVI" or "b.avi.tmp".
    std::erase_if(files, [&](const std::string& file) {
        return std::filesystem::path(file).extension() != extension;
    });
    return files;
}

}  // namespace testing_support
