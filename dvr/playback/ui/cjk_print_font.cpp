/*
 * Picks a print font whose PDF text reads back as the Korean or Japanese text that was written.
 * CjkPrintFont gathers the distinct visible characters. It keeps the chosen font when none of them
 * is CJK or when ReadsBack accepts it. Otherwise it tries the installed families, plain sans faces
 * first, and returns the first that truly resolves to that family and passes ReadsBack. ReadsBack
 * needs one nonzero glyph per character, and no lower BMP code point may map to a text character's
 * glyph.
 */
#include "dvr/playback/ui/cjk_print_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace dvr {

namespace {

bool IsCjk(char32_t c) {
    switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hangul:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            return true;
        default:
            return false;
    }
}

std::vector<char32_t> DistinctCharacters(const QString& text) {
    QSet<char32_t> seen;
    for (char32_t c : text.toUcs4()) {
        // Spaces and control characters are skipped, so they never need a glyph of their own.
        if (c > ' ') {
            seen.insert(c);
        }
    }
    return {seen.begin(), seen.end()};
}

// Whether the font draws every character, each with a glyph that no lower code point of the
// plane shares (the glyph's character in a PDF is the lowest code point that maps to it).
bool ReadsBack(const QRawFont& font, const std::vector<char32_t>& characters) {
    if (!font.isValid()) {
        return false;
    }
    std::unordered_map<quint32, char32_t> wanted;  // glyph -> character of the text
    for (char32_t c : characters) {
        if (!font.supportsCharacter(c)) {
            return false;
        }
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        if (glyphs.size() != 1 || glyphs[0] == 0) {
            return false;
        }
        wanted[glyphs[0]] = c;
    }
    // characters is never empty here: CjkPrintFont only reaches ReadsBack when at least one
    // character is CJK.
    const char32_t highest = *std::max_element(characters.begin(), characters.end());
    QString lower;
    std::vector<char32_t> codes;
    // Every BMP code point below the highest one is scanned, leaving out lone surrogates. For text
    // whose highest character is U+751F that is 29,982 code points, looked up in one call.
    for (char32_t c = 1; c < highest && c <= 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c)) {
            lower.append(QChar(char16_t(c)));
            codes.push_back(c);
        }
    }
    std::vector<quint32> glyphs(size_t(lower.size()));
    int count = int(glyphs.size());
    // On return, count holds the number of glyphs written. A failed lookup rejects the font.
    if (count > 0 && !font.glyphIndexesForChars(lower.constData(), count, glyphs.data(), &count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const auto found = wanted.find(glyphs[size_t(i)]);
        // If a lower code point shares the glyph of a text character, the PDF would report that
        // lower one, so the font is refused. Glyph 0 (missing) and glyphs that no text character
        // uses do not matter.
        if (glyphs[size_t(i)] != 0 && found != wanted.end() && found->second != codes[size_t(i)]) {
            return false;
        }
    }
    return true;
}

}  // namespace

QFont CjkPrintFont(const QFont& chosen, const QString& text) {
    const std::vector<char32_t> characters = DistinctCharacters(text);
    if (std::none_of(characters.begin(), characters.end(), IsCjk) ||
        ReadsBack(QRawFont::fromFont(chosen), characters)) {
        return chosen;
    }
    // Plain sans faces before serif and fixed-width ones.
    QStringList families = QFontDatabase::families();
    // stable_sort keeps the font database's order within each group. Any family whose name
    // contains Serif or Mono sorts after all the others.
    std::stable_sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        const auto plain = [](const QString& f) {
            return !f.contains("Serif", Qt::CaseInsensitive) &&
                   !f.contains("Mono", Qt::CaseInsensitive);
        };
        return plain(a) && !plain(b);
    });
    for (const QString& family : families) {
        QFont candidate(chosen);
        candidate.setFamily(family);
        // QFontInfo reports the family actually matched. A family name that resolves to some other
        // face is skipped, since its raw font would test a different font.
        if (QFontInfo(candidate).family() == family &&
            ReadsBack(QRawFont::fromFont(candidate), characters)) {
            return candidate;
        }
    }
    return chosen;
}

}  // namespace dvr
