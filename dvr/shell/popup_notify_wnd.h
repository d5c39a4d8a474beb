// A small notice that rises from the bottom right corner of the work area, stays for its
// display time (counted from the start) and sinks away again. Notices open at the same time
// stand side by side, each further one 10 pixels further left.
#pragma once

#include <QBasicTimer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "dvr/shell/gradient_fill.h"

namespace dvr {

// Where a notice stands at each step of its life; no window needed.
class NoticeMotion {
public:
    static constexpr int kStepMs = 20;
    static constexpr int kStepPixels = 5;

    // openCount: notices open when this one is shown (not counting it).
    NoticeMotion(const QRect& workArea, int width, int height, int openCount, int durationMs);

    // One timer step; false once the notice has sunk out of sight.
    bool Step();
    // The window's rectangle now: its top edge moves, its bottom stays on the work area's.
    QRect Geometry() const { return QRect(m_left, m_top, m_width, m_bottom - m_top); }
    // The rectangle once fully risen.
    QRect FullGeometry() const { return QRect(m_left, m_bottom - m_height, m_width, m_height); }
    bool Rising() const { return m_rising; }
    int ElapsedMs() const { return m_elapsed; }

private:
    int m_left;
    int m_width;
    int m_height;
    int m_bottom;
    int m_top;
    int m_duration;
    int m_elapsed = 0;
    bool m_rising = true;
};

class CPopupNotifyWnd : public QWidget {
    Q_OBJECT
public:
    // Create on the heap and do not free: the notice deletes itself when it has sunk.
    CPopupNotifyWnd(int width, int height);
    ~CPopupNotifyWnd() override;

    void SetText(const QString& text);
    void SetDuration(int seconds) { m_durationMs = seconds * 1000; }
    // Places the notice at its corner and starts it.
    void Show();
    // One step of the motion; the timer calls it every 20 ms.
    void Step();

    QString Text() const { return m_text; }
    int DurationMs() const { return m_durationMs; }
    const NoticeMotion* Motion() const { return m_motion.get(); }
    // Notices open now, across all of them.
    static int OpenCount() { return s_openCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_width;
    int m_height;
    QRect m_workArea;
    QString m_text;
    int m_durationMs = 3000;
    bool m_counted = false;
    std::unique_ptr<NoticeMotion> m_motion;
    QBasicTimer m_timer;
    CGradientFill m_gradient;

    static int s_openCount;
};

}  // namespace dvr
