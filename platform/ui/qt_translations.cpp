/*
 * The constructor picks Qt's own base translation file for the language, loads it from Qt's
 * translations folder and installs it for the whole application. The translator is kept only when
 * both steps succeed, and the destructor uninstalls it before it is freed.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace platform::ui {

namespace {

const char* QtFileName(Language language) {
    switch (language) {
        case Language::Korean:
            return "qtbase_ko";
        case Language::Japanese:
            return "qtbase_ja";
        case Language::English:
            // English has no file, so null is returned and no translator is made.
            break;
    }
    return nullptr;
}

}  // namespace

QtTranslations::QtTranslations(Language language) {
    const char* name = QtFileName(language);
    if (name == nullptr) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On either failure the local translator is freed at return, translator_ stays null and
    // Installed() reports false.
    if (!translator->load(QString::fromLatin1(name), folder) ||
        !QCoreApplication::installTranslator(translator.get())) {
        std::fprintf(stderr, "Qt's texts stay English: no %s.qm in %s\n", name,
                     folder.toLocal8Bit().constData());
        return;
    }
    translator_ = std::move(translator);
}

QtTranslations::~QtTranslations() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
    }
}

}  // namespace platform::ui
