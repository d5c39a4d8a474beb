#include "platform/registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr mode_t kPrivateFile = 0600;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void AppendHex(std::string& out, unsigned char c) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// Key paths and value names become section and key names. They keep their backslashes, so
// '%' escapes what the file format would swallow: '=' and ']' anywhere, '[' and ';' at the
// start, blanks at the ends, control characters, and '%' itself. Escapes use upper-case hex
// and never stand for a letter, so names still compare without case.
std::string EscapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool atEnd = i == 0 || i + 1 == name.size();
        const bool escape = IsControl(c) || c == '%' || c == '=' || c == ']' ||
                            (i == 0 && (c == '[' || c == ';')) || (atEnd && c == ' ');
        if (escape) {
            out += '%';
            AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The unnamed (default) value of a key. EscapeName puts two hex digits after every '%', so
// no real name maps to this.
constexpr std::string_view kDefaultValueName = "%@";

std::string EntryName(std::string_view valueName) {
    return valueName.empty() ? std::string(kDefaultValueName) : EscapeName(valueName);
}

// A value that the profile reader gives back whole is stored as it is, so a value a person
// writes into the file by hand ("D:\new\temp") reads back unchanged. Only a value that would
// not survive (control characters, blanks or quotes at its ends) is escaped, and then it starts
// with this marker; a hand-written value never does, as no Windows path has ':' after a '\'.
constexpr std::string_view kEscapedMarker = "\\:";

bool NeedsEscape(std::string_view value) {
    if (value.starts_with(kEscapedMarker)) {
        return true;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const bool atEnd = i == 0 || i + 1 == value.size();
        if (IsControl(c) || (atEnd && (c == ' ' || c == '"' || c == '\''))) {
            return true;
        }
    }
    return false;
}

// Backslash and control characters are escaped everywhere, blanks and quotes at the ends.
std::string EscapeValue(std::string_view value) {
    if (!NeedsEscape(value)) {
        return std::string(value);
    }
    std::string out(kEscapedMarker);
    out.reserve(value.size() + kEscapedMarker.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const bool atEnd = i == 0 || i + 1 == value.size();
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (IsControl(c) || (atEnd && (c == ' ' || c == '"' || c == '\''))) {
            out += "\\x";
            AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Unescapes only what EscapeValue escaped: a value without the marker is taken as it stands.
std::string UnescapeValue(std::string_view stored) {
    if (!stored.starts_with(kEscapedMarker)) {
        return std::string(stored);
    }
    stored.remove_prefix(kEscapedMarker.size());
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c != '\\' || i + 1 >= stored.size()) {
            out += c;
            continue;
        }
        const char next = stored[i + 1];
        if (next == '\\' || next == 'n' || next == 'r' || next == 't') {
            out += next == '\\' ? '\\' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\t';
            ++i;
        } else if (next == 'x' && i + 3 < stored.size() && HexValue(stored[i + 2]) >= 0 &&
                   HexValue(stored[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(stored[i + 2]) * 16 + HexValue(stored[i + 3]));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// mkdir -p, new folders private to the user as the config folder should be.
bool MakeFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return true;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !MakeFolders(folder.parent_path())) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string ConfigHome() {
    // Relative values are ignored, as the XDG base directory rules ask.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

}  // namespace

RegistryStore RegistryStore::ForCurrentUser() {
    return RegistryStore(ConfigHome() + "/KeldoReriZov/registry.ini");
}

RegistryStore::RegistryStore(std::string filePath) : file_(std::move(filePath), kPrivateFile) {}

RegistryPrivacy RegistryStore::MakePrivate() const {
    const int fd =
        ::open(file_.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT ? RegistryPrivacy::Private : RegistryPrivacy::Failed;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool loose = ok && (st.st_mode & 077) != 0;
    if (loose) {
        ok = ::fchmod(fd, st.st_mode & 0700) == 0;
    }
    ::close(fd);
    if (!ok) {
        return RegistryPrivacy::Failed;
    }
    return loose ? RegistryPrivacy::Tightened : RegistryPrivacy::Private;
}

bool RegistryStore::EnsureWritable() const {
    const std::filesystem::path path(file_.path());
    const std::filesystem::path folder = path.parent_path();
    if (!MakeFolders(folder)) {
        return false;
    }
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    // An existing file must at least be readable, or its keys would silently vanish.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        return regular;
    }
    return errno == ENOENT;
}

std::optional<RegistryKey> RegistryStore::OpenOrCreateKey(const std::string& keyPath) const {
    if (!EnsureWritable()) {
        return std::nullopt;
    }
    // The section is the key; writing it is the proof the file can be written.
    if (!ProfileFile(file_).EnsureSection(EscapeName(keyPath))) {
        return std::nullopt;
    }
    return RegistryKey(this, keyPath);
}

std::optional<RegistryKey> RegistryStore::OpenKey(const std::string& keyPath) const {
    const std::string section = EscapeName(keyPath);
    for (const std::string& name : file_.SectionNames()) {
        if (EqualsNoCase(name, section)) {
            return RegistryKey(this, keyPath);
        }
    }
    return std::nullopt;
}

bool RegistryStore::DeleteKey(const std::string& keyPath) const {
    return ProfileFile(file_).DeleteSection(EscapeName(keyPath));
}

std::optional<std::string> RegistryKey::QueryValue(const std::string& name,
                                                   std::size_t bufferSize) const {
    const std::optional<std::string> stored = file_.Find(EscapeName(path_), EntryName(name));
    if (!stored) {
        return std::nullopt;
    }
    std::string value = UnescapeValue(*stored);
    if (bufferSize > 0) {
        value = TruncateUtf8(value, bufferSize - 1);
    }
    return value;
}

bool RegistryKey::SetValue(const std::string& name, const std::string& value) const {
    return ProfileFile(file_).WriteString(EscapeName(path_), EntryName(name), EscapeValue(value));
}

bool RegistryKey::DeleteValue(const std::string& name) const {
    return ProfileFile(file_).DeleteKey(EscapeName(path_), EntryName(name));
}

}  // namespace platform
