// Deleting everything below a recording root (the player's "All File deletion"). The root
// itself stays, so the recorder can go on writing there; a root that is empty, the filesystem's
// root or the user's home folder is never emptied.
#pragma once

#include <functional>
#include <string>

namespace dvr {

enum class RootRefusal { None, Empty, FilesystemRoot, HomeFolder, NotAFolder };

// Why root may not be emptied, or None.
RootRefusal CheckDeletableRoot(const std::string& root, const std::string& home);

struct RootDeleteOutcome {
    RootRefusal refusal = RootRefusal::None;
    int removed = 0;  // files and folders removed
    int failed = 0;   // entries directly under the root that could not be removed
};

// Removes every entry below root; keepGoing is asked before each entry directly under it.
RootDeleteOutcome DeleteRootContents(const std::string& root, const std::string& home,
                                     const std::function<bool()>& keepGoing);

}  // namespace dvr
