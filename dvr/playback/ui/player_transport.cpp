// Opening a recording and playing it: transport, rates, slider, still capture, full screen.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <cstdio>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/playback_view.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/playback/ui/player_still.h"
#include "dvr/playback/ui/recording_list_model.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"

namespace dvr {

namespace {

std::string Get(int id) {
    return platform::Strings::Get(id);
}

// Any width of 640 shows the high-resolution text, whatever the height; other sizes are printed as
// width*height, e.g. 320 by 240 gives "320*240".
std::string ResolutionText(int width, int height) {
    if (width == 640) {
        return Get(IDS_HIGH_RESOLUTION);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d*%d", width, height);
    return text;
}

}  // namespace

void CPlayerDlg::StartPlaybackTimers() {
    m_timers->Set(IDT_PLAYBACK, kPlaybackPeriodMs);
    m_timers->Set(IDT_PLAYBACK_PICTURE, kPicturePeriodMs);
}

void CPlayerDlg::StopPlaybackTimers() {
    m_timers->Kill(IDT_PLAYBACK);
    m_timers->Kill(IDT_PLAYBACK_PICTURE);
}

// The total comes first: 900 frames at frame 15 shows "900/15"; a negative current shows "900/0".
void CPlayerDlg::ShowFrameCounter(int current) {
    char text[48];
    if (current < 0) {
        std::snprintf(text, sizeof text, "%d/0", m_totalFrames);
    } else {
        std::snprintf(text, sizeof text, "%d/%d", m_totalFrames, current);
    }
    SetLabel(IDC_PLAYER_FRAME_COUNTER, text);
}

void CPlayerDlg::ShowNoFile() {
    ShowFileName(Get(IDS_DLG_PLAY_FILE_NAME));
    SetLabel(IDC_PLAYER_INFO_LABEL, "");
    ShowFrameCounter(-1);
}

// Leaves Play visible but disabled and Pause hidden, so no control acts on the released graph.
void CPlayerDlg::UnloadFile() {
    StopPlaybackTimers();
    m_graph.Release();
    m_view->Clear();
    m_frameBuffer.clear();
    m_state = PlaybackState::None;
    m_totalFrames = 0;
    m_stepCounter = 0;
    ShowNoFile();
    Control(IDC_PLAYER_PLAY)->show();
    Control(IDC_PLAYER_PLAY)->setEnabled(false);
    Control(IDC_PLAYER_PAUSE)->hide();
    for (int id : {IDC_PLAYER_STOP, IDC_PLAYER_STEP_BACK, IDC_PLAYER_STEP_FORWARD}) {
        Control(id)->setEnabled(false);
    }
}

void CPlayerDlg::ShowRateText() {
    SetLabel(IDC_PLAYER_RATE_LABEL, Get(IDS_REPLAY_SPEED) + " : " + Get(RateTextId(m_rate)));
}

void CPlayerDlg::ShowPicture(bool force) {
    // The serial lets timer ticks skip the copy when the graph has no new picture; force copies
    // anyway, as after a load, when the serial may still match the previous file's.
    if (!m_graph.Loaded() || (!force && m_graph.PictureSerial() == m_shownSerial)) {
        return;
    }
    // The serial is recorded before the copy, so a failed copy is not retried until the graph's
    // serial changes or the call is forced.
    m_shownSerial = m_graph.PictureSerial();
    if (m_graph.CopyPicture(m_frameBuffer)) {
        m_frameWidth = m_graph.Width();
        m_frameHeight = m_graph.Height();
        m_view->ShowFrame(m_frameBuffer, m_frameWidth, m_frameHeight);
    }
}

bool CPlayerDlg::LoadIntoGraph(const std::string& path) {
    StopPlaybackTimers();
    // m_currentPath takes the new path even when the build then fails.
    m_currentPath = path;
    m_graph.Release();
    m_view->Clear();
    m_frameBuffer.clear();
    if (!m_graph.BuildPlaybackGraph(path)) {
        // The previous file's name and frame count must not stand for this one.
        UnloadFile();
        return false;
    }
    m_fps = m_graph.FramesPerSecond();
    m_totalFrames = m_graph.TotalFrames();
    m_stepCounter = 0;
    ShowFrameCounter(-1);
    ShowPicture(true);
    return true;
}

void CPlayerDlg::RefuseUnrenderable() {
    platform::ShowMessageBox(this, Get(IDS_SELECTED_FILE_ERROR), Get(IDS_APP_NAME), platform::MB_OK,
                             platform::MB_ICONEXCLAMATION);
}

bool CPlayerDlg::ShowRecordingInfo(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return false;
    }
    const RecordingRow recording = RowAt(row);
    // The path is built under m_listedRoot, the root this row was found in, not the root picked
    // since.
    const std::string path = RecordingPath(m_listedRoot, recording);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // The recording has gone since the search: its row goes too.
        m_model->RemoveRows({row});
        m_rowCount = m_model->rowCount();
        ShowTotals();
        return false;
    }
    if (!LoadIntoGraph(path)) {
        RefuseUnrenderable();
        return false;
    }
    ShowOpenedFile(recording.fileName);
    return true;
}

