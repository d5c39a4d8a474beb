#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_lock.h"

namespace platform {

namespace {

// Settings files are a few kilobytes; anything far larger is not ours and is refused rather
// than read into memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

constexpr std::string_view kNewLine = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = FoldAscii(c);
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

enum class Kind { Other, Section, Entry };

// One line of the file: content is [begin, end), its line break (if any) [end, next).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // entry value, trimmed, quotes still on
};

// Walks the lines of a file's text without copying; any bytes are acceptable.
class LineReader {
public:
    // A UTF-8 byte-order mark that an editor put at the start is no part of the first line; its
    // bytes stay where they are when the file is rewritten.
    explicit LineReader(std::string_view text)
        : text_(text), pos_(text.starts_with("\xEF\xBB\xBF") ? 3 : 0) {}

    bool Next(Line& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        line = Line{};
        line.begin = pos_;
        const std::size_t lf = text_.find('\n', pos_);
        if (lf == std::string_view::npos) {
            line.end = line.next = text_.size();
        } else {
            line.end = lf;
            line.next = lf + 1;
            if (line.end > line.begin && text_[line.end - 1] == '\r') {
                --line.end;
            }
        }
        pos_ = line.next;
        Classify(text_.substr(line.begin, line.end - line.begin), line);
        return true;
    }

private:
    static void Classify(std::string_view content, Line& line) {
        // As with a C buffer, a NUL ends what the line says.
        content = content.substr(0, content.find('\0'));
        while (!content.empty() && IsBlank(content.front())) {
            content.remove_prefix(1);
        }
        if (content.empty() || content.front() == ';') {
            return;
        }
        if (content.front() == '[') {
            content.remove_prefix(1);
            line.kind = Kind::Section;
            line.name = Trim(content.substr(0, content.find(']')));
            return;
        }
        const std::size_t eq = content.find('=');
        if (eq == std::string_view::npos) {
            return;
        }
        line.name = Trim(content.substr(0, eq));
        if (line.name.empty()) {
            return;
        }
        line.kind = Kind::Entry;
        line.value = Trim(content.substr(eq + 1));
    }

