#include "resources/strings/norvi_strings.h"

#include <span>

namespace resources {

// Each language's table lives in its own file; these hand out its entries.
namespace norvi_tables {
std::span<const platform::StringEntry> English();
std::span<const platform::StringEntry> Korean();
std::span<const platform::StringEntry> Japanese();
}  // namespace norvi_tables

platform::StringTables NorviStringTables() {
    return {norvi_tables::English(), norvi_tables::Korean(), norvi_tables::Japanese()};
}

}  // namespace resources