void CPlayerDlg::OpenRecording(const std::string& path, const std::string& name) {
    // Files picked by Load always start at normal speed; rows opened from the list keep the
    // current rate, which ShowOpenedFile applies.
    m_rate = 1.0;
    if (!LoadIntoGraph(path)) {
        RefuseUnrenderable();
        return;
    }
    // Rows opened from the list get Play enabled by OpenRowAfterClick instead.
    Control(IDC_PLAYER_PLAY)->setEnabled(true);
    ShowOpenedFile(name);
}

void CPlayerDlg::ShowFileName(const std::string& text) {
    // SetLabel sets the whole text; when the control is a QLabel it is then replaced by the elided
    // form for the label's current width.
    SetLabel(IDC_PLAYER_FILE_LABEL, text);
    auto* label = qobject_cast<QLabel*>(Control(IDC_PLAYER_FILE_LABEL));
    if (label == nullptr) {
        return;
    }
    // A long name loses its middle, never its end (the end time and the kind letter); the whole
    // of it stays in the tip.
    const QString whole = QString::fromStdString(text);
    label->setText(
        label->fontMetrics().elidedText(whole, Qt::ElideMiddle, label->contentsRect().width()));
    label->setToolTip(whole);
}

void CPlayerDlg::ShowOpenedFile(const std::string& name) {
    m_graph.SetRate(m_rate);
    ShowRateText();
    ShowFileName(Get(IDS_REPLAY_FILE_NAME) + " : " + name);
    char info[160];
    // Example: 320 by 240 at 25 fps gives "<resolution text> : 320*240 / <speed text> : 25fps".
    std::snprintf(info, sizeof info, "%s : %s / %s : %dfps", Get(IDS_RESOLUTION).c_str(),
                  ResolutionText(m_graph.Width(), m_graph.Height()).c_str(), Get(IDS_SPEED).c_str(),
                  m_fps);
    SetLabel(IDC_PLAYER_INFO_LABEL, info);
    // Opened as if playing, then paused at once: the first frame stands still.
    m_state = PlaybackState::Playing;
    OnPause();
    m_slider->setValue(0);
}

void CPlayerDlg::OnLoad() {
    const std::string path = m_prompts.openFilePath ? m_prompts.openFilePath(this) : "";
    // A returned path equal to the filter pattern itself is taken as no choice.
    if (path.empty() || path == "*.VEXO") {
        return;
    }
    OpenRecording(path, std::filesystem::path(path).filename().string());
}

void CPlayerDlg::OnPlay() {
    if (!m_graph.Loaded()) {
        return;
    }
    m_state = PlaybackState::Playing;
    m_graph.SetRate(m_rate);
    m_graph.Run();
    // The playback timers drive picture and counter updates while playing; OnTimer handles them.
    StartPlaybackTimers();
    ShowRateText();
    Control(IDC_PLAYER_PAUSE)->show();
    Control(IDC_PLAYER_PLAY)->hide();
    Control(IDC_PLAYER_STOP)->setEnabled(true);
    // Stepping is only allowed while paused; OnPause enables both step buttons again.
    Control(IDC_PLAYER_STEP_BACK)->setEnabled(false);
    Control(IDC_PLAYER_STEP_FORWARD)->setEnabled(false);
}

