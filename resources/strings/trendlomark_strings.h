// Trendlomark's string tables in English, Korean and Japanese: its messages and the texts of
// its dialogs.
#pragma once

#include "platform/strings.h"

namespace resources {

platform::StringTables TrendlomarkStringTables();

}  // namespace resources
