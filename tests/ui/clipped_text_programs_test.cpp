// The administration sheet, Trendlomark's form and dialogs and Lumvik's sign-in form opened in
// English, Korean and Japanese: no button, label, heading or cell may be cut on any page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <string>

#include "dvr/admin/ui/admin_sheet.h"
#include "launcher/ui/sign_in_form.h"
#include "settings_app/control_ids.h"
#include "settings_app/ui/alarm_file_dlg.h"
#include "settings_app/ui/sms_setting_dlg.h"
#include "tests/support/launcher_fixture.h"
#include "tests/ui/admin_sheet_fixture.h"
#include "tests/ui/clipped_text.h"
#include "tests/ui/trendlomark_form_fixture.h"

namespace {

using platform::Language;
using testing_support::ExpectNothingCut;
using testing_support::LanguageName;
using testing_support::ScopedLanguage;

// Each parameterised suite below runs once per language, and its test name ends in the language's
// name, for example EveryPage/Korean.
const auto kLanguages = ::testing::Values(Language::English, Language::Korean, Language::Japanese);
const auto kNamed = [](const auto& info) { return LanguageName(info.param); };

// The language member is built after the fixture bases and destroyed before them, so the language
// is switched before the test body runs and restored after it ends.
class ClippedAdminSheet : public admin_testing::AdminSheetTest,
                          public ::testing::WithParamInterface<Language> {
protected:
    ScopedLanguage language{GetParam()};
};

TEST_P(ClippedAdminSheet, EveryPage) {
    StartWindow("", 1);
    dvr::CMyPropertySheet& shown = OpenSheet();
    // Each tab is made current before it is checked, because widgets on pages that are not current
    // are skipped as not visible.
    for (int tab = 0; tab < shown.Tabs()->count(); ++tab) {
        shown.Tabs()->setCurrentIndex(tab);
        ExpectNothingCut(shown, "administration page " + std::to_string(tab + 1) + " " +
                                    shown.Tabs()->tabText(tab).toStdString());
    }
}

TEST_P(ClippedAdminSheet, TheCameraSettings) {
    StartWindow("", 1);
    dialog->OnChannel(1);
    bool checked = false;
    // The camera dialog runs modally, so the check is queued to run inside its event loop. The
    // flag proves that the check ran before OnCameraSetup returned.
    QTimer::singleShot(0, dialog.get(), [&checked] {
        QWidget* setup = QApplication::activeModalWidget();
        ASSERT_NE(setup, nullptr);
        ExpectNothingCut(*setup, "camera settings");
        checked = true;
        setup->close();
    });
    dialog->OnCameraSetup();
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Languages, ClippedAdminSheet, kLanguages, kNamed);

class ClippedTrendlomark : public ::testing::TestWithParam<Language>,
                           public testing_support::TrendlomarkFormFixture {
protected:
    ScopedLanguage language{GetParam()};
};

TEST_P(ClippedTrendlomark, EveryTab) {
    // A snapshot is written for each of channels 1 to 4 before starting, and the start text lists
    // all four cameras, so every tab has content to lay out.
    for (int ch = 1; ch <= 4; ++ch) {
        WriteSnapshot(ch);
    }
    Start("[CAMAREA]\r\nCAM1=1\r\nCAM2=1\r\nCAM3=1\r\nCAM4=1\r\n");
    auto* tabs = qobject_cast<QTabBar*>(View().Control(trendlomark::IDC_TAB));
    ASSERT_NE(tabs, nullptr);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        OpenTab(tab);
        ExpectNothingCut(Frame(), "Trendlomark tab " + std::to_string(tab) + " " +
                                      tabs->tabText(tab).toStdString());
    }
}

TEST_P(ClippedTrendlomark, AlarmSoundAndTextMessageDialogs) {
    Start("");
    ConfigureSms();
    trendlomark::SettingsEditor editor(Frame().Writer(), Frame().Table());
    // These dialogs are not run modally: OnInitDialog fills them, and ExpectNothingCut shows them
    // itself.
    trendlomark::CAlarmFileDlg alarmFile(*env, editor);
    alarmFile.OnInitDialog();
    ExpectNothingCut(alarmFile, "alarm sound file");
    trendlomark::CSmsSettingDlg sms(*env, editor);
    ASSERT_TRUE(sms.OnInitDialog());
    ExpectNothingCut(sms, "text message settings");
}

INSTANTIATE_TEST_SUITE_P(Languages, ClippedTrendlomark, kLanguages, kNamed);

class ClippedLumvik : public launcher_testing::LauncherTest,
                      public ::testing::WithParamInterface<Language> {
protected:
    ScopedLanguage language{GetParam()};
};

TEST_P(ClippedLumvik, TheSignInForm) {
    lumvik::MemberDirectory directory{{"Driver=none", 5, 5}};
    lumvik::SignInRecord record{RecordPath()};
    lumvik::TForm1 form(directory, record);
    ExpectNothingCut(form, "sign-in form");
}

INSTANTIATE_TEST_SUITE_P(Languages, ClippedLumvik, kLanguages, kNamed);

}  // namespace
