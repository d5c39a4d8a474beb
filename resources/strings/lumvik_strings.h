// Lumvik's string tables in English, Korean and Japanese.
#pragma once

#include "platform/strings.h"

namespace resources {

platform::StringTables LumvikStringTables();

}  // namespace resources
