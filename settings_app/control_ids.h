// Numbers of the settings program's dialogs and controls.
#pragma once

namespace trendlomark {

enum DialogId : int {
    IDD_TRENDLOMARK_FORM = 101,
    IDD_ALARM_FILE = 102,
    IDD_SMS_SETTING = 130,
};

// The form (template 101). Controls marked "channel" show on a channel's page, "common" on the
// common page; the tab, the picture, the channel label, OK and Cancel show on both.
enum FormControlId : int {
    IDC_PICTURE = 1000,
    IDC_REPEAT = 1001,        // common: alarm repetition
    IDC_SMS_INTERVAL = 1002,  // common: minutes between message alerts
    IDC_ALERT_DELAY = 1003,   // common: alert delay in seconds
    IDC_OK = 1006,
    IDC_SAVE_AREA = 1007,   // channel
    IDC_RESET_AREA = 1008,  // channel
    IDC_VERY_HIGH = 1009,   // channel: 1009-1013 the five sensitivity radios
    IDC_HIGH = 1010,
    IDC_NORMAL = 1011,
    IDC_LOW = 1012,
    IDC_VERY_LOW = 1013,
    IDC_SPECIFY_AREA = 1014,  // channel
    IDC_CANCEL = 1015,
    IDC_LISTEN = 1019,        // common: pre-listen
    IDC_ALARM_ON = 1022,      // channel
    IDC_SMS_ON = 1024,        // channel
    IDC_AUTO_SETTING = 1025,  // channel
    IDC_VMS_ON = 1026,        // channel
    IDC_SHOW_AREA = 1028,     // channel
    IDC_SMS_SETTING = 1030,   // common
    IDC_LOAD_ALARM = 1041,    // common
    IDC_CHANNEL_LABEL = 1047,
    IDC_TAB = 1053,
    IDC_GROUP_ALARM = 1054,          // common
    IDC_LABEL_SELECT_ALARM = 1055,   // common
    IDC_LABEL_DELAY_TIME = 1056,     // common
    IDC_GROUP_MESSAGES = 1057,       // common
    IDC_LABEL_INTERVAL = 1058,       // common
    IDC_LABEL_ENVIRONMENT = 1059,    // common
    IDC_LABEL_ALERT_DELAY = 1060,    // common
    IDC_GROUP_THRESHOLD = 1065,      // channel
    IDC_ALARM_FILE = 1066,           // common: the ".wav" files of "sound/"
    IDC_SMS_CONFIGURED = 1071,       // common: "Yes" / "No"
    IDC_ALL_VMS_ON = 1072,           // common
    IDC_ALL_SMS_ON = 1073,           // common
    IDC_ALL_ALARM_ON = 1074,         // common
    IDC_ALERT_INCLUDED = 1075,       // common
    IDC_GROUP_ALERT_DELAY = 1076,    // common
    IDC_LABEL_CHANNEL_HINT = 1077,   // channel
    IDC_GROUP_ALERT_SETTING = 1078,  // channel
};

// The alarm file dialog (template 102).
enum AlarmFileControlId : int {
    IDC_ALARM_FILE_SETTING = 1,  // the dialog's OK button
    IDC_ALARM_FILE_SEARCH = 1018,
    IDC_ALARM_FILE_LISTEN = 1020,
    IDC_ALARM_FILE_PATH = 1046,
};

// The message-alert dialog (template 130).
enum SmsSettingControlId : int {
    IDC_SENDER_NUMBER = 1033,
    IDC_RECEIVER1 = 1036,
    IDC_RECEIVER2 = 1037,
    IDC_RECEIVER3 = 1038,
    IDC_ALERT_MESSAGE = 1039,
    IDC_SMS_TEST = 1040,
    IDC_VMS_TEST = 1041,
    IDC_STORE_NUMBERS = 1067,
};

}  // namespace trendlomark
