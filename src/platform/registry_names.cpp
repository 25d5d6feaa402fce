#include "platform/registry_names.h"

#include <array>

namespace revovu::reg {
namespace {

// Windows-1252 upper case to lower case; every other byte stays.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[c] = static_cast<unsigned char>(c + 32);
    }
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) {  // the multiplication sign has no lower case
            table[c] = static_cast<unsigned char>(c + 32);
        }
    }
    table[0x8A] = 0x9A;  // S caron
    table[0x8C] = 0x9C;  // OE ligature
    table[0x8E] = 0x9E;  // Z caron
    table[0x9F] = 0xFF;  // Y diaeresis
    return table;
}

constexpr auto kFoldTable = MakeFoldTable();

bool IsValidKeyName(std::string_view name) {
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

struct RootSpelling {
    std::string_view name;
    Root root;
};

constexpr RootSpelling kRootSpellings[] = {
    {"hkey_local_machine", Root::LocalMachine},
    {"hklm", Root::LocalMachine},
    {"hkey_classes_root", Root::ClassesRoot},
    {"hkcr", Root::ClassesRoot},
};

}  // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = static_cast<char>(kFoldTable[static_cast<unsigned char>(c)]);
    }
    return folded;
}

std::optional<KeyPath> SplitKeyPath(std::string_view path) {
    KeyPath result;
    size_t start = 0;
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
