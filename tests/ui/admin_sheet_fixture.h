// A main window with synthetic cameras and the administration sheet over it, and the ways a
// user works the sheet's controls: choosing in a list, typing, clicking.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include "dvr/admin/ui/admin_sheet.h"
#include "dvr/admin/ui/channel_page.h"
#include "dvr/admin/ui/paths_page.h"
#include "dvr/admin/ui/record_page.h"
#include "dvr/admin/ui/service_page.h"
#include "dvr/admin/ui/time_page.h"
#include "platform/profile_file.h"
#include "tests/ui/alarm_window_fixture.h"

namespace admin_testing {

class AdminSheetTest : public alarm_testing::AlarmWindowTest {
protected:
    // The window with `cameras` synthetic cameras, the first `on` of them switched on.
    void StartWindow(const std::string& settings, int on = 0) {
        cameras_ = std::make_unique<testing_support::ScopedEnv>("NORVI_SYNTHETIC_CAMERAS", "4");
        dialog = Start(settings);
        for (int ch = 1; ch <= on; ++ch) {
            dialog->OnChannel(ch);
            dialog->OnCameraOn();
        }
    }
    dvr::CMyPropertySheet& OpenSheet() {
        sheet = std::make_unique<dvr::CMyPropertySheet>(*dialog, dialog.get());
        return *sheet;
    }

    // What a user's choice in a drop list does.
    static void Choose(QWidget* list, int index) {
        auto* combo = qobject_cast<QComboBox*>(list);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static QStringList Entries(QWidget* list) {
        QStringList entries;
        auto* combo = qobject_cast<QComboBox*>(list);
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) {
            entries << combo->itemText(i);
        }
        return entries;
    }
    static QString Shown(QWidget* list) { return qobject_cast<QComboBox*>(list)->currentText(); }
    // Typed key by key, as the keyboard would.
    static void Type(QWidget* edit, const QString& text) {
        edit->setFocus();
        for (QChar c : text) {
            const int key = c == ' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }
    static void Erase(QWidget* edit, int count) {
        for (int i = 0; i < count; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
        }
    }
    std::optional<std::string> Setting(const std::string& section, const std::string& key) const {
        return platform::ProfileFile(program.file("DERUDUZI.dll")).Find(section, key);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const platform::MessageBoxCall& box : boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // A day-log line of the test's clock: kind, source ("SYS", "CH1") and text.
    static std::string LogLine(int kind, const std::string& source, const std::string& text) {
        char head[8];
        std::snprintf(head, sizeof(head), "%02d", kind);
        return head + std::string("2024-03-05 14:07:09:") + source + "-" + text + "\r\n";
    }

    std::unique_ptr<testing_support::ScopedEnv> cameras_;
    std::unique_ptr<dvr::CDvrMainDlg> dialog;
    std::unique_ptr<dvr::CMyPropertySheet> sheet;  // goes before the window
};

}  // namespace admin_testing
