// Text crosses the boundary between the host and the component here. Inside, text is UTF-8;
// hosts speak their own code page, UTF-8 unless the component key value "Host Code Page" names
// another iconv character set.
#pragma once

#include <string>
#include <string_view>

namespace revovu {

// Host text to internal text; each malformed sequence of UTF-8 host text becomes U+FFFD.
std::string HostToInternal(std::string_view host);
// Internal text to host text.
std::string InternalToHost(std::string_view internal);

// The host code page in use ("UTF-8" by default); read from the registry once.
std::string HostCodePage();
// Reads "Host Code Page" again (after the setting changed).
void ReloadHostCodePage();

}  // namespace revovu
