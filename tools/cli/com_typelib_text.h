// The type library of a COM object as IDL-like text, read through ITypeLib and ITypeInfo as
// any host reads it.
#pragma once

#include <string>

#include "revovu/com.h"

namespace revovu::cli {

std::string TypeLibraryText(com::ITypeLib& library);

}  // namespace revovu::cli
