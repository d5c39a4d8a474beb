/*
 * Maps skin picture ids to the PNG names they load, and a channel and state to the id of its state
 * picture. SkinBitmapName finds a name, SkinBitmapPath turns it into a Qt resource path, and
 * StateBitmapId picks ids from a fixed 4 by 5 grid. Every lookup works on constant tables, so no
 * call changes any state.
 */
#include "dvr/shell/skin_bitmaps.h"

#include <algorithm>
#include <array>

namespace dvr {

namespace {
// Keep the entries in ascending id order with no duplicates, because SkinBitmapName finds an id by
// binary search. An id missing from the list, such as 133 or 144, is one the skin does not hold.
constexpr SkinBitmap kBitmaps[] = {
    {128, "app_icon"},
    {132, "main_background"},
    {135, "button_ch1"},
    {136, "button_ch2"},
    {137, "button_ch3"},
    {138, "button_ch4"},
    {139, "button_off"},
    {140, "button_on"},
    {141, "button_exit"},
    {142, "button_large"},
    {143, "button_small"},
    {145, "button_lock"},
    {146, "button_motion"},
    {147, "button_record"},
    {148, "button_setup"},
    {149, "button_panel"},
    {150, "button_admin"},
    {151, "button_alarm"},
    {152, "button_log"},
    {153, "button_player"},
    {154, "button_rotation"},
    {155, "state_ch1_nocamera"},
    {156, "state_ch1_live"},
    {157, "state_ch1_record"},
    {158, "state_ch1_motion"},
    {159, "state_ch2_nocamera"},
    {160, "state_ch2_live"},
    {161, "state_ch2_record"},
    {162, "state_ch2_motion"},
    {163, "state_ch3_nocamera"},
    {164, "state_ch3_live"},
    {165, "state_ch3_record"},
    {166, "state_ch3_motion"},
    {167, "state_ch4_nocamera"},
    {168, "state_ch4_live"},
    {169, "state_ch4_record"},
    {170, "state_ch4_motion"},
    {174, "gauge_used"},
    {175, "gauge_free"},
    {177, "button_unlock"},
    {183, "small_pane"},
    {192, "button_tray"},
    {204, "button_ch1_selected"},
    {205, "button_ch4_selected"},
    {206, "button_ch2_selected"},
    {207, "button_ch3_selected"},
    {220, "alarm_idle"},
    {221, "alarm_lit"},
    {222, "strip_background"},
    {236, "button_help"},
    {237, "button_record_motion"},
    {266, "button_alarm_stop"},
    {271, "alarm_suspended"},
    {272, "alarm_suspended_lit"},
    {273, "state_ch1_off"},
    {274, "state_ch2_off"},
    {275, "state_ch3_off"},
    {276, "state_ch4_off"},
};

// Rows are channels 1-4, columns the states 0-4.
constexpr std::array<std::array<int, kChannelStates>, 4> kStateBitmaps = {{
    {155, 156, 157, 158, 273},
    {159, 160, 161, 162, 274},
    {163, 164, 165, 166, 275},
    {167, 168, 169, 170, 276},
}};
}  // namespace

std::span<const SkinBitmap> SkinBitmaps() {
    // The table has static storage, so the returned span stays valid for the whole run.
    return kBitmaps;
}

const char* SkinBitmapName(int id) {
    // lower_bound gives the first entry whose id is not below the one asked for. For 144 that is
    // 145, so the ids differ and the result is nullptr. For 300 it is the end, which also gives
    // nullptr.
    const auto it = std::lower_bound(std::begin(kBitmaps), std::end(kBitmaps), id,
                                     [](const SkinBitmap& b, int value) { return b.id < value; });
    return it != std::end(kBitmaps) && it->id == id ? it->name : nullptr;
}

QString SkinBitmapPath(int id) {
    const char* name = SkinBitmapName(id);
    if (name == nullptr) {
        return {};
    }
    // For example, 183 gives ":/skin/small_pane.png". The names are plain ASCII, so reading them
    // as Latin-1 keeps them unchanged.
    return QStringLiteral(":/skin/%1.png").arg(QLatin1String(name));
}

int StateBitmapId(int channel, int state) {
    // Channels count from 1 and states from 0. For example, channel 2 with state 3 reads row 1,
    // column 3, which is 162 (state_ch2_motion).
    if (channel < 1 || channel > 4 || state < 0 || state >= kChannelStates) {
        return 0;
    }
    return kStateBitmaps[channel - 1][state];
}

}  // namespace dvr
