// The windows' font in a Japanese desktop where fonts-vlgothic (installed for printing) stands
// first in fontconfig's sans fonts for Japanese: the windows keep a font whose Latin letters
// differ in width, and desktops whose font is proportional keep theirs. The whole case runs in
// a child of this test program started in a Japanese locale, as the programs start there.
#include "platform/ui/interface_font.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <cstdlib>

#include "dvr/playback/ui/file_delete_dlg.h"
#include "launcher/member_directory.h"
#include "launcher/sign_in_record.h"
#include "launcher/ui/sign_in_form.h"
#include "tests/support/test_support.h"
#include "tests/ui/clipped_text.h"

namespace {

using platform::Language;
using platform::ui::HasFixedWidthLatin;

// A family the set-up installs (scripts/setup.sh), as a failure of the test when it is missing.
::testing::AssertionResult Installed(const char* family, const char* package) {
    if (QFontDatabase::families().contains(family)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << family << " is not installed: scripts/setup.sh installs it (package " << package
           << ")";
}

// A desktop font with Latin letters of different widths is kept as it is, in every language.
TEST(InterfaceFont, ADesktopFontWithProportionalLatinLettersIsKept) {
    const QFont before = QApplication::font();
    const struct {
        const char* family;
        const char* package;
    } desktops[] = {{"DejaVu Sans", "fonts-dejavu-core"},
                    {"Noto Sans CJK KR", "fonts-noto-cjk"},
                    {"Noto Sans CJK JP", "fonts-noto-cjk"}};
    for (const auto& [family, package] : desktops) {
        ASSERT_TRUE(Installed(family, package));
        QFont desktop(before);
        desktop.setFamilies({family});
        for (Language language : {Language::English, Language::Korean, Language::Japanese}) {
            EXPECT_EQ(platform::ui::InterfaceFont(desktop, language), desktop) << family;
        }
    }
}

constexpr const char* kChild = "NORVI_INTERFACE_FONT_CHILD";

// Every widget of window drawn in a font with Latin letters of different widths that writes
// Japanese.
void ExpectProportionalJapaneseFonts(QWidget& window, const char* name) {
    window.show();
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (const QWidget* widget : widgets) {
        const QString family = QFontInfo(widget->font()).family();
        EXPECT_FALSE(HasFixedWidthLatin(widget->font()))
            << name << ": " << widget->metaObject()->className() << " in " << family.toStdString();
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
            << name << ": " << family.toStdString();
    }
}

// The program's start in a Japanese locale, as NORVI's, Trendlomark's and Lumvik's mains do.
TEST(InterfaceFontChild, StartInAJapaneseLocale) {
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the Japanese desktop of the interface font test";
    }
    ASSERT_EQ(platform::Strings::LanguageFromLocale(), Language::Japanese);
    platform::ui::UseInterfaceFont(platform::Strings::LanguageFromLocale());
    testing_support::ScopedLanguage japanese(Language::Japanese);
    testing_support::TempDir folder;
    dvr::CFileDeleteDlg deletion(folder.str() + "/rec", folder.str() + "/bak");
    ExpectProportionalJapaneseFonts(deletion, "all file deletion");
    const lumvik::MemberDirectory directory{
        {"Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=1;Database=none", 5, 5}};
    lumvik::SignInRecord record{folder.file("MSET.ini")};
    lumvik::TForm1 form(directory, record);  // asks for "Verdana"
    ExpectProportionalJapaneseFonts(form, "sign-in form");
}

TEST(InterfaceFont, AJapaneseDesktopKeepsLatinLettersOfDifferentWidths) {
    ASSERT_TRUE(Installed("VL Gothic", "fonts-vlgothic"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "FC_LANG"}) {
        env.remove(name);
    }
    env.insert("LANG", "ja_JP.UTF-8");
    env.insert(kChild, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=InterfaceFontChild.StartInAJapaneseLocale"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
