// Applying a registrar script to the registry store.
#include "control/com/registrar_script.h"

namespace revovu::com {
namespace {

// A top key has an empty parent and gets no leading backslash: CLSID stays CLSID, and a key X
// below it becomes CLSID\X.
std::string PathBelow(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "\\" + name;
}

// Removes the key and everything below it; a key already gone counts as removed.
void RemoveTree(reg::Root root, const std::string& path) {
    auto key = reg::Key::Open(root, path);
    if (!key) {
        return;
    }
    // Children go first, because DeleteKey refuses a key that still has others below it.
    for (const std::string& subkey : key->SubkeyNames()) {
        RemoveTree(root, PathBelow(path, subkey));
    }
    reg::DeleteKey(root, path);
}

bool WriteValue(const reg::Key& key, const ScriptValue& value) {
    return value.number ? key.WriteNumber(value.name, *value.number)
                        : key.WriteString(value.name, value.text);
}

// Writes a key before its subkeys and gives up at the first refusal. What was written or removed
// until then stays so; nothing is rolled back.
bool RegisterKey(reg::Root root, const std::string& parent, const ScriptKey& script) {
    const std::string path = PathBelow(parent, script.name);
    if (script.mark == KeyMark::ForceRemove || script.mark == KeyMark::Delete) {
        RemoveTree(root, path);
    }
    // ForceRemove goes on to build the key afresh, while Delete ends here, so values and subkeys
    // the script lists under it are not written.
    if (script.mark == KeyMark::Delete) {
        return true;
    }
    auto key = reg::Key::Create(root, path);
    if (!key) {
        return false;
    }
    for (const ScriptValue& value : script.values) {
        if (!WriteValue(*key, value)) {
            return false;
        }
    }
    for (const ScriptKey& subkey : script.subkeys) {
        if (!RegisterKey(root, path, subkey)) {
            return false;
        }
    }
    return true;
}

void UnregisterKey(reg::Root root, const std::string& parent, const ScriptKey& script) {
    const std::string path = PathBelow(parent, script.name);
    if (script.mark == KeyMark::ForceRemove || script.mark == KeyMark::Delete) {
        RemoveTree(root, path);
        return;
    }
    // Subkeys go before their parent, which can then be empty when its own turn comes. This runs
    // below a NoRemove key too: CLSID stays, but the class key under it goes.
    for (const ScriptKey& subkey : script.subkeys) {
        UnregisterKey(root, path, subkey);
    }
    // Returning before the values are touched leaves a NoRemove key those the script gave it as
    // well.
    if (script.mark == KeyMark::NoRemove) {
        return;
    }
    if (auto key = reg::Key::Open(root, path)) {
        for (const ScriptValue& value : script.values) {
            // The default value has an empty name; it is passed over here and goes only with the
            // key itself.
            if (!value.name.empty()) {
                key->DeleteValue(value.name);
            }
        }
        reg::DeleteKey(root, path);  // refused while another server's keys are below it
    }
}

}  // namespace

bool RegisterScript(const std::vector<ScriptRoot>& roots) {
    for (const ScriptRoot& root : roots) {
        for (const ScriptKey& key : root.keys) {
            if (!RegisterKey(root.root, "", key)) {
                return false;
            }
        }
    }
    return true;
}

// Also works after a RegisterScript that stopped midway, since keys it never reached are simply
// not found.
void UnregisterScript(const std::vector<ScriptRoot>& roots) {
    for (const ScriptRoot& root : roots) {
        for (const ScriptKey& key : root.keys) {
            UnregisterKey(root.root, "", key);
        }
    }
}

}  // namespace revovu::com
