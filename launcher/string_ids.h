// Numbers of Lumvik's string table that the code loads.
#pragma once

namespace lumvik {

enum StringId : int {
    // The sign-in form, in every language.
    IDS_SIGN_IN_CAPTION = 1,
    IDS_ID_LABEL = 2,
    IDS_PASSWORD_LABEL = 3,
    IDS_OK = 4,
    IDS_CANCEL = 5,
    IDS_MESSAGE_CAPTION = 6,
    // Messages: Korean for a Korean system, English for every other.
    IDS_WRONG_ID_OR_PASSWORD = 11,
    IDS_SIGN_IN_REFUSED = 12,
    IDS_SERVER_FAILURE = 13,
    IDS_MEMBER_QUERY_FAILED = 14,
    IDS_NORVI_NOT_STARTED = 15,
};

}  // namespace lumvik
