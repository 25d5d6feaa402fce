// A type library's entries under HKEY_CLASSES_ROOT, as a host finds type libraries and the
// marshalling of their interfaces: TypeLib\{LIBID}\1.0 with the module that holds the library,
// and Interface\{IID} for each interface it describes.
#pragma once

#include <string>

#include "control/com/type_data.h"

namespace revovu::com {

// False when the store refused a write.
bool RegisterTypeLibrary(const LibraryData& library, const std::string& modulePath);

}  // namespace revovu::com
