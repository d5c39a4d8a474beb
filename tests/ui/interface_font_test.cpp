// The windows' font in a Japanese desktop where fonts-vlgothic (installed for printing) stands
// first in fontconfig's sans fonts for Japanese: the windows keep a font whose Latin letters
// differ in width, and desktops whose font is proportional keep theirs.
#include "platform/ui/interface_font.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include "dvr/playback/ui/file_delete_dlg.h"
#include "tests/support/test_support.h"
#include "tests/ui/clipped_text.h"

namespace {

using platform::Language;
using platform::ui::HasFixedWidthLatin;

TEST(InterfaceFont, AJapaneseDesktopWithVlGothicKeepsAProportionalFont) {
    if (!QFontDatabase::families().contains("VL Gothic")) {
        GTEST_SKIP() << "fonts-vlgothic is not installed";
    }
    const QFont before = QApplication::font();
    // What Qt makes of the desktop's "Sans Serif" in a Japanese locale with fonts-vlgothic.
    QFont vlGothic(before);
    vlGothic.setFamilies({"VL Gothic"});
    ASSERT_TRUE(HasFixedWidthLatin(vlGothic));
    QApplication::setFont(vlGothic);
    platform::ui::UseInterfaceFont(Language::Japanese);
    {
        testing_support::ScopedLanguage japanese(Language::Japanese);
        testing_support::TempDir folder;
        dvr::CFileDeleteDlg deletion(folder.str() + "/rec", folder.str() + "/bak");
        deletion.show();
        const QList<QAbstractButton*> buttons = deletion.findChildren<QAbstractButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (const QAbstractButton* button : buttons) {
            const QString family = QFontInfo(button->font()).family();
            EXPECT_NE(family, "VL Gothic");
            EXPECT_FALSE(HasFixedWidthLatin(button->font())) << family.toStdString();
            EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
                << family.toStdString();
        }
    }
    QApplication::setFont(before);

    // A desktop font with proportional Latin letters is kept as it is, in every language.
    for (const char* family : {"DejaVu Sans", "Noto Sans CJK KR", "Noto Sans CJK JP"}) {
        if (!QFontDatabase::families().contains(family)) {
            continue;
        }
        QFont desktop(before);
        desktop.setFamilies({family});
        for (Language language : {Language::English, Language::Korean, Language::Japanese}) {
            EXPECT_EQ(platform::ui::InterfaceFont(desktop, language), desktop) << family;
        }
    }
}

}  // namespace
