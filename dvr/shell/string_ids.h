// Numbers of NORVI's string table that the code loads.
#pragma once

namespace dvr {

// Each value is a fixed number in the string table, not a position. The entries are not in numeric
// order, as 107 sits after 243, so only the number assigned to each name matters.
enum StringId : int {
    IDS_ABOUT_MENU = 101,
    IDS_SOCKET_FAILURE = 103,
    IDS_PASSWORD_CAPTION = 109,
    IDS_PASSWORD_RETRY = 110,
    IDS_PASSWORD_EXIT = 111,
    IDS_LOCKED = 113,
    IDS_LOCKED_CAPTION = 114,
    IDS_MIN = 129,
    IDS_HR = 130,
    IDS_AFTER = 131,
    IDS_NONE = 136,
    IDS_DISK_SHORTAGE = 139,
    IDS_CODEC_SETUP = 215,
    IDS_INTRUDER = 229,
    IDS_APP_NAME = 232,
    IDS_FREE_SPACE = 243,
    IDS_RECORD_DIR_CAPTION = 107,
    IDS_SET_RECORD_DIR = 319,
    IDS_RECORD_FOLDER = 244,
    IDS_PROGRAM_START = 309,
    IDS_PROGRAM_EXIT = 310,
    IDS_SIREN_FILE = 413,
};

}  // namespace dvr
