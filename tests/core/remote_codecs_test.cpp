// The remote servers' wire codecs and per-channel digits as tables: the web record's fields at
// their offsets, the status block, the channel state numbers and the alert codes.
#include <gtest/gtest.h>

#include "dvr/remote/alert_options.h"
#include "dvr/remote/mobile_protocol.h"
#include "dvr/remote/record_reader.h"
#include "dvr/remote/status_block.h"
#include "dvr/remote/web_packet.h"

namespace {

// Written out here rather than shared with the codecs, so a wrong byte order shows.
uint32_t WordAt(const uint8_t* bytes, std::size_t at) {
    // Reads four bytes lowest first, so bytes 04 03 02 01 starting at `at` give 0x01020304.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Packs every field once, checks each one at its byte offset, then reads a packet back from the
// raw bytes alone. The offsets are: the text at 0, ten-byte names from 10 (channel 4 at 40), the
// summary word at 52, the type byte at 56, the channel word at 80, state words from 84, wanted
// bytes from 105 and the length word at 112.
TEST(WebPacketTest, FieldsSitAtTheirOffsetsLittleEndian) {
    dvr::WebPacket packet;
    packet.SetText("0123456789ABC");  // cut to nine bytes and a NUL
    packet.SetName(1, "CH1");
    packet.SetName(4, "garden");
    packet.SetSummary(0x0B);
    packet.SetType(dvr::kWebLoginOk);
    // Distinct bytes in the channel word show the order: 0x04 lands at 80 and 0x01 at 83.
    packet.SetChannel(0x01020304);
    for (int ch = 1; ch <= 4; ++ch) {
        packet.SetState(ch, uint32_t(ch));
        packet.SetWanted(ch, uint8_t(ch % 2));
    }
    packet.SetLength(4711);
    const uint8_t* bytes = packet.Bytes().data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 10),
              std::string("012345678\0", 10));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 10), 4), std::string("CH1\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 40), 7),
              std::string("garden\0", 7));
    EXPECT_EQ(WordAt(bytes, 52), 0x0Bu);
    EXPECT_EQ(bytes[56], 0x6F);
    EXPECT_EQ(bytes[80], 0x04);
    EXPECT_EQ(bytes[83], 0x01);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(WordAt(bytes, 84 + std::size_t(ch - 1) * 4), uint32_t(ch));
        EXPECT_EQ(bytes[105 + ch - 1], ch % 2);
    }
    EXPECT_EQ(WordAt(bytes, 112), 4711u);
    // Read back from the bytes alone.
    const dvr::WebPacket read(bytes);
    EXPECT_EQ(read.Text(), "012345678");
    EXPECT_EQ(read.Name(4), "garden");
    EXPECT_EQ(read.Channel(), 0x01020304u);
    EXPECT_EQ(read.Length(), 4711u);
    EXPECT_EQ(read.Wanted(3), 1);
    // A text field without its NUL ends at the field's end.
    std::array<uint8_t, dvr::kWebPacketSize> raw{};
    // Twenty bytes of 'x' run through the text field and into the first name with no NUL anywhere,
    // yet Text stops after the ten bytes of its own field.
    std::fill_n(raw.begin(), 20, 'x');
    EXPECT_EQ(dvr::WebPacket(raw.data()).Text(), std::string(10, 'x'));
    // A password may fill its field: no NUL is left after ten bytes.
    packet.SetPassword("0123456789ABC");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 10), "0123456789");
    EXPECT_EQ(packet.Text(), "0123456789");
}

// The expected cuts stop between characters, so a name may keep fewer than nine bytes: the fourth
// case keeps eight.
TEST(WebPacketTest, ChannelNamesAreCutToNineBytesBetweenCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"CH1", "CH1"},
        {"Front door camera", "Front doo"},
        {"\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC\x31", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC"},
        {"ab\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC", "ab\xEC\xB9\xB4\xEB\xA9\x94"},
        {"", ""},
    };
    for (const auto& [name, cut] : cases) {
        EXPECT_EQ(dvr::WebChannelName(name), cut) << name;
    }
}

// The block is checked at fixed places: the type in byte 0, the length word at 4, four alert-code
// words from 12 and four state words from 36. So code index 2 sits at 20 and state index 3 at 48,
// and the bytes probed for zero lie beside and between these fields, up to 63.
TEST(StatusBlockTest, EncodesAndDecodesEveryField) {
    dvr::StatusBlock block;
    block.type = dvr::kStatusQuery;
    block.length = 64;
    block.alertCodes = {1, 2, 6, 0};
    block.states = {0, 1, 4, 0x01020304};
    const auto bytes = block.Encode();
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(WordAt(bytes.data(), 4), 64u);
    EXPECT_EQ(WordAt(bytes.data(), 12 + 8), 6u);
    EXPECT_EQ(WordAt(bytes.data(), 36 + 12), 0x01020304u);
    for (std::size_t at : {2u, 3u, 8u, 11u, 28u, 35u, 52u, 63u}) {
        EXPECT_EQ(bytes[at], 0) << at;
    }
    const dvr::StatusBlock read = dvr::StatusBlock::Decode(bytes.data());
    EXPECT_EQ(read.type, block.type);
    EXPECT_EQ(read.alertCodes, block.alertCodes);
    EXPECT_EQ(read.states, block.states);
}

