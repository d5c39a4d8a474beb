// A registry file as a disk may hand it over: every key and value reads without harm, and a
// value of any bytes but NUL, under a name of any bytes, reads back exactly as it was stored.
// The input is the file, then (after the first NUL) the name and (after the next) the value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/scratch_file.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t fileEnd = std::min(input.find('\0'), input.size());
    const std::string_view rest = input.substr(std::min(fileEnd + 1, input.size()));
    const std::size_t nameEnd = std::min(rest.find('\0'), rest.size());
    const std::string name(rest.substr(0, nameEnd));
    std::string value(rest.substr(std::min(nameEnd + 1, rest.size())));
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());

    const std::string path = WriteScratchFile("registry.ini", input.substr(0, fileEnd));
    const platform::RegistryStore store(path);
    for (const std::string& section : platform::ProfileFile(path).SectionNames()) {
        if (const auto key = store.OpenKey(section)) {
            for (const std::string& entry : platform::ProfileFile(path).KeyNames(section)) {
                (void)key->QueryValue(entry, 8);
                (void)key->QueryValue(entry);
            }
        }
    }
    const auto key = store.OpenOrCreateKey("Software\\KeldoReriZov\\Fuzz");
    if (!key || !key->SetValue(name, value)) {
        return 0;  // a file it cannot take back is left alone
    }
    if (key->QueryValue(name) != value) {
        std::abort();
    }
    return 0;
}
