// ITypeLib and ITypeInfo over type information held as data. Each call hands out a new
// object with the caller's reference; the data outlives them all.
#pragma once

#include "control/com/type_data.h"

namespace revovu::com {

HRESULT GetTypeLibrary(const LibraryData& library, ITypeLib** out);
// type is one of the library's own or imported types.
HRESULT GetTypeInfoOf(const LibraryData& library, const TypeData& type, ITypeInfo** out);

// A type's place among the library's own types and then the imported ones, which is also its
// HREFTYPE; -1 when the library does not know it.
int32_t TypeIndex(const LibraryData& library, const TypeData& type);
const TypeData* TypeAt(const LibraryData& library, size_t index);

// A new BSTR of an ASCII name or help text, into out when out is not null.
void GiveName(const char* text, BSTR* out);

}  // namespace revovu::com
