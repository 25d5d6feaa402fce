/*
 * Turns registry keys into the text of a .reg file. FormatRegFile writes the header, then a
 * bracketed section per key with a line for each value, whose data form ValueData picks. Quoted
 * text and dword are used where they keep both type and bytes; other data is written as hex with
 * its type.
 */
#include <cstdio>

#include "platform/reg_file.h"
#include "platform/registry_names.h"
#include "platform/utf8.h"

namespace revovu::reg {
namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\r':
                // Line breaks become two-character escapes, so a quoted name or string stays on
                // one line of the file.
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

// A string written as text reads back as the same bytes: UTF-8 with one terminating zero, no
// other.
bool IsPlainString(const Value& value) {
    const std::string& data = value.data;
    return value.type == kTypeString && !data.empty() && data.find('\0') == data.size() - 1 &&
           IsValidUtf8(data);
}

std::string Hex(uint32_t number, int width) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*x", width, number);
    return digits;
}

std::string HexBytes(const Value& value) {
    std::string text = value.type == kTypeBinary ? "hex:" : "hex(" + Hex(value.type, 1) + "):";
    for (size_t i = 0; i < value.data.size(); ++i) {
        // Without the cast a byte such as 0xFF could be a negative char and print as ffffffff.
        text += (i ? "," : "") + Hex(static_cast<unsigned char>(value.data[i]), 2);
    }
    return text;
}

std::string ValueData(const Value& value) {
    if (IsPlainString(value)) {
        return Quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
    }
    // A dword of another size goes out as hex(4): so that its length is kept. Bytes 2A 00 00 00
    // give dword:0000002a.
    if (value.type == kTypeDword && value.data.size() == 4) {
        return "dword:" + Hex(*NumberOf(value), 8);
    }
    return HexBytes(value);
}

}  // namespace

std::string FormatRegFile(const std::vector<KeyContents>& keys) {
    std::string text = std::string(kRegFileHeader) + "\n\n";
    for (const KeyContents& key : keys) {
        // A root without values of its own gets no section; an empty key below it does, or it
        // would be lost.
        if (key.path.empty() && key.values.empty()) {
            continue;
        }
        text += "[" + FormatQualifiedKey(key.root, key.path) + "]\n";
        for (const Value& value : key.values) {
            text += (value.name.empty() ? "@" : Quoted(value.name)) + "=" + ValueData(value) + "\n";
        }
        text += "\n";
    }
    return text;
}

}  // namespace revovu::reg
