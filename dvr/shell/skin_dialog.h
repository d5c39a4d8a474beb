// A dialog painted with one background picture: its static controls show the picture through,
// and while dragging is switched on the window moves with a drag anywhere on the background.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QString>

namespace dvr {

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    // The first source given wins: a picture file, a skin bitmap id, a picture owned elsewhere.
    explicit CSkinDialog(QWidget* parent = nullptr, const QString& fileName = {},
                         int resourceId = 0, const QPixmap* bitmap = nullptr);
    ~CSkinDialog() override;

    void InitSkin(const QString& fileName, int resourceId, const QPixmap* bitmap);
    // With a resource name (a Qt resource path), that picture; otherwise the file. False when
    // the picture cannot be read; the dialog then keeps no background.
    bool LoadSkinFromFile(const QString& resourceName, const QString& fileName);
    bool LoadSkinFromResource(int resourceId);
    // Keeps a copy of the picture.
    bool CopySkinBitmap(const QPixmap& bitmap);
    // Uses the caller's picture, which must outlive its use here.
    void SetSkinBitmap(const QPixmap* bitmap);
    void FreeSkin();
    void ApplyWindowRegion();

    bool HasSkin() const { return m_hasBitmap; }
    bool OwnsSkin() const { return m_ownsBitmap; }
    const QPixmap* SkinBitmap() const;

    void SetDragMove(bool on) { m_dragMove = on; }
    bool DragMove() const { return m_dragMove; }
    void SetTransparentStatics(bool on) { m_transparentStatics = on; }
    bool TransparentStatics() const { return m_transparentStatics; }

    // Whether a child control is a static that the skin shows through (trackbars are not).
    static bool IsTransparentStatic(const QWidget* child);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void StyleChild(QWidget* child) const;

    bool m_transparentStatics = true;
    bool m_dragMove = false;
    bool m_ownsBitmap = false;
    bool m_hasBitmap = false;
    QPixmap m_owned;
    const QPixmap* m_external = nullptr;
    // Moving by hand where the window system cannot move the window itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
};

}  // namespace dvr
