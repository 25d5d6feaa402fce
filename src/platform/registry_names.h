// Names in the registry store: case folding, key paths and the written form of a key
// ("HKEY_LOCAL_MACHINE\Software\...").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace revovu::reg {

// Folds one name for comparison: names are UTF-8, and the registry ignores letter case,
// accented letters included.
std::string FoldName(std::string_view name);

// A key path split at '\'. Empty pieces (a leading, trailing or doubled '\') are dropped, so
// "Software\\A\" and "Software\A" are the same key.
struct KeyPath {
    std::vector<std::string> names;
    std::string text;    // the names joined by '\'
    std::string folded;  // FoldName(text): what the store compares
};

// nullopt when a name holds a character no key name may hold (NUL, CR, LF): such a name
// could not be written out to a .reg file.
std::optional<KeyPath> SplitKeyPath(std::string_view path);
// A value name may hold anything but NUL.
bool IsValidValueName(std::string_view name);

// "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT".
const char* RootName(Root root);

struct QualifiedKey {
    Root root;
    std::string path;  // below the root, '\'-separated; empty for the root itself
};

// "HKEY_LOCAL_MACHINE", "HKLM", "HKEY_CLASSES_ROOT" or "HKCR", in any letter case.
std::optional<Root> ParseRootName(std::string_view name);

// Reads "HKEY_LOCAL_MACHINE\path" (also HKLM, HKEY_CLASSES_ROOT, HKCR; any letter case).
std::optional<QualifiedKey> ParseQualifiedKey(std::string_view text);
std::string FormatQualifiedKey(Root root, std::string_view path);

}  // namespace revovu::reg
