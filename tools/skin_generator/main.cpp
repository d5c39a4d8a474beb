// Draws every picture of the recorder's skin into a folder, with the Qt resource file that
// lists them.  Usage: norvi_skin_generator <output folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "dvr/shell/skin_bitmaps.h"
#include "tools/skin_generator/skin_pictures.h"

// Returns 2 for a wrong argument count and 1 for any drawing or writing failure, stopping at the
// first one, so the folder can be left holding only some of the pictures and no skin.qrc.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object has to exist before DrawPicture creates fonts or draws text.
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QStringList files;
    for (const dvr::SkinBitmap& bitmap : dvr::SkinBitmaps()) {
        const QImage image = skin::DrawPicture(bitmap.id);
        const QString file = QString::fromLatin1(bitmap.name) + QStringLiteral(".png");
        // A null image means no drawing routine knew the id, or its control size came out empty.
        if (image.isNull()) {
            std::fprintf(stderr, "no drawing for bitmap %d (%s)\n", bitmap.id, bitmap.name);
            return 1;
        }
        if (!image.save(out.filePath(file), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
            return 1;
        }
        files.append(file);
    }
    // Sorting makes the order of the resource list independent of the order of SkinBitmaps.
    files.sort();
    QFile qrc(out.filePath(QStringLiteral("skin.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    QTextStream qrcText(&qrc);
    // Files are listed by bare name under the /skin prefix, and rcc resolves them relative to the
    // qrc, which is why skin.qrc is written into the same folder as the pictures.
    qrcText << "<!-- Written by tools/skin_generator; regenerate instead of editing. -->\n"
            << "<RCC>\n  <qresource prefix=\"/skin\">\n";
    for (const QString& file : files) {
        qrcText << "    <file>" << file << "</file>\n";
    }
    qrcText << "  </qresource>\n</RCC>\n";
    std::printf("%lld pictures written to %s\n", static_cast<long long>(files.size()), argv[1]);
    return 0;
}
