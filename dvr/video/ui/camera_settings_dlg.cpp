/*
 * A Qt dialog built from the capture controls a device reports, with one editor per control chosen
 * by its kind and stored by id. m_values holds the last value the device accepted. Every user edit
 * goes through Change, which calls the apply callback: on success it records the value, and on
 * refusal ShowValue puts the editor back to the held value with its signals blocked, so no new
 * Change fires. RestoreDefaults sends each default through the same path.
 */
#include "dvr/video/ui/camera_settings_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "dvr/core/string_ids.h"
#include "dvr/video/camera_control_names.h"
#include "platform/strings.h"

namespace dvr {

namespace {

using platform::CaptureControl;
using platform::CaptureControlKind;

constexpr int kSliderWidth = 220;
constexpr int kValueWidth = 44;

QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

}  // namespace

// m_values starts from each control's reported value. Inactive controls keep their entries but get
// disabled editors, and a button's row has no label because the button carries the name.
CCameraSettingsDlg::CCameraSettingsDlg(const QString& title,
                                       std::vector<platform::CaptureControl> controls, Apply apply,
                                       QWidget* parent)
    : QDialog(parent), m_controls(std::move(controls)), m_apply(std::move(apply)) {
    setObjectName("CCameraSettingsDlg");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const CaptureControl& control : m_controls) {
        m_values[control.id] = control.value;
        QWidget* editor = MakeEditor(control);
        editor->setEnabled(!control.inactive);
        m_editors[control.id] = editor;
        if (control.kind == CaptureControlKind::kButton) {
            form->addRow(QString(), editor);
        } else {
            form->addRow(QString::fromStdString(CameraControlName(control)), editor);
        }
    }
    // With no controls the dialog shows a notice line and disables the defaults button.
    if (m_controls.empty()) {
        form->addRow(new QLabel(Text(IDS_NO_CAMERA_SETTINGS)));
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    QPushButton* defaults =
        buttons->addButton(Text(IDS_DLG_DEFAULT_VALUES), QDialogButtonBox::ResetRole);
    defaults->setEnabled(!m_controls.empty());
    QPushButton* close = buttons->addButton(Text(IDS_DLG_CLOSE), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// The id is copied into each lambda, so the closures depend only on the id, not on the control
// reference.
QWidget* CCameraSettingsDlg::MakeEditor(const CaptureControl& control) {
    const uint32_t id = control.id;
    switch (control.kind) {
        case CaptureControlKind::kBoolean: {
            auto* box = new QCheckBox;
            box->setChecked(control.value != 0);
            connect(box, &QCheckBox::toggled, this,
                    [this, id](bool on) { Change(id, on ? 1 : 0); });
            return box;
        }
        case CaptureControlKind::kMenu: {
            auto* list = new QComboBox;
            for (const platform::CaptureControlChoice& choice : control.choices) {
                list->addItem(QString::fromStdString(choice.name), choice.value);
            }
            // findData gives -1 when the value is not among the choices, which leaves the list
            // with no selection.
            list->setCurrentIndex(list->findData(control.value));
            // activated fires only on a user's choice, not on setCurrentIndex, so the index set
            // above and in ShowValue is never sent to the device.
            connect(list, &QComboBox::activated, this,
                    [this, id, list](int index) { Change(id, list->itemData(index).toInt()); });
            return list;
        }
        case CaptureControlKind::kButton: {
            auto* button = new QPushButton(QString::fromStdString(CameraControlName(control)));
            // Each click sends 1, and on success m_values holds 1 for the button.
            connect(button, &QPushButton::clicked, this, [this, id] { Change(id, 1); });
            return button;
        }
        // A number breaks out of the switch to the slider code below.
        case CaptureControlKind::kInteger:
            break;
    }
    // A number: a slider with its value beside it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("slider");
    slider->setMinimumWidth(kSliderWidth);
    slider->setRange(control.minimum, control.maximum);
    slider->setSingleStep(control.step);
    // The page step is a tenth of the range but at least one step: a range of 0-255 with step 1
    // gives 25.
    slider->setPageStep(std::max(control.step, (control.maximum - control.minimum) / 10));
    slider->setValue(control.value);
    auto* value = new QLabel(QString::number(control.value));
    value->setObjectName("value");
    value->setMinimumWidth(kValueWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider);
    layout->addWidget(value);
    // valueChanged fires on every drag or key step, so each intermediate value is sent. The label
    // is set first and is restored by ShowValue if the device refuses.
    connect(slider, &QSlider::valueChanged, this, [this, id, value](int v) {
        value->setNum(v);
        Change(id, v);
    });
    return row;
}

QWidget* CCameraSettingsDlg::Editor(uint32_t id) const {
    const auto found = m_editors.find(id);
    if (found == m_editors.end()) {
        return nullptr;
    }
    // A number's editor is its slider.
    if (auto* slider = found->second->findChild<QSlider*>("slider")) {
        return slider;
    }
    return found->second;
}

void CCameraSettingsDlg::Change(uint32_t id, int value) {
    // With no apply callback every change is treated as refused.
    if (m_apply && m_apply(id, value)) {
        m_values[id] = value;
        return;
    }
    ShowValue(id, m_values[id]);
}

void CCameraSettingsDlg::ShowValue(uint32_t id, int value) {
    QWidget* editor = Editor(id);
    if (editor == nullptr) {
        return;
    }
    // Blocking the editor's signals keeps ShowValue from looping back into Change; they are
    // unblocked when quiet goes out of scope.
    const QSignalBlocker quiet(editor);
    if (auto* slider = qobject_cast<QSlider*>(editor)) {
        slider->setValue(value);
        // The label sits beside the slider in the row widget, so it is looked up from the row
        // stored in m_editors.
        if (auto* label = m_editors[id]->findChild<QLabel*>("value")) {
            label->setNum(value);
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(value != 0);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        list->setCurrentIndex(list->findData(value));
    }
}

void CCameraSettingsDlg::RestoreDefaults() {
    for (const CaptureControl& control : m_controls) {
        // Values already at their default are skipped, so the device gets no needless calls.
        if (control.inactive || control.kind == CaptureControlKind::kButton ||
            m_values[control.id] == control.defaultValue) {
            continue;
        }
        Change(control.id, control.defaultValue);
        // On success Change did not touch the editor, so this shows the new default; on refusal it
        // shows the held value again.
        ShowValue(control.id, m_values[control.id]);
    }
}

}  // namespace dvr