// Motion outranks recording: on, recording and motion without the last flag gives 3 and 1, as
// motion alone does. Only all four flags give 4 and 2, and a camera that is off gives 0 and 9.
TEST(ChannelNumbersTest, StatesDigitsAndAlertCodes) {
    struct Row {
        bool on, recording, motion, mr;
        uint32_t wire;
        int modeDigit;
    };
    for (const Row r : {Row{false, false, false, false, 0, 9}, Row{true, false, false, false, 1, 0},
                        Row{true, true, false, false, 2, 3}, Row{true, false, true, false, 3, 1},
                        Row{true, true, true, true, 4, 2}, Row{true, true, true, false, 3, 1}}) {
        const dvr::ChannelActivity activity{r.on, r.recording, r.motion, r.mr};
        EXPECT_EQ(dvr::WireChannelState(activity), r.wire);
        EXPECT_EQ(dvr::ChannelModeDigit(activity), r.modeDigit);
    }
    struct Options {
        int sound, sms, vms;
        int digit;      // the phone's, camera on
        uint32_t code;  // the status client's, camera on
    };
    // With sound the digit runs 1 to 3 and without it 4 to 6; a sound value of 2 counts as no
    // sound. With the camera off, both results are 0.
    for (const Options o :
         {Options{1, 0, 0, 1, 2}, Options{1, 1, 0, 2, 5}, Options{1, 1, 1, 2, 6},
          Options{1, 0, 1, 3, 6}, Options{0, 0, 0, 4, 1}, Options{0, 1, 0, 5, 3},
          Options{0, 1, 1, 5, 4}, Options{0, 0, 1, 6, 4}, Options{2, 0, 0, 4, 1}}) {
        dvr::AlertOptions options;
        options.sound = o.sound;
        options.sms = o.sms;
        options.vms = o.vms;
        EXPECT_EQ(dvr::AlertDigit(options, true), o.digit) << o.sound << o.sms << o.vms;
        EXPECT_EQ(dvr::AlertDigit(options, false), 0);
        EXPECT_EQ(dvr::StatusAlertCode(options, true), o.code) << o.sound << o.sms << o.vms;
        EXPECT_EQ(dvr::StatusAlertCode(options, false), 0u);
    }
}

// Only channels 1 to 4 are filled, and slot 0 is never read. The phone's summary takes the last
// switched-on channel with sound or suspended sound. The web summary follows the first such
// channel whatever the camera state.
TEST(AlertSummaryTest, TheChannelThatDecides) {
    struct Case {
        std::array<int, 5> sound;  // by channel; 2 = suspended sound
        std::array<bool, 5> on;
        int mobile;
        uint32_t web;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {false, true, true, true, true}, 0, 0x0A},
        {{0, 1, 0, 0, 0}, {false, true, true, true, true}, 1, 0x0B},
        {{0, 1, 2, 0, 0}, {false, true, true, true, true}, 2, 0x0B},  // the later one stands
        {{0, 2, 1, 0, 0}, {false, true, true, true, true}, 1, 0x0C},
        {{0, 1, 2, 0, 0}, {false, true, false, true, true}, 1, 0x0B},  // camera off: not counted
    };
    for (const Case& c : cases) {
        dvr::AllAlertOptions all{};
        dvr::PerChannel<bool> on{};
        for (int ch = 1; ch <= 4; ++ch) {
            all[ch].sound = c.sound[ch] == 1 ? 1 : 0;
            all[ch].suspendedSound = c.sound[ch] == 2 ? 1 : 0;
            on[ch] = c.on[ch];
        }
        EXPECT_EQ(dvr::MobileAlertSummary(all, on), c.mobile);
        EXPECT_EQ(dvr::WebAlertSummary(all), c.web);
    }
}

// Records are four bytes long. "ab" is held, "cdefg" yields "abcd" and leaves three bytes waiting,
// and "h" completes "efgh"; Clear drops the partial "xy".
TEST(RecordReaderTest, HandsOutWholeRecordsOnly) {
    dvr::RecordReader reader(4);
    reader.Feed("ab");
    EXPECT_FALSE(reader.Next());
    reader.Feed("cdefg");
    EXPECT_EQ(reader.Next(), "abcd");
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Waiting(), 3u);
    reader.Feed("h");
    EXPECT_EQ(reader.Next(), "efgh");
    reader.Feed("xy");
    reader.Clear();
    EXPECT_EQ(reader.Waiting(), 0u);
}

}  // namespace
