// How text leaves the library: converted to the host's code page, then copied into the
// caller's buffer only when it fits.
#pragma once

#include <cstdint>
#include <string_view>

namespace revovu::api {

// Stores the size needed (host bytes + 1) in *size; copies text and NUL when that fits the
// capacity passed in and gives 0, else leaves the buffer untouched and gives 6. A null size
// (or a null buffer that would have to take the text) gives -1 and writes nothing.
int32_t CopyOut(std::string_view internalText, char* buffer, int32_t* size);

// Host text coming in; a null pointer is an empty text.
std::string In(const char* hostText);

}  // namespace revovu::api
