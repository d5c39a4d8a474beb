// The player's video window: shows the picture on screen, fitted into the window with its
// proportions kept, inside the player or alone over the whole screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace dvr {

class CPlaybackView : public QWidget {
    Q_OBJECT
public:
    explicit CPlaybackView(QWidget* parent = nullptr);

    // A bottom-up BGR24 frame of width x height.
    void ShowFrame(const std::vector<uint8_t>& bits, int width, int height);
    void Clear();
    const QImage& Picture() const { return m_picture; }

    // Out of its parent over the whole screen, or back into the parent at home.
    bool EnterFullScreen();
    void LeaveFullScreen(QWidget* parent, const QRect& home);
    bool IsFullScreen() const { return m_fullScreen; }

signals:
    void contextMenuAsked(QPoint globalPosition);
    void escapePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_picture;
    bool m_fullScreen = false;
};

}  // namespace dvr
