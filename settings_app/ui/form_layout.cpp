/*
 * Describes every control of the settings form in one table (id, kind, page, position, size, text
 * id) and builds the controls from it. FormControls gives that table indexed by id, built once on
 * first use. BuildFormControls creates one widget per entry as a child of the form, names it with
 * its id number, places it and returns the widgets by id. Building creates every entry whatever
 * its page; the page field is only carried along in the table.
 */
#include "settings_app/ui/form_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "dvr/shell/colour_label.h"
#include "platform/strings.h"
#include "settings_app/control_ids.h"
#include "settings_app/string_ids.h"

namespace trendlomark {

namespace {
using K = FormControlKind;
using P = FormPage;

// Groups come first so the controls inside them are stacked above them.
const FormControl kControls[] = {
    {IDC_TAB, K::Tab, P::Both, 10, 8, 650, 26, 0},
    {IDC_CHANNEL_LABEL, K::Label, P::Both, 38, 48, 320, 22, IDS_FORM_CHANNEL},
    {IDC_OK, K::Button, P::Both, 470, 370, 90, 28, IDS_FORM_OK},
    {IDC_CANCEL, K::Button, P::Both, 570, 370, 90, 28, IDS_FORM_CANCEL},

    // A channel's page: the area buttons under the picture, the switches beside it.
    {IDC_GROUP_ALERT_SETTING, K::Group, P::Channel, 372, 42, 284, 100, IDS_FORM_ALERT_SETTING},
    {IDC_GROUP_THRESHOLD, K::Group, P::Channel, 372, 148, 284, 120, IDS_FORM_THRESHOLD},
    {IDC_SPECIFY_AREA, K::Button, P::Channel, 38, 324, 140, 28, IDS_FORM_SPECIFY_AREA},
    {IDC_SAVE_AREA, K::Button, P::Channel, 184, 324, 84, 28, IDS_FORM_SAVE},
    {IDC_RESET_AREA, K::Button, P::Channel, 274, 324, 84, 28, IDS_FORM_RESET},
    {IDC_ALARM_ON, K::Check, P::Channel, 386, 64, 130, 22, IDS_FORM_ALARM_ON},
    {IDC_SMS_ON, K::Check, P::Channel, 386, 88, 130, 22, IDS_FORM_SMS_ON},
    {IDC_VMS_ON, K::Check, P::Channel, 520, 88, 130, 22, IDS_FORM_VMS_ON},
    {IDC_SHOW_AREA, K::Check, P::Channel, 386, 112, 260, 22, IDS_FORM_SHOW_AREA},
    {IDC_AUTO_SETTING, K::Check, P::Channel, 386, 170, 260, 22, IDS_FORM_AUTO_SETTING},
    {IDC_VERY_HIGH, K::Radio, P::Channel, 386, 194, 130, 22, IDS_FORM_VERY_HIGH},
    {IDC_HIGH, K::Radio, P::Channel, 520, 194, 130, 22, IDS_FORM_HIGH},
    {IDC_NORMAL, K::Radio, P::Channel, 386, 218, 130, 22, IDS_FORM_NORMAL},
    {IDC_LOW, K::Radio, P::Channel, 520, 218, 130, 22, IDS_FORM_LOW},
    {IDC_VERY_LOW, K::Radio, P::Channel, 386, 242, 130, 22, IDS_FORM_VERY_LOW},
    {IDC_LABEL_CHANNEL_HINT, K::Label, P::Channel, 372, 276, 284, 44, IDS_FORM_CHANNEL_HINT},

    // The common page: alarm sound, alert delay, message alerts.
    {IDC_GROUP_ALARM, K::Group, P::Common, 372, 38, 284, 130, IDS_FORM_ALARM},
    {IDC_GROUP_ALERT_DELAY, K::Group, P::Common, 372, 172, 284, 74, IDS_FORM_ALERT_DELAY},
    {IDC_GROUP_MESSAGES, K::Group, P::Common, 372, 250, 284, 102, IDS_FORM_MESSAGES},
    {IDC_LABEL_SELECT_ALARM, K::Label, P::Common, 382, 58, 94, 24, IDS_FORM_SELECT_ALARM},
    {IDC_ALARM_FILE, K::EditableCombo, P::Common, 478, 58, 170, 24, 0},
    {IDC_LISTEN, K::Button, P::Common, 478, 86, 82, 24, IDS_FORM_LISTEN},
    {IDC_LOAD_ALARM, K::Button, P::Common, 566, 86, 82, 24, IDS_FORM_LOAD},
    {IDC_LABEL_DELAY_TIME, K::Label, P::Common, 382, 114, 94, 24, IDS_FORM_DELAY_TIME},
    {IDC_REPEAT, K::Combo, P::Common, 478, 114, 100, 24, 0},
    {IDC_ALL_ALARM_ON, K::Check, P::Common, 382, 142, 260, 24, IDS_FORM_ALL_ALARM_ON},
    {IDC_LABEL_ALERT_DELAY, K::Label, P::Common, 382, 192, 180, 24, IDS_FORM_ALERT_DELAY_SECONDS},
    {IDC_ALERT_DELAY, K::Combo, P::Common, 566, 192, 82, 24, 0},
    {IDC_ALERT_INCLUDED, K::Check, P::Common, 382, 220, 260, 24, IDS_FORM_ALERT_INCLUDED},
    {IDC_ALL_SMS_ON, K::Check, P::Common, 382, 270, 94, 24, IDS_FORM_ALL_SMS_ON},
    {IDC_ALL_VMS_ON, K::Check, P::Common, 478, 270, 94, 24, IDS_FORM_ALL_VMS_ON},
    {IDC_LABEL_ENVIRONMENT, K::Label, P::Common, 382, 298, 94, 24, IDS_FORM_ENVIRONMENT},
    {IDC_SMS_CONFIGURED, K::ColourLabel, P::Common, 478, 298, 60, 24, 0},
    {IDC_SMS_SETTING, K::Button, P::Common, 566, 298, 82, 24, IDS_FORM_SETTING},
    {IDC_LABEL_INTERVAL, K::Label, P::Common, 382, 326, 180, 24, IDS_FORM_INTERVAL},
    {IDC_SMS_INTERVAL, K::Combo, P::Common, 566, 326, 82, 24, 0},
};

// Text comes from the string table only for a nonzero textId; entries with 0 (the tab bar, combos
// and colour label) get empty text. radios is passed by reference, so the first radio creates the
// group and the radios after it join that same group.
QWidget* Make(const FormControl& c, QWidget* form, QButtonGroup*& radios) {
    const QString text =
        c.textId != 0 ? QString::fromStdString(platform::Strings::Get(c.textId)) : QString();
    switch (c.kind) {
        case K::Button:
            return new QPushButton(text, form);
        case K::Check:
            return new QCheckBox(text, form);
        case K::Radio: {
            auto* radio = new QRadioButton(text, form);
            if (radios == nullptr) {
                radios = new QButtonGroup(form);
                // The form checks and clears the radios itself (a cleared set is allowed).
                radios->setExclusive(false);
            }
            // The button id is the control id, so the group's id lookups give the IDC_ value
            // directly.
            radios->addButton(radio, c.id);
            return radio;
        }
        case K::Combo:
            return new QComboBox(form);
        case K::EditableCombo: {
            // Editable, but with a read-only line edit and no insertion: the box shows whatever
            // text the code sets, while the user can only pick from the list.
            auto* combo = new QComboBox(form);
            combo->setEditable(true);
            combo->lineEdit()->setReadOnly(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case K::Group:
            return new QGroupBox(text, form);
        case K::Label: {
            auto* label = new QLabel(text, form);
            // Wrapped, so longer strings break across the height given in the table, such as the
            // channel hint's 44 pixels.
            label->setWordWrap(true);
            return label;
        }
        case K::ColourLabel:
            return new dvr::CColorLabel(text, form);
        case K::Tab:
            return new QTabBar(form);
    }
    return nullptr;
}
}  // namespace

const std::map<int, FormControl>& FormControls() {
    // Built on the first call only, and later calls return the same map; C++ initialises a local
    // static once, even when first calls happen at the same time.
    static const std::map<int, FormControl> controls = [] {
        std::map<int, FormControl> byId;
        for (const FormControl& c : kControls) {
            byId.emplace(c.id, c);
        }
        return byId;
    }();
    return controls;
}

std::map<int, QWidget*> BuildFormControls(QWidget* form) {
    std::map<int, QWidget*> built;
    QButtonGroup* radios = nullptr;
    // Created in table order; among siblings a widget created later is stacked above one created
    // earlier.
    for (const FormControl& c : kControls) {
        QWidget* widget = Make(c, form, radios);
        // Named with the decimal id, the convention that findChild lookups by number rely on.
        widget->setObjectName(QString::number(c.id));
        widget->setGeometry(c.x, c.y, c.width, c.height);
        // The form owns each widget through Qt parenting; the map only points at them.
        built[c.id] = widget;
    }
    return built;
}

}  // namespace trendlomark
