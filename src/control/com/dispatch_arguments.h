// The arguments of an IDispatch call read against the called function's parameters: counted,
// typed and in the function's order (DISPPARAMS hold them last first). By value a long takes
// VT_I4 and the smaller integers, a date VT_DATE or VT_R8, a text VT_BSTR (null is empty),
// each also by reference or through a VT_VARIANT reference, and VT_EMPTY as 0 or empty; an out
// parameter takes only a reference of its own type.
#pragma once

#include <vector>

#include "control/com/type_data.h"
#include "revovu/com.h"

namespace revovu::com {

struct ArgumentValue {
    int32_t number = 0;
    int32_t* numberRef = nullptr;
    BSTR text = nullptr;  // borrowed from the caller
    BSTR* textRef = nullptr;
    DATE date = 0;
};

class CallArguments {
  public:
    int32_t Long(size_t i) const { return values_[i].number; }
    int32_t* LongRef(size_t i) const { return values_[i].numberRef; }
    BSTR Bstr(size_t i) const { return values_[i].text; }
    BSTR* BstrRef(size_t i) const { return values_[i].textRef; }
    DATE Date(size_t i) const { return values_[i].date; }

    std::vector<ArgumentValue>& values() { return values_; }

  private:
    std::vector<ArgumentValue> values_;
};

// S_OK with the arguments read; E_INVALIDARG without parameters, DISP_E_NONAMEDARGS for
// named ones, DISP_E_BADPARAMCOUNT for too few or too many, DISP_E_TYPEMISMATCH (argErr: its
// place in rgvarg) for one of the wrong type.
HRESULT ReadArguments(const FunctionData& function, const DISPPARAMS* params,
                      CallArguments& arguments, UINT* argErr);

}  // namespace revovu::com
