/*
 * Tests the INI-style profile reader and writer: lookups with defaults, the parsing rules for
 * names, blanks, quotes, comments and NULs, value cutting that does not split a UTF-8 character,
 * and writes that change only the lines they must. Most tests write raw bytes to one settings.ini
 * through the fixture and open a ProfileFile on it. Lookups through ProfileFile are checked
 * against a ProfileSnapshot of the same file. Writes and deletes are checked for where lines land,
 * for refusing text that would break the file, for the lock file and file mode, for leaving the
 * file unchanged when they fail, and for losing no update under concurrent threads and forked
 * processes.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using platform::ProfileFile;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

class ProfileFileTest : public ::testing::Test {
protected:
    // The name is fixed, so the lock file expected beside it is ".settings.ini.lock".
    std::string Path() const { return dir_.file("settings.ini"); }
    // Each call overwrites the same path, so the cases in a loop reuse one file, each with fresh
    // content.
    ProfileFile WithContent(const std::string& bytes) const {
        WriteFileBytes(Path(), bytes);
        return ProfileFile(Path());
    }
    // gtest builds a new fixture for every test, so each test has its own TempDir object.
    TempDir dir_;
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    ProfileFile missing(dir_.file("absent.ini"));
    // A buffer of 100 is far larger than any value here, so no cutting takes part.
    EXPECT_EQ(missing.GetString("S", "k", "dflt", 100), "dflt");
    EXPECT_EQ(missing.Find("S", "k"), std::nullopt);
    EXPECT_TRUE(missing.SectionNames().empty());

    const ProfileFile file = WithContent("[S]\r\nk=v\r\n");
    EXPECT_EQ(file.GetString("Other", "k", "dflt", 100), "dflt");
    EXPECT_EQ(file.GetString("S", "other", "dflt", 100), "dflt");
    // The default is cut to the buffer like a found value.
    EXPECT_EQ(file.GetString("S", "other", "default", 4), "def");
    EXPECT_EQ(file.GetString("S", "k", "dflt", 100), "v");
}

// A nullopt in expected means the key must not be found at all; what is printed when a case fails.
struct LookupCase {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST_F(ProfileFileTest, LookupFollowsTheProfileRules) {
    // Example for "blanks trimmed": the header "  [ S ]  " yields section S, the key "\t k \t"
    // yields k, and the value keeps its inner blanks, giving "v  w". The NUL case passes a length
    // of 12 because the literal would otherwise end at the NUL.
    const std::vector<LookupCase> cases = {
        {"names without case", "[Camera]\nSpeed=5\n", "CAMERA", "speed", "5"},
        {"first duplicate key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"first duplicate section wins", "[S]\na=1\n[s]\nb=2\n", "S", "b", std::nullopt},
        {"blanks trimmed", "  [ S ]  \n\t k \t=  v  w \t\n", "S", "k", "v  w"},
        {"double quotes removed", "[S]\nk= \" a b \" \n", "S", "k", " a b "},
        {"single quotes removed", "[S]\nk='x'\n", "S", "k", "x"},
        {"only one pair removed", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
        {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
        {"lone quote kept", "[S]\nk=\"\n", "S", "k", "\""},
        {"value may hold =", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"CR LF lines", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        {"no final line break", "[S]\nk=v", "S", "k", "v"},
        {"comment is not a key", "[S]\n;k=v\n", "S", ";k", std::nullopt},
        {"indented comment", "[S]\n  ;k=v\n", "S", ";k", std::nullopt},
        {"key before any section", "k=v\n[S]\n", "S", "k", std::nullopt},
        {"line without = ignored", "[S]\njunk\nk=v\n", "S", "k", "v"},
        {"NUL ends the value", std::string("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
        {"text after ]", "[S] trailing\nk=v\n", "S", "k", "v"},
        {"key ends at section end", "[S]\n[T]\nk=v\n", "S", "k", std::nullopt},
    };
    for (const LookupCase& c : cases) {
        const ProfileFile file = WithContent(c.content);
        // A case is named in the failure message, since one test runs all of them.
        EXPECT_EQ(file.Find(c.section, c.key), c.expected) << c.what;
        // A reader of many keys reads the file once and finds the same.
        EXPECT_EQ(platform::ProfileSnapshot(file).Find(c.section, c.key), c.expected) << c.what;
    }
}

// bufferSize counts room for a terminator: the result holds at most bufferSize - 1 bytes.
struct CutCase {
    std::string value;
    std::size_t bufferSize;
    std::string expected;
};

// Example: "a\xC3\xA9" with size 3 leaves room for two bytes, which would split the two-byte
// character, so only "a" remains; with size 4 all three bytes fit.
TEST_F(ProfileFileTest, ValueIsCutToBufferWithoutSplittingUtf8) {
    const std::vector<CutCase> cases = {
        {"hello", 0, ""},
        {"hello", 1, ""},
        {"hello", 3, "he"},
        {"hello", 6, "hello"},
        {"hello", 1000, "hello"},
        {"a\xC3\xA9", 3, "a"},                            // 2-byte character would be split
        {"a\xC3\xA9", 4, "a\xC3\xA9"},                    // fits exactly
        {"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},  // 3-byte characters
        {"\xE6\x97\xA5\xE6\x9C\xAC", 3, ""},
        {"x\xF0\x9F\x93\xB7", 5, "x"},  // 4-byte character
    };
    for (const CutCase& c : cases) {
        // Each value is written raw into a one-key file, so the bytes read back are exactly the
        // bytes to cut.
        const ProfileFile file = WithContent("[S]\nk=" + c.value + "\n");
        EXPECT_EQ(file.GetString("S", "k", "", c.bufferSize), c.expected)
            << c.value << " / " << c.bufferSize;
        EXPECT_EQ(platform::ProfileSnapshot(file).GetString("S", "k", "", c.bufferSize), c.expected)
            << c.value << " / " << c.bufferSize;
    }
    // Bytes that are not UTF-8 are cut as bytes, not eaten further back.
    EXPECT_EQ(platform::TruncateUtf8("\x80\x80\x80\x80\x80\x80", 4), "\x80\x80\x80\x80");
}

TEST_F(ProfileFileTest, WriteCreatesFileAndSection) {
    // A known mask makes the expected mode fixed; it is restored before any ASSERT, which would
    // leave the test early with the mask still changed.
    const mode_t oldMask = ::umask(022);
    ProfileFile file(Path());
    const bool written = file.WriteString("Camera", "Speed", "5");
    ::umask(oldMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadFileBytes(Path()), "[Camera]\r\nSpeed=5\r\n");
    // With the mask at 022 the new file is expected with mode 0644.
    EXPECT_EQ(std::filesystem::status(Path()).permissions(), std::filesystem::perms(0644));
    // Nothing but the file and its lock file is left in the folder.
    std::vector<std::string> names;
    // The listing proves that no temporary file outlives the write; its order is not fixed, hence
    // the sort.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".settings.ini.lock", "settings.ini"}));
}

TEST_F(ProfileFileTest, WriteKeepsPlacesAndUntouchedBytes) {
    const std::string original =
        "; top comment\n"
        "[A]\n"
        "  one = 1 \n"
        "two=2\r\n"
        "\n"
        "; about B\n"
        "[B]\n"
        "x=\"q\"\n"
        "\n"
        "\n"
        "[C]\n"
        "junk line \x01\xFF\n";
    ProfileFile file = WithContent(original);

    // The rewritten line keeps its own spelling and LF ending but loses its blanks; every added
    // line ends in CR LF.
    ASSERT_TRUE(file.WriteString("a", "ONE", "uno"));  // existing key, own spelling kept
    // The two blank lines after x stay after the new key, so a key goes after the last entry of
    // its section.
    ASSERT_TRUE(file.WriteString("B", "y", "new"));    // after the last entry, not the blanks
    ASSERT_TRUE(file.WriteString("A", "three", "3"));  // after two, before the blank line
    ASSERT_TRUE(file.WriteString("D", "k", "v"));      // new section at the end
    // The junk line has no "=", so it is no entry, and the new key goes right after the [C]
    // header.
    ASSERT_TRUE(file.WriteString("C", "c", "1"));      // section with no entries yet
    EXPECT_EQ(ReadFileBytes(Path()),
              "; top comment\n"
              "[A]\n"
              "one=uno\n"
              "two=2\r\n"
              "three=3\r\n"
              "\n"
              "; about B\n"
              "[B]\n"
              "x=\"q\"\n"
              "y=new\r\n"
              "\n"
              "\n"
              "[C]\n"
              "c=1\r\n"
              "junk line \x01\xFF\n"
              "[D]\r\n"
              "k=v\r\n");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    // Names come back in file order and in their stored spelling, though asked for as "a".
    EXPECT_EQ(file.KeyNames("a"), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ProfileFileTest, WriteAfterUnterminatedLastLine) {
    ProfileFile file = WithContent("[A]\nk=v");
    ASSERT_TRUE(file.WriteString("A", "j", "w"));
    ASSERT_TRUE(file.WriteString("B", "m", "n"));
    // A CR LF is added to the unterminated "k=v" before anything follows it.
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=v\r\nj=w\r\n[B]\r\nm=n\r\n");
}

TEST_F(ProfileFileTest, WriteRefusesTextThatWouldBreakTheFile) {
    const std::string original = "[A]\nk=v\n";
    ProfileFile file = WithContent(original);
    // Each refused call holds a line break, a CR, "=" or a leading ";" in the key, a blank key,
    // "]" in the section name, or a NUL, any of which would change how the file reads back.
    EXPECT_FALSE(file.WriteString("A", "k", "two\nlines"));
    EXPECT_FALSE(file.WriteString("A", "k", "x\r[B]"));
    EXPECT_FALSE(file.WriteString("A", "k=j", "v"));
    EXPECT_FALSE(file.WriteString("A", ";k", "v"));
    EXPECT_FALSE(file.WriteString("A", "  ", "v"));
    EXPECT_FALSE(file.WriteString("A]", "k", "v"));
    EXPECT_FALSE(file.WriteString("A", "k", std::string("a\0b", 3)));
    EXPECT_EQ(ReadFileBytes(Path()), original);
}

TEST_F(ProfileFileTest, DeleteKeyAndSection) {
    ProfileFile file = WithContent(
        "[A]\nk=1\nj=2\n[a]\nK=3\n[A\\sub]\nk=4\n[AB]\nk=5\n; end\n[A]\nx=6\n[Z]\nz=7\n");
    // Both k=1 under [A] and K=3 under [a] go, so a key is removed from every section that matches
    // without case; x=6 under the later [A] stays.
    ASSERT_TRUE(file.DeleteKey("a", "K"));
    EXPECT_EQ(ReadFileBytes(Path()),
              "[A]\nj=2\n[a]\n[A\\sub]\nk=4\n[AB]\nk=5\n; end\n[A]\nx=6\n[Z]\nz=7\n");
    EXPECT_EQ(file.Find("A", "k"), std::nullopt);

    // Every section of that name goes with its lines; longer names stay.
    ASSERT_TRUE(file.DeleteSection("A"));
    // "; end" stands before the last [A] header and is kept, so a section's lines start at its
    // header.
    EXPECT_EQ(ReadFileBytes(Path()), "[A\\sub]\nk=4\n[AB]\nk=5\n; end\n[Z]\nz=7\n");

    // Removing what is not there succeeds and leaves the bytes alone.
    const std::string before = ReadFileBytes(Path());
    EXPECT_TRUE(file.DeleteKey("AB", "nothing"));
    EXPECT_TRUE(file.DeleteKey("nothing", "k"));
    EXPECT_TRUE(file.DeleteSection("nothing"));
    EXPECT_EQ(ReadFileBytes(Path()), before);

    ProfileFile absent(dir_.file("absent.ini"));
    EXPECT_TRUE(absent.DeleteKey("A", "k"));
    EXPECT_TRUE(absent.DeleteSection("A"));
    // Deleting from a missing file reports success without creating the file.
    EXPECT_FALSE(std::filesystem::exists(absent.path()));
}

TEST_F(ProfileFileTest, GarbageFileNeverBreaksLookupOrWrite) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        // 131 is odd, so i * 131 + 7 modulo 256 meets each byte value once in every 256 steps;
        // 4096 steps give each byte 16 times.
        garbage += static_cast<char>((i * 131 + 7) % 256);  // every byte, NULs and breaks too
    }
    // 4 << 20 is 4 MiB: used as an unclosed header, a key and a value.
    const std::string longLine(4 << 20, 'x');
    const std::string content = garbage + "\n[\n]\n=\n[=]\n[" + longLine + "\n" + longLine + "=" +
                                longLine + "\n[Good]\r\nkey=value\r\n" + garbage;
    ProfileFile file = WithContent(content);
    EXPECT_EQ(file.Find("Good", "key"), "value");
    EXPECT_EQ(file.GetString("Good", "missing", "d", 10), "d");
    (void)file.SectionNames();
    (void)file.KeyNames("Good");

    ASSERT_TRUE(file.WriteString("Good", "added", "1"));
    EXPECT_EQ(file.Find("Good", "added"), "1");
    EXPECT_EQ(file.Find("Good", "key"), "value");
    // Apart from the new line every byte is still there.
    std::string after = ReadFileBytes(Path());
    // The leading "\n" makes the match a whole line; erasing from added + 1 keeps that newline,
    // which was already in the content.
    const std::size_t added = after.find("\nadded=1\r\n");
    ASSERT_NE(added, std::string::npos);
    after.erase(added + 1, std::string("added=1\r\n").size());
    // A plain comparison keeps a failure from printing strings several megabytes long.
    EXPECT_TRUE(after == content);
}

constexpr int kWriters = 4;
constexpr int kWritesEach = 50;

std::string WriterKey(int writer, int n) {
    return testing_support::Numbered("w", writer) + testing_support::Numbered("_", n);
}

void ExpectAllWriterKeys(const ProfileFile& file) {
    // 4 writers times 50 writes give 200 names; a lost or doubled update changes this count.
    EXPECT_EQ(file.KeyNames("Shared").size(), static_cast<std::size_t>(kWriters * kWritesEach));
    for (int w = 0; w < kWriters; ++w) {
        for (int n = 0; n < kWritesEach; ++n) {
            EXPECT_EQ(file.Find("Shared", WriterKey(w, n)), std::to_string(n)) << WriterKey(w, n);
        }
    }
}

TEST_F(ProfileFileTest, ConcurrentThreadsLoseNoUpdate) {
    std::vector<std::thread> threads;
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        // Each thread opens its own ProfileFile on the path, so only the file and its lock are
        // shared; each thread writes only its own slot of failures.
        threads.emplace_back([this, w, &failures] {
            ProfileFile file(Path());
            for (int n = 0; n < kWritesEach; ++n) {
                failures[w] +=
                    file.WriteString("Shared", WriterKey(w, n), std::to_string(n)) ? 0 : 1;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    ExpectAllWriterKeys(ProfileFile(Path()));
}

TEST_F(ProfileFileTest, ConcurrentProcessesLoseNoUpdate) {
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ProfileFile file(Path());
            int failures = 0;
            for (int n = 0; n < kWritesEach; ++n) {
                failures += file.WriteString("Shared", WriterKey(w, n), std::to_string(n)) ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Exit status 0 means every one of that child's 50 writes reported success.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectAllWriterKeys(ProfileFile(Path()));
}

TEST_F(ProfileFileTest, FailedWriteReturnsFalseAndLosesNothing) {
    // A folder that cannot exist: its parent is a regular file.
    WriteFileBytes(dir_.file("plain"), "x");
    ProfileFile noFolder(dir_.file("plain") + "/settings.ini");
    EXPECT_FALSE(noFolder.WriteString("A", "k", "v"));
    EXPECT_EQ(noFolder.Find("A", "k"), std::nullopt);

    // The lock cannot be taken (its place is a folder): the old file stays as it was.
    const std::string original = "[A]\nk=old\n";
    ProfileFile file = WithContent(original);
    // With a folder in the lock file's place the lock cannot be taken, so the write and the delete
    // must both fail.
    std::filesystem::create_directory(dir_.file(".settings.ini.lock"));
    EXPECT_FALSE(file.WriteString("A", "k", "new"));
    EXPECT_FALSE(file.DeleteKey("A", "k"));
    EXPECT_EQ(ReadFileBytes(Path()), original);

    // The target is a folder: nothing is written and nothing replaces it.
    std::filesystem::create_directory(dir_.file("folder.ini"));
    ProfileFile folder(dir_.file("folder.ini"));
    EXPECT_FALSE(folder.WriteString("A", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
}

TEST_F(ProfileFileTest, ReadOnlyFolderRefusesWrite) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    const std::string original = "[A]\nk=old\n";
    ProfileFile file = WithContent(original);
    // A write through a second object leaves the lock file in place before the folder loses its
    // write permission.
    ProfileFile(Path()).WriteString("A", "j", "x");  // the lock file exists beforehand
    const std::string before = ReadFileBytes(Path());
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0555));
    const bool written = file.WriteString("A", "k", "new");
    // Permissions are restored before the checks, so the folder can still be cleaned up when a
    // check fails.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(Path()), before);
}

TEST_F(ProfileFileTest, RewriteKeepsTheFileMode) {
    ProfileFile file = WithContent("[A]\nk=v\n");
    std::filesystem::permissions(Path(), std::filesystem::perms(0600));
    ASSERT_TRUE(file.WriteString("A", "k", "w"));
    // The rewrite keeps the mode 0600 set on the old file rather than the mode of a new file.
    EXPECT_EQ(std::filesystem::status(Path()).permissions(), std::filesystem::perms(0600));
}

TEST_F(ProfileFileTest, ByteOrderMarkAtTheStartIsNoPartOfTheFirstSection) {
    ProfileFile file = WithContent("\xEF\xBB\xBF[CH1]\r\nNAME=Front\r\n[CH2]\r\nNAME=Back\r\n");
    EXPECT_EQ(file.GetString("CH1", "NAME", "none", 22), "Front");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"CH1", "CH2"}));
    // The new key lands after NAME=Front in CH1, and the mark stays before the first header.
    ASSERT_TRUE(file.WriteString("CH1", "TIMESHOW", "0"));
    EXPECT_EQ(ReadFileBytes(Path()),
              "\xEF\xBB\xBF[CH1]\r\nNAME=Front\r\nTIMESHOW=0\r\n[CH2]\r\nNAME=Back\r\n");
    // A file that holds the mark alone takes its first section right after it.
    ProfileFile bare = WithContent("\xEF\xBB\xBF");
    ASSERT_TRUE(bare.WriteString("S", "k", "v"));
    // The mark alone is no part of any line, so the new section starts right after it and reads
    // back.
    EXPECT_EQ(bare.GetString("S", "k", "", 10), "v");
}

}  // namespace
