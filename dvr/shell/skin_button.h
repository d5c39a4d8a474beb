// A picture that acts as a button: normal, hover and pressed pictures. A press shows the
// pressed picture, a move over it or a release the hover one; nothing brings the normal
// picture back by itself (the owner calls SetNormal), which lets the owner blink it.
#pragma once

#include <QLabel>
#include <QPixmap>

namespace dvr {

class CSkinButton : public QLabel {
    Q_OBJECT
public:
    enum class Look { Normal, Hover, Pressed };

    explicit CSkinButton(QWidget* parent = nullptr);

    // Skin bitmap ids; a negative hover or pressed id means the normal picture stands in.
    // True when every requested picture was read.
    bool LoadBitmaps(int normalId, int hoverId, int pressedId);
    // The same from pictures at hand; a null hover or pressed picture means the normal one.
    void SetBitmaps(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed);

    void SetPressed();
    void SetNormal();
    Look CurrentLook() const { return m_look; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Show(Look look);

    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    Look m_look = Look::Normal;
};

}  // namespace dvr
