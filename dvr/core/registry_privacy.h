// The registry holds the password and the alert numbers. A file left open to other users (as
// an older version made it) is closed to them when a program starts, and the day log says so
// once, in the program's own words.
#pragma once

#include <string>

#include "dvr/core/event_log.h"
#include "platform/registry_store.h"

namespace dvr {

void MakeRegistryPrivate(const platform::RegistryStore& registry, const EventLogWriter& log,
                         const std::string& tightenedText, const std::string& failedText);

}  // namespace dvr
