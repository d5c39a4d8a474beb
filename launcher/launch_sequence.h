// Lumvik's whole run. When the added service is switched on (the current user's registry,
// "Software\KeldoReriZov\WebService" value "DATA" = "1"), the sign-in stored in "MSET.ini" is
// checked against the member table: when it still holds nothing is written; when it does not,
// the sign-in form decides the outcome; when the member server cannot be reached, the user is
// told and the sign-in is recorded as failed. Then NORVI is started from the program folder,
// whatever the outcome. With the service switched off nothing is read or written but the
// switch itself.
#pragma once

#include <functional>
#include <string>

#include "launcher/member_directory.h"
#include "launcher/sign_in_record.h"
#include "platform/registry_store.h"

namespace lumvik {

constexpr const char* kNorviProgram = "NORVI.dll";

struct LauncherEnvironment {
    std::string programFolder;  // ends with '/'
    platform::RegistryStore registry;

    // This machine: the running program's folder and the current user's registry.
    static LauncherEnvironment ForThisMachine();
};

// Shows the sign-in form modally until it closes; the form records its outcome itself.
using SignInFormRunner = std::function<void(const MemberDirectory&, SignInRecord&)>;

// Returns the program's exit code: 0 once NORVI is started, 1 when it could not be (the user
// is told).
int RunLauncher(const LauncherEnvironment& environment, const SignInFormRunner& showForm);

}  // namespace lumvik
