// Numbers of the dialogs and controls of NORVI's windows.
#pragma once

namespace dvr {

enum DialogId : int {
    IDD_ABOUTBOX = 100,
    IDD_DVR_MAIN = 102,
    IDD_USER_CONFIRM = 130,
    IDD_RESERVATION = 224,
};

enum ControlId : int {
    IDC_CAMERA_ON = 1004,
    IDC_CAMERA_OFF = 1005,
    IDC_CHANNEL1 = 1006,  // 1006-1009: channels 1-4
    IDC_RECORD = 1015,
    IDC_MOTION = 1016,
    IDC_LARGE = 1018,
    IDC_PASSWORD_EDIT = 1041,
    IDC_EXIT_TIME_LABEL = 1061,
    IDC_CASE_LABEL = 1067,
    IDC_DEFAULT_PASSWORD_LABEL = 1068,

    // The rest of the main window's controls (template 102); their places are in
    // main_window_layout.cpp.
    IDC_CHANNEL2 = 1007,
    IDC_CHANNEL3 = 1008,
    IDC_CHANNEL4 = 1009,
    IDC_CAMERA_SETUP = 1010,
    // The pressed looks of CH1-CH4 are buttons of their own at the same places.
    IDC_CHANNEL1_PRESSED = 1011,
    IDC_CHANNEL2_PRESSED = 1012,
    IDC_CHANNEL3_PRESSED = 1019,
    IDC_CHANNEL4_PRESSED = 1020,
    IDC_EVENT_LIST = 1014,
    IDC_SMALL = 1017,
    IDC_ADMIN = 1023,
    IDC_RECORD_MOTION = 1024,
    IDC_LOCK = 1025,
    IDC_EXIT = 1026,
    IDC_PANEL = 1027,
    IDC_ALARM_SETUP = 1028,
    IDC_EVENT_LOG = 1029,
    IDC_PLAYER = 1030,
    IDC_UNLOCK = 1031,
    IDC_FREE_SPACE_LABEL = 1052,
    IDC_ROTATION = 1056,
    IDC_STATE_PICTURE1 = 1057,  // 1057-1060: channels 1-4
    IDC_CLOCK = 1063,
    IDC_GAUGE1 = 1064,  // 1064-1073: the ten disk gauge pictures
    IDC_NAME_LABEL1 = 1077,
    IDC_NAME_LABEL2 = 1074,
    IDC_NAME_LABEL3 = 1076,
    IDC_NAME_LABEL4 = 1075,
    IDC_STATUS_LABEL1 = 1095,
    IDC_STATUS_LABEL2 = 1082,
    IDC_STATUS_LABEL3 = 1084,
    IDC_STATUS_LABEL4 = 1086,
    IDC_REMOTE_LABEL1 = 1081,
    IDC_REMOTE_LABEL2 = 1083,
    IDC_REMOTE_LABEL3 = 1085,
    IDC_REMOTE_LABEL4 = 1087,
    IDC_STRIP_PANE1 = 1096,  // 1096-1099: channels 1-4 in the docked strip
    IDC_SMALL_PANE1 = 1100,  // 1100-1102: side panel of the enlarged layout
    IDC_EVENT_GROUP = 1103,
    IDC_TRAY = 1142,
    IDC_SPLIT_PANE1 = 1143,  // 1143-1146: channels 1-4 in the split layout
    IDC_BIG_PANE = 1148,
    IDC_ALARM_STOP = 1155,
    IDC_ALARM_PICTURE = 1180,
    IDC_STRIP_ALARM_PICTURE = 1181,
    IDC_STRIP_BACKGROUND = 1183,
    IDC_HELP = 1230,
    IDC_ALARM_RESTART = 1234,
};

// The reservation dialog (template 224).
enum ReservationControlId : int {
    IDC_RES_EXIT = 1,
    IDC_RES_LIST = 1014,
    IDC_RES_START_HOUR = 1186,
    IDC_RES_END_HOUR = 1187,
    IDC_RES_SUNDAY = 1188,  // 1188-1194: Sunday to Saturday
    IDC_RES_CHANNEL1 = 1195,
    IDC_RES_CHANNEL2 = 1196,
    IDC_RES_CHANNEL3 = 1197,
    IDC_RES_FUNCTION = 1198,
    IDC_RES_CHANNEL4 = 1199,
    IDC_RES_ALL_DAYS = 1227,
    IDC_RES_ALL_CHANNELS = 1228,
    IDC_RES_APPLY = 1229,
    IDC_RES_CANCEL_RESERVATION = 1230,
};

enum SystemCommand : int { IDM_ABOUTBOX = 0x10 };

// The notification-area menu.
enum TrayCommand : int { ID_TRAY_OPEN = 32782, ID_TRAY_EXIT = 32783, ID_TRAY_ALERT_STOP = 32784 };

constexpr int kIconResource = 128;
constexpr int kSkinResource = 132;

}  // namespace dvr
