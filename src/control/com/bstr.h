// BSTRs: UTF-16 text after a 4-byte length prefix (in bytes), ending in a 0 unit that the
// length does not count. The pointer points at the text, so a BSTR reads as a C string of
// 16-bit units. A null BSTR is the empty text.
#pragma once

#include <cstdint>

#include "revovu/com.h"

namespace revovu::com {

// nullptr when the memory is not there. A null text gives length zeros.
BSTR AllocBstr(const OLECHAR* text, UINT length);
BSTR AllocBstr(const OLECHAR* text);
BSTR AllocBstrBytes(const char* bytes, UINT byteLength);
void FreeBstr(BSTR text);
UINT BstrLength(BSTR text);
UINT BstrByteLength(BSTR text);

}  // namespace revovu::com
