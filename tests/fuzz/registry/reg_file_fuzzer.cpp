// Whatever the bytes, the .reg reader gives edits or a fault with a line; and what it reads,
// the writer writes back so that reading it again gives the same values.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/reg_file.h"

namespace {

using namespace revovu::reg;

// The sections of the file as the writer would write them: one key per [key] line, with the
// values set under it. A value under anything but a [key] line is a parser fault.
std::vector<KeyContents> SectionsOf(const std::vector<Edit>& edits) {
    std::vector<KeyContents> keys;
    bool underKeyLine = false;
    for (const Edit& edit : edits) {
        switch (edit.kind) {
            case Edit::Kind::CreateKey:
                keys.push_back({edit.root, edit.path, {}});
                underKeyLine = true;
                break;
            case Edit::Kind::DeleteTree:
                underKeyLine = false;
                break;
            case Edit::Kind::SetValue:
            case Edit::Kind::DeleteValue:
                if (!underKeyLine || keys.back().root != edit.root ||
                    keys.back().path != edit.path) {
                    std::abort();
                }
                if (edit.kind == Edit::Kind::SetValue) {
                    keys.back().values.push_back(edit.value);
                }
                break;
        }
    }
    return keys;
}

std::vector<Edit> ValuesSet(const std::vector<Edit>& edits) {
    std::vector<Edit> set;
    for (const Edit& edit : edits) {
        if (edit.kind == Edit::Kind::SetValue) {
            set.push_back(edit);
        }
    }
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Edit> edits;
    RegFileError error;
    if (!ParseRegFile(text, edits, error)) {
        if (error.line == 0 || error.message.empty() || !edits.empty()) {
            std::abort();
        }
        return 0;
    }
    std::vector<Edit> again;
    if (!ParseRegFile(FormatRegFile(SectionsOf(edits)), again, error) ||
        ValuesSet(again) != ValuesSet(edits)) {
        std::abort();
    }
    return 0;
}
