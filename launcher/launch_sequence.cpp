/*
 * Starts the recorder program, first checking the added service's sign-in when the registry
 * switches that service on. The stored account and digest are checked against the member server.
 * If the server gives no answer, the failure is shown and recorded. If the stored sign-in is not a
 * member's, the sign-in form runs. The recorder starts in every case, and a failed start is
 * reported with exit code 1.
 */
#include "launcher/launch_sequence.h"

#include <cstdio>
#include <optional>

#include "dvr/remote/service_sign_in.h"
#include "launcher/launcher_messages.h"
#include "launcher/string_ids.h"
#include "platform/child_process.h"
#include "platform/program_folder.h"

namespace lumvik {

namespace {

// Any value other than exactly "1", including a missing one, counts as switched off.
bool AddedServiceOn(const platform::RegistryStore& registry) {
    const std::optional<platform::RegistryKey> key =
        registry.OpenOrCreateKey(dvr::kAddedServiceKey);
    return key && key->QueryValue(dvr::kAddedServiceValue) == "1";
}

void SignInToAddedService(const LauncherEnvironment& environment,
                          const SignInFormRunner& showForm) {
    SignInRecord record(environment.programFolder + dvr::kServiceSignInFile);
    std::string error;
    std::optional<MemberDirectory> directory;
    std::optional<bool> storedSignInHolds;
    if (const auto login = ReadMemberLogin(environment.programFolder, &error)) {
        directory.emplace(*login);
        // Left empty when the member login cannot be read or the server gives no answer.
        storedSignInHolds =
            directory->IsMember(record.StoredAccount(), record.StoredDigest(), &error);
    }
    if (!storedSignInHolds) {
        std::fprintf(stderr, "Lumvik: the member server cannot be reached: %s\n", error.c_str());
        ShowLauncherMessage(nullptr, IDS_SERVER_FAILURE);
        // Only the check field is written, and the sign-in form is skipped.
        record.WriteCheck(SignInCheck::Failed);
        return;
    }
    if (!*storedSignInHolds) {
        showForm(*directory, record);
    }
}

}  // namespace

LauncherEnvironment LauncherEnvironment::ForThisMachine() {
    return {platform::ProgramFolder(), platform::RegistryStore::ForCurrentUser()};
}

int RunLauncher(const LauncherEnvironment& environment, const SignInFormRunner& showForm) {
    if (AddedServiceOn(environment.registry)) {
        SignInToAddedService(environment, showForm);
    }
    const std::string norvi = environment.programFolder + kNorviProgram;
    // StartProgram returning 0 counts as failure.
    if (platform::StartProgram(norvi) == 0) {
        ShowLauncherMessage(nullptr, IDS_NORVI_NOT_STARTED, norvi);
        return 1;
    }
    return 0;
}

}  // namespace lumvik
