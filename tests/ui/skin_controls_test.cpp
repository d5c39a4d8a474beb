// The skinned dialog, the picture buttons and the labels: which picture or frame shows in
// which state, what the skin shows through, and how long texts are cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include "dvr/shell/caption_label.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/font_combo.h"
#include "dvr/shell/hover_button.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_button.h"
#include "dvr/shell/skin_dialog.h"

namespace dvr {
namespace {

// One colour everywhere, so any pixel read back has a known value.
QPixmap Solid(int w, int h, QColor colour) {
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

// Renders the widget offscreen through grab and reads a single pixel.
QColor PixelOf(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixelColor(x, y);
}

// Presses and releases carry LeftButton as the event's button and moves carry NoButton, as Qt
// mouse events report them; buttons is the set held at that moment.
void SendMouse(QWidget& target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const QPointF global = target.mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// --- CSkinDialog ---

TEST(SkinDialog, MissingBackgroundFallsBackToThePlainDialog) {
    // A path with no file leaves the dialog unskinned, so it paints the palette's window colour.
    CSkinDialog dialog(nullptr, "/no/such/skin.png");
    EXPECT_FALSE(dialog.HasSkin());
    dialog.resize(60, 40);
    EXPECT_EQ(PixelOf(dialog, 30, 20), dialog.palette().color(QPalette::Window));
}

TEST(SkinDialog, PaintsTheSkinOneToOneAndANarrowerWindowShowsItsLeftPart) {
    CSkinDialog dialog;
    // An unknown id fails and leaves the dialog without a skin.
    EXPECT_FALSE(dialog.LoadSkinFromResource(9999));
    EXPECT_FALSE(dialog.HasSkin());
    ASSERT_TRUE(dialog.LoadSkinFromResource(kMainSkinBitmap));
    EXPECT_TRUE(dialog.OwnsSkin());
    const QImage skin = LoadSkinBitmap(kMainSkinBitmap).toImage();
    dialog.resize(647, 603);
    const QImage shown = dialog.grab().toImage();
    // The corners and inner points match the skin pixel for pixel, so the picture is drawn without
    // scaling.
    for (const QPoint p : {QPoint(0, 0), QPoint(300, 300), QPoint(646, 602), QPoint(640, 10)}) {
        EXPECT_EQ(shown.pixelColor(p), skin.pixelColor(p)) << p.x() << "," << p.y();
    }
}

TEST(SkinDialog, EveryLoadReplacesTheBackgroundAndABorrowedOneIsNotOwned) {
    CSkinDialog dialog;
    const QPixmap red = Solid(40, 30, Qt::red);
    // SetSkinBitmap borrows: the dialog keeps the very pointer it was given and does not own the
    // pixmap, so red must outlive its use.
    dialog.SetSkinBitmap(&red);
    EXPECT_TRUE(dialog.HasSkin());
    EXPECT_FALSE(dialog.OwnsSkin());
    EXPECT_EQ(dialog.SkinBitmap(), &red);
    // CopySkinBitmap keeps its own copy and replaces the borrowed one, which the blue pixel
    // confirms.
    ASSERT_TRUE(dialog.CopySkinBitmap(Solid(40, 30, Qt::blue)));
    EXPECT_TRUE(dialog.OwnsSkin());
    dialog.resize(40, 30);
    EXPECT_EQ(PixelOf(dialog, 5, 5), QColor(Qt::blue));
    dialog.FreeSkin();
    EXPECT_FALSE(dialog.HasSkin());
    // A null pixmap is refused and leaves the freed dialog without a skin.
    EXPECT_FALSE(dialog.CopySkinBitmap(QPixmap()));
    EXPECT_FALSE(dialog.HasSkin());
}

TEST(SkinDialog, LabelsShowTheSkinThroughButTrackbarsKeepTheirFace) {
    const QPixmap red = Solid(200, 100, Qt::red);
    // The fourth argument lends red to the dialog as its skin.
    CSkinDialog dialog(nullptr, {}, 0, &red);
    dialog.resize(200, 100);
    auto* label = new QLabel(&dialog);
    // A green auto-filled label would paint green; the dialog makes such static labels show the
    // red skin through, while the slider keeps its green face.
    label->setAutoFillBackground(true);
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    for (QWidget* child : {static_cast<QWidget*>(label), static_cast<QWidget*>(slider)}) {
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::green);
        child->setPalette(palette);
    }
    label->setGeometry(10, 10, 50, 30);
    slider->setGeometry(100, 10, 80, 30);
    dialog.ensurePolished();
    const QImage shown = dialog.grab().toImage();
    EXPECT_EQ(shown.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(101, 11), QColor(Qt::green));
    EXPECT_TRUE(CSkinDialog::IsTransparentStatic(label));
    EXPECT_FALSE(CSkinDialog::IsTransparentStatic(slider));
}

TEST(SkinDialog, ABackgroundDragMovesTheWindowOnlyWhileDraggingIsOn) {
    for (const bool drag : {false, true}) {
        CSkinDialog dialog;
        dialog.setGeometry(100, 100, 200, 100);
        dialog.show();
        // With dragging off, the same press, move and release must leave the window where it was.
        dialog.SetDragMove(drag);
        const QPoint before = dialog.pos();
        SendMouse(dialog, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        SendMouse(dialog, QEvent::MouseMove, QPoint(50, 40), Qt::LeftButton);
        SendMouse(dialog, QEvent::MouseButtonRelease, QPoint(50, 40), Qt::NoButton);
        // When dragging, the window moves by the mouse's delta, 30 right and 20 down.
        EXPECT_EQ(dialog.pos(), drag ? before + QPoint(30, 20) : before) << "drag " << drag;
    }
}

// --- CSkinButton ---

TEST(SkinButton, AlarmPictureShowsTheLitPictureWhilePressedAndAfterAPassUntilSetNormal) {
    const QImage idle = LoadSkinBitmap(kAlarmIdleBitmap).toImage();
    const QImage lit = LoadSkinBitmap(kAlarmLitBitmap).toImage();
    ASSERT_NE(idle, lit);
    CSkinButton button;
    // The pressed and hover pictures are both the lit one, so the button looks lit whenever it is
    // not normal.
    ASSERT_TRUE(button.LoadBitmaps(kAlarmIdleBitmap, kAlarmLitBitmap, kAlarmLitBitmap));
    button.resize(idle.size());
    int clicks = 0;
    QObject::connect(&button, &CSkinButton::clicked, [&clicks] { ++clicks; });
    const auto shown = [&button] { return button.pixmap().toImage(); };

    EXPECT_EQ(shown(), idle);
    SendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(button.CurrentLook(), CSkinButton::Look::Pressed);
    EXPECT_EQ(shown(), lit);
    SendMouse(button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    // After release the pointer is still over the button, so the look is Hover, still lit, and
    // exactly one click was emitted.
    EXPECT_EQ(button.CurrentLook(), CSkinButton::Look::Hover);
    EXPECT_EQ(shown(), lit);
    EXPECT_EQ(clicks, 1);
    button.SetNormal();
    EXPECT_EQ(shown(), idle);
    SendMouse(button, QEvent::MouseMove, QPoint(6, 6), Qt::NoButton);
    EXPECT_EQ(shown(), lit);  // nothing but SetNormal brings the normal picture back
    button.SetNormal();
    EXPECT_EQ(shown(), idle);
    button.SetPressed();
    EXPECT_EQ(shown(), lit);
}

TEST(SkinButton, NegativeIdsUseTheNormalPictureAndAMissingOneIsReported) {
    CSkinButton button;
    // A negative id falls back to the normal picture, so pressing shows the idle image.
    EXPECT_TRUE(button.LoadBitmaps(kAlarmIdleBitmap, -1, -1));
    button.SetPressed();
    EXPECT_EQ(button.pixmap().toImage(), LoadSkinBitmap(kAlarmIdleBitmap).toImage());
    // A missing id makes LoadBitmaps report failure.
    EXPECT_FALSE(button.LoadBitmaps(kAlarmIdleBitmap, 9999, -1));
}

// --- CHoverButton ---

// A strip of 100 pixels: thirds of 33 in red, green and blue, and one spare yellow column.
QPixmap ThreeFrameStrip() {
    // 100 does not divide by three, so each frame is 33 wide and column 99 stays yellow.
    QPixmap strip(100, 20);
    strip.fill(Qt::yellow);
    QPainter p(&strip);
    p.fillRect(0, 0, 33, 20, Qt::red);
    p.fillRect(33, 0, 33, 20, Qt::green);
    p.fillRect(66, 0, 33, 20, Qt::blue);
    return strip;
}

TEST(HoverButton, FrameChoice) {
    // Pressed wins over hover; hover only shows when not pressed.
    EXPECT_EQ(ChooseHoverFrame(false, false), HoverFrame::Normal);
    EXPECT_EQ(ChooseHoverFrame(false, true), HoverFrame::Hover);
    EXPECT_EQ(ChooseHoverFrame(true, false), HoverFrame::Pressed);
    EXPECT_EQ(ChooseHoverFrame(true, true), HoverFrame::Pressed);
}

TEST(HoverButton, ShowsTheFrameOfItsStateAndIsATruncatedThirdWide) {
    CHoverButton button;
    button.SetStrip(ThreeFrameStrip());
    // The button sizes itself to one frame: 100 / 3 truncated to 33, at the strip's height.
    EXPECT_EQ(button.size(), QSize(33, 20));
    EXPECT_EQ(button.FrameWidth(), 33);
    const auto edges = [&button] {
        const QImage image = button.grab().toImage();
        return std::pair(image.pixelColor(0, 10), image.pixelColor(32, 10));
    };
    EXPECT_EQ(edges(), std::pair(QColor(Qt::red), QColor(Qt::red)));
    // HoverState reads 0 before any enter, 1 after entering and 2 after leaving, so leaving does
    // not bring it back to 0.
    EXPECT_EQ(button.HoverState(), 0);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.Hovering());
    EXPECT_EQ(edges(), std::pair(QColor(Qt::blue), QColor(Qt::blue)));  // never the spare column
    EXPECT_EQ(button.HoverState(), 1);

    button.setDown(true);
    // The second, green frame shows while down; the third, blue one is for hover.
    EXPECT_EQ(edges(), std::pair(QColor(Qt::green), QColor(Qt::green)));
    button.setDown(false);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.Hovering());
    EXPECT_EQ(button.HoverState(), 2);
    EXPECT_EQ(edges(), std::pair(QColor(Qt::red), QColor(Qt::red)));
}

TEST(HoverButton, ToolTipKeepsOneTextAndANullTextChangesNothing) {
    CHoverButton button;
    EXPECT_FALSE(button.ToolTipActive());
    button.SetToolTipText("Camera On");
    button.SetToolTipText("Camera Off");
    EXPECT_EQ(button.ToolTipText(), "Camera Off");
    EXPECT_TRUE(button.ToolTipActive());
    // A null string keeps the previous text.
    button.SetToolTipText(QString());
    EXPECT_EQ(button.ToolTipText(), "Camera Off");
    // The second argument set to false replaces the text but leaves the tip inactive.
    button.SetToolTipText("Help", false);
    EXPECT_EQ(button.ToolTipText(), "Help");
    EXPECT_FALSE(button.ToolTipActive());
}

TEST(HoverButton, LoadsASkinStripAsOneFrame) {
    CHoverButton button;
    EXPECT_FALSE(button.LoadBitmap(9999));
    // The loaded skin strip holds three frames, so the button is a third of its width.
    ASSERT_TRUE(button.LoadBitmap(140));
    EXPECT_EQ(button.width() * 3, LoadSkinBitmap(140).width());
}

// --- CColorLabel and CCaptionLabel ---

TEST(ColourLabel, PaintsItsTextColourOverTheFaceOrOverTheSkin) {
    const QColor faceColour = QApplication::palette().color(QPalette::Button);
    CColorLabel plain("MMMM");
    QFont font = plain.font();
    font.setPixelSize(40);
    font.setBold(true);
    plain.setFont(font);
    plain.resize(160, 50);
    plain.SetTextColor(0x0000FF);  // COLORREF: red
    EXPECT_EQ(plain.TextColor(), QColor(255, 0, 0));
    const QImage image = plain.grab().toImage();
    // The label fills its background with the palette's Button colour.
    EXPECT_EQ(image.pixelColor(0, 0), faceColour);
    bool found = false;
    // The text is searched for rather than sampled at one spot, because glyph placement depends on
    // the font; the large bold size makes sure some pixels come out solid red.
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            found = image.pixelColor(x, y) == QColor(255, 0, 0);
        }
    }
    EXPECT_TRUE(found);

