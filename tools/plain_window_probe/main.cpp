// A window, a message box over it and a menu, all plain Qt widgets and nothing of ours: what
// scripts/xvfb_paint_check.sh compares NORVI's windows with. Quits after six seconds.
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main;
    main.setWindowTitle("plain main");
    main.setGeometry(240, 210, 800, 600);
    main.show();
    QTimer::singleShot(500, &main, [&main] {
        auto* box = new QMessageBox(QMessageBox::Question, "plain box", "Do you want to exit?",
                                    QMessageBox::Yes | QMessageBox::No, &main);
        box->show();
        auto* menu = new QMenu(&main);
        menu->addAction("First");
        menu->addAction("Second");
        menu->popup(main.mapToGlobal(QPoint(150, 140)));
    });
    QTimer::singleShot(6000, &app, &QApplication::quit);
    return app.exec();
}
