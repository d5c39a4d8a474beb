// Numbers of the dialogs and controls of NORVI's windows.
#pragma once

namespace dvr {

enum DialogId : int {
    IDD_ABOUTBOX = 100,
    IDD_DVR_MAIN = 102,
    IDD_USER_CONFIRM = 130,
};

enum ControlId : int {
    IDC_CAMERA_ON = 1004,
    IDC_CAMERA_OFF = 1005,
    IDC_CHANNEL1 = 1006,  // 1006-1009: channels 1-4
    IDC_RECORD = 1015,
    IDC_LARGE = 1018,
    IDC_PASSWORD_EDIT = 1041,
    IDC_EXIT_TIME_LABEL = 1061,
    IDC_CASE_LABEL = 1067,
    IDC_DEFAULT_PASSWORD_LABEL = 1068,
};

enum SystemCommand : int { IDM_ABOUTBOX = 0x10 };

constexpr int kIconResource = 128;
constexpr int kSkinResource = 132;

}  // namespace dvr
