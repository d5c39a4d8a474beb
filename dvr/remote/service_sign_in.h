// The added service's sign-in as the launcher leaves it in "MSET.ini" ([SIGN] CHK, ID, PWD):
// read once at start-up to decide whether the remote servers start, and the account that the
// alert requests name.
#pragma once

#include <string>

namespace dvr {

constexpr const char* kServiceSignInFile = "MSET.ini";
constexpr const char* kServiceSignInSection = "SIGN";
// The added-service switch: "1" when the service is in use, "2" when it is not.
constexpr const char* kAddedServiceKey = "Software\\KeldoReriZov\\WebService";
constexpr const char* kAddedServiceValue = "DATA";
constexpr const char* kNoServiceAccount = "ERROR";  // what the alert senders read without one

enum ServiceSignInResult : int { kServiceNotSignedIn = 1, kServiceSignedIn = 2 };

struct ServiceSignIn {
    int result = kServiceNotSignedIn;
    std::string account;         // up to 15 characters
    std::string passwordDigest;  // up to 32 hexadecimal digits
};

// The start-up reading: signed in when CHK is "1" and both ID and PWD hold a value. A CHK of
// "0" (the last sign-in failed) answers "not signed in" and is turned into "1", so the next
// start signs in with the stored account. A missing file answers "not signed in" and stays
// missing.
ServiceSignIn ReadServiceSignIn(const std::string& path);

// The account the alert requests name: [SIGN] ID, or kNoServiceAccount when the file, the
// key or its value is missing (an empty ID is what switching the service off leaves).
std::string ReadAlertAccount(const std::string& path);

}  // namespace dvr
