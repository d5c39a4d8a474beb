// The stored-text codec: texts kept in the registry (the password, the alert numbers) are
// stored with each digit and Latin letter replaced by its partner in a fixed one-to-one
// table, so they are not stored as typed. Every other byte passes unchanged, and the result
// has the input's length. Both programs link this one table.
#pragma once

#include <string>

namespace dvr {

class CCharMapper {
public:
    virtual ~CCharMapper() = default;
    std::string Encode(const std::string& plain) const;
    std::string Decode(const std::string& stored) const;
};

}  // namespace dvr