    std::string_view text_;
    std::size_t pos_;
};

enum class ReadResult { Ok, Missing, Error };

struct FileText {
    ReadResult result = ReadResult::Missing;
    std::string bytes;
    mode_t mode = 0;  // permission bits of an existing file
};

FileText ReadFile(const std::string& path) {
    FileText out;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.result =
            (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Error;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        out.result = ReadResult::Error;
        return out;
    }
    out.mode = st.st_mode & 07777;
    out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || out.bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            ::close(fd);
            out.result = ReadResult::Error;
            out.bytes.clear();
            return out;
        }
        if (n == 0) {
            break;
        }
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.result = ReadResult::Ok;
    return out;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Paths {
    std::string folder;
    std::string lock;
    std::string tempPrefix;
};

Paths PathsFor(const std::string& target) {
    const std::filesystem::path p(target);
    std::string folder = p.parent_path().string();
    if (folder.empty()) {
        folder.assign(1, '.');
    }
    const std::string name = p.filename().string();
    std::string hidden = folder;  // appended: GCC 12 misreads "literal" + string at -O2
    hidden += "/.";
    hidden += name;
    return {folder, hidden + ".lock", hidden + ".tmp"};
}

// Writes the new text beside the target and renames it over the target, so a reader sees
// either the old or the new file, never part of one. The caller holds the lock.
bool ReplaceFile(const std::string& target, const Paths& paths, std::string_view bytes,
                 std::optional<mode_t> keepMode, mode_t newFileMode) {
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = paths.tempPrefix + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter.fetch_add(1));
        // A new file gets the owner's choice less the umask; a private file's new text is
        // never readable by others, not even before the chmod below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    keepMode.value_or(newFileMode));
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (ok && keepMode) {
        ok = ::fchmod(fd, *keepMode) == 0;
    }
    // Without the sync a crash soon after the rename can leave an empty settings file.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

// An edit returns the new text, or nullopt when the text needs no change.
using Edit = std::function<std::optional<std::string>(const std::string& current)>;

// Read-modify-write under the lock file beside the target. An edit that changes nothing
// succeeds even where nothing could be written (removing what is not there).
bool ModifyFile(const ProfileFile& file, const Edit& edit) {
    const std::string& target = file.path();
    const Paths paths = PathsFor(target);
    const std::optional<FileLock> lock = FileLock::Acquire(paths.lock);
    const FileText current = ReadFile(target);
    if (current.result == ReadResult::Error) {
        return false;
    }
    const std::optional<std::string> changed = edit(current.bytes);
    if (!changed) {
        return true;
    }
    if (!lock) {
        return false;
    }
    std::optional<mode_t> keepMode;
    if (current.result == ReadResult::Ok) {
        keepMode = current.mode;
    }
    return ReplaceFile(target, paths, *changed, keepMode, file.newFileMode());
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names the file could not give back as written are refused rather than corrupting the file.
bool ValidSection(std::string_view section) {
    return !HasLineBreakOrNul(section) && section.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
    const std::string_view trimmed = Trim(key);
    return !trimmed.empty() && !HasLineBreakOrNul(key) && key.find('=') == std::string_view::npos &&
           trimmed.front() != '[' && trimmed.front() != ';';
}

std::string SectionHeader(std::string_view section) {
    std::string out = "[";
    out += Trim(section);
    out += "]";
    out += kNewLine;
    return out;
}

// Inserts whole lines after the line ending at `next`, giving an unterminated last line a
// line break first.
void InsertLinesAfter(std::string& text, const Line& after, const std::string& lines) {
    if (after.next == after.end && after.next == text.size()) {
        text.insert(after.next, std::string(kNewLine) + lines);
    } else {
        text.insert(after.next, lines);
    }
}

void AppendLines(std::string& text, const std::string& lines) {
    if (!text.empty() && text.back() != '\n' && text != "\xEF\xBB\xBF") {
        text += kNewLine;
    }
    text += lines;
}

// Removes the byte ranges (in file order) from text.
std::string RemoveRanges(const std::string& text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (const auto& [from, to] : ranges) {
        out.append(text, pos, from - pos);
        pos = to;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

}  // namespace

std::string TruncateUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the cut character; a UTF-8
    // character has at most three of them, so longer runs are not UTF-8 and are cut as bytes.
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
         ++i) {
        --cut;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        cut = maxBytes;
    }
    return text.substr(0, cut);
}

ProfileFile::ProfileFile(std::string path, mode_t newFileMode)
    : path_(std::move(path)), newFileMode_(newFileMode) {}

namespace {
// What a read into a buffer of bufferSize bytes (the terminating zero included) gives.
std::string BufferText(const std::optional<std::string>& found, const std::string& defaultValue,
                       std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    return TruncateUtf8(found ? *found : defaultValue, bufferSize - 1);
}
}  // namespace

std::string ProfileFile::GetString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, std::size_t bufferSize) const {
    return BufferText(bufferSize == 0 ? std::nullopt : Find(section, key), defaultValue,
                      bufferSize);
}

std::optional<std::string> ProfileFile::Find(const std::string& section,
                                             const std::string& key) const {
    const FileText file = ReadFile(path_);
    if (file.result != ReadResult::Ok) {
        return std::nullopt;
    }
    const std::string_view wantSection = Trim(section);
    const std::string_view wantKey = Trim(key);
    LineReader reader(file.bytes);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section) {
            if (inSection) {
                return std::nullopt;  // only the first section of that name counts
            }
            inSection = EqualsNoCase(line.name, wantSection);
        } else if (inSection && line.kind == Kind::Entry && EqualsNoCase(line.name, wantKey)) {
            return std::string(Unquote(line.value));
        }
    }
    return std::nullopt;
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    if (!ValidSection(section) || !ValidKey(key) || HasLineBreakOrNul(value)) {
        return false;
    }
    const std::string_view wantSection = Trim(section);
    const std::string_view wantKey = Trim(key);
    return ModifyFile(*this, [&](const std::string& current) -> std::optional<std::string> {
        std::string text = current;
        LineReader reader(current);
        Line line;
        std::optional<Line> sectionEnd;  // the header or the last entry of the section
        while (reader.Next(line)) {
            if (line.kind == Kind::Section) {
                if (sectionEnd) {
                    break;
                }
                if (EqualsNoCase(line.name, wantSection)) {
                    sectionEnd = line;
                }
            } else if (sectionEnd && line.kind == Kind::Entry) {
                if (EqualsNoCase(line.name, wantKey)) {
                    // The key keeps its place and its spelling; only the line's content changes.
                    const std::string replacement = std::string(line.name) + "=" + value;
                    if (current.compare(line.begin, line.end - line.begin, replacement) == 0) {
                        return std::nullopt;
                    }
                    text.replace(line.begin, line.end - line.begin, replacement);
                    return text;
                }
                sectionEnd = line;
            }
        }
        const std::string entry = std::string(wantKey) + "=" + value + std::string(kNewLine);
        if (sectionEnd) {
            InsertLinesAfter(text, *sectionEnd, entry);
        } else {
            AppendLines(text, SectionHeader(wantSection) + entry);
        }
        return text;
    });
}

bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
    const std::string_view wantSection = Trim(section);
    const std::string_view wantKey = Trim(key);
    return ModifyFile(*this, [&](const std::string& current) -> std::optional<std::string> {
        // Every copy goes, so a later duplicate does not reappear in the key's place.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        LineReader reader(current);
        Line line;
        bool inSection = false;
        while (reader.Next(line)) {
            if (line.kind == Kind::Section) {
                inSection = EqualsNoCase(line.name, wantSection);
            } else if (inSection && line.kind == Kind::Entry && EqualsNoCase(line.name, wantKey)) {
                ranges.emplace_back(line.begin, line.next);
            }
        }
        if (ranges.empty()) {
            return std::nullopt;
        }
        return RemoveRanges(current, ranges);
    });
}

bool ProfileFile::DeleteSection(const std::string& section) {
    const std::string_view wantSection = Trim(section);
    return ModifyFile(*this, [&](const std::string& current) -> std::optional<std::string> {
        // The header and every line up to the next header, for each section of that name.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        LineReader reader(current);
        Line line;
        bool inSection = false;
        while (reader.Next(line)) {
            if (line.kind == Kind::Section) {
                inSection = EqualsNoCase(line.name, wantSection);
                if (inSection) {
                    ranges.emplace_back(line.begin, line.next);
                }
            } else if (inSection) {
                ranges.back().second = line.next;
            }
        }
        if (ranges.empty()) {
            return std::nullopt;
        }
        return RemoveRanges(current, ranges);
    });
}

bool ProfileFile::EnsureSection(const std::string& section) {
    if (!ValidSection(section)) {
        return false;
    }
    const std::string_view wantSection = Trim(section);
    return ModifyFile(*this, [&](const std::string& current) -> std::optional<std::string> {
        LineReader reader(current);
        Line line;
        while (reader.Next(line)) {
            if (line.kind == Kind::Section && EqualsNoCase(line.name, wantSection)) {
                return std::nullopt;
            }
        }
        std::string text = current;
        AppendLines(text, SectionHeader(wantSection));
        return text;
    });
}

ProfileSnapshot::ProfileSnapshot(const ProfileFile& file) {
    const FileText text = ReadFile(file.path());
    if (text.result != ReadResult::Ok) {
        return;
    }
    LineReader reader(text.bytes);
    Line line;
    std::unordered_map<std::string, std::string>* current = nullptr;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section) {
            const auto [added, isNew] = sections_.try_emplace(Folded(line.name));
            current = isNew ? &added->second : nullptr;  // a later one of that name is not read
        } else if (current != nullptr && line.kind == Kind::Entry) {
            current->try_emplace(Folded(line.name), Unquote(line.value));
        }
    }
}

std::optional<std::string> ProfileSnapshot::Find(const std::string& section,
                                                 const std::string& key) const {
    const auto found = sections_.find(Folded(Trim(section)));
    if (found == sections_.end()) {
        return std::nullopt;
    }
    const auto entry = found->second.find(Folded(Trim(key)));
    if (entry == found->second.end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::string ProfileSnapshot::GetString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue,
                                       std::size_t bufferSize) const {
    return BufferText(Find(section, key), defaultValue, bufferSize);
}

std::vector<std::string> ProfileFile::SectionNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    const FileText file = ReadFile(path_);
    LineReader reader(file.bytes);
    Line line;
    while (reader.Next(line)) {
        if (line.kind != Kind::Section) {
            continue;
        }
        if (seen.insert(Folded(line.name)).second) {
            names.emplace_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> ProfileFile::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    const FileText file = ReadFile(path_);
    const std::string_view wantSection = Trim(section);
    LineReader reader(file.bytes);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == Kind::Section) {
            if (inSection) {
                break;
            }
            inSection = EqualsNoCase(line.name, wantSection);
        } else if (inSection && line.kind == Kind::Entry) {
            if (seen.insert(Folded(line.name)).second) {
                names.emplace_back(line.name);
            }
        }
    }
    return names;
}

}  // namespace platform
