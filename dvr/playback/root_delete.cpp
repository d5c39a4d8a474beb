/*
 * Empties a recording root once CheckDeletableRoot has passed it. The check refuses the empty
 * path, a filesystem root, the home folder and anything that is not a folder, comparing paths
 * after resolving them where it can. DeleteRootContents lists the entries directly under the root,
 * then removes each one whole, counting removed items and failed entries.
 */
#include "dvr/playback/root_delete.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace dvr {

namespace fs = std::filesystem;

namespace {
fs::path Canonical(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    // When resolving fails, only the lexical form is compared, so "a/./b" and "a/b" still match.
    return error ? fs::path(path).lexically_normal() : canonical;
}
}  // namespace

RootRefusal CheckDeletableRoot(const std::string& root, const std::string& home) {
    if (root.empty()) {
        return RootRefusal::Empty;
    }
    const fs::path place = Canonical(root);
    // A path with nothing after its root, such as "/", is refused.
    if (place == place.root_path() || place.relative_path().empty()) {
        return RootRefusal::FilesystemRoot;
    }
    // Both sides are resolved the same way, so another spelling of the home folder is still
    // refused.
    if (!home.empty() && place == Canonical(home)) {
        return RootRefusal::HomeFolder;
    }
    std::error_code error;
    if (!fs::is_directory(place, error)) {
        return RootRefusal::NotAFolder;
    }
    return RootRefusal::None;
}

RootDeleteOutcome DeleteRootContents(const std::string& root, const std::string& home,
                                     const std::function<bool()>& keepGoing) {
    RootDeleteOutcome outcome;
    outcome.refusal = CheckDeletableRoot(root, home);
    if (outcome.refusal != RootRefusal::None) {
        return outcome;
    }
    std::error_code error;
    std::vector<fs::path> entries;
    // The entries are listed before any removal so that the directory is not changed while it is
    // being iterated. If listing fails, the list is empty and the outcome is all zero.
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        entries.push_back(entry.path());
    }
    for (const fs::path& entry : entries) {
        // A stop leaves the remaining entries untouched and uncounted.
        if (!keepGoing()) {
            break;
        }
        std::error_code removeError;
        const auto removed = fs::remove_all(entry, removeError);
        // remove_all reports failure both through the error code and by returning uintmax_t(-1);
        // either counts as one failed entry.
        if (removeError || removed == static_cast<std::uintmax_t>(-1)) {
            ++outcome.failed;
        } else {
            outcome.removed += int(removed);
        }
    }
    return outcome;
}

}  // namespace dvr