void CPlayerDlg::OnPause() {
    if (!m_graph.Loaded()) {
        return;
    }
    StopPlaybackTimers();
    m_state = PlaybackState::Paused;
    m_graph.Pause();
    ShowPicture(false);
    Control(IDC_PLAYER_PLAY)->show();
    Control(IDC_PLAYER_PAUSE)->hide();
    Control(IDC_PLAYER_STEP_BACK)->setEnabled(true);
    Control(IDC_PLAYER_STEP_FORWARD)->setEnabled(true);
    // The counter follows the graph's frame; at frame 0 it shows total/0.
    m_stepCounter = m_graph.CurrentFrame();
    ShowFrameCounter(m_stepCounter > 0 ? m_stepCounter : -1);
}

void CPlayerDlg::OnStop() {
    if (!m_graph.Loaded()) {
        return;
    }
    StopPlaybackTimers();
    m_graph.Stop();
    m_slider->setValue(0);
    // OnPause re-enables stepping and reads the frame; the lines after it override its counter to
    // 0 and disable Stop until Play.
    OnPause();
    Control(IDC_PLAYER_STOP)->setEnabled(false);
    m_stepCounter = 0;
    ShowFrameCounter(-1);
}

void CPlayerDlg::OnStepBack() {
    if (!m_graph.Loaded()) {
        return;
    }
    const int target = m_stepCounter - 1;
    if (target <= 0) {
        m_stepCounter = 0;
        m_slider->setValue(0);
        m_graph.SeekToFrame(0);
        ShowFrameCounter(-1);
    } else {
        m_stepCounter = target;
        // The slider runs 0 to 1000 over the file: with 900 frames, stepping back from 450 seeks
        // frame 449 and puts the slider at 449*1000/900 = 498.
        m_slider->setValue(int(target * 1000.0 / m_totalFrames));
        m_graph.SeekToFrame(target);
        ShowFrameCounter(target);
    }
    ShowPicture(false);
}

void CPlayerDlg::OnStepForward() {
    if (!m_graph.Loaded()) {
        return;
    }
    const int target = m_stepCounter + 1;
    if (target < m_totalFrames) {
        m_stepCounter = target;
        m_slider->setValue(int(target * 1000.0 / m_totalFrames));
        m_graph.SeekToFrame(target);
        ShowFrameCounter(target);
    } else {
        // Past the last frame: the last picture stays, the counter stands at the total.
        m_stepCounter = m_totalFrames;
        m_slider->setValue(1000);
        // The seek goes to the last frame, m_totalFrames - 1, while the counter shows
        // m_totalFrames.
        m_graph.SeekToFrame(m_totalFrames - 1);
        ShowFrameCounter(m_totalFrames);
    }
    ShowPicture(false);
}

void CPlayerDlg::OnHScroll(int sliderValue) {
    if (!m_graph.Loaded()) {
        return;
    }
    // The product is taken in 64 bits to avoid overflow. Example: 900 frames, slider 500 gives
    // frame 450; slider 1000 gives 900, clamped to the last frame 899.
    const int frame = std::min(int(int64_t(sliderValue) * m_totalFrames / 1000), m_totalFrames - 1);
    m_graph.SeekToFrame(frame);
    m_stepCounter = frame;
    ShowFrameCounter(frame);
    ShowPicture(false);
}

void CPlayerDlg::SetRate(double rate) {
    // A rate RateTextId gives 0 for is refused, leaving the graph, m_rate and the label unchanged.
    if (!m_graph.Loaded() || RateTextId(rate) == 0) {
        return;
    }
    m_graph.SetRate(rate);
    m_rate = rate;
    ShowRateText();
}

void CPlayerDlg::InitFrameHeaders(int width, int height) {
    m_stillHeader = platform::Bgr24Header(width, height);
}

void CPlayerDlg::OnSaveJpeg() {
    switch (m_state) {
        case PlaybackState::None:
            return;
        case PlaybackState::Playing:
            platform::ShowMessageBox(this, Get(IDS_STOP_REPLAY_FIRST), Get(IDS_PAUSE_CAPTION),
                                     platform::MB_OK, platform::MB_ICONINFORMATION);
            return;
        case PlaybackState::Paused:
            break;
    }
    if (m_frameBuffer.empty()) {
        return;
    }
    const std::string path = m_prompts.saveStillPath ? m_prompts.saveStillPath(this) : "";
    if (path.empty()) {
        return;
    }
    // The header is rebuilt from the size of the last picture copied, so it matches m_frameBuffer
    // rather than any earlier file.
    InitFrameHeaders(m_frameWidth, m_frameHeight);
    SaveStillPicture(m_stillHeader, m_frameBuffer, path);
}

