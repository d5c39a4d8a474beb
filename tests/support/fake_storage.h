// A storage whose free space the test sets; every absolute path is a fixed drive unless the
// test says otherwise.
#pragma once

#include <optional>
#include <string>

#include "platform/storage.h"

namespace testing_support {

class FakeStorage : public platform::Storage {
public:
    std::optional<uint64_t> freeBytes = uint64_t(50) * 1024 * 1024 * 1024;
    std::string rejectedPrefix;  // roots starting with this are not fixed drives

    std::optional<platform::DiskFree> QueryFree(const std::string& path) const override {
        if (!freeBytes || path.empty()) {
            return std::nullopt;
        }
        return platform::DiskFree{*freeBytes, *freeBytes * 2};
    }
    bool IsFixedDrive(const std::string& path) const override {
        if (!rejectedPrefix.empty() && path.rfind(rejectedPrefix, 0) == 0) {
            return false;
        }
        return platform::Storage::IsFixedDrive(path);
    }
};

}  // namespace testing_support