    // kSystemColour falls back to the palette's ButtonText colour.
    plain.SetTextColor(kSystemColour);
    EXPECT_EQ(plain.TextColor(), QApplication::palette().color(QPalette::ButtonText));

    const QPixmap blue = Solid(100, 60, Qt::blue);
    CSkinDialog dialog(nullptr, {}, 0, &blue);
    dialog.resize(100, 60);
    auto* over = new CColorLabel("x", &dialog);
    over->setGeometry(10, 10, 80, 40);
    dialog.ensurePolished();
    // A point inside the label on a skinned dialog shows the blue skin, not the face colour.
    EXPECT_EQ(PixelOf(dialog, 85, 45), QColor(Qt::blue));
}

// One pixel per character keeps the cases readable.
int Chars(const QString& s) {
    return static_cast<int>(s.size());
}

TEST(CaptionLabel, EllipsisCases) {
    struct Case {
        const char* text;
        int width;
        const char* path;  // path ellipsis
        const char* end;   // end ellipsis
    };
    // At width 27, the text's own length, nothing is cut; at 20 the path form keeps the start of
    // the first folder and the whole file name, while the end form keeps 17 characters and adds
    // "...".
    const Case cases[] = {
        {"C:\\Media_Data\\2024\\clip.avi", 27, "C:\\Media_Data\\2024\\clip.avi",
         "C:\\Media_Data\\2024\\clip.avi"},
        {"C:\\Media_Data\\2024\\clip.avi", 20, "C:\\Media...\\clip.avi", "C:\\Media_Data\\202..."},
        {"/home/user/Media_Data/clip.avi", 18, "/home/.../clip.avi", "/home/user/Medi..."},
        // The file name alone is too long: it is cut at its end.
        {"C:\\Media_Data\\clip.avi", 10, "...\\cli...", "C:\\Medi..."},
        {"no_separator_at_all", 10, "no_sepa...", "no_sepa..."},
        {"", 5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElidePath(c.text, c.width, Chars), QString(c.path)) << c.text << " " << c.width;
        EXPECT_EQ(ElideEnd(c.text, c.width, Chars), QString(c.end)) << c.text << " " << c.width;
        // The path form never exceeds the width, or three characters when the width is smaller
        // than the ellipsis itself.
        EXPECT_LE(Chars(ElidePath(c.text, c.width, Chars)), std::max(c.width, 3));
    }
}

TEST(CaptionLabel, ANewTextShowsAtOnceOverTheFaceColour) {
    CCaptionLabel label(Qt::AlignLeft | Qt::AlignVCenter, 1);
    label.resize(250, 20);
    label.SetText("/home/user/Media_Data/2024061410/Entrance/2024-06-14 10h00m00s.avi");
    const QString shown = label.ShownText();
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/home")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/2024-06-14 10h00m00s.avi")) << shown.toStdString();
    // The shown text fits the label's width in its own font.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 250);
    // The right edge shows the Button face colour, not the skin or transparency.
    EXPECT_EQ(PixelOf(label, 249, 0), QApplication::palette().color(QPalette::Button));
    label.SetText("short");
    EXPECT_EQ(label.ShownText(), "short");
}

