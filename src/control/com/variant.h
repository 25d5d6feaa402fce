// VARIANTs of the types the control uses: VT_EMPTY, VT_I4, VT_BSTR, VT_DATE, by-reference
// longs and BSTRs, and interface pointers.
#pragma once

#include <string_view>

#include "revovu/com.h"

namespace revovu::com {

void InitVariant(VARIANT& variant);
// Frees what the variant owns (its BSTR, its interface reference) and leaves it VT_EMPTY.
HRESULT ClearVariant(VARIANT& variant);

VARIANT LongVariant(int32_t value);
VARIANT DateVariant(DATE value);
// Takes a new BSTR of the internal text; the variant owns it.
VARIANT TextVariant(std::string_view text);

}  // namespace revovu::com
