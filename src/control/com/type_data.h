// Type information held as data: a library of types, each with its functions, their
// parameters and help strings. ITypeInfo and ITypeLib serve it, IDispatch checks calls
// against it, and the IDL-like text is printed from what those interfaces answer.
#pragma once

#include <span>

#include "revovu/com.h"

namespace revovu::com {

enum class ParamType { Long, LongRef, Bstr, BstrRef, Date };

struct ParamData {
    const char* name;
    ParamType type;
    USHORT flags;  // PARAMFLAG_*
};

struct FunctionData {
    DISPID id;
    const char* name;
    const char* help;
    std::span<const ParamData> params;  // an [out, retval] one last
};

struct TypeData;

struct ImplementedData {
    const TypeData* type;
    int32_t flags;  // IMPLTYPEFLAG_*
};

struct TypeData {
    const char* name;
    GUID guid;
    TYPEKIND kind;
    WORD flags;  // TYPEFLAG_*
    const char* help;
    std::span<const FunctionData> functions;
    std::span<const ImplementedData> implemented;
};

struct LibraryData {
    const char* name;
    GUID guid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    const char* help;
    std::span<const TypeData* const> types;     // the library's own, in its order
    std::span<const TypeData* const> imported;  // referred to, from other libraries
};

// The function of that DISPID, or nullptr.
const FunctionData* FindFunction(const TypeData& type, DISPID id);
// Case-insensitive for ASCII letters, as names in type libraries compare.
bool SameName(const char* name, const OLECHAR* other);
// How many parameters a caller passes: all but an [out, retval] one.
UINT PassedParamCount(const FunctionData& function);
bool HasRetval(const FunctionData& function);

}  // namespace revovu::com
