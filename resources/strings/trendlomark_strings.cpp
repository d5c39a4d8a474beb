#include "resources/strings/trendlomark_strings.h"

#include <span>

namespace resources {

// Each language's table lives in its own file; these hand out its entries.
namespace trendlomark_tables {
std::span<const platform::StringEntry> English();
std::span<const platform::StringEntry> Korean();
std::span<const platform::StringEntry> Japanese();
}  // namespace trendlomark_tables

platform::StringTables TrendlomarkStringTables() {
    return {trendlomark_tables::English(), trendlomark_tables::Korean(),
            trendlomark_tables::Japanese()};
}

}  // namespace resources
