// A settings program on a private program folder and registry, with its message boxes, sounds
// and end recorded: the form tests drive the real frame and dialogs through it.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/connectivity.h"
#include "platform/message_box.h"
#include "settings_app/ui/main_frame.h"
#include "settings_app/ui/trendlomark_environment.h"
#include "settings_app/ui/trendlomark_view.h"
#include "tests/support/fake_sound_player.h"
#include "tests/support/test_support.h"
#include "tests/support/trendlomark_test_support.h"

namespace testing_support {

class TrendlomarkFormFixture {
public:
    TrendlomarkFormFixture();
    ~TrendlomarkFormFixture();

    // Writes the settings file, then builds the frame on it.
    void Start(const std::string& settings);
    void WriteSnapshot(int channel);

    trendlomark::CMainFrame& Frame() { return *frame; }
    trendlomark::CTrendlomarkView& View() { return *frame->View(); }
    std::string Setting(const std::string& section, const std::string& key) const;
    void ConfigureSms();

    // A left drag on the form from one point to another.
    void Drag(QPoint from, QPoint to);
    void Click(int id);
    void Choose(int comboId, int index);
    void OpenTab(int tab);
    // Typing into an edit and pressing a button of a dialog, found by number.
    static void Type(QWidget* dialog, int id, const std::string& text);
    static void Press(QWidget* dialog, int id);

    TempDir program;
    std::string folder = program.str() + "/";
    std::string settingsPath = program.file("DERUDUZI.dll");
    ScopedTrendlomarkTexts texts;
    std::shared_ptr<FakeSoundPlayer> sound = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<platform::FixedConnectivity> network =
        std::make_shared<platform::FixedConnectivity>(true);
    std::vector<platform::MessageBoxCall> boxes;
    int answer = platform::IDYES;
    platform::ScopedMessageBoxAnswerer answerer{[this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return call.buttons == platform::MB_YESNO ? answer : platform::IDOK;
    }};
    std::vector<int> ended;
    std::unique_ptr<trendlomark::TrendlomarkEnvironment> env;
    std::unique_ptr<trendlomark::CMainFrame> frame;
};

}  // namespace testing_support
