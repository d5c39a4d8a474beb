/*
 * Skinned dialog. The background is either an owned pixmap (m_owned) or a caller's pointer
 * (m_external), and m_ownsBitmap and m_hasBitmap tell SkinBitmap which one applies. Each loader
 * clears the old skin with FreeSkin and then calls ApplyWindowRegion to repaint. Labels are made
 * transparent as Qt polishes them, through the ChildPolished event. When drag moving is on, a left
 * press moves the window, either through the window system or by hand through m_dragging and
 * m_dragOffset.
 */
#include "dvr/shell/skin_dialog.h"

#include <QAbstractSlider>
#include <QChildEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "dvr/shell/skin_bitmaps.h"

namespace dvr {

CSkinDialog::CSkinDialog(QWidget* parent, const QString& fileName, int resourceId,
                         const QPixmap* bitmap)
    : QDialog(parent) {
    InitSkin(fileName, resourceId, bitmap);
}

CSkinDialog::~CSkinDialog() {
    FreeSkin();
}

void CSkinDialog::InitSkin(const QString& fileName, int resourceId, const QPixmap* bitmap) {
    m_transparentStatics = true;
    m_ownsBitmap = false;
    m_hasBitmap = false;
    m_dragMove = false;
    // The first non-empty source wins: a file name, then a non-zero id, then a non-null pointer.
    // With none of them, the dialog paints as a plain QDialog.
    if (!fileName.isEmpty()) {
        LoadSkinFromFile({}, fileName);
    } else if (resourceId != 0) {
        LoadSkinFromResource(resourceId);
    } else if (bitmap != nullptr) {
        SetSkinBitmap(bitmap);
    }
}

bool CSkinDialog::LoadSkinFromFile(const QString& resourceName, const QString& fileName) {
    QPixmap picture;
    // Only the resource branch frees the old skin before it reads. A failed file read returns
    // before any FreeSkin, so the previous background stays.
    if (!resourceName.isEmpty()) {
        FreeSkin();
        if (!picture.load(resourceName)) {
            return false;
        }
        m_owned = picture;
        m_ownsBitmap = true;
        m_hasBitmap = true;
        ApplyWindowRegion();
        return true;
    }
    if (!picture.load(fileName)) {
        return false;
    }
    return CopySkinBitmap(picture);
}

bool CSkinDialog::LoadSkinFromResource(int resourceId) {
    // Frees first, so an unknown id or an unreadable picture leaves the dialog with no background.
    FreeSkin();
    QPixmap picture = LoadSkinBitmap(resourceId);
    if (picture.isNull()) {
        return false;
    }
    m_owned = picture;
    m_ownsBitmap = true;
    m_hasBitmap = true;
    ApplyWindowRegion();
    return true;
}

bool CSkinDialog::CopySkinBitmap(const QPixmap& bitmap) {
    FreeSkin();
    if (bitmap.isNull()) {
        return false;
    }
    m_owned = bitmap.copy();
    m_ownsBitmap = true;
    m_hasBitmap = true;
    ApplyWindowRegion();
    return true;
}

void CSkinDialog::SetSkinBitmap(const QPixmap* bitmap) {
    FreeSkin();
    m_external = bitmap;
    // A null pointer leaves the dialog as FreeSkin does, with no background.
    m_hasBitmap = bitmap != nullptr;
    ApplyWindowRegion();
}

void CSkinDialog::FreeSkin() {
    m_owned = QPixmap();
    m_external = nullptr;
    m_ownsBitmap = false;
    m_hasBitmap = false;
}

const QPixmap* CSkinDialog::SkinBitmap() const {
    if (!m_hasBitmap) {
        return nullptr;
    }
    return m_ownsBitmap ? &m_owned : m_external;
}

// The window is a plain rectangle: no shape of a style or an earlier mask clips the skin.
void CSkinDialog::ApplyWindowRegion() {
    clearMask();
    update();
}

bool CSkinDialog::IsTransparentStatic(const QWidget* child) {
    return qobject_cast<const QLabel*>(child) != nullptr &&
           qobject_cast<const QAbstractSlider*>(child) == nullptr;
}

void CSkinDialog::StyleChild(QWidget* child) const {
    // Runs once for each child as it is polished. Changing the setting later affects only children
    // polished after the change.
    if (!m_transparentStatics) {
        return;
    }
    if (IsTransparentStatic(child)) {
        child->setAutoFillBackground(false);
    } else if (qobject_cast<QAbstractSlider*>(child) != nullptr) {
        // A trackbar keeps its own face, as it would on a plain dialog.
        child->setAutoFillBackground(true);
    }
}

bool CSkinDialog::event(QEvent* event) {
    if (event->type() == QEvent::ChildPolished) {
        // Qt sends ChildPolished after a child widget has taken its style, so settings made here
        // are not overwritten by the style.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            StyleChild(child);
        }
    }
    return QDialog::event(event);
}

void CSkinDialog::paintEvent(QPaintEvent* event) {
    const QPixmap* skin = SkinBitmap();
    if (skin == nullptr) {
        QDialog::paintEvent(event);
        return;
    }
    // One to one from the top left corner: a narrower window shows the left part.
    QPainter painter(this);
    painter.drawPixmap(0, 0, *skin, 0, 0, width(), height());
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (!m_dragMove || event->button() != Qt::LeftButton) {
        return;
    }
    QWindow* handle = window()->windowHandle();
    // When the window system takes the move, no manual tracking is set up.
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    m_dragging = true;
    // The offset is the cursor's distance from the frame's top left corner. With the cursor at
    // (500,300) and the frame at (400,250) it is (100,50). A move to (520,310) then places the
    // window at (420,260).
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    QDialog::mouseMoveEvent(event);
    // Moves only while the left button is still held.
    if (m_dragging && m_dragMove && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    // Any button's release ends a manual drag.
    m_dragging = false;
}

}  // namespace dvr