void CPlayerDlg::ToggleFullScreen() {
    if (m_fullScreen) {
        LeaveFullScreen();
        return;
    }
    // m_fullScreen takes the view's answer, so a refused full screen leaves the player windowed.
    m_fullScreen = m_view->EnterFullScreen();
}

void CPlayerDlg::LeaveFullScreen() {
    if (!m_fullScreen) {
        return;
    }
    // The picture goes back into the player's fixed picture rectangle, and the controls are
    // re-enabled for the current state.
    m_view->LeaveFullScreen(this, kPlayerPictureRect);
    m_fullScreen = false;
    update();
    EnableControls();
}

std::unique_ptr<QMenu> CPlayerDlg::BuildPictureMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const auto item = [](QMenu* into, int id, const QString& text) {
        QAction* action = into->addAction(text);
        action->setData(id);
        return action;
    };
    const auto text = [](int id) { return QString::fromStdString(Get(id)); };
    // In full screen the menu holds only the full-screen toggle.
    if (m_fullScreen) {
        item(menu.get(), ID_PLAYER_FULL_SCREEN, text(IDS_MENU_FULL_ORIGINAL));
        return menu;
    }
    item(menu.get(), ID_PLAYER_REPLAY_PAUSE, text(IDS_MENU_REPLAY_PAUSE));
    QMenu* speeds = menu->addMenu(text(IDS_MENU_REPLAY_SPEED));
    // The texts are parallel to kPlaybackRates and to the ids from ID_PLAYER_RATE_NORMAL on; item
    // i is checked when kPlaybackRates[i] equals m_rate exactly.
    const QString rateTexts[] = {
        text(IDS_MENU_DEFAULT_SPEED), "  2 x", "  4 x", "  8 x", "16 x", "1/2 x", "1/4 x"};
    for (int i = 0; i < int(std::size(rateTexts)); ++i) {
        QAction* rate = item(speeds, ID_PLAYER_RATE_NORMAL + i, rateTexts[i]);
        rate->setCheckable(true);
        rate->setChecked(kPlaybackRates[i] == m_rate);
    }
    item(menu.get(), ID_PLAYER_STILL_CAPTURE, text(IDS_MENU_STILL_CAPTURE))
        ->setEnabled(m_state == PlaybackState::Paused);
    item(menu.get(), ID_PLAYER_FULL_SCREEN, text(IDS_MENU_FULL_ORIGINAL));
    return menu;
}

void CPlayerDlg::ShowPictureMenu(QPoint globalPosition) {
    const std::unique_ptr<QMenu> menu = BuildPictureMenu();
    // The menu lives until this call returns; the chosen action's data carries the command id, and
    // closing the menu without a choice does nothing.
    if (const QAction* chosen = menu->exec(globalPosition)) {
        OnMenuCommand(chosen->data().toInt());
    }
}

void CPlayerDlg::OnMenuCommand(int id) {
    // The rate ids are consecutive, so the offset indexes kPlaybackRates: ID_PLAYER_RATE_NORMAL +
    // 5 picks kPlaybackRates[5], the item listed as "1/2 x".
    if (id >= ID_PLAYER_RATE_NORMAL && id <= ID_PLAYER_RATE_QUARTER) {
        SetRate(kPlaybackRates[id - ID_PLAYER_RATE_NORMAL]);
        return;
    }
    switch (id) {
        case ID_PLAYER_REPLAY_PAUSE:
            // With no file loaded (state None) the replay/pause item does nothing.
            if (m_state == PlaybackState::Playing) {
                OnPause();
            } else if (m_state == PlaybackState::Paused) {
                OnPlay();
            }
            break;
        case ID_PLAYER_STILL_CAPTURE:
            OnSaveJpeg();
            break;
        case ID_PLAYER_FULL_SCREEN:
            ToggleFullScreen();
            break;
        default:
            break;
    }
}

}  // namespace dvr
