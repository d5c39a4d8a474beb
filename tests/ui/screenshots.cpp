/*
 * Saves pictures of widgets as PNG files: every picture goes to the build's screenshots folder,
 * and the user guide's pictures are copied on into the program folder's images directory.
 * SaveScreenshot grabs the widget, refuses a picture whose pixels all match the top-left one, and
 * writes it through SaveWhole. SaveGuidePicture first checks the name against the fixed list, lets
 * pending events finish, saves the screenshot, then reads that PNG back and writes it a second
 * time beside the guide. Both writes go through SaveWhole, which writes to a per-process name and
 * then renames it over the target.
 */
#include "tests/ui/screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace testing_support {

namespace {

constexpr const char* kGuidePictures[] = {
    "main_window",        "admin_record",        "admin_paths",  "admin_channel",   "admin_time",
    "admin_service",      "reservation",         "player",       "file_delete",     "backup",
    "event_log",          "print_options",       "alarm_lit",    "alarm_notice",    "alarm_restart",
    "trendlomark_common", "trendlomark_channel", "sign_in_form", "camera_settings",
};

// Written under a name of this process and then renamed, so two test processes that take the
// same picture never leave it half written or removed under each other.
bool SaveWhole(const QImage& picture, const QString& target) {
    // The suffix is the process id, for example "main_window.png.4211", so each process writes its
    // own partial file and never one another process is writing.
    const QString partial = target + "." + QString::number(QCoreApplication::applicationPid());
    // A null picture or a failed save removes the partial file and returns false, leaving any
    // earlier picture at the target untouched.
    if (picture.isNull() || !picture.save(partial, "PNG")) {
        QFile::remove(partial);
        return false;
    }
    // On POSIX, rename replaces an existing target in one step, so a reader sees either the old
    // picture or the new one.
    return std::rename(QFile::encodeName(partial).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

}  // namespace

std::span<const char* const> GuidePictures() {
    return kGuidePictures;
}

QString ScreenshotPath(const QString& file) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).filePath(file);
}

QString BuiltProgramFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../program");
}

bool SaveScreenshot(QWidget& widget, const QString& name, const QRect& area) {
    // A null area becomes QRect(0, 0, -1, -1), which QWidget::grab takes as the whole widget.
    const QImage picture = widget.grab(area.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area)
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    bool drawn = false;
    // The scan stops at the first pixel that differs from the top-left one; a 0x0 picture never
    // enters the loop, so it is refused as well.
    for (int y = 0; y < picture.height() && !drawn; ++y) {
        for (int x = 0; x < picture.width() && !drawn; ++x) {
            drawn = picture.pixel(x, y) != picture.pixel(0, 0);
        }
    }
    if (!drawn) {
        ADD_FAILURE() << "the picture " << name.toStdString() << " shows nothing";
        return false;
    }
    return SaveWhole(picture, ScreenshotPath(name + ".png"));
}

bool SaveGuidePicture(QWidget& widget, const QString& name, const QRect& area) {
    const auto& names = kGuidePictures;
    if (std::find(std::begin(names), std::end(names), name.toStdString()) == std::end(names)) {
        ADD_FAILURE() << "not a picture of the user guide: " << name.toStdString();
        return false;
    }
    // The window as the user sees it: layouts the last changes asked for are done first.
    QCoreApplication::processEvents();
    if (!SaveScreenshot(widget, name, area)) {
        return false;
    }
    const QString images = QDir(BuiltProgramFolder()).filePath("images");
    QDir().mkpath(images);
    // The guide's copy is read back from the screenshot just written, so both files hold the same
    // pixels.
    return SaveWhole(QImage(ScreenshotPath(name + ".png")), QDir(images).filePath(name + ".png"));
}

}  // namespace testing_support
