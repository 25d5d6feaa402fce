// D-Bus messages as the bytes on the wire (little endian), for a peer that sends what no client
// library would: any body under any signature. Offsets count from the message's start, so the
// body, which begins 8-aligned, is aligned as the message is.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_require.h"

namespace revovu::fuzz {

static_assert(std::endian::native == std::endian::little, "the messages are written as 'l'");

class WireWriter {
  public:
    void Pad(size_t alignment) {
        bytes_.resize((bytes_.size() + alignment - 1) / alignment * alignment, '\0');
    }
    void Byte(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U32(uint32_t value) { Fixed(value); }
    void I32(int32_t value) { Fixed(value); }
    void I64(int64_t value) { Fixed(value); }
    void Double(double value) { Fixed(value); }
    void String(std::string_view text) {
        U32(static_cast<uint32_t>(text.size()));
        bytes_.append(text);
        Byte(0);
    }
    void Signature(std::string_view signature) {
        Byte(static_cast<uint8_t>(signature.size()));
        bytes_.append(signature);
        Byte(0);
    }
    void Raw(std::string_view bytes) { bytes_.append(bytes); }
    void PatchU32(size_t at, uint32_t value) { std::memcpy(&bytes_[at], &value, sizeof value); }
    size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }

  private:
    template <typename T>
    void Fixed(T value) {
        Pad(sizeof value);
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes_.append(raw, sizeof value);
    }
    std::string bytes_;
};

// A method call of path, interface and member whose header declares signature and whose body
// is body, whatever it holds.
inline std::string MethodCall(uint32_t serial, std::string_view path, std::string_view interface,
                              std::string_view member, std::string_view signature,
                              std::string_view body) {
    enum : uint8_t { kPath = 1, kInterface = 2, kMember = 3, kSignature = 8 };
    WireWriter w;
    w.Byte('l');
    w.Byte(1);  // a method call
    w.Byte(0);  // a reply is expected
    w.Byte(1);  // protocol version
    w.U32(static_cast<uint32_t>(body.size()));
    w.U32(serial);
    const size_t lengthAt = w.size();
    w.U32(0);
    const size_t fieldsStart = w.size();
    const auto field = [&w](uint8_t code, const char* type) {
        w.Pad(8);
        w.Byte(code);
        w.Signature(type);
    };
    field(kPath, "o");
    w.String(path);
    field(kInterface, "s");
    w.String(interface);
    field(kMember, "s");
    w.String(member);
    if (!signature.empty()) {
        field(kSignature, "g");
        w.Signature(signature);
    }
    w.PatchU32(lengthAt, static_cast<uint32_t>(w.size() - fieldsStart));
    w.Pad(8);
    w.Raw(body);
    return w.bytes();
}

struct WireMessage {
    uint8_t type = 0;  // 2 a method return, 3 an error
    std::string signature;
    std::string body;
};

// The first whole message at the start of buffer, taken out of it; nothing while it is still
// incomplete. The sender is sd-bus in the same process, so a malformed header is a broken
// property of the run.
inline std::optional<WireMessage> TakeMessage(std::string& buffer) {
    const auto u32 = [&buffer](size_t at) {
        Require(at + 4 <= buffer.size());
        uint32_t value = 0;
        std::memcpy(&value, &buffer[at], sizeof value);
        return value;
    };
    const auto align = [](size_t at, size_t alignment) {
        return (at + alignment - 1) / alignment * alignment;
    };
    if (buffer.size() < 16) {
        return std::nullopt;
    }
    Require(buffer[0] == 'l');
    const size_t fieldsEnd = 16 + size_t{u32(12)};
    const size_t bodyStart = align(fieldsEnd, 8);
    const size_t end = bodyStart + u32(4);
    if (buffer.size() < end) {
        return std::nullopt;
    }
    WireMessage message;
    message.type = static_cast<uint8_t>(buffer[1]);
    for (size_t at = 16; at < fieldsEnd;) {
        at = align(at, 8);
        const uint8_t code = static_cast<uint8_t>(buffer[at]);
        const size_t typeLength = static_cast<uint8_t>(buffer[at + 1]);
        const std::string type = buffer.substr(at + 2, typeLength);
        at += 2 + typeLength + 1;
        std::string value;
        if (type == "s" || type == "o") {
            at = align(at, 4);
            const size_t length = u32(at);
            value = buffer.substr(at + 4, length);
            at += 4 + length + 1;
        } else if (type == "g") {
            const size_t length = static_cast<uint8_t>(buffer[at]);
            value = buffer.substr(at + 1, length);
            at += 1 + length + 1;
        } else {
            Require(type == "u");
            at = align(at, 4) + 4;
        }
        if (code == 8) {
            message.signature = value;
        }
    }
    message.body = buffer.substr(bodyStart, end - bodyStart);
    buffer.erase(0, end);
    return message;
}

}  // namespace revovu::fuzz
