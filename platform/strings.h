// Stands in for LoadString: string tables keyed by number, compiled into the program, in
// English, Korean and Japanese. The language comes from the user's locale (QLocale::system(),
// which follows LANG / LC_ALL / LC_MESSAGES); English is the fallback for any other language
// and for a number a table lacks. An unknown number gives an empty text, as LoadString does.
#pragma once

#include <span>
#include <string>

namespace platform {

enum class Language { English, Korean, Japanese };

struct StringEntry {
    int id;
    const char* text;  // UTF-8
};

// One program's tables, one per language, each sorted by id.
struct StringTables {
    std::span<const StringEntry> english;
    std::span<const StringEntry> korean;
    std::span<const StringEntry> japanese;
};

class Strings {
public:
    // The program installs its tables once at start-up.
    static void Install(const StringTables& tables);
    static void SetLanguage(Language language);
    static Language LanguageFromLocale();
    static Language CurrentLanguage();

    // The text of id in the current language.
    static std::string Get(int id);
    static std::string Get(int id, Language language);
    static bool Has(int id, Language language);
};

}  // namespace platform
