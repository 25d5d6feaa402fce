// GUIDs as the registry writes them: "{6A1C4E27-9B3D-4F58-A2C6-1D7E3B90F441}".
#pragma once

#include <string>

#include "revovu/com.h"

namespace revovu::com {

std::string GuidText(const GUID& guid);  // upper-case hex digits

}  // namespace revovu::com
