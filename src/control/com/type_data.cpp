/*
 * Answers questions about type data without changing it or allocating: which function has a
 * DISPID, whether two names match, and how many parameters a caller passes.
 */
#include "control/com/type_data.h"

namespace revovu::com {
namespace {

char32_t FoldAscii(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

}  // namespace

const FunctionData* FindFunction(const TypeData& type, DISPID id) {
    for (const FunctionData& function : type.functions) {
        if (function.id == id) {
            return &function;
        }
    }
    return nullptr;
}

bool SameName(const char* name, const OLECHAR* other) {
    if (other == nullptr) {
        return false;
    }
    size_t i = 0;
    for (; name[i] != 0; ++i) {
        // The cast keeps a byte above 127 from being sign-extended before the comparison.
        if (other[i] == 0 ||
            FoldAscii(static_cast<unsigned char>(name[i])) != FoldAscii(other[i])) {
            return false;
        }
    }
    // A longer other fails here: "Get" matches "GET" but not "GetX".
    return other[i] == 0;
}

bool HasRetval(const FunctionData& function) {
    return !function.params.empty() && (function.params.back().flags & PARAMFLAG_FRETVAL) != 0;
}

// Three parameters of which the last is marked as the return value give 2.
UINT PassedParamCount(const FunctionData& function) {
    return static_cast<UINT>(function.params.size()) - (HasRetval(function) ? 1 : 0);
}

}  // namespace revovu::com
