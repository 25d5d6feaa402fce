// Registrar scripts, the text a COM server's registry entries are written in:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Tokens are separated by white space; a quoted text runs to its closing quote ('' stands
// for one quote). A key may be marked NoRemove (never removed), ForceRemove (replaced whole
// when registering, removed whole when unregistering) or Delete (removed when registering).
// "= s 'text'" gives a key its default value; "val Name = s 'text'" or "= d 5" a named
// value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace revovu::com {

enum class KeyMark { None, NoRemove, ForceRemove, Delete };

struct ScriptValue {
    std::string name;                // "" for the default value
    std::optional<uint32_t> number;  // a REG_DWORD, else the text is a REG_SZ
    std::string text;
};

struct ScriptKey {
    std::string name;
    KeyMark mark = KeyMark::None;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
    reg::Root root;
    std::vector<ScriptKey> keys;
};

struct ParsedScript {
    std::vector<ScriptRoot> roots;
    std::string error;  // empty when the script was read whole
};

// Replaces every %NAME% by its text (quotes doubled, so it stays one quoted text) and %% by
// %, then reads the script.
ParsedScript ParseRegistrarScript(std::string_view script,
                                  const std::map<std::string, std::string>& replacements);

// Writes the entries; false when the store refused a write.
bool RegisterScript(const std::vector<ScriptRoot>& roots);
// Removes what the marks allow: a NoRemove key stays, a ForceRemove or Delete one goes with
// everything below it, any other goes once nothing is left below it. Keys already gone are
// passed over.
void UnregisterScript(const std::vector<ScriptRoot>& roots);

}  // namespace revovu::com
