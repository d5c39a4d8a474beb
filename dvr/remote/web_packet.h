// The web viewer's record on TCP 3030: 116 bytes, little-endian, the same in both directions,
// told apart by the type byte; a frame record is followed by the compressed picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dvr {

constexpr std::size_t kWebPacketSize = 116;

enum WebPacketType : uint8_t {
    kWebAccepted = 0x71,
    kWebBusy = 0x8C,
    kWebLogin = 0xD1,
    kWebServiceOff = 0x78,
    kWebBadPassword = 0x6E,
    kWebLoginOk = 0x6F,
    kWebFrame = 0x66,
    kWebSetFlag = 0x73,
    kWebResumeAlerts = 0x94,
    kWebSuspendAlerts = 0x95,
    kWebLocked = 0x74,
    kWebTimeOver = 0x82,
    kWebCameraOn = 0x84,
    kWebCameraOff = 0x85,
    kWebForcedExit = 0x96,
};

// Alert summaries of the sign-in reply.
constexpr uint32_t kWebAlertsNone = 0x0A;
constexpr uint32_t kWebAlertsActive = 0x0B;
constexpr uint32_t kWebAlertsSuspended = 0x0C;

// The record's bytes with its fields at their offsets; fields a type does not use keep
// whatever they last held.
class WebPacket {
public:
    static constexpr std::size_t kTextSize = 10;  // text and each channel name, NUL included

    WebPacket() { bytes_.fill(0); }
    explicit WebPacket(const uint8_t* bytes) {
        std::copy(bytes, bytes + kWebPacketSize, bytes_.begin());
    }

    // Offset 0: the password of a sign-in, the connection time text of its reply; up to the
    // first NUL (or all ten bytes).
    std::string Text() const { return Field(0); }
    void SetText(std::string_view text) { SetField(0, text, kTextSize - 1); }
    // A sign-in's password: one of ten bytes fills the field without a NUL, and the sign-in
    // reads it whole, so every password the sheet takes can be sent.
    void SetPassword(std::string_view password) { SetField(0, password, kTextSize); }
    // Offsets 10, 20, 30, 40: channel names (at most nine bytes, NUL-terminated).
    std::string Name(int ch) const { return Field(std::size_t(ch) * 10); }
    void SetName(int ch, std::string_view name) {
        SetField(std::size_t(ch) * 10, name, kTextSize - 1);
    }

    uint32_t Summary() const { return Word(52); }  // also the channel of a camera notice
    void SetSummary(uint32_t value) { SetWord(52, value); }
    uint8_t Type() const { return bytes_[56]; }
    void SetType(uint8_t type) { bytes_[56] = type; }
    uint32_t Channel() const { return Word(80); }
    void SetChannel(uint32_t value) { SetWord(80, value); }
    uint32_t State(int ch) const { return Word(84 + std::size_t(ch - 1) * 4); }
    void SetState(int ch, uint32_t value) { SetWord(84 + std::size_t(ch - 1) * 4, value); }
    uint8_t Wanted(int ch) const { return bytes_[105 + std::size_t(ch - 1)]; }
    void SetWanted(int ch, uint8_t value) { bytes_[105 + std::size_t(ch - 1)] = value; }
    uint32_t Length() const { return Word(112); }
    void SetLength(uint32_t value) { SetWord(112, value); }

    const std::array<uint8_t, kWebPacketSize>& Bytes() const { return bytes_; }
    std::string_view View() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

private:
    std::string Field(std::size_t at) const;
    // At most `longest` bytes of the text; the rest of the ten-byte field is zero.
    void SetField(std::size_t at, std::string_view text, std::size_t longest);
    uint32_t Word(std::size_t at) const;
    void SetWord(std::size_t at, uint32_t value);

    std::array<uint8_t, kWebPacketSize> bytes_;
};

// Cuts a channel name to what fits a name field: nine bytes, never inside a UTF-8 character.
std::string WebChannelName(std::string_view name);

}  // namespace dvr
