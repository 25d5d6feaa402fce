// Whole subtrees of the registry at once: read as one snapshot, changed as one transaction.
// The .reg export and import are built on these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace revovu::reg {

struct KeyContents {
    Root root;
    std::string path;  // below the root; empty for the root itself
    std::vector<Value> values;
    bool operator==(const KeyContents&) const = default;
};

// The key at path and every key below it, each parent before its subkeys, names in order.
// nullopt when the key is missing or the store fails.
std::optional<std::vector<KeyContents>> ReadTree(Root root, std::string_view path);

struct Edit {
    enum class Kind {
        CreateKey,    // with its parents
        DeleteTree,   // the key and everything below it; a missing key is no error
        SetValue,     // creates the key when missing
        DeleteValue,  // value.name; a missing value or key is no error
    };
    Kind kind;
    Root root;
    std::string path;
    Value value;
    bool operator==(const Edit&) const = default;
};

// Applies the edits in order in one transaction: all of them or, on failure, none (with the
// reason in error).
bool ApplyEdits(const std::vector<Edit>& edits, std::string& error);

}  // namespace revovu::reg
