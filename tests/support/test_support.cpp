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
    return std::filesystem::path(home ? home : "/tmp") / "tmp";
}
}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = SuiteRoot() / (Numbered("t", ::getpid()) + Numbered("_", counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnglishTexts::ScopedEnglishTexts() : previous_(platform::Strings::CurrentLanguage()) {
    platform::Strings::Install(resources::NorviStringTables());
    platform::Strings::SetLanguage(platform::Language::English);
}

ScopedEnglishTexts::~ScopedEnglishTexts() {
    platform::Strings::SetLanguage(previous_);
}

std::string Numbered(const std::string& prefix, long long number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

std::string ReadFileBytes(const std::string& path) {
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
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            names.push_back(std::filesystem::relative(entry.path(), root).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
