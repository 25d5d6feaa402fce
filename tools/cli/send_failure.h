// Why a message did not go out, for the commands that send one.
#pragma once

#include <cstdint>
#include <string>

namespace revovu::cli {

// From the error value of the last failed try: a "+CMS ERROR:" number (0 or more), the
// library's refusal before anything was sent, or none named.
std::string SendFailureReason(int32_t errorCode);

}  // namespace revovu::cli
