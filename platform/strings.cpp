#include "platform/strings.h"

#include <QLocale>
#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// Installed once at start-up, before any other thread runs, and only read afterwards.
StringTables g_tables;

// The language is looked up from the locale on first use; tests may switch it at any time, so
// readers on other threads see it through an atomic.
constexpr int kLanguageUnset = -1;
std::atomic<int> g_language{kLanguageUnset};

std::span<const StringEntry> TableOf(Language language) {
    switch (language) {
        case Language::Korean:
            return g_tables.korean;
        case Language::Japanese:
            return g_tables.japanese;
        case Language::English:
            break;
    }
    return g_tables.english;
}

// Tables are sorted by id (the tests check it), so a binary search finds the entry.
const char* Find(std::span<const StringEntry> table, int id) {
    const auto it =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const StringEntry& entry, int wanted) { return entry.id < wanted; });
    if (it == table.end() || it->id != id) {
        return nullptr;
    }
    return it->text;
}

}  // namespace

void Strings::Install(const StringTables& tables) {
    g_tables = tables;
}

void Strings::SetLanguage(Language language) {
    g_language.store(static_cast<int>(language), std::memory_order_relaxed);
}

Language Strings::LanguageFromLocale() {
    switch (QLocale::system().language()) {
        case QLocale::Korean:
            return Language::Korean;
        case QLocale::Japanese:
            return Language::Japanese;
        default:
            return Language::English;
    }
}

Language Strings::CurrentLanguage() {
    int language = g_language.load(std::memory_order_relaxed);
    if (language == kLanguageUnset) {
        int fromLocale = static_cast<int>(LanguageFromLocale());
        // A language set meanwhile by another thread wins over the locale's.
        if (!g_language.compare_exchange_strong(language, fromLocale, std::memory_order_relaxed)) {
            return static_cast<Language>(language);
        }
        language = fromLocale;
    }
    return static_cast<Language>(language);
}

std::string Strings::Get(int id) {
    return Get(id, CurrentLanguage());
}

std::string Strings::Get(int id, Language language) {
    const char* text = Find(TableOf(language), id);
    if (text == nullptr && language != Language::English) {
        text = Find(g_tables.english, id);
    }
    return text != nullptr ? std::string(text) : std::string();
}

bool Strings::Has(int id, Language language) {
    return Find(TableOf(language), id) != nullptr;
}

}  // namespace platform
