/*
 * Settles each OK press against the lookup's answer, counting wrong attempts and writing each
 * ending outcome to the sign-in record.
 */
#include "launcher/member_sign_in.h"

namespace lumvik {

SignInStep MemberSignIn::Settle(const std::string& account, const std::string& digest,
                                std::optional<bool> found) {
    if (!found) {
        return SignInStep::ServerError;
    }
    if (*found) {
        record_.WriteSignedIn(account, digest);
        return SignInStep::Accepted;
    }
    // failureCount_ starts at 1, so wrong answers at counts 1 and 2 give TryAgain and the one at
    // count 3 gives Refused.
    if (failureCount_ >= kAttempts) {
        record_.WriteCheck(SignInCheck::Failed);
        return SignInStep::Refused;
    }
    ++failureCount_;
    return SignInStep::TryAgain;
}

void MemberSignIn::Cancel() {
    record_.WriteCheck(SignInCheck::Cancelled);
}

}  // namespace lumvik
