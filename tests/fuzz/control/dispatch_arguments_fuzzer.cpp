// Any DISPPARAMS for any method of the control: an answer, never a crash. The input chooses
// the method, the count of arguments and each variant's type and value; references point at
// storage of the right size, or are null.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "control/com/bstr.h"
#include "control/com/dispatch_arguments.h"
#include "control/pvi_type_library.h"

using namespace revovu::com;

namespace {

// Deals out the fuzzer's bytes in order and gives zeros once they run out, so even an empty input
// yields a complete call. It keeps a pointer to the data, not a copy.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t Number() {
        int32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // The first byte is the highest: 00 00 01 02 gives 258.
            value = (value << 8) | Byte();
        }
        return value;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr VARTYPE kTypes[] = {VT_EMPTY,   VT_NULL, VT_I2,       VT_I4,   VT_R8,
                              VT_DATE,    VT_BSTR, VT_DISPATCH, VT_BOOL, VT_VARIANT,
                              VT_UNKNOWN, VT_UI1,  VT_INT};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const TypeData& type = revovu::control::PviCtlInterface();
    const FunctionData& function = type.functions[input.Byte() % type.functions.size()];
    const size_t count = input.Byte() % 12;
    // These vectors get their full size here and are not resized later, because references in args
    // point at their elements.
    std::vector<VARIANT> args(count);
    std::vector<int32_t> numbers(count);
    std::vector<double> dates(count);
    std::vector<BSTR> texts(count, nullptr);
    std::vector<VARIANT> inner(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t choice = input.Byte();
        VARIANT& v = args[i];
        // One byte sets the type and both flags, and the remainder is taken of the whole byte:
        // 0x86 is 134, which leaves 4 of 13 types, so VT_R8, with the top bit making it a
        // reference.
        v.vt = kTypes[choice % std::size(kTypes)];
        const bool byRef = (choice & 0x80) != 0;
        const bool null = (choice & 0x40) != 0;
        numbers[i] = input.Number();
        dates[i] = numbers[i] / 7.0;
        // Lengths of 0 to 8 bytes include odd ones, which are no whole number of UTF-16 units.
        texts[i] = AllocBstrBytes(nullptr, input.Byte() % 9);
        inner[i].vt = VT_I4;
        if (v.vt == VT_BSTR) {
            v.bstrVal = texts[i];
        } else if (v.vt == VT_DATE || v.vt == VT_R8) {
            // Serves VT_R8 as well, since both types keep a double in the same place of the
            // variant.
            v.date = dates[i];
        } else if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN || v.vt == VT_NULL) {
            v.punkVal = nullptr;
        } else {
            v.lVal = numbers[i];
        }
        if (byRef) {
            // The flag is added to the type, so the comparisons below mask it out first.
            v.vt |= VT_BYREF;
            if (null) {
                v.byref = nullptr;
            } else if ((v.vt & ~VT_BYREF) == VT_BSTR) {
                v.pbstrVal = &texts[i];
            } else if ((v.vt & ~VT_BYREF) == VT_VARIANT) {
                v.pvarVal = &inner[i];
            } else if ((v.vt & ~VT_BYREF) == VT_DATE || (v.vt & ~VT_BYREF) == VT_R8) {
                v.pdate = &dates[i];
            } else {
                v.plVal = &numbers[i];
            }
        }
    }
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(count), 0};
    CallArguments arguments;
    UINT argErr = 0;
    const HRESULT hr = ReadArguments(function, &params, arguments, &argErr);
    // With no arguments this also traps, as a type mismatch then has no argument to blame.
    if (hr == DISP_E_TYPEMISMATCH && argErr >= count) {
        __builtin_trap();  // the bad argument is one that was given
    }
    if (SUCCEEDED(hr)) {
        for (size_t i = 0; i < PassedParamCount(function); ++i) {
            const ParamType t = function.params[i].type;
            if ((t == ParamType::LongRef && arguments.LongRef(i) == nullptr) ||
                (t == ParamType::BstrRef && arguments.BstrRef(i) == nullptr)) {
                __builtin_trap();  // an out parameter always has somewhere to go
            }
        }
    }
    // Freed through texts, not args, because a text is made for each argument whatever its type.
    for (BSTR text : texts) {
        FreeBstr(text);
    }
    return 0;
}
