// Text crosses the boundary between the host and the component here. Inside, text is UTF-8;
// hosts speak their own code page, UTF-8 unless the component key value "Host Code Page" names
// another iconv character set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu {

// Host text to internal text; nullopt for text that is not valid in the host code page
// (malformed UTF-8, or a byte the code page does not define), which is refused, never changed.
std::optional<std::string> HostToInternal(std::string_view host);
// Internal text to host text; a character the host code page lacks becomes '?'.
std::string InternalToHost(std::string_view internal);

// The host code page in use ("UTF-8" by default); read from the registry once.
std::string HostCodePage();
// Reads "Host Code Page" again (after the setting changed).
void ReloadHostCodePage();

}  // namespace revovu
