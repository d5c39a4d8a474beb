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

// The player (template 184), its menus, the calendar pop-up (186) and the progress dialog (210).
enum PlaybackDialogId : int { IDD_PLAYER = 184, IDD_CALENDAR = 186, IDD_BUSY = 210 };

enum PlayerControlId : int {
    IDC_PLAYER_LIST = 1014,
    IDC_PLAYER_KIND = 1020,  // all, "Save" recordings, motion clips
    IDC_PLAYER_STOP = 1025,
    IDC_PLAYER_PAUSE = 1026,
    IDC_PLAYER_OLDER = 1027,  // "<<": the row below, an older recording
    IDC_PLAYER_NEWER = 1028,  // ">>": the row above
    IDC_PLAYER_PLAY = 1029,
    IDC_PLAYER_PICTURE = 1104,
    IDC_PLAYER_TAB = 1105,
    IDC_PLAYER_FRAMES_CAPTION = 1106,
    IDC_PLAYER_STILL = 1107,
    IDC_PLAYER_STEP_BACK = 1108,
    IDC_PLAYER_STEP_FORWARD = 1109,
    IDC_PLAYER_SLIDER = 1110,
    IDC_PLAYER_RATE1 = 1111,  // 1111-1114: rates 1, 2, 4, 8
    IDC_PLAYER_RATE_LABEL = 1115,
    IDC_PLAYER_FILE_LABEL = 1116,
    IDC_PLAYER_TOTAL = 1117,
    IDC_PLAYER_KEEP = 1118,
    IDC_PLAYER_ROOT = 1119,  // record root or backup root
    IDC_PLAYER_LOAD = 1120,
    IDC_PLAYER_FROM_DATE = 1121,
    IDC_PLAYER_DELETE_ALL = 1122,
    IDC_PLAYER_FROM_CALENDAR = 1123,
    IDC_PLAYER_FROM_HOUR = 1124,
    IDC_PLAYER_FROM_LABEL = 1125,
    IDC_PLAYER_TO_DATE = 1126,
    IDC_PLAYER_TO_CALENDAR = 1127,
    IDC_PLAYER_TO_HOUR = 1128,
    IDC_PLAYER_TO_LABEL = 1129,
    IDC_PLAYER_SEARCH = 1130,
    IDC_PLAYER_FRAME_COUNTER = 1137,
    IDC_PLAYER_INFO_LABEL = 1184,
    IDC_CALENDAR_CLOSE = 1,
    IDC_CALENDAR = 1131,
    IDC_CALENDAR_TITLE = 1149,
    IDC_BUSY_STOP = 3,
    IDC_BUSY_TEXT = 1164,
    IDC_BUSY_ANIMATION = 1173,
};

enum PlayerMenuId : int {
    ID_PLAYER_REPLAY_PAUSE = 32772,
    ID_PLAYER_RATE_NORMAL = 32773,  // 32773-32779: 1, 2, 4, 8, 16, 1/2, 1/4
    ID_PLAYER_RATE_QUARTER = 32779,
    ID_PLAYER_STILL_CAPTURE = 32780,
    ID_PLAYER_FULL_SCREEN = 32781,
    ID_PLAYER_LIST_DELETE = 1998,
};

// Messages the progress dialog's Stop sends its owner (WM_USER + n).
enum BusyStopMessage : int {
    WM_STOP_LOG_SEARCH = 0x400 + 46,
    WM_STOP_FILE_SEARCH = 0x400 + 47,
    WM_STOP_FILE_DELETE = 0x400 + 48,
};

// The event-log viewer (template 189), the backup copy (217) and the file deletion (209).
enum ArchiveDialogId : int { IDD_EVENT_LOG = 189, IDD_FILE_DELETE = 209, IDD_BACKUP = 217 };

enum ArchiveControlId : int {
    IDC_LOG_KIND = 1020,
    IDC_LOG_TO_CALENDAR = 1025,
    IDC_LOG_EXIT = 1026,
    IDC_LOG_TAB = 1105,
    IDC_LOG_SEARCH = 1133,
    IDC_LOG_FROM_DATE = 1134,
    IDC_LOG_TO_DATE = 1135,
    IDC_LOG_FROM_CALENDAR = 1136,
    IDC_LOG_LIST = 1153,
    IDC_LOG_PRINT = 1165,
    IDC_LOG_DELETE = 1166,
    IDC_BACKUP_EXIT = 1,
    IDC_BACKUP_START = 2,
    IDC_BACKUP_PAUSE = 3,
    IDC_BACKUP_BROWSE = 1034,
    IDC_BACKUP_TARGET = 1040,
    IDC_BACKUP_LIST = 1041,
    IDC_BACKUP_PROGRESS = 1045,
    IDC_BACKUP_KEEP_TARGET = 1046,
    IDC_BACKUP_ANIMATION = 1182,
    IDC_DELETE_OK = 1,
    IDC_DELETE_RECORD_ROOT = 1040,
    IDC_DELETE_BACKUP_ROOT = 1041,
    IDC_DELETE_BACKUP_LABEL = 1085,
    IDC_DELETE_RECORD_LABEL = 1161,
};

constexpr int kIconResource = 128;
constexpr int kSkinResource = 132;

}  // namespace dvr
