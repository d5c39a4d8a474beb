// What the administration pages share: their texts, the dialog ids of their controls, the
// refusal box and the colour labels that are hidden, given their text and shown again.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

namespace dvr {

class CColorLabel;
class CDvrMainDlg;

QString Text(int id);

// The control gets its dialog id as its object name, so Control(id) finds it.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// The page's control with a dialog id.
QWidget* FindControl(const QWidget* page, int id);

// The one refusal of a settings change while a channel is busy: string 140, caption 395.
void ShowChannelsBusy(QWidget* owner);

// An information box from the string table.
void Inform(QWidget* owner, int textId, int captionId);

// Hide, set, show: a label over another picture is painted again behind its new text.
void SetLabel(QWidget* label, const QString& text);
// The same with a text colour (COLORREF 0xBBGGRR).
void SetColourLabel(CColorLabel* label, const QString& text, unsigned colorRef);

// A colour label with a text from the string table.
CColorLabel* NoteLabel(int textId, unsigned colorRef, int id = 0);

// The space bar goes nowhere on the page: no blank in an edit, no button pressed by it. Call
// once the controls are built.
void SwallowSpaceKey(QWidget* page);

// Whether any channel records, detects motion or does both.
bool AnyChannelBusy(const CDvrMainDlg& main);
bool ChannelBusy(const CDvrMainDlg& main, int ch);

}  // namespace dvr
