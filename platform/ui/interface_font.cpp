/*
 * Picks a proportional interface font. When the application font's Latin letters are all one
 * width, fontconfig's ordered sans families for the language are tried in turn, and the first one
 * Qt really resolves that is proportional becomes the application font. The faces the windows name
 * are then mapped onto it wherever they would fall back to a fixed-width font.
 */
#include "platform/ui/interface_font.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace platform::ui {

namespace {

// Faces the windows ask for by name (the pop-up notice, the launcher's sign-in form).
constexpr const char* kWindowFaces[] = {"Arial", "Verdana"};

const char* LanguageCode(Language language) {
    switch (language) {
        case Language::Korean:
            return "ko";
        case Language::Japanese:
            return "ja";
        case Language::English:
            break;
    }
    // English, and any value not matched above, asks for English fonts.
    return "en";
}

// Fontconfig's sans fonts for the language that write it, best first.
QStringList SansFamiliesFor(const char* language) {
    QStringList families;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern == nullptr) {
        return families;
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // trim is false, so all matching fonts come back, ordered by how well they match, not only
    // those that add coverage.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        FcLangSet* languages = nullptr;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
        // Skipped here: fonts without a family or language set, fonts whose set does not cover the
        // language, and monospaced fonts.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &languages) != FcResultMatch ||
            FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) ==
                FcLangDifferentLang ||
            spacing == FC_MONO) {
            continue;
        }
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
        // Each style of a family is its own entry in the set; only the first one keeps its rank.
        if (!families.contains(name)) {
            families << name;
        }
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    return families;
}

}  // namespace

bool HasFixedWidthLatin(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance('W');
}

QFont InterfaceFont(const QFont& current, Language language) {
    if (!HasFixedWidthLatin(current)) {
        return current;
    }
    for (const QString& family : SansFamiliesFor(LanguageCode(language))) {
        QFont candidate(current);
        candidate.setFamilies({family});
        // QFontInfo reports the family Qt actually resolved, so a family it substitutes away does
        // not count.
        if (QFontInfo(candidate).family() == family && !HasFixedWidthLatin(candidate)) {
            return candidate;
        }
    }
    return current;
}

void UseInterfaceFont(Language language) {
    const QFont current = QApplication::font();
    const QFont chosen = InterfaceFont(current, language);
    if (chosen == current) {
        return;
    }
    QApplication::setFont(chosen);
    const QString family = chosen.families().value(0, chosen.family());
    for (const char* face : kWindowFaces) {
        const QFont named(QString::fromLatin1(face));
        // Only a face that is missing and whose fallback is fixed-width gets substituted; an
        // installed Arial is left as it is.
        if (QFontInfo(named).family() != QLatin1String(face) && HasFixedWidthLatin(named)) {
            QFont::insertSubstitution(QString::fromLatin1(face), family);
        }
    }
}

}  // namespace platform::ui
