// Trendlomark's English texts by number, word for word as the program has always shown them.
#include <span>

#include "platform/strings.h"

namespace resources::trendlomark_tables {

namespace {

// Numbers rise through the table and each appears only once, while some texts repeat under several
// numbers ("Setting", "SMS/VMS Setting", "Alert delay", "listen", "Alarm file"). Every text is
// kept exactly, with its doubled and trailing spaces, odd wording and embedded line breaks, so any
// edit changes what is shown. Some entries are pieces: 61506 ends with an open parenthesis that
// 61507 closes, and 61462, 73904 and others end in a space or colon so that more text can follow
// them.
constexpr platform::StringEntry kEnglish[] = {
    {61446, "Com."},
    {61447, "Ch1"},
    {61448, "Ch2"},
    {61449, "Ch3"},
    {61450, "Ch4"},
    {61451, "Bmp error!"},
    {61452, "Error"},
    {61453, "Do you want to save motion detection area settings?"},
    {61454, "Motion Detection"},
    {61458, "Camera"},
    {61459, "Please setup the Alarm."},
    {61460, "setup"},
    {61462, "The time of Alarm "},
    {61463, "SMS Receiving  phone interval:"},
    {61464, "Please select Alarm File."},
    {61465, "listen"},
    {61466, "Alarm File"},
    {61467, "Motion is detected."},
    {61468, "An intruder is found."},
    {61469, "Motion is detected in the office."},
    {61470, "Please enter default setting."},
    {61471, "The SMS set-up has been completed."},
    {61476, "Second"},
    {61477, "Minute"},
    {61480, "Alarm Settings"},
    {61481, "Yes"},
    {61482, "No"},
    {61484, "Voice message service"},
    {61485, "Short message service"},
    {61486, "The Transfer of SMS is Success"},
    {61487, "The Transfer of VMS is Success"},
    {61488, "The Transfer of SMS is fail"},
    {61489, "The Transfer of VMS is fail"},
    {61490,
     "Make both addresser No. and Receiver No. \n"
     "different due to the false sending when both No.s are alike."},
    {61491, "Stop"},
    {61492, "Pre-listen"},
    {61493, "Continues"},
    {61494, "SMS/VMS Environment is not configured.\nDo you want to set the environment?"},
    {61495, "SMS/VMS Setting"},
    {61496, "Set  larger area."},
    {61497, "Area setting"},
    {61499,
     "Confirm the net connection. \n"
     "SMS/VMS Transmittion service is available only when net is connected."},
    {61500, "Net connection confirmation"},
    {61501,
     "The same number can't be defined in receiving number\n"
     "Please reset the receiving number."},
    {61502,
     "You are non-add-service user. \n"
     "Please execute program again after selecting \"Accept added-service\" in  administrator, \n"
     "Added-service in turn."},
    {61503, "Added-service use confirmation"},
    {61504, "SMS, VMS One of the two is available."},
    {61505, "SMS/ VMS"},
    {61506, "Note: No SMS or VMS alert is sent during the alert delay.\n(Alert delay:"},
    {61507, "sec)"},
    {61508, "Note: Alert won't sound during alert delay hours."},
    {61509, "Alert delay"},

    {71006, "OK"},
    {71007, "Save"},
    {71008, "Reset"},
    {71009, "Very High"},
    {71010, "High"},
    {71011, "Normal"},
    {71012, "Low"},
    {71013, "Very Low"},
    {71014, "Specifying the area"},
    {71015, "Cancel"},
    {71019, "Listen"},
    {71022, "Alarm On"},
    {71024, "SMS ON "},
    {71025, "Auto Setting"},
    {71026, "VMS ON "},
    {71028, "Showing motion area "},
    {71030, "Setting"},
    {71041, "Load"},
    {71047, "Ch"},
    {71054, "Alarm"},
    {71055, "* Select Alarm"},
    {71056, "* Delay time"},
    {71057, "SMS/VMS Setting"},
    {71058, "Working intervals(min.)"},
    {71059, "* Environment"},
    {71060, "* Alert delay(sec)"},
    {71065, "Threshold Setup"},
    {71072, "VMS ON"},
    {71073, "SMS ON"},
    {71074, "All Alarm On"},
    {71075, "Alert included."},
    {71076, "Alert delay"},
    {71077, "* Set alert and sensitivity of motion detection per channel."},
    {71078, "Alert setting."},
    {71900, "None"},

    {72000, "Set up the alarm file."},
    {72001, "Setting"},
    {72018, "Searching"},
    {72020, "listen"},
    {72900, "Alarm file"},
    {72901, "Alarm file"},

    {73000, "SMS/VMS Setting"},
    {73033, "* Addresser No."},
    {73036, "* Receive tel no"},
    {73037, "* Receiving Phone1"},
    {73038, "* Receiving Phone2"},
    {73040, "SMS transfer Test"},
    {73041, "VMS transfer Test"},
    {73067, "Setting"},
    {73900, "Additional setting"},
    {73901, "* Please input all of the basic setups."},
    {73902, "* Enter the sending message.(Within 40 letters)\n  (e.g.: An intruder is found.)"},
    {73903,
     "* Make both addresser No. and Receiver No. different due to the false sending when both "
     "No.s are alike."},
    {73904,
     "The folder for the programs' local connections is not a private folder of yours "
     "(owned by you, mode 0700), so the program stops. Remove it or set XDG_RUNTIME_DIR:"},
    {73905, "The registry file was open to other users and is now private to you"},
    {73906, "The registry file is open to other users and could not be made private"},
    {73907, "Setting out of range replaced"},
};

}  // namespace

// The span refers to a constexpr array with static storage, so it stays valid for the whole run.
// The other languages' tables are handed out separately.
std::span<const platform::StringEntry> English() {
    return kEnglish;
}

}  // namespace resources::trendlomark_tables
