// The rules the administration pages check before a choice reaches the edit copies: the rate
// lists, the channel names, the free-space limits and the choice of a record or backup root.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "platform/storage.h"

namespace dvr {

// The display rates every list offers, and the record rates (never above the display rate).
inline constexpr int kDisplayRates[] = {3, 5, 7, 10, 15, 20, 25, 30};
inline constexpr int kRecordRates[] = {3, 5, 7, 10, 15, 20, 25};
constexpr int kHighResolutionMaxRate = 15;  // 640x480 runs at 15 frames a second at most

// The list entry that shows a rate: the highest value not above it (the first for less).
int DisplayRateIndex(int rate);
int RecordRateIndex(int rate);
// The record rates a channel with this display rate offers.
std::vector<int> RecordRatesUpTo(int displayRate);

// Channel names: at most 8 characters, and no more bytes than the settings file reads back.
constexpr int kChannelNameMaxChars = 8;
constexpr std::size_t kChannelNameMaxBytes = 21;
// Letters and digits of any script (typed, pasted or composed by an input method); no blank,
// no punctuation or symbol, within the two limits. The empty text is acceptable while typing.
bool ChannelNameAcceptable(const std::string& utf8);
// Four names that may stand together: none empty, no two alike without regard to case.
bool ChannelNamesValid(const PerChannel<std::string>& names);

// The number a list entry or a digits-only edit shows ("5", "007"); 0 when it shows none.
int TypedNumber(const std::string& text);

// A free-space limit typed into its edit, against the free space of its root in the units of
// CDiskSpace::GetFreeSpace (root, 1) (tenths of a gigabyte, roughly).
enum class LimitVerdict {
    Restore,  // empty or 0: the current limit goes back into the edit, silently
    Accept,
    Refuse  // not below the whole free gigabytes
};
LimitVerdict CheckFreeSpaceLimit(const std::string& text, int freeTenths);
// The label beside a limit: "(" root ") " free " GB", free with one decimal.
std::string FreeSpaceText(const std::string& root, int freeTenths);

// The choice of a folder for a root. The new root is the folder followed by "Media_Data".
struct RootChoice {
    std::string root;     // the new root when refusalText is 0
    int refusalText = 0;  // else the message and its caption
    int refusalCaption = 0;
};
// folder: what the folder browser gave; otherRoot: the other root as the page shows it.
// Refused: a folder that is not on a fixed drive, cannot be written or has no more than
// 512,000,000 bytes free, and a root that is, holds or lies in the other root.
RootChoice ChooseRoot(const std::string& folder, const std::string& otherRoot, bool recordRoot,
                      const platform::Storage& storage);

}  // namespace dvr
