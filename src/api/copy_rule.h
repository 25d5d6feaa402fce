// How text crosses the interface: host text coming in is converted from the host's code page
// (or refused); text leaving the library is converted to it, then copied into the caller's
// buffer only when it fits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace revovu::api {

// Stores the size needed (host bytes + 1) in *size; copies text and NUL when that fits the
// capacity passed in and gives 0, else leaves the buffer untouched and gives 6. A null size
// (or a null buffer that would have to take the text) gives -1 and writes nothing.
int32_t CopyOut(std::string_view internalText, char* buffer, int32_t* size);

// The host texts of one call coming in, each converted to internal text; a null pointer is an
// empty text. A text that is not valid in the host's code page comes out empty and makes the
// call malformed: the function then gives REVOVU_MALFORMED and does nothing with any of them.
class In {
  public:
    std::string operator()(const char* hostText);
    bool valid() const { return valid_; }

  private:
    bool valid_ = true;
};

}  // namespace revovu::api
