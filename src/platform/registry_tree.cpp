/*
 * Reads or changes whole key subtrees by recursing through the store's single-key steps. ReadTree
 * and ApplyEdits each take the process's store and run their helpers inside one transaction body,
 * so the helpers must not open a transaction themselves. A false from ApplyEdit ends the body and
 * thereby undoes the edits before it.
 */
#include "platform/registry_tree.h"

#include "platform/registry_names.h"
#include "platform/registry_store.h"

namespace revovu::reg {
namespace {

// The key goes in before the recursion, which puts each parent ahead of its subkeys. Under a root
// the path is empty, so a subkey "A" gets the path "A" rather than "\A", and its subkey "B" gets
// "A\B".
void CollectTree(Store& store, Root root, int64_t key, const std::string& path,
                 std::vector<KeyContents>& tree) {
    tree.push_back({root, path, store.Values(key)});
    for (const auto& [subkey, name] : store.Subkeys(key)) {
        CollectTree(store, root, subkey, path.empty() ? name : path + "\\" + name, tree);
    }
}

// Works from the leaves up, because RemoveKey needs a key without subkeys. Subkeys hands over a
// finished list, so removing rows does not disturb the loop.
bool RemoveTree(Store& store, int64_t key) {
    for (const auto& [subkey, name] : store.Subkeys(key)) {
        if (!RemoveTree(store, subkey)) {
            return false;
        }
    }
    return store.RemoveKey(key);
}

bool ApplyEdit(Store& store, const Edit& edit, std::string& error) {
    auto path = SplitKeyPath(edit.path);
    if (!path) {
        error = "invalid key name " + FormatQualifiedKey(edit.root, edit.path);
        return false;
    }
    switch (edit.kind) {
        case Edit::Kind::CreateKey:
            return store.CreateKey(edit.root, *path).has_value();
        case Edit::Kind::SetValue: {
            auto key = store.CreateKey(edit.root, *path);
            return key && store.PutValue(*key, edit.value);
        }
        case Edit::Kind::DeleteValue:
            if (auto key = store.FindKey(edit.root, path->folded)) {
                // The result is ignored because false can just mean there was no such value; a
                // real failure dooms the transaction anyway.
                store.RemoveValue(*key, edit.value.name);
            }
            return true;
        case Edit::Kind::DeleteTree:
            if (path->names.empty()) {
                error = std::string("the root key ") + RootName(edit.root) + " cannot be deleted";
                return false;
            }
            if (auto key = store.FindKey(edit.root, path->folded)) {
                return RemoveTree(store, *key);
            }
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<KeyContents>> ReadTree(Root root, std::string_view path) {
    auto split = SplitKeyPath(path);
    auto store = CurrentStore();
    if (!split || !store) {
        return std::nullopt;
    }
    std::vector<KeyContents> tree;
    bool found = false;
    bool read = store->Read([&] {
        auto key = store->FindKey(root, split->folded);
        found = key.has_value();
        if (found) {
            CollectTree(*store, root, *key, split->text, tree);
        }
        // True even for a missing key: found tells that case from a failed read.
        return true;
    });
    if (!read || !found) {
        return std::nullopt;
    }
    return tree;
}

bool ApplyEdits(const std::vector<Edit>& edits, std::string& error) {
    auto store = CurrentStore();
    if (!store) {
        error = StoreProblem();
        return false;
    }
    std::string editError;
    std::string storeError;
    bool applied = store->Write(
        [&] {
            for (const Edit& edit : edits) {
                if (!ApplyEdit(*store, edit, editError)) {
                    return false;
                }
            }
            return true;
        },
        &storeError);
    if (!applied) {
        // An edit's own message comes first, as it names the cause; the store's covers failed
        // steps.
        error = !editError.empty()    ? editError
                : !storeError.empty() ? storeError
                                      : "the registry could not be written";
    }
    return applied;
}

}  // namespace revovu::reg
