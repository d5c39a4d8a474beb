// Reads the skin's pictures from the resource compiled into the program.
#include <QFile>
#include <mutex>

#include "dvr/shell/skin_bitmaps.h"

// The resource lives in a static library, so nothing would pull its registration into the
// program unless it is asked for by name (this must be outside any namespace).
static void RegisterSkinResource() {
    Q_INIT_RESOURCE(skin);
}

namespace dvr {

QPixmap LoadSkinBitmap(int id) {
    static std::once_flag registered;
    std::call_once(registered, RegisterSkinResource);
    const QString path = SkinBitmapPath(id);
    if (path.isEmpty()) {
        return {};
    }
    QPixmap pixmap;
    pixmap.load(path, "PNG");
    return pixmap;
}

}  // namespace dvr
