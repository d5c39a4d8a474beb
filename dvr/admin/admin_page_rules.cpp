/*
 * Checks the choices made on the administration pages before they are taken. It finds the list
 * positions of rates and checks channel names, typed free-space limits and the folder chosen for a
 * record or backup root. Every function works only on its arguments. Only ChooseRoot reaches the
 * file system, through Storage, CDiskSpace, access and weakly_canonical, and it compares the two
 * roots after Canonical has resolved them.
 */
#include "dvr/admin/admin_page_rules.h"

#include <unistd.h>

#include <QString>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/disk_space.h"

namespace dvr {

namespace {

// Scans the whole array and keeps the last index whose value is not above rate, so the array must
// be ascending. For kDisplayRates and rate 12, the values 3, 5, 7 and 10 pass and the result is 3
// (the entry 10). For rate 1 nothing passes and the result stays 0.
template <std::size_t N>
int IndexAtOrBelow(const int (&values)[N], int rate) {
    int index = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] <= rate) {
            index = static_cast<int>(i);
        }
    }
    return index;
}

// ChooseRoot refuses a folder whose GetFreeSpace(folder, 100) result is this value or less.
constexpr int kMinFreeUnitsForRoot = 500;  // x 1,024,000 bytes, with factor 100

// weakly_canonical resolves the part of the path that exists, and pure lexical normalisation takes
// over when it fails. A trailing separator leaves an empty filename, so "/a/b/" becomes "/a/b" and
// then compares equal to "/a/b". "/" has no relative path and stays as it is.
std::filesystem::path Canonical(const std::string& path) {
    std::error_code ec;
    std::filesystem::path result = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        result = std::filesystem::path(path).lexically_normal();
    }
    if (!result.has_filename() && result.has_relative_path()) {
        result = result.parent_path();
    }
    return result;
}

// Whether inner lies below outer (not equal).
bool Below(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // lexically_relative gives "." for equal paths, a path starting with ".." when inner is
    // outside outer, and empty when the two cannot be related; none of these counts as below. For
    // inner /d/x/Media_Data and outer /d/x the rest is "Media_Data", so the result is true.
    const auto rest = inner.lexically_relative(outer);
    return !rest.empty() && *rest.begin() != ".." && rest != ".";
}

// The folder must be both writable and searchable, because Media_Data is made inside it.
bool Writable(const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int DisplayRateIndex(int rate) {
    return IndexAtOrBelow(kDisplayRates, rate);
}

int RecordRateIndex(int rate) {
    return IndexAtOrBelow(kRecordRates, rate);
}

// Keeps every record rate not above displayRate, but always keeps the first one, so the list is
// never empty. For displayRate 10 the result is 3, 5, 7, 10; for displayRate 2 it is 3 alone.
std::vector<int> RecordRatesUpTo(int displayRate) {
    std::vector<int> rates;
    for (int rate : kRecordRates) {
        if (rate <= displayRate || rates.empty()) {
            rates.push_back(rate);
        }
    }
    return rates;
}

// The cheap byte limit comes first, then a count of code points, so an "e" followed by a combining
// accent counts as two characters. Combining marks pass so that composed input is kept. The empty
// text passes both limits and the loop, so it is acceptable.
bool ChannelNameAcceptable(const std::string& utf8) {
    if (utf8.size() > kChannelNameMaxBytes) {
        return false;
    }
    const QString text = QString::fromStdString(utf8);
    if (text.toStdU32String().size() > std::size_t(kChannelNameMaxChars)) {
        return false;
    }
    for (char32_t c : text.toStdU32String()) {
        if (!QChar::isLetterOrNumber(c) && QChar::category(c) != QChar::Mark_SpacingCombining &&
            QChar::category(c) != QChar::Mark_NonSpacing) {
            return false;
        }
    }
    return true;
}

// Names use slots 1..kChannels. Each pair is compared once, through QString and without regard to
// case, so "Door" and "DOOR" make the set invalid.
bool ChannelNamesValid(const PerChannel<std::string>& names) {
    for (int a = 1; a <= kChannels; ++a) {
        if (names[a].empty()) {
            return false;
        }
        for (int b = a + 1; b <= kChannels; ++b) {
            if (QString::fromStdString(names[a]).compare(QString::fromStdString(names[b]),
                                                         Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
    }
    return true;
}

// Only ec is checked, so digits followed by other text still count ("5x" gives 5). A leading minus
// is taken ("-3" gives -3), while empty text, a leading blank or plus, or an overflow gives 0.
int TypedNumber(const std::string& text) {
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return 0;
    }
    return value;
}

// Any limit of 0 or less restores the current one. Otherwise the limit must be below the whole
// free gigabytes: with freeTenths 125 the bound is 12, so 11 is accepted and 12 is refused.
LimitVerdict CheckFreeSpaceLimit(const std::string& text, int freeTenths) {
    const int limit = TypedNumber(text);
    if (limit <= 0) {
        return LimitVerdict::Restore;
    }
    return limit < freeTenths / 10 ? LimitVerdict::Accept : LimitVerdict::Refuse;
}

// With freeTenths 125 and root "/data", the text is "(/data) 12.5 GB".
std::string FreeSpaceText(const std::string& root, int freeTenths) {
    char free[32];
    std::snprintf(free, sizeof(free), "%2.1f", freeTenths * 0.1);
    return "(" + root + ") " + free + " GB";
}

// Every refusal carries the caption IDS_RECORD_DIRECTORY, whichever root is being chosen. The
// drive, write and free-space checks come before any comparison with the other root.
RootChoice ChooseRoot(const std::string& folder, const std::string& otherRoot, bool recordRoot,
                      const platform::Storage& storage) {
    RootChoice choice;
    const auto refuse = [&choice](int text) {
        choice.refusalText = text;
        choice.refusalCaption = IDS_RECORD_DIRECTORY;
        return choice;
    };
    if (!storage.IsFixedDrive(folder) || !Writable(folder) ||
        CDiskSpace(storage).GetFreeSpace(folder, 100) <= kMinFreeUnitsForRoot) {
        return refuse(IDS_WRONG_DIRECTORY);
    }
    std::string base = folder;
    // Trailing slashes are stripped but a lone "/" is kept. So "/mnt/d//" gives
    // "/mnt/d/Media_Data", and "/" gives "/Media_Data" without a doubled slash.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    choice.root = base == "/" ? "/Media_Data" : base + "/Media_Data";
    // With no other root shown there is nothing to compare against.
    if (!otherRoot.empty()) {
        const auto mine = Canonical(choice.root);
        const auto other = Canonical(otherRoot);
        if (mine == other) {
            return refuse(recordRoot ? IDS_SAME_RECORD_DIRECTORY : IDS_SAME_BACKUP_DIRECTORY);
        }
        // Nesting is refused in both directions: the new root may neither lie inside the other
        // root nor hold it.
        if (Below(mine, other) || Below(other, mine)) {
            return refuse(IDS_NESTED_ROOTS);
        }
    }
    return choice;
}

}  // namespace dvr
