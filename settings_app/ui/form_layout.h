// The controls of the settings form (template 101): kind, page, place and text of each, and
// the function that builds them on the form. Places are in the form's pixels; the channel
// picture is not a control here, the form paints it at (38, 76) itself.
#pragma once

#include <QWidget>
#include <map>

namespace trendlomark {

enum class FormPage { Both, Channel, Common };

enum class FormControlKind {
    Button,
    Check,
    Radio,
    Combo,
    EditableCombo,
    Group,
    Label,
    ColourLabel,
    Tab
};

struct FormControl {
    int id;
    FormControlKind kind;
    FormPage page;
    int x, y, width, height;
    int textId;  // 0: no text of its own
};

constexpr int kFormWidth = 670;
constexpr int kFormHeight = 409;

const std::map<int, FormControl>& FormControls();

// Creates every control as a child of form, named by its number, with its text in the current
// language; returns them by number.
std::map<int, QWidget*> BuildFormControls(QWidget* form);

}  // namespace trendlomark
