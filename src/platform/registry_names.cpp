/*
 * Folds, splits and spells registry names. SplitKeyPath gives a path both the text to show and,
 * through FoldName, the lower-case form the store looks up. ParseQualifiedKey and
 * FormatQualifiedKey convert between a root with a path and the written form that starts with the
 * root's name.
 */
#include "platform/registry_names.h"

#include <array>

#include "platform/utf8.h"

namespace revovu::reg {
namespace {

// The lower case of a capital letter of the Latin, Greek and Cyrillic scripts; every other
// character stays. Enough for the names people give keys, values and services.
char32_t LowerCase(char32_t c) {
    // Capitals lie 0x20 below their small letters in these ranges. 0xD7 is the multiplication sign
    // and 0x3A2 is unassigned, so both stay.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Here capital and small letters alternate, capital first: 0x100 becomes 0x101 and 0x139
    // becomes 0x13A. The gaps between the ranges hold characters outside that pattern, such as the
    // dotted and dotless i at 0x130 and 0x131.
    const bool evenCapital =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapital && c % 2 == 0) || (oddCapital && c % 2 == 1))
        return c + 1;
    return c == 0x178 ? 0xFF : c;  // Y with diaeresis
}

bool IsValidKeyName(std::string_view name) {
    // The length 3 is needed: taken as a C string, the list would end at its leading NUL.
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

struct RootSpelling {
    std::string_view name;
    Root root;
};

// ParseRootName compares these with a folded name, so a spelling must be in lower case here.
constexpr RootSpelling kRootSpellings[] = {
    {"hkey_local_machine", Root::LocalMachine},
    {"hklm", Root::LocalMachine},
    {"hkey_classes_root", Root::ClassesRoot},
    {"hkcr", Root::ClassesRoot},
};

}  // namespace

std::string FoldName(std::string_view name) {
    if (IsAscii(name)) {
        std::string folded(name);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
        return folded;
    }
    std::string folded;
    folded.reserve(name.size());
    while (!name.empty()) {
        const Utf8Char c = DecodeUtf8(name);
        if (c.codePoint == kInvalidUtf8)
            folded.append(name.substr(0, c.length));  // kept as it is, byte for byte
        else
            AppendUtf8(folded, LowerCase(c.codePoint));
        name.remove_prefix(c.length);
    }
    return folded;
}

std::optional<KeyPath> SplitKeyPath(std::string_view path) {
    KeyPath result;
    size_t start = 0;
    // For \A\\B the pieces are empty, A, empty and B, which gives the text A\B and the folded form
    // a\b. An empty path gives one empty piece and so no names: the root itself.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view name = path.substr(start, end - start);
        if (!IsValidKeyName(name)) {
            return std::nullopt;
        }
        if (!name.empty()) {
            if (!result.names.empty()) {
                result.text += '\\';
            }
            result.text += name;
            result.names.emplace_back(name);
        }
        start = end + 1;
    }
    // Store::CreateKey builds the same string by folding name after name; the two must agree, or a
    // key it made would not be found again.
    result.folded = FoldName(result.text);
    return result;
}

bool IsValidValueName(std::string_view name) {
    return name.find('\0') == std::string_view::npos;
}

const char* RootName(Root root) {
    return root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CLASSES_ROOT";
}

std::optional<Root> ParseRootName(std::string_view name) {
    std::string folded = FoldName(name);
    for (const RootSpelling& spelling : kRootSpellings) {
        if (folded == spelling.name) {
            return spelling.root;
        }
    }
    return std::nullopt;
}

std::optional<QualifiedKey> ParseQualifiedKey(std::string_view text) {
    size_t separator = text.find('\\');
    auto root = ParseRootName(text.substr(0, separator));
    // The rest keeps its leading '\', which SplitKeyPath drops as an empty piece. HKLM alone gives
    // the root with an empty path.
    std::string_view rest =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator);
    auto path = SplitKeyPath(rest);
    if (!root || !path) {
        return std::nullopt;
    }
    return QualifiedKey{*root, path->text};
}

std::string FormatQualifiedKey(Root root, std::string_view path) {
    std::string text = RootName(root);
    if (!path.empty()) {
        text += '\\';
        text += path;
    }
    return text;
}

}  // namespace revovu::reg
