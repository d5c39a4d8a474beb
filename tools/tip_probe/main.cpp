// One tool tip with the text given, drawn as Qt draws the tips of NORVI's windows and of its
// notification-area icon, in the interface font NORVI takes for the locale's language: what
// scripts/window_use.sh compares the tray icon's tip with. Quits after twenty seconds.
// Usage: norvi_tip_probe TEXT X Y    (the tip near the screen point X, Y)
#include <QApplication>
#include <QTimer>
#include <QToolTip>
#include <cstdio>

#include "platform/strings.h"
#include "platform/ui/interface_font.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: norvi_tip_probe TEXT X Y\n");
        return 2;
    }
    platform::ui::UseInterfaceFont(platform::Strings::LanguageFromLocale());
    const QString text = QString::fromUtf8(argv[1]);
    const QPoint at(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    QTimer::singleShot(0, &app, [text, at] { QToolTip::showText(at, text, nullptr, {}, 20000); });
    QTimer::singleShot(20000, &app, &QApplication::quit);
    return app.exec();
}
