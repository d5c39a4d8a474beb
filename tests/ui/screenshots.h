// Pictures of the real windows for people to look at. Every picture goes to
// <build>/screenshots; the user guide's pictures also go next to the guide in the program
// folder, as images/<name>.png, so the guide shows the windows as the last test run saw them.
#pragma once

#include <QRect>
#include <QString>
#include <span>

class QWidget;

namespace testing_support {

// The pictures the user guide shows; a test writes each of them.
std::span<const char* const> GuidePictures();

// <build>/screenshots/<file>, the folder made when missing.
QString ScreenshotPath(const QString& file);
// The program folder of the build (where the programs and the user guide lie).
QString BuiltProgramFolder();

// The widget as it shows now (or only area of it), as <build>/screenshots/<name>.png; a picture
// of a single colour is refused (a window not drawn).
bool SaveScreenshot(QWidget& widget, const QString& name, const QRect& area = QRect());
// The same, and as images/<name>.png beside the user guide; name must be one of
// GuidePictures().
bool SaveGuidePicture(QWidget& widget, const QString& name, const QRect& area = QRect());

}  // namespace testing_support
