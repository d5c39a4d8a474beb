// A channel's live picture. Frames arrive on the channel's streaming thread; the pane keeps
// one copy (its buffer is allocated once) and paints it flipped on the UI thread, so the
// bottom-up frame needs no mirrored copy. Clicks and keys on it are the main window's: it
// watches the pane (CDvrMainDlg::PreTranslateMessage).
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dvr {

class CChannelPane : public QWidget {
    Q_OBJECT
public:
    explicit CChannelPane(int channel, QWidget* parent = nullptr);

    // Any thread.
    void ShowFrame(const uint8_t* frame, int width, int height);
    // UI thread: back to the empty pane.
    void Clear();
    int FramesShown() const { return framesShown_; }
    int Channel() const { return channel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int channel_;
    std::mutex mutex_;
    std::vector<uint8_t> frame_;
    int width_ = 0;
    int height_ = 0;
    std::atomic<bool> updateQueued_{false};
    std::atomic<int> framesShown_{0};
};

}  // namespace dvr
