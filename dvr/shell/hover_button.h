// The skin's push button: one picture strip holds its three looks side by side (normal,
// pressed, hover), the hover look shows while the mouse is over it, and it carries its own
// tool tip.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace dvr {

// Which frame of the strip a button shows.
enum class HoverFrame { Normal = 0, Pressed = 1, Hover = 2 };
HoverFrame ChooseHoverFrame(bool pressed, bool hovering);

class CHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CHoverButton(QWidget* parent = nullptr);

    // A skin bitmap id; the button becomes one frame (a third of the strip, rounded down)
    // wide. False when the picture cannot be read.
    bool LoadBitmap(int resourceId);
    void SetStrip(const QPixmap& strip);

    // A null text does nothing; otherwise the text is set and the tip switched on or off.
    void SetToolTipText(const QString& text, bool activate = true);
    void ActivateToolTip();
    QString ToolTipText() const { return m_toolTip; }
    bool ToolTipActive() const { return m_toolTipActive; }

    int FrameWidth() const { return m_frameWidth; }
    int FrameHeight() const { return m_frameHeight; }
    bool Hovering() const { return m_hovering; }
    // 1 once the hover frame was drawn, 2 once the mouse left, 0 before either.
    int HoverState() const { return m_hoverState; }
    HoverFrame CurrentFrame() const { return ChooseHoverFrame(isDown(), m_hovering); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPixmap m_strip;
    QString m_toolTip;
    bool m_toolTipCreated = false;
    bool m_toolTipActive = false;
    int m_hoverState = 0;
    bool m_hovering = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
};

}  // namespace dvr
