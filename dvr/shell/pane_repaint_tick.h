// One repaint tick for all live panes: a pane given a new frame marks itself and asks for the
// tick; when it comes, the panes with a new frame (and only those) are updated together, so the
// window paints them in one pass and hands the X server one picture instead of one a frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <vector>

namespace dvr {

class CChannelPane;

class PaneRepaintTick : public QObject {
    Q_OBJECT
public:
    // 40 ms: four cameras at 15 frames a second share about 25 paints a second, and no frame
    // waits longer than one tick.
    static constexpr int kTickMs = 40;

    explicit PaneRepaintTick(QObject* parent = nullptr);

    // UI thread.
    void Add(CChannelPane* pane);
    // Any thread: a pane has a new frame.
    void Request();
    int Ticks() const { return ticks_; }

private:
    Q_INVOKABLE void Arm();
    void Tick();

    std::vector<QPointer<CChannelPane>> panes_;
    QTimer timer_;
    std::atomic<bool> requested_{false};
    int ticks_ = 0;
};

}  // namespace dvr
