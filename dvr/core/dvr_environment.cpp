/*
 * Takes the folder and registry by move; ForThisMachine supplies this machine's, and all other
 * members keep their declared defaults.
 */
#include "dvr/core/dvr_environment.h"

#include "platform/program_folder.h"

namespace dvr {

DvrEnvironment::DvrEnvironment(std::string folder, platform::RegistryStore store)
    : programFolder(std::move(folder)), registry(std::move(store)) {}

DvrEnvironment DvrEnvironment::ForThisMachine() {
    return DvrEnvironment(platform::ProgramFolder(), platform::RegistryStore::ForCurrentUser());
}

}  // namespace dvr
