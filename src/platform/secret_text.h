// Secrets a person typed (PINs, PUKs) are overwritten once used, so they do not linger in freed
// memory.
#pragma once

#include <string>

namespace revovu {

// Overwrites the text's bytes with zeros, then empties it (its buffer stays allocated).
void WipeSecret(std::string& secret);

}  // namespace revovu
