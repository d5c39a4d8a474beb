/*
 * Tests a store that keeps registry-style keys and values in a text file with bracketed sections
 * and name=value lines. Each test builds a store on a file in a fresh temporary folder, writes
 * through one handle and reads back through another or through the raw file. The tests check that
 * values and names come back byte for byte and that paths and names match without regard to case.
 * They also cover missing keys, cutting a read to a buffer, deleting one key, where the per-user
 * file lives, failure reporting, and the file's permission bits.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using platform::RegistryKey;
using platform::RegistryStore;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

using testing_support::ScopedEnv;

// Each test gets its own TempDir; Path() sits two folders deep, so the store itself must make the
// folders unless a test makes them first.
class RegistryStoreTest : public ::testing::Test {
protected:
    std::string Path() const { return dir_.file("cfg/KeldoReriZov/registry.ini"); }
    TempDir dir_;
};

// Backslash-separated, and stored as the section header written in the hand-edited tests below.
constexpr const char* kPath = "Software\\KeldoReriZov\\Path";

TEST_F(RegistryStoreTest, AwkwardValuesRoundTrip) {
    // Each value clashes with the file format: blanks a reader might trim, quotes, line breaks
    // that would end an entry, backslash escapes, '=' and ';', brackets, percent signs, control
    // bytes, and multibyte UTF-8.
    const std::vector<std::string> values = {
        "",
        "plain",
        "  blanks at both ends  ",
        "\t tab first",
        "\"quoted\"",
        "'single'",
        "\"",
        "ends with quote\"",
        "line\nbreak\r\nand CR",
        "C:\\VEXOBACKUP\\",
        "\\\\server\\share\\x41\\n",
        "a=b;c ; d",
        "; looks like a comment",
        "[Looks like a section]",
        "%41 percent",
        std::string("\x01\x1F\x7F", 3),
        "\xED\x95\x9C\xEA\xB8\x80 \xE6\x97\xA5\xE6\x9C\xAC",
    };
    RegistryStore store(Path());
    const std::optional<RegistryKey> key = store.OpenOrCreateKey(kPath);
    ASSERT_TRUE(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(key->SetValue(testing_support::Numbered("v", i), values[i])) << values[i];
    }
    // Read back through a fresh store, as another program would.
    RegistryStore other(Path());
    // A second store on the same path sees only what reached the disk, so this checks the file
    // rather than memory.
    const std::optional<RegistryKey> reopened = other.OpenKey(kPath);
    ASSERT_TRUE(reopened);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(reopened->QueryValue("v" + std::to_string(i)), values[i]) << values[i];
    }
}

TEST_F(RegistryStoreTest, AwkwardNamesStayDistinct) {
    // The same thirteen names go into three keys, two of whose paths hold brackets or blanks; each
    // name must stay its own value in each key.
    const std::vector<std::string> names = {
        "",         "plain", " lead", "trail ", "a=b", "=",          ";semi",
        "[bracket", "x]y",   "%",     "%3D",    "\t",  "two\nlines",
    };
    RegistryStore store(Path());
    const std::vector<std::string> paths = {kPath, "Odd]Path\\[x]", " padded "};
    for (const std::string& path : paths) {
        const std::optional<RegistryKey> key = store.OpenOrCreateKey(path);
        ASSERT_TRUE(key) << path;
        for (const std::string& name : names) {
            ASSERT_TRUE(key->SetValue(name, path + "|" + name)) << name;
        }
    }
    for (const std::string& path : paths) {
        const std::optional<RegistryKey> key = store.OpenKey(path);
        ASSERT_TRUE(key) << path;
        for (const std::string& name : names) {
            EXPECT_EQ(key->QueryValue(name), path + "|" + name) << path << " / " << name;
        }
    }
}

TEST_F(RegistryStoreTest, PathsAndNamesCompareWithoutCase) {
    RegistryStore store(Path());
    ASSERT_TRUE(store.OpenOrCreateKey(kPath)->SetValue("Folder", "one"));
    const std::optional<RegistryKey> upper = store.OpenKey("SOFTWARE\\keldorerizov\\PATH");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->QueryValue("FOLDER"), "one");
    // Writing "folder" through the uppercase handle must replace "Folder", not add a second value.
    ASSERT_TRUE(upper->SetValue("folder", "two"));
    EXPECT_EQ(store.OpenKey(kPath)->QueryValue("Folder"), "two");
    // Still one key with one value in the file.
    platform::ProfileFile file(Path());
    EXPECT_EQ(file.SectionNames().size(), 1u);
    // Reading the raw file shows the case-insensitive match really merged the entries: one
    // section, one name.
    EXPECT_EQ(file.KeyNames(file.SectionNames().front()).size(), 1u);
}

TEST_F(RegistryStoreTest, MissingKeysAndValues) {
    RegistryStore store(Path());
    // OpenKey never creates anything: with no file there is no key.
    EXPECT_FALSE(store.OpenKey(kPath));  // no file yet

    ASSERT_TRUE(store.OpenOrCreateKey(kPath));  // an empty key exists from now on
    EXPECT_TRUE(RegistryStore(Path()).OpenKey(kPath));
    // Only the exact path exists; neither its parent nor a child is made along with it.
    EXPECT_FALSE(store.OpenKey("Software\\KeldoReriZov"));
    EXPECT_FALSE(store.OpenKey("Software\\KeldoReriZov\\Path\\Sub"));
    EXPECT_EQ(store.OpenKey(kPath)->QueryValue("absent"), std::nullopt);

    const std::optional<RegistryKey> key = store.OpenKey(kPath);
    ASSERT_TRUE(key->SetValue("v", "x"));
    // Deletion matches the name without case, and deleting a value already gone still reports
    // success.
    ASSERT_TRUE(key->DeleteValue("V"));
    EXPECT_EQ(key->QueryValue("v"), std::nullopt);
    EXPECT_TRUE(key->DeleteValue("v"));
}

TEST_F(RegistryStoreTest, QueryIsCutToTheBuffer) {
    RegistryStore store(Path());
    const std::optional<RegistryKey> key = store.OpenOrCreateKey(kPath);
    ASSERT_TRUE(key->SetValue("v", "ab\xC3\xA9"));
    // The limit acts like a buffer size with room for a terminator, then backs off to a UTF-8
    // boundary: with 4, three bytes fit, "ab" plus the first byte of the two-byte character, which
    // is dropped, leaving "ab".
    EXPECT_EQ(key->QueryValue("v", 0), "ab\xC3\xA9");  // 0: no limit
    EXPECT_EQ(key->QueryValue("v", 1), "");
    EXPECT_EQ(key->QueryValue("v", 4), "ab");  // not inside the 2-byte character
    EXPECT_EQ(key->QueryValue("v", 5), "ab\xC3\xA9");
}

TEST_F(RegistryStoreTest, DeleteKeyLeavesOtherKeysAlone) {
    RegistryStore store(Path());
    // One child of the deleted key, one path that shares its text as a prefix, and its parent; all
    // must survive.
    const std::vector<std::string> others = {"Software\\A\\B\\C", "Software\\A\\BC", "Software\\A"};
    for (const std::string& path : others) {
        ASSERT_TRUE(store.OpenOrCreateKey(path)->SetValue("v", path));
    }
    ASSERT_TRUE(store.OpenOrCreateKey("Software\\A\\B")->SetValue("v", "gone"));

    // Deleting through a lowercase path shows that key matching ignores case for deletion too.
    ASSERT_TRUE(store.DeleteKey("software\\a\\b"));
    EXPECT_FALSE(store.OpenKey("Software\\A\\B"));
    for (const std::string& path : others) {
        const std::optional<RegistryKey> key = store.OpenKey(path);
        ASSERT_TRUE(key) << path;
        EXPECT_EQ(key->QueryValue("v"), path);
    }
    // A re-created key starts empty.
    EXPECT_EQ(store.OpenOrCreateKey("Software\\A\\B")->QueryValue("v"), std::nullopt);
}

TEST_F(RegistryStoreTest, HandEditedBackslashesSurvive) {
    std::filesystem::create_directories(dir_.file("cfg/KeldoReriZov"));
    // A file as a person might write it: CRLF line ends, single backslashes and a blank inside the
    // value.
    WriteFileBytes(Path(), "[Software\\KeldoReriZov\\Path]\r\nBackup=C:\\VEXOBACKUP\\Day 1\r\n");
    // The key outlives the temporary store it came from.
    const std::optional<RegistryKey> key = RegistryStore(Path()).OpenKey(kPath);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryValue("backup"), "C:\\VEXOBACKUP\\Day 1");
}

TEST_F(RegistryStoreTest, CurrentUserFileFollowsXdgConfigHome) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir_.file("xdg").c_str());
        EXPECT_EQ(RegistryStore::ForCurrentUser().filePath(),
                  dir_.file("xdg") + "/KeldoReriZov/registry.ini");
        // The folder is made on first use, private to the user.
        ASSERT_TRUE(RegistryStore::ForCurrentUser().OpenOrCreateKey(kPath));
        // owner_all alone means the folder is made readable only by its owner.
        EXPECT_EQ(std::filesystem::status(dir_.file("xdg/KeldoReriZov")).permissions(),
                  std::filesystem::perms::owner_all);
    }
    ScopedEnv home("HOME", dir_.str().c_str());
    // With XDG_CONFIG_HOME unset, the file falls back to .config under HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(RegistryStore::ForCurrentUser().filePath(),
              dir_.str() + "/.config/KeldoReriZov/registry.ini");
}

TEST_F(RegistryStoreTest, OpenOrCreateReportsFailure) {
    // A parent that is a regular file stops even the superuser from making the folder.
    WriteFileBytes(dir_.file("plain"), "x");
    // The config root lies beneath a regular file, so no folder can be made there.
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir_.file("plain") + "/config").c_str());
    const RegistryStore store = RegistryStore::ForCurrentUser();
    EXPECT_FALSE(store.OpenOrCreateKey(kPath));
    EXPECT_FALSE(store.OpenKey(kPath));
    // The failed attempt must leave the blocking file untouched.
    EXPECT_EQ(ReadFileBytes(dir_.file("plain")), "x");

    // The file's place is taken by a folder: neither readable nor replaceable.
    std::filesystem::create_directories(Path());
    // A folder at the file's path can be neither read as the file nor renamed over.
    EXPECT_FALSE(RegistryStore(Path()).OpenOrCreateKey(kPath));
}

// Values a person writes into the file by hand read back as written: only what the store
// escaped itself is unescaped.
TEST_F(RegistryStoreTest, HandWrittenValuesAreNotUnescaped) {
    // Backslash sequences that look like escapes; the reader must return them unchanged.
    const std::vector<std::string> handWritten = {
        "D:\\new\\temp\\x41rec",
        "\\\\server\\share\\n",
        "C:\\t\\r\\x",
        "C:\\VEXOBACKUP\\\\",
    };
    std::filesystem::create_directories(dir_.file("cfg/KeldoReriZov"));
    std::string text = "[Software\\KeldoReriZov\\Path]\r\n";
    for (std::size_t i = 0; i < handWritten.size(); ++i) {
        text += testing_support::Numbered("v", long(i)) + "=" + handWritten[i] + "\r\n";
    }
    WriteFileBytes(Path(), text);
    const std::optional<RegistryKey> key = RegistryStore(Path()).OpenKey(kPath);
    ASSERT_TRUE(key);
    for (std::size_t i = 0; i < handWritten.size(); ++i) {
        EXPECT_EQ(key->QueryValue(testing_support::Numbered("v", long(i))), handWritten[i]);
    }
    // What the store writes itself stays readable by hand where nothing needs escaping.
    ASSERT_TRUE(key->SetValue("DATA", "D:\\Rec\\Media_Data"));
    // A plain value is written unescaped on its own CRLF line.
    EXPECT_NE(ReadFileBytes(Path()).find("DATA=D:\\Rec\\Media_Data\r\n"), std::string::npos);
}

}  // namespace

namespace {

// lstat does not follow a link; the mask keeps the permission, setuid, setgid and sticky bits, and
// a path that cannot be read yields 0, which fails every comparison below.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// The file holds the password: private from its first byte, whatever the umask, and every
// rewrite (temp file + rename) keeps it so.
TEST_F(RegistryStoreTest, ANewFileAndFolderArePrivate) {
    // With umask 0, nothing masks what the store asks for, so 0600 and 0700 below can only come
    // from modes the store sets itself.
    const mode_t oldMask = ::umask(0);
    RegistryStore store(Path());
    const auto key = store.OpenOrCreateKey(kPath);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetValue("DATA", "secret"));
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(Path()), 0600u);
    EXPECT_EQ(ModeOf(std::filesystem::path(Path()).parent_path()), 0700u);
    // A file that is already private reports Private, not Tightened.
    EXPECT_EQ(store.MakePrivate(), platform::RegistryPrivacy::Private);
}

TEST_F(RegistryStoreTest, MakePrivateClosesAnOlderLooseFileOnce) {
    std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
    WriteFileBytes(Path(), "[Software\\KeldoReriZov\\Path]\r\nDATA=/srv/video\r\n");
    ::chmod(Path().c_str(), 0644);
    RegistryStore store(Path());
    // The first call narrows the mode and says so; the second finds nothing to change.
    EXPECT_EQ(store.MakePrivate(), platform::RegistryPrivacy::Tightened);
    EXPECT_EQ(ModeOf(Path()), 0600u);
    EXPECT_EQ(store.MakePrivate(), platform::RegistryPrivacy::Private);
    // Nothing in it is lost, and later writes keep it private.
    ASSERT_TRUE(store.OpenOrCreateKey(kPath)->SetValue("Other", "x"));
    EXPECT_EQ(store.OpenKey(kPath)->QueryValue("DATA"), "/srv/video");
    EXPECT_EQ(ModeOf(Path()), 0600u);
    // A missing file is nothing to close.
    EXPECT_EQ(RegistryStore(dir_.file("none/registry.ini")).MakePrivate(),
              platform::RegistryPrivacy::Private);
}
