/*
 * Makes VARIANTs of the control's value types and frees what they own. Each maker starts from
 * InitVariant, so fields it does not set are zero.
 */
#include "control/com/variant.h"

#include "control/com/bstr.h"
#include "control/com/bstr_text.h"

namespace revovu::com {

void InitVariant(VARIANT& variant) {
    variant = VARIANT{};
    variant.vt = VT_EMPTY;
}

HRESULT ClearVariant(VARIANT& variant) {
    // The whole vt is compared, so VT_BSTR | VT_BYREF is not taken for VT_BSTR and its string is
    // left alone.
    switch (variant.vt) {
        case VT_BSTR:
            FreeBstr(variant.bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (variant.punkVal != nullptr) {
                variant.punkVal->Release();
            }
            break;
        default:
            break;  // numbers own nothing; by reference, the variant points at its owner's
    }
    // Resetting the type lets a variant be cleared twice without freeing its contents again.
    InitVariant(variant);
    return S_OK;
}

VARIANT LongVariant(int32_t value) {
    VARIANT variant;
    InitVariant(variant);
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

VARIANT DateVariant(DATE value) {
    VARIANT variant;
    InitVariant(variant);
    variant.vt = VT_DATE;
    variant.date = value;
    return variant;
}

VARIANT TextVariant(std::string_view text) {
    VARIANT variant;
    InitVariant(variant);
    variant.vt = VT_BSTR;
    variant.bstrVal = Utf8ToBstr(text);
    return variant;
}

}  // namespace revovu::com
