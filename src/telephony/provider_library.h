// The provider library behind the telephony stubs, librevovu-telephony.so.1, opened at the
// first look-up and kept for the life of the process; a library that cannot be opened is not
// tried again. It is searched:
//   1. at the path in $REVOVU_TELEPHONY_PROVIDER when that is set and not empty, and nowhere
//      else (tests point it at a provider of their own or at a missing file);
//   2. beside the object that holds this code (librevovu.so.1 in a host; found with dladdr),
//      then beside librevovu.so.1 when the process has it loaded;
//   3. by its name on the dynamic linker's search path.
#pragma once

#include <cstdint>

#include "telephony/line_types.h"

namespace revovu::telephony {

inline constexpr const char* kProviderFileName = "librevovu-telephony.so.1";

// The address of a function of the provider; nullptr when the library or the name is missing.
void* LookUpProviderFunction(const char* name);

// One provider function, looked up when the object is made and never again: a function-local
// static of its stub makes that the stub's first call.
template <typename Function>
class ProviderFunction {
  public:
    explicit ProviderFunction(const char* name)
        : address_(reinterpret_cast<Function*>(LookUpProviderFunction(name))) {}

    template <typename... Arguments>
    int32_t operator()(Arguments... arguments) const {
        return address_ ? address_(arguments...) : kLineErrOperationUnavail;
    }

  private:
    Function* const address_;
};

}  // namespace revovu::telephony
