// The sign-in form's rules without the window: each press of OK is settled from the member
// lookup's answer. A member found signs in; a wrong account or password may be retried twice,
// and the third refusal ends the sign-in as failed; a server that could not answer costs no
// attempt. Cancel ends it as cancelled. Every outcome that ends the sign-in is recorded.
#pragma once

#include <optional>
#include <string>

#include "launcher/sign_in_record.h"

namespace lumvik {

enum class SignInStep {
    Accepted,     // recorded as signed in; the form closes
    TryAgain,     // wrong account or password; the form stays open
    Refused,      // the third wrong attempt, recorded as failed; the form closes
    ServerError,  // the lookup failed; nothing recorded, the form stays open
};

class MemberSignIn {
public:
    static constexpr int kAttempts = 3;

    explicit MemberSignIn(SignInRecord& record) : record_(record) {}

    // One press of OK with the account as typed, the password's digest and the lookup's
    // answer (nullopt: the server could not answer).
    SignInStep Settle(const std::string& account, const std::string& digest,
                      std::optional<bool> found);
    void Cancel();

    // The attempt under way, 1 to kAttempts.
    int FailureCount() const { return failureCount_; }

private:
    SignInRecord& record_;
    int failureCount_ = 1;
};

}  // namespace lumvik
