// Settings files written by tests, section by section.
#pragma once

#include <map>
#include <string>

namespace testing_support {

// An INI text of the sections (name to their "KEY=value\r\n" lines), in name order.
inline std::string IniText(const std::map<std::string, std::string>& sections) {
    std::string text;
    for (const auto& [section, lines] : sections) {
        text += "[" + section + "]\r\n" + lines;
    }
    return text;
}

}  // namespace testing_support
