// The SETUP dialog of a channel's camera, built from the settings its device offers: a slider
// for each number (brightness, contrast, saturation, hue, gain, white balance temperature,
// ...), a check box for each switch, a list for each choice and a button for each action.
// Every change goes to the device at once; "Default values" puts every setting back.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/capture_source.h"

namespace dvr {

class CCameraSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // apply sends one setting to the device and says whether it took it.
    using Apply = std::function<bool(uint32_t id, int value)>;

    CCameraSettingsDlg(const QString& title, std::vector<platform::CaptureControl> controls,
                       Apply apply, QWidget* parent = nullptr);

    // The editor of a setting (QSlider, QCheckBox, QComboBox or QPushButton), or nullptr.
    QWidget* Editor(uint32_t id) const;
    void RestoreDefaults();

private:
    QWidget* MakeEditor(const platform::CaptureControl& control);
    // Sends the value; when the device refuses it the editor shows the value that holds.
    void Change(uint32_t id, int value);
    void ShowValue(uint32_t id, int value);

    std::vector<platform::CaptureControl> m_controls;
    Apply m_apply;
    std::map<uint32_t, QWidget*> m_editors;
    std::map<uint32_t, int> m_values;  // what the device holds as far as we know
};

}  // namespace dvr
