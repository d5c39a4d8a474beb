// A channel's live picture. Frames arrive on the channel's streaming thread, which scales each
// one to the pane's size into a picture the UI thread paints as it is (PanePicture); two
// pictures take turns, so the streaming thread never waits for a paint to end its scaling.
// Clicks and keys on it are the main window's: it watches the pane
// (CDvrMainDlg::PreTranslateMessage).
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "dvr/shell/pane_picture.h"

namespace dvr {

class PaneRepaintTick;

class CChannelPane : public QWidget {
    Q_OBJECT
public:
    explicit CChannelPane(int channel, QWidget* parent = nullptr);

    // Any thread.
    void ShowFrame(const uint8_t* frame, int width, int height);
    // UI thread: back to the empty pane.
    void Clear();
    int FramesShown() const { return framesShown_; }
    // UI thread: how often the pane was painted.
    int Paints() const { return paints_; }
    // UI thread, before frames come: the pane repaints on the shared tick instead of once a
    // frame (the tick outlives the pane).
    void UseRepaintTick(PaneRepaintTick* tick) { tick_ = tick; }
    // UI thread: the shared tick's call; updates the pane when a new frame came since the last.
    void UpdateIfNewFrame();
    int Channel() const { return channel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // UI thread: the repaint a frame asked for. Asked for by name, so the streaming thread hands
    // Qt no storage of its own: the call's data is made and freed by Qt under its own locks.
    Q_INVOKABLE void RepaintLatestFrame();

    int channel_;
    // The pane's size as the streaming thread reads it; the UI thread keeps it.
    std::atomic<int> paneWidth_{0};
    std::atomic<int> paneHeight_{0};
    std::mutex scaling_;  // the picture being made
    PanePicture next_;
    std::mutex shown_;  // the picture being painted
    PanePicture current_;
    std::atomic<bool> updateQueued_{false};
    PaneRepaintTick* tick_ = nullptr;
    std::atomic<bool> newFrame_{false};
    std::atomic<int> framesShown_{0};
    int paints_ = 0;
};

}  // namespace dvr
