/*
 * Tests CCharMapper, which replaces each ASCII digit and letter with one from the same 62
 * characters, decodes the result back, and passes every other byte through unchanged.
 */
#include "dvr/core/char_mapper.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Each character must map to one character inside the alphabet and decode back. 62 distinct codes
// prove the table is a permutation.
TEST(CharMapperTest, TableIsOneToOneOverDigitsAndLetters) {
    const dvr::CCharMapper mapper;
    std::set<char> codes;
    for (char c : kAlphabet) {
        const std::string code = mapper.Encode(std::string(1, c));
        ASSERT_EQ(code.size(), 1u);
        EXPECT_NE(kAlphabet.find(code[0]), std::string::npos) << c;
        codes.insert(code[0]);
        EXPECT_EQ(mapper.Decode(code), std::string(1, c));
    }
    EXPECT_EQ(codes.size(), kAlphabet.size());
}

// Length and the dash positions 3 and 8 are kept while the digits change. UTF-8 bytes, space and
// punctuation are left as they are.
TEST(CharMapperTest, OtherBytesPassUnchanged) {
    const dvr::CCharMapper mapper;
    EXPECT_EQ(mapper.Encode(""), "");
    const std::string phone = "010-1234-5678";
    const std::string stored = mapper.Encode(phone);
    ASSERT_EQ(stored.size(), phone.size());
    EXPECT_EQ(stored[3], '-');
    EXPECT_EQ(stored[8], '-');
    EXPECT_NE(stored, phone);
    EXPECT_EQ(mapper.Decode(stored), phone);
    const std::string korean = "\xEA\xB0\x80 !~";  // a Hangul syllable, blank, punctuation
    EXPECT_EQ(mapper.Encode(korean), korean);
    EXPECT_EQ(mapper.Decode(mapper.Encode("plumo 3197")), "plumo 3197");
}

}  // namespace
