/*
 * Asks the registry store to close its file to other users. A kEventSystem entry is written only
 * when the file was tightened or could not be made private, using the caller's wording followed by
 * the registry file path. A file that is already private logs nothing.
 */
#include "dvr/core/registry_privacy.h"

namespace dvr {

void MakeRegistryPrivate(const platform::RegistryStore& registry, const EventLogWriter& log,
                         const std::string& tightenedText, const std::string& failedText) {
    const platform::RegistryPrivacy privacy = registry.MakePrivate();
    if (privacy == platform::RegistryPrivacy::Private) {
        return;
    }
    const std::string& text =
        privacy == platform::RegistryPrivacy::Tightened ? tightenedText : failedText;
    log.Write(kEventSystem, 0, Blank(text + ": " + registry.filePath()));
}

}  // namespace dvr