// --- CFontCombo ---

TEST(FontCombo, FillsItselfWithScalableNonSymbolFontsEachInItsOwnFont) {
    CFontCombo combo;
    // The list starts empty and fills once events run, so processEvents is needed before checking
    // it.
    EXPECT_EQ(combo.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_GT(combo.count(), 0);
    const QStringList listable = ListableFontFamilies();
    for (int i = 0; i < combo.count(); ++i) {
        const QString family = combo.itemText(i);
        EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(family)) << family.toStdString();
        EXPECT_FALSE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol));
        EXPECT_EQ(combo.ItemFont(i).family(), family);
    }
    const int filled = combo.count();
    combo.FillFonts();
    // A second fill gives the same count, so entries are not added twice.
    EXPECT_EQ(combo.count(), filled);  // refilling does not repeat entries
    combo.SelectFace("No Such Face");  // the desktop's sans font, not the first listed
    ASSERT_FALSE(DesktopSansFamily().isEmpty());
    EXPECT_EQ(combo.currentText(), DesktopSansFamily());
    QFont sans("sans-serif");
    sans.setStyleHint(QFont::SansSerif);
    EXPECT_EQ(DesktopSansFamily(), QFontInfo(sans).family());
    combo.SelectFace(combo.itemText(filled - 1));
    EXPECT_EQ(combo.currentIndex(), filled - 1);

    // A face chosen before the list fills is the one shown once it has.
    CFontCombo early;
    early.SelectFace(combo.itemText(filled - 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(early.currentText(), combo.itemText(filled - 1));

    // With the second argument true the combo stays empty, even after an explicit FillFonts.
    CFontCombo idle(nullptr, true);
    QCoreApplication::processEvents();
    idle.FillFonts();
    EXPECT_EQ(idle.count(), 0);
}

// Needs installed fonts covering the Korean and Japanese writing systems.
TEST(SkinFonts, KoreanAndJapaneseTextsHaveAFont) {
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Korean).isEmpty());
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
}

}  // namespace
}  // namespace dvr
